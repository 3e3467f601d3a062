// Batch edits of many trainers: the whole file after a batch against the
// sample ROM with the expected fields patched here, straight from the bytes
// at the offsets the builder reports; the preview; and the bounds of every
// value a batch takes.
#include "exchange/Batch.h"
#include "rom/LoadedRom.h"
#include "rom/RomDocument.h"
#include "samples/SampleRom.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <unistd.h>

using namespace tolvane;
namespace fs = std::filesystem;
namespace st = tolvane::samples::trainers;

namespace {

struct Sample {
    samples::SampleLayout Layout;
    std::vector<uint8_t> Bytes;
    OpenedRom Opened;

    explicit Sample(const char* code = "BPRE") {
        samples::SampleOptions options;
        options.Code = code;
        options.RomSize = 4 * 1024 * 1024;
        Bytes = *samples::BuildSampleRom(options, &Layout);
        MemoryRomFile file(Bytes, false);
        auto opened = LoadRom(file);
        // A failed load is recorded as a test failure, not a fatal assertion, so the next line
        // still runs.
        EXPECT_TRUE(opened.ok());
        Opened = std::move(*opened);
    }
};

// The batch planned on `bytes` and staged onto one change, and the bytes
// after that change.
struct BatchOutcome {
    BatchPlan Plan;
    std::vector<uint8_t> Bytes;
};

// Plans on a fresh file over the sample's bytes and stages the plan into one ChangeBuilder. It
// finishes the change under kBatchLabel, then copies each write's After bytes over a copy of the
// sample's bytes. The result is what the file would hold after a commit, and Sample itself stays
// untouched.
BatchOutcome RunBatch(const Sample& sample, const BatchSelection& selection,
                      const BatchEdit& edit) {
    MemoryRomFile file(sample.Bytes, false);
    auto plan = PlanBatch(file, sample.Opened.Rom, sample.Opened.Lists, selection, edit);
    EXPECT_TRUE(plan.ok()) << plan.error().Description;
    // When planning fails the outcome is empty. Its Bytes are then empty, so the caller's
    // comparison with the expected bytes fails instead of reading a plan that is not there.
    if (!plan) return {};
    ChangeBuilder change(file);
    EXPECT_TRUE(StageBatch(change, *plan).ok());
    const RomChange finished = change.Finish(kBatchLabel);
    std::vector<uint8_t> after = sample.Bytes;
    // Only the bytes inside a write change. Every byte outside the writes keeps the sample's
    // value, so the whole-file comparisons catch any stray write.
    for (const RomWrite& w : finished.Writes)
        std::copy(w.After.begin(), w.After.end(), after.begin() + w.Offset);
    return {std::move(*plan), std::move(after)};
}

// What a batch must leave, worked out on the raw bytes: a record's fields
// at their offsets, each party patched once however many trainers point at it.
struct Expectation {
    // Decides by trainer index alone whether the selection under test should take that trainer.
    std::function<bool(int)> Selected;
    // When set, it is called with the stored level word read as signed 16-bit, so a word above
    // 0x7FFF arrives as a negative number.
    std::function<int(int)> Level; // nothing when levels do not change
    // -1 leaves each member's first word alone. Any value of 0 or more is written there.
    int AiValue = -1;
    // These bits are ORed into the record's 32-bit unknown word and then cleared from it. A bit in
    // both ends up cleared.
    uint32_t Set = 0, Clear = 0;
};

// Walks the table by index and reads each selected record's type byte, member count and party
// pointer straight from the raw bytes. Records with no usable party go into `skipped`. Every other
// party is patched, and the unknown word of every taken record is patched as well, which gives the
// byte image a correct batch must produce.
std::vector<uint8_t> Expected(const Sample& sample, const Expectation& x, std::set<int>* skipped) {
    std::vector<uint8_t> bytes = sample.Bytes;
    const bool jp = sample.Layout.Profile.IsJapanese;
    // Japanese records are 32 bytes and others 40. Every field used below sits 8 bytes earlier in
    // the Japanese layout: unknown 20 vs 28, count 24 vs 32, pointer 28 vs 36.
    const int size = jp ? 32 : 40;
    // File offsets of parties already patched. Two trainers sharing one party at 200% would
    // otherwise have its levels doubled twice.
    std::set<uint32_t> patched;
    for (int i = 0; i < sample.Layout.TrainerCount; ++i) {
        if (!x.Selected(i)) continue;
        uint8_t* record = &bytes[static_cast<size_t>(sample.Layout.TrainerOffset + i * size)];
        const int type = record[0];
        const uint32_t count = GetU32(record + (jp ? 24 : 32));
        const uint32_t pointer = GetU32(record + (jp ? 28 : 36));
        // `pointer >> 25` equals 4 only for pointers from 0x08000000 up to 0x09FFFFFF. So
        // 0x0A000000 gives 5 and is skipped, as is a zero pointer or a type byte above 3.
        if (pointer == 0 || (pointer >> 25) != 4 || type > 3) {
            skipped->insert(i);
            continue;
        }
        // Turns the pointer into a file offset: for example, 0x08123456 becomes 0x123456.
        const uint32_t party = pointer - 0x08000000u;
        // insert().second is false when a sharer already patched this party. The party is then
        // left alone, but this record's unknown word below still takes the flags.
        if (patched.insert(party).second)
            for (uint32_t m = 0; m < std::min(count, 6u); ++m) {
                // Odd types (1 and 3) use 16-byte entries and even types (0 and 2) use 8-byte
                // ones. The level is the word at entry offset 2.
                uint8_t* entry = &bytes[party + m * ((type & 1) ? 16 : 8)];
                if (x.Level)
                    PutU16(entry + 2,
                           static_cast<uint16_t>(x.Level(static_cast<int16_t>(GetU16(entry + 2)))));
                if (x.AiValue >= 0) PutU16(entry, static_cast<uint16_t>(x.AiValue));
            }
        // Patched for every taken record, shared party or not. For example, unknown 9 with Set
        // 0x100 becomes 0x109, which is 265, as the preview test shows.
        uint8_t* unknown = record + (jp ? 20 : 28);
        PutU32(unknown, (GetU32(unknown) | x.Set) & ~x.Clear);
    }
    return bytes;
}

// Rounds half up with floor(x + 0.5), adds the delta, clamps to [min, max], then clamps to 1..100.
// For example, 15 at 110% is 16.5, which rounds to 17. And 50 at 200% minus 10 is 90, which clamps
// to 80 within 60..80.
int Scaled(int level, int percent, int delta, int min, int max) {
    const int scaled = static_cast<int>(std::floor(level * percent / 100.0 + 0.5)) + delta;
    return std::clamp(std::clamp(scaled, min, max), 1, 100);
}

// Folds only ASCII A to Z, so the expectation's "jo" finds the same names as the selection's "JO".
std::u16string Lower(std::u16string text) {
    for (auto& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return text;
}

TEST(Batch, LeavesTheFileWithExactlyTheExpectedFields) {
    const Sample western;
    const Sample japanese("BPRJ");
    const int maxClass = western.Layout.Profile.MaxClass;
    // The test's model of each sample trainer's class: Joe 3, kOutOfRange 250, and every other
    // index taken modulo MaxClass + 1.
    auto classOf = [&](int i) {
        if (i == st::kJoe) return 3;
        if (i == st::kOutOfRange) return 250;
        return i % (maxClass + 1);
    };
    // Lowercases the trainer's sample name and looks for `part` inside it.
    auto nameHas = [](int i, const char* part) {
        return Lower(FromUtf8(samples::SampleTrainerName(i))).find(FromUtf8(part)) !=
               std::u16string::npos;
    };
    struct Case {
        const char* Name;
        // A reference, so every case shares the two ROMs built above instead of building its own.
        const Sample& Rom;
        BatchSelection Selection;
        BatchEdit Edit;
        Expectation Expect;
    };
    const Case cases[] = {
        {"every trainer at 110%",
         western,
         {},
         {.LevelPercent = 110},
         {[](int) { return true; }, [](int l) { return Scaled(l, 110, 0, 1, 100); }}},
        {"a range, +5, at most 50",
         western,
         {.Range = TrainerRange{0x10, 0x2F}},
         {.LevelDelta = 5, .MaxLevel = 50},
         {[](int i) { return i >= 0x10 && i <= 0x2F; },
          [](int l) { return Scaled(l, 100, 5, 1, 50); }}},
        {"two classes, -3, at least 10",
         western,
         {.Classes = {3, 5}},
         {.LevelDelta = -3, .MinLevel = 10},
         {[&](int i) { return classOf(i) == 3 || classOf(i) == 5; },
          [](int l) { return Scaled(l, 100, -3, 10, 100); }}},
        {"a name in another case, AI value and flags",
         western,
         {.NameContains = u"JO"},
         {.AiValue = 200, .SetFlags = 0x7, .ClearFlags = 0x2},
         {[&](int i) { return nameHas(i, "jo"); }, nullptr, 200, 0x7, 0x2}},
        {"filters together: range, class and name",
         western,
         {TrainerRange{0, 0x1FF}, {1, 2, 3}, u"a"},
         {.LevelPercent = 150, .AiValue = 0},
         {[&](int i) {
              // All three filters must hold at once: an index up to 0x1FF, a class from 1 to 3,
              // and a name containing "a" in either case.
              const int c = classOf(i);
              return i <= 0x1FF && c >= 1 && c <= 3 && nameHas(i, "a");
          },
          [](int l) { return Scaled(l, 150, 0, 1, 100); }, 0}},
        {"a shared party is scaled once",
         western,
         {.Range = TrainerRange{2, 3}},
         {.LevelPercent = 200},
         {[](int i) { return i == 2 || i == 3; }, [](int l) { return Scaled(l, 200, 0, 1, 100); }}},
        {"only clamps",
         western,
         {.Range = TrainerRange{0, 0x3F}},
         {.MinLevel = 30, .MaxLevel = 40},
         {[](int i) { return i <= 0x3F; }, [](int l) { return Scaled(l, 100, 0, 30, 40); }}},
        {"only flags",
         western,
         {},
         {.SetFlags = 0x80000000u, .ClearFlags = 0x1},
         {[](int) { return true; }, nullptr, -1, 0x80000000u, 0x1}},
        {"a Japanese ROM's shorter records",
         japanese,
         {},
         {.LevelDelta = 1, .SetFlags = 0x10},
         {[](int) { return true; }, [](int l) { return Scaled(l, 100, 1, 1, 100); }, -1, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::set<int> skipped;
        // The expectation is worked out from the raw bytes, independently of PlanBatch, so the two
        // paths check each other.
        const auto expected = Expected(c.Rom, c.Expect, &skipped);
        const BatchOutcome outcome = RunBatch(c.Rom, c.Selection, c.Edit);
        // Compares the whole file, so a write outside the expected fields fails just as a missing
        // one does.
        EXPECT_EQ(outcome.Bytes, expected);
        // Each case must change something. Otherwise a batch that wrote nothing could pass against
        // an expectation that also changed nothing.
        EXPECT_NE(outcome.Bytes, c.Rom.Bytes);
        // Every trainer whose party is not in the ROM is named, and only those.
        std::set<int> named;
        // Only Skipped notes count here. Notes of any other kind, such as shared parties, are left
        // out.
        for (const BatchNote& note : outcome.Plan.Notes)
            if (note.What == BatchNote::Kind::Skipped) named.insert(note.Trainer);
        EXPECT_EQ(named, skipped);
    }
}

TEST(Batch, PreviewNamesEveryChangeSkipAndSharedParty) {
    const Sample sample;
    const RomLists& lists = sample.Opened.Lists;
    // Gives the index as three lowercase-width hex digits, then a space and the sample name. A
    // trainer with no name gets the index alone, for example "001 Joe".
    auto label = [&](int i) {
        const std::string name = samples::SampleTrainerName(i);
        return ToHexLowDigits(i, 3) + (name.empty() ? "" : " " + name);
    };
    struct Case {
        const char* Name;
        BatchSelection Selection;
        BatchEdit Edit;
        std::vector<std::string> Lines;
        int32_t Changed, Members; // trainers and party entries
    };
    // Case one: trainer 0 is skipped, and trainers 1 and 2 change 2 and 3 members, giving 5.
    // Trainer 3 shares trainer 2's party, so it changes nothing of its own and is not counted.
    // Case two: only trainer 3 changes (3 members plus unknown 9 | 0x100), and its sharer 2 lies
    // outside the range. Case three: a 100 ceiling leaves levels 6 and 9 as they are, so there are
    // no lines and the counts are zero.
    const Case cases[] = {
        {"levels and AI values; the second sharer's party changes once",
         {.Range = TrainerRange{0, 3}},
         {.LevelPercent = 110, .AiValue = 200},
         {label(0) + " skipped: no party (party offset 0)", label(1) + " Level of member 1: 6 -> 7",
          label(1) + " AI Value of member 1: 5 -> 200", label(1) + " Level of member 2: 9 -> 10",
          label(1) + " AI Value of member 2: 55 -> 200", label(2) + " Level of member 1: 7 -> 8",
          label(2) + " AI Value of member 1: 10 -> 200", label(2) + " Level of member 2: 10 -> 11",
          label(2) + " AI Value of member 2: 60 -> 200", label(2) + " Level of member 3: 13 -> 14",
          label(2) + " AI Value of member 3: 110 -> 200",
          label(3) + " party shares its bytes with " + label(2) + ": changed once, as theirs"},
         2,
         5},
        {"a sharer outside the batch",
         {.Range = TrainerRange{3, 5}},
         {.LevelDelta = -1, .SetFlags = 0x100},
         {label(3) + " Level of member 1: 7 -> 6", label(3) + " Level of member 2: 10 -> 9",
          label(3) + " Level of member 3: 13 -> 12",
          label(3) + " Unknown: 9 -> 265 (0x00000009 -> 0x00000109)",
          label(3) + " party bytes are shared: this also changes the party of " + label(2),
          label(4) + " skipped: party type 5 is none of the four layouts (0 to 3)",
          label(5) + " skipped: party pointer 0x0A000000 is not a ROM pointer"},
         1,
         3},
        {"nothing to change", {.Range = TrainerRange{1, 1}}, {.MaxLevel = 100}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const BatchOutcome outcome = RunBatch(sample, c.Selection, c.Edit);
        // The whole list must match, in order, so an extra or missing line fails.
        EXPECT_EQ(BatchPreviewLines(outcome.Plan, lists), c.Lines);
        EXPECT_EQ(outcome.Plan.TrainersChanged, c.Changed);
        EXPECT_EQ(outcome.Plan.MembersChanged, c.Members);
    }
}

// A party that lies past the end of the file is skipped; so is a record there.
TEST(Batch, PartiesPastTheEndOfTheFileAreSkipped) {
    // Not const, because the test rewrites a pointer in the bytes. Opened still comes from the
    // bytes as they were built.
    Sample sample;
    const int32_t record = sample.Layout.TrainerOffset + st::kJoe * 40;
    // The file is 0x400000 bytes, so the party now starts at 0x3FFFF0. Joe's two 16-byte members
    // need 32 bytes, which runs 16 bytes past the end.
    PutU32(&sample.Bytes[static_cast<size_t>(record + 36)],
           static_cast<uint32_t>(0x08000000 + sample.Bytes.size() - 16)); // two 16-byte members
    const BatchOutcome outcome = RunBatch(sample, {.Range = TrainerRange{1, 1}}, {.LevelDelta = 1});
    // Joe, the only trainer taken, is skipped, so not a byte changes.
    EXPECT_EQ(outcome.Bytes, sample.Bytes);
    EXPECT_EQ(BatchPreviewLines(outcome.Plan, sample.Opened.Lists),
              std::vector<std::string>{
                  "001 Joe skipped: its party (32 bytes at offset 0x3FFFF0) runs past the end "
                  "of the file (0x400000)"});
}

// Only the bytes the batch changes are written: what another program
// changed meanwhile beside them stays.
TEST(Batch, StagingWritesOnlyTheChangedBytes) {
    const Sample sample;
    MemoryRomFile file(sample.Bytes);
    // Planned before the other program's edits below, so the plan's values come from the bytes as
    // they were then.
    auto plan = PlanBatch(file, sample.Opened.Rom, sample.Opened.Lists,
                          {.Range = TrainerRange{1, 1}}, {.LevelDelta = 1, .SetFlags = 0x1000});
    ASSERT_TRUE(plan.ok());
    const size_t joe = static_cast<size_t>(sample.Layout.PartyOffsets[st::kJoe]);
    const size_t record = static_cast<size_t>(sample.Layout.TrainerOffset + st::kJoe * 40);
    // Another program changes the species word and the class byte.
    file.Bytes()[joe + 4] ^= 0x5A;
    file.Bytes()[record + 1] ^= 0x5A;
    // Starts from the file after the outside edits, so those edits must survive staging and
    // replay.
    std::vector<uint8_t> expected = file.Bytes();
    ChangeBuilder change(file);
    ASSERT_TRUE(StageBatch(change, *plan).ok());
    for (const RomWrite& w : change.Finish(kBatchLabel).Writes)
        std::copy(w.After.begin(), w.After.end(), file.Bytes().begin() + w.Offset);
    PutU16(&expected[joe + 2], 7);       // member 1: 6 -> 7
    PutU16(&expected[joe + 16 + 2], 10); // member 2: 9 -> 10
    // Joe's stored unknown word is 3, and the batch ORs in 0x1000.
    PutU32(&expected[record + 28], 3 | 0x1000);
    // The XORed species and class bytes keep the other program's values, because only the changed
    // level and flag bytes were written.
    EXPECT_EQ(file.Bytes(), expected);
}

// Through a document: one commit, one undo step named for the batch, and the
// undo puts every byte back.
TEST(Batch, IsOneUndoStepOfTheDocument) {
    const Sample sample;
    // The process id plus a counter gives each call its own directory, so parallel test processes
    // never share a file.
    static std::atomic<int> counter{0};
    const fs::path dir =
        fs::temp_directory_path() /
        ("tolvane_batch_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir);
    const std::string path = (dir / "rom.gba").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(sample.Bytes.data()),
               static_cast<std::streamsize>(sample.Bytes.size()));
    // Reads back as many bytes as the sample holds from the file on disk.
    auto read = [&] {
        std::vector<uint8_t> bytes(sample.Bytes.size());
        std::ifstream(path, std::ios::binary)
            .read(reinterpret_cast<char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return bytes;
    };
    const BatchSelection selection{.Range = TrainerRange{0, 0x7F}};
    const BatchEdit edit{.LevelPercent = 120, .AiValue = 100, .SetFlags = 0x4};
    {
        auto document = RomDocument::Open(path);
        ASSERT_TRUE(document.ok());
        (*document)->SetBackupsEnabled(false);
        // Plans against the document's file but with the Sample's opened ROM and lists. Both come
        // from the same bytes written above.
        auto plan =
            PlanBatch((*document)->File(), sample.Opened.Rom, sample.Opened.Lists, selection, edit);
        ASSERT_TRUE(plan.ok());
        ChangeBuilder change((*document)->File());
        ASSERT_TRUE(StageBatch(change, *plan).ok());
        ASSERT_TRUE((*document)->Commit(change.Finish(kBatchLabel)).ok());
        // Exactly one history entry, so the whole batch undoes in one step.
        EXPECT_EQ((*document)->HistorySize(), 1u);
        EXPECT_EQ((*document)->UndoLabel(), "Batch Edit");
        // The bytes on disk must equal those the in-memory replay of the same batch produces.
        EXPECT_EQ(read(), RunBatch(sample, selection, edit).Bytes);
        ASSERT_TRUE((*document)->Undo().ok());
        // A single undo restores every byte of the original sample.
        EXPECT_EQ(read(), sample.Bytes);
    }
    // The error_code overload keeps a failed cleanup from throwing out of the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST(Batch, LevelsAreScaledThenMovedThenClampedWithinOneToHundred) {
    struct Case {
        int Level;
        BatchEdit Edit;
        int Expected;
    };
    // BatchLevel scales and rounds half up, then adds the delta, clamps to MinLevel and MaxLevel,
    // and finally clamps to 1..100. For example, 150 with only a minimum of 10 ends at 100.
    const Case cases[] = {
        {5, {.LevelPercent = 110}, 6},                    // 5.5: halves go up
        {15, {.LevelPercent = 110}, 17},                  // 16.5
        {9, {.LevelPercent = 110}, 10},                   // 9.9
        {12, {.LevelPercent = 90}, 11},                   // 10.8
        {1, {.LevelPercent = 50}, 1},                     // 0.5
        {10, {.LevelPercent = 150, .LevelDelta = 1}, 16}, // the scale first: 15 + 1, not 16.5
        {100, {.LevelDelta = 5}, 100},
        {2, {.LevelDelta = -5}, 1},
        {0, {.LevelDelta = 3}, 3},      // an empty member's 0 counts as stored
        {-4, {.LevelPercent = 100}, 1}, // a word above 0x7FFF: no level the box shows
        {150, {.MinLevel = 10}, 100},
        {50, {.LevelPercent = 200, .LevelDelta = -10, .MinLevel = 60, .MaxLevel = 80}, 80},
        {20, {.MinLevel = 30, .MaxLevel = 40}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Level);
        EXPECT_EQ(BatchLevel(c.Level, c.Edit), c.Expected);
    }
}

TEST(Batch, RefusesMalformedValuesWithTheirReason) {
    struct Case {
        const char* Name;
        std::function<Status()> Run;
        const char* Words; // in the message
    };
    // Wraps ParseTrainerRange so that it yields a Status like every other case.
    auto range = [](const char* text) {
        return [text]() -> Status {
            auto r = ParseTrainerRange(text);
            return r ? Status{} : Status{r.error()};
        };
    };
    // Parses each text into one shared edit in order and returns the first failure. That is why a
    // second percentage is refused.
    auto levels = [](std::vector<const char*> texts) {
        return [texts]() -> Status {
            BatchEdit edit;
            for (const char* text : texts)
                if (auto s = ParseLevelChange(text, edit); !s) return s;
            return {};
        };
    };
    auto flags = [](const char* text) {
        return [text]() -> Status {
            auto r = ParseFlagBits(text);
            return r ? Status{} : Status{r.error()};
        };
    };
    // Checks a finished edit for values outside their bounds, without any ROM.
    auto check = [](BatchEdit edit) { return [edit] { return CheckBatchEdit(edit); }; };
    const Sample sample;
    // The edit is a plain +1 level, so only the selection can make planning fail. The sample is
    // captured by reference and outlives every case.
    auto plan = [&](BatchSelection selection) {
        return [&sample, selection]() -> Status {
            MemoryRomFile file(sample.Bytes, false);
            auto p = PlanBatch(file, sample.Opened.Rom, sample.Opened.Lists, selection,
                               {.LevelDelta = 1});
            return p ? Status{} : Status{p.error()};
        };
    };
    // The sample list holds 0x2E7, which is 743, trainers: 000 to 2E6. So 0x2E6 is the last index
    // a range may reach.
    const Case cases[] = {
        {"range", range("100-1FF"), nullptr},
        {"range with 0x", range("0x10-0X1f"), nullptr},
        {"one trainer", range("1A-1A"), nullptr},
        {"reversed range", range("1FF-100"), "is reversed: write the lower index first (100-1FF)"},
        {"no dash", range("100"), "is no trainer range"},
        {"two dashes", range("1-2-3"), "is no trainer range"},
        {"empty end", range("100-"), "is no trainer range"},
        {"not hex", range("1G-20"), "is no trainer range"},
        {"empty", range(""), "is no trainer range"},
        {"add", levels({"+5"}), nullptr},
        {"subtract", levels({"-3"}), nullptr},
        {"scale and add", levels({"150%", "+2"}), nullptr},
        {"no sign", levels({"5"}), "is no level change"},
        {"sign alone", levels({"+"}), "is no level change"},
        {"fraction", levels({"1.5%"}), "is no level change"},
        {"two signs", levels({"+-5"}), "is no level change"},
        {"zero percent", levels({"0%"}), "outside 1% to 10000%"},
        {"too far", levels({"+100"}), "outside -99 to +99"},
        {"two scales", levels({"110%", "120%"}), "not two"},
        {"flags", flags("0x1F"), nullptr},
        {"eight digits", flags("FFFFFFFF"), nullptr},
        {"nine digits", flags("1FFFFFFFF"), "is no flag value"},
        {"bare 0x", flags("0x"), "is no flag value"},
        {"not hex flags", flags("zz"), "is no flag value"},
        {"nothing to do", check({}), "changes nothing"},
        {"lowest 0", check({.MinLevel = 0}), "lowest level 0 is outside 1 to 100"},
        {"highest 101", check({.MaxLevel = 101}), "highest level 101 is outside 1 to 100"},
        {"lowest above highest", check({.MinLevel = 50, .MaxLevel = 10}), "is above the highest"},
        {"AI 256", check({.AiValue = 256}), "AI value 256 is outside 0 to 255"},
        {"AI -1", check({.AiValue = -1}), "outside 0 to 255"},
        {"whole list", plan({.Range = TrainerRange{0, 0x2E6}}), nullptr},
        {"past the list", plan({.Range = TrainerRange{0x100, 0x2E7}}),
         "reaches past the list, which holds 000 to 2E6"},
        {"unknown class", plan({.Classes = {1, 250}}), "Class 250 is not in this ROM's class list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Status s = c.Run();
        // A null Words entry means the value must be accepted.
        if (!c.Words) {
            EXPECT_TRUE(s.ok()) << s.error().Description;
            continue;
        }
        ASSERT_FALSE(s.ok());
        // Every refusal here uses InvalidArgument, whatever the value.
        EXPECT_EQ(s.error().Code, Errc::InvalidArgument);
        // Only the quoted words must appear, so the rest of the message may change.
        EXPECT_NE(s.error().Description.find(c.Words), std::string::npos) << s.error().Description;
    }
}

} // namespace
