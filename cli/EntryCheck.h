#pragma once
// One entry of a trainer file checked against the trainer the ROM holds:
// what it changes, in the order a user would make the edits, and every
// problem in words. Nothing is edited here; Apply carries the edits out.
#include "cli/ApplyResult.h"
#include "cli/RomSession.h"
#include "cli/TrainerJson.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::cli {

struct MemberEdit {
    std::optional<int> Species, Level, Ai, HeldItem;
    std::array<std::optional<int>, 4> Attacks;
    bool Any() const;
};

// A value the trainer's object must hold after the save.
struct Expectation {
    // The value's place in the object, "party[1].level" (ValueAt finds it).
    std::string Label;
    Json Value;
};
// The value at `label` ("party[1].level") in `object`, or null when there is
// none.
const Json* ValueAt(const Json& object, std::string_view label);

// What one entry changes, relative to the trainer as the ROM held it.
struct TrainerEdit {
    int32_t Index = 0;
    std::string Id, Where;
    std::optional<std::u16string> Name, ClassName;
    std::optional<int> Class, Music, Sprite, MoneyRate, PartyType, PartyCount;
    std::optional<bool> Female;
    std::array<std::optional<int>, 4> Items;
    std::optional<int32_t> Unknown;
    // The double-battle value to hold once the party has two or more members.
    std::optional<int> DoubleBattle;
    std::vector<MemberEdit> Members;
    std::vector<Expectation> Expected;
    std::vector<std::string> Changes;
    bool Any() const { return !Expected.empty(); }
};

// What the check of a file's entries has gathered so far.
struct EntryChecks {
    EntryChecks(RomFile& file, const OpenedRom& rom);

    RomFile& File;
    const OpenedRom& Rom;
    // The trainer of the entry being checked, as the ROM holds it, and its object.
    StoredTrainer Read;
    Json Stored;
    MemberNames Names;
    int64_t Trainers;
    std::string LastId;
    // A deque: an edit is never moved once made, and memory is taken as it
    // is used, not as the list of edits doubles.
    std::deque<TrainerEdit> Edits;
    // The entry (counted from 1) that gives each trainer; 0 for none yet.
    std::vector<size_t> EntryOfTrainer;
};

// Checks entry `n` (counted from 0) against the ROM as it is and notes what
// it changes in `checks`, its problems in `result`.
void CheckEntry(size_t n, const Json& entry, EntryChecks& checks, ApplyResult& result);

// Adds a problem to a run's list: the first kListedProblems in words, the
// rest counted.
void AddProblem(ApplyResult& result, std::string text);

// Equality where a missing value (discarded) equals nothing, not even another
// missing value: the library's operators answer false both ways for those.
bool Same(const Json& a, const Json& b);
// The value of a key that is not there, by reference: a member the ROM does
// not have yet, a field its party type has not.
const Json& Missing();

} // namespace tolvane::cli
