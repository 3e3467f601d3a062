// The commands that read or write one trainer, its party or its sprite,
// and the files beside a ROM: export, import, party, sprite, sample-rom, patch.
#include "cli/CommandSupport.h"

#include "cli/Apply.h"
#include "cli/RomSession.h"
#include "cli/SpritePng.h"
#include "cli/TrainerJson.h"
#include "exchange/PartyText.h"
#include "exchange/Patch.h"
#include "exchange/TrainerData.h"
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "samples/SampleRom.h"
#include "space/Occupancy.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::cli {

// The trainer is read with ReadTrainerForEdit, the same read import and party start from. A bad
// trainer argument exits kExitUsage, and every failure after the ROM has opened exits
// kExitUnusable with the error's description.
int Export(const std::string& path, const std::string& indexText, const std::string& out) {
    auto session = OpenRom(path, RomSession::Mode::Read);
    if (!session) return kExitUnusable;
    const auto index = TrainerArgument(indexText, session->Opened().Lists);
    if (!index) return kExitUsage;
    StoredTrainer read;
    if (auto s = ReadTrainerForEdit(*session, *index, read); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    auto bytes = ExportTrainerData(read.Value);
    if (!bytes) {
        Fail(bytes.error().Description);
        return kExitUnusable;
    }
    if (auto s = WriteOutput(out, *bytes, {path}); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    return kExitOk;
}

// Reads the trainer-data file before the trainer, then imports onto a copy of the stored trainer,
// plans the save and writes the plan into the session. Only CommitSession puts it on disk, so any
// failure before that leaves the ROM file untouched.
int Import(const std::string& path, const std::string& indexText, const std::string& in,
           bool repoint, bool backup, bool classData) {
    auto session = OpenRom(path, RomSession::Mode::Edit);
    if (!session) return kExitUnusable;
    const OpenedRom& rom = session->Opened();
    const auto index = TrainerArgument(indexText, rom.Lists);
    if (!index) return kExitUsage;
    auto bytes = ReadTrainerDataFile(in);
    if (!bytes) {
        Fail(bytes.error().Description);
        return kExitUnusable;
    }
    RomFile& file = session->File();
    StoredTrainer read;
    if (auto s = ReadTrainerForEdit(*session, *index, read); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    // The class's name and money rate belong to every trainer of the class.
    const auto shared = ClassDataChange(file, rom, *index, *bytes);
    auto imported = ImportTrainerData(rom, read.Value, read.Room, *bytes,
                                      classData ? ClassData::Change : ClassData::Keep);
    if (!imported) {
        Fail(in + ": " + imported.error().Description);
        return kExitUnusable;
    }
    if (shared) {
        // Names only what differs, for example "money rate" when the file's class name matches the
        // ROM's and its rate does not.
        const std::string what = shared->Name && shared->MoneyRate
                                     ? "class name and money rate"
                                     : (shared->Name ? "class name" : "money rate");
        // The note goes to stderr through Fail but does not change the exit code: the import still
        // goes on.
        Fail(classData ? "note: " + in + " changes the " + what + " of " +
                             SharedClassText(rom.Lists, *shared) + "."
                       : "note: " + in + " has another " + what + " for " +
                             SharedClassText(rom.Lists, *shared) +
                             "; the ROM's is kept (--class-data takes the file's).");
    }
    // Stays empty unless the party was moved, and is printed only after the commit succeeded.
    std::string moved;
    auto plan = PlanTrainerSave(rom, read, *imported, file.Length());
    // A failed plan is turned into a Status so that both kinds of failure reach the same
    // RepointPending test below.
    Status saved = plan ? WritePlan(file, *plan) : Status(plan.error());
    // Only a party that outgrew its bytes is retried, and only with --repoint. Without it the same
    // error ends in kExitRefused rather than kExitUnusable, so a caller can tell a refusal from a
    // broken ROM.
    if (!saved && saved.error().Code == Errc::RepointPending && repoint) {
        // Starts empty: this command moves one party.
        std::vector<ByteRange> taken;
        auto move = MoveGrownParty(file, rom, read, *imported, taken);
        if (move) {
            moved = move->Report + '\n';
            saved = Status{};
        } else {
            saved = move.error();
        }
    }
    if (!saved) {
        Fail(saved.error().Description);
        return saved.error().Code == Errc::RepointPending ? kExitRefused : kExitUnusable;
    }
    if (!CommitSession(*session, "Import", backup)) return kExitUnusable;
    Out(moved);
    return kExitOk;
}

// Prints the trainer's party as party text on stdout. A party pointer that is not a ROM pointer
// ends with kExitUnusable before any formatting, because there are no member bytes to show.
int PartyPrint(const std::string& path, const std::string& indexText) {
    auto session = OpenRom(path, RomSession::Mode::Read);
    if (!session) return kExitUnusable;
    const RomLists& lists = session->Opened().Lists;
    const auto index = TrainerArgument(indexText, lists);
    if (!index) return kExitUsage;
    StoredTrainer read;
    if (auto s = ReadTrainerForEdit(*session, *index, read); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    // The trainer's index as three hex digits, used in every message this command prints.
    const std::string id = ToHexLowDigits(*index, 3);
    const Trainer& t = read.Value;
    if (!IsRomPointer(t.Record.PartyPointer())) {
        Fail("Trainer " + id + " has a party pointer that is not a ROM pointer: no party to show.");
        return kExitUnusable;
    }
    auto text = FormatPartyText(lists, {t.PartyType(), t.PartyCount(), t.Members});
    if (!text) {
        Fail("Trainer " + id + ": " + text.error().Description + ".");
        return kExitUnusable;
    }
    Out(*text);
    return kExitOk;
}

namespace {

// The trainer's party fields as the trainer object has them, and each
// member's spare word in the layouts that have one.
Json PartyFields(const Trainer& trainer, const OpenedRom& rom) {
    // Builds the whole trainer object and then moves the four party keys out of it; the rest of
    // `all` is dropped. Only layouts 0 and 1 get a spareWord: layout 0 from Plain.Fourth, layout 1
    // from Attack.Spare. Trainer.Members must have at least as many slots as the JSON party lists.
    Json all = TrainerJson(trainer, rom);
    Json fields = Json::object();
    for (const char* key : {"partyType", "partyCount", "doubleBattle", "party"})
        fields[key] = std::move(all[key]);
    const int type = trainer.PartyType();
    if (type == 0 || type == 1)
        for (size_t m = 0; m < fields["party"].size(); ++m) {
            const PartySlot& slot = trainer.Members[m];
            fields["party"][m]["spareWord"] = type == 0 ? slot.Plain.Fourth : slot.Attack.Spare;
        }
    return fields;
}

// "01A party[0].level: 5 -> 6": a changed field as apply's change list names it.
void AddChange(std::vector<std::string>& lines, const std::string& label, const Json& before,
               const Json& after) {
    // A discarded `before` means the field did not exist before: it is always listed, shown as
    // "-". Equal values give no line.
    if (!before.is_discarded() && before == after) return;
    lines.push_back(label + ": " + (before.is_discarded() ? "-" : QuoteJson(before)) + " -> " +
                    QuoteJson(after));
}

// Walks only the members and keys of `after`. Members dropped by a smaller count get no lines of
// their own; the partyCount line reports them. Arrays are compared element by element, so changing
// the second attack gives "01A party[0].attacks[1]: 33 -> 45".
std::vector<std::string> PartyChanges(const std::string& id, const Json& before,
                                      const Json& after) {
    std::vector<std::string> lines;
    for (const char* key : {"partyType", "partyCount", "doubleBattle"})
        AddChange(lines, id + " " + key, before[key], after[key]);
    const Json none(Json::value_t::discarded);
    const Json& was = before["party"];
    for (size_t m = 0; m < after["party"].size(); ++m) {
        const std::string at = id + " party[" + std::to_string(m) + "].";
        for (const auto& [key, value] : after["party"][m].items()) {
            if (key.ends_with("Name") || key.ends_with("Names")) continue; // follow the numbers
            const Json& old = m < was.size() && was[m].contains(key) ? was[m][key] : none;
            // A spare word that comes with a new layout is news only when it is not 0.
            if (key == "spareWord" && old.is_discarded() && value == 0) continue;
            if (!value.is_array()) {
                AddChange(lines, at + key, old, value);
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i)
                AddChange(lines, at + key + "[" + std::to_string(i) + "]",
                          old.is_array() ? old[i] : none, value[i]);
        }
    }
    return lines;
}

} // namespace

// Applies a party text file to one trainer. Every failure after the file is read goes through
// `refuse`, which prints a header saying nothing was written, prints the problem, and returns the
// exit code. The change lines are built from a before/after snapshot of the party fields around
// SetParty on a copy. Trainers that share the same party bytes are named among the changes.
int PartySet(const std::string& path, const std::string& indexText, const std::string& filePath,
             bool dryRun, bool repoint, bool backup) {
    auto session = OpenRom(path, RomSession::Mode::Edit);
    if (!session) return kExitUnusable;
    const OpenedRom& rom = session->Opened();
    const auto index = TrainerArgument(indexText, rom.Lists);
    if (!index) return kExitUsage;
    // The read is bounded by kMaxPartyText, so an oversized file fails here before parsing.
    auto text = ReadTextFile(filePath, kMaxPartyText, "a party text");
    if (!text) {
        Fail(text.error().Description);
        return kExitUnusable;
    }
    auto refuse = [&](const std::string& problem, int code) {
        Fail(filePath + " was not applied; nothing was written:");
        Fail("  " + problem);
        return code;
    };
    RomFile& file = session->File();
    StoredTrainer read;
    if (auto s = ReadTrainerForEdit(*session, *index, read); !s)
        return refuse(s.error().Description, kExitUnusable);
    const auto party = ParsePartyText(*text, rom.Lists);
    if (!party) return refuse(party.error().Description, kExitUnusable);

    const std::string id = ToHexLowDigits(*index, 3);
    Trainer edited = read.Value;
    // The snapshot is taken before SetParty so the change list compares the stored party with the
    // edited one.
    const Json before = PartyFields(edited, rom);
    if (auto s = SetParty(edited, read.Room, *party); !s)
        return refuse(s.error().Description, kExitUnusable);
    std::vector<std::string> changes = PartyChanges(id, before, PartyFields(edited, rom));
    auto plan = PlanTrainerSave(rom, read, edited, file.Length());
    // When planning failed there is no plan to compare, so no sharing note is added; the planning
    // error is reported just below.
    if (const auto shared = plan ? PartiesChangedBy(file, rom.Rom, rom.Lists, *index, *plan)
                                 : std::vector<int32_t>{};
        !shared.empty()) {
        std::string names;
        for (int32_t t : shared)
            names += (names.empty() ? "" : ", ") + TrainerLabel(rom.Lists, t);
        changes.push_back(id + " party bytes are shared: this also changes the party of " + names);
    }
    Status saved = plan ? WritePlan(file, *plan) : Status(plan.error());
    if (!saved && saved.error().Code == Errc::RepointPending) {
        // The needed size is the member count times the layout's entry size: for example, 4
        // members at an entry size of 16 need 64 bytes, against read.Room.Bytes() available.
        if (!repoint)
            return refuse(id + ": " + kRepointPendingMessage + " (the party needs " +
                              std::to_string(edited.PartyCount() * EntrySize(edited.PartyType())) +
                              " bytes and has " + std::to_string(read.Room.Bytes()) +
                              "; --repoint moves it)",
                          kExitRefused);
        std::vector<ByteRange> taken;
        auto move = MoveGrownParty(file, rom, read, edited, taken);
        if (!move)
            return refuse(move.error().Description,
                          move.error().Code == Errc::RepointPending ? kExitRefused : kExitUnusable);
        changes.push_back(move->Report);
        saved = Status{};
    }
    if (!saved) return refuse(saved.error().Description, kExitUnusable);
    // These are warnings only: the save has already been planned and written into the session.
    for (int m : MembersWithoutPokemon(edited))
        Fail("warning: " + id + " party[" + std::to_string(m) +
             "] has species 0 or level 0: no Pokemon the game can use");

    std::string out;
    for (const auto& change : changes)
        out += change + '\n';
    // A dry run has still written the plan into the session; it reports from HasChanges and stops
    // before CommitSession, so nothing reaches the file.
    const bool changed = session->HasChanges();
    if (dryRun) {
        out += std::string("Dry run: ") + (changed ? "1 trainer" : "0 trainers") +
               " would be saved; nothing was written.\n";
        Out(out);
        return kExitOk;
    }
    if (!changed) {
        Out(out + "No changes; nothing was written.\n");
        return kExitOk;
    }
    if (!CommitSession(*session, "Set Party " + id, backup)) return kExitUnusable;
    Out(out + "1 trainer saved.\n");
    return kExitOk;
}

// Writes one trainer sprite as a PNG. A number outside 0 to MaxSprite is a usage error. Only a
// failed read is fatal: a bad pointer or palette leaves an empty picture, which is reported on
// stderr and still encoded and written with exit kExitOk.
int Sprite(const std::string& path, int sprite, const std::string& out) {
    auto session = OpenRom(path, RomSession::Mode::Read);
    if (!session) return kExitUnusable;
    const LoadedRom& rom = session->Opened().Rom;
    if (sprite < 0 || sprite > rom.Profile.MaxSprite) {
        Fail("Sprite " + std::to_string(sprite) + " does not exist: this ROM has sprites 0 to " +
             std::to_string(rom.Profile.MaxSprite) + ".");
        return kExitUsage;
    }
    SpriteImage image;
    const auto drawn = DrawTrainerSprite(session->File(), rom.SpriteTableOffset,
                                         rom.Profile.MaxSprite, sprite, image);
    if (drawn == SpriteDrawResult::ReadFailed) {
        Fail("Sprite " + std::to_string(sprite) + " cannot be read: the system refused a read of " +
             path + ".");
        return kExitUnusable;
    }
    if (drawn == SpriteDrawResult::KeptFormer)
        Fail("Sprite " + std::to_string(sprite) +
             ": its picture or palette pointer is not a ROM pointer; the picture is empty.");
    else if (drawn == SpriteDrawResult::Cleared)
        Fail("Sprite " + std::to_string(sprite) +
             ": its palette could not be decompressed; the picture is empty.");
    auto png = EncodeSpritePng(image);
    if (!png) {
        Fail(png.error().Description);
        return kExitUnusable;
    }
    if (auto s = WriteOutput(out, *png, {path}); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    return kExitOk;
}

int SampleRom(const std::string& path, const std::string& code, int version, bool force) {
    // lstat does not follow a symbolic link, so a link at the path counts as existing too, and is
    // refused without --force.
    if (struct stat st{}; !force && ::lstat(path.c_str(), &st) == 0) {
        Fail("Cannot write " + path + ": it exists already (--force replaces it).");
        return kExitUnusable;
    }
    samples::SampleOptions options;
    options.Code = code;
    options.Version = static_cast<uint8_t>(version);
    auto bytes = samples::BuildSampleRom(options);
    if (!bytes) {
        Fail(bytes.error().Description);
        const bool badArgument =
            bytes.error().Code == Errc::NotSupported || bytes.error().Code == Errc::InvalidArgument;
        // Unsupported or invalid options are treated as bad command-line input (kExitUsage); any
        // other build failure is kExitUnusable.
        return badArgument ? kExitUsage : kExitUnusable;
    }
    if (auto s = WriteOutput(path, *bytes); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    return kExitOk;
}

// The patch type comes from the output name, or from --format when writing to standard output. To
// a file, WritePatchFile does the writing. To standard output, the patch is built in memory and
// written through WriteOutput. Either way, the result ends up in `written`.
int MakePatch(const std::string& cleanPath, const std::string& modifiedPath, const std::string& out,
              const std::string& format) {
    // Standard output has no name to take the type from: --format gives it.
    const bool toStandardOutput = out == kStandardOutput;
    const std::string type = toStandardOutput ? format : GetExtension(out);
    if (type != "bps" && type != "ips") {
        Fail(toStandardOutput
                 ? "A patch on standard output needs --format bps or --format ips."
                 : "The patch type follows the name of " + out + ": it must end in .bps or .ips.");
        return kExitUsage;
    }
    const PatchFormat chosen = type == "bps" ? PatchFormat::Bps : PatchFormat::Ips;
    // A placeholder error: each branch below overwrites it with the real result.
    Result<PatchSummary> written = MakeError(Errc::InvalidArgument, "");
    if (toStandardOutput) {
        auto made = MakePatchFromFiles(cleanPath, modifiedPath, chosen);
        if (made) {
            if (auto s = WriteOutput(out, made->Bytes, {cleanPath, modifiedPath}); !s)
                written = s.error();
            else
                written = made->Summary;
        } else {
            written = made.error();
        }
    } else {
        written = WritePatchFile(cleanPath, modifiedPath, out, chosen);
    }
    if (!written) {
        Fail(written.error().Description);
        return kExitUnusable;
    }
    const size_t ranges = written->Ranges;
    // For example, one changed range reads "1 changed range."; any other count takes the plural.
    const std::string summary =
        "Wrote " + (toStandardOutput ? std::string("standard output") : out) + ": " +
        ToGroupedDecimal(written->Bytes) + " bytes, " + ToGroupedDecimal(ranges) +
        (ranges == 1 ? " changed range." : " changed ranges.");
    // On standard output only the patch: the summary goes with the messages.
    if (toStandardOutput)
        Fail(summary);
    else
        Out(summary + '\n');
    return kExitOk;
}

} // namespace tolvane::cli
