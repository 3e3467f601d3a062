#include "cli/Commands.h"

#include "cli/Apply.h"
#include "cli/RomSession.h"
#include "cli/SpritePng.h"
#include "cli/TrainerJson.h"
#include "exchange/Batch.h"
#include "exchange/PartyText.h"
#include "exchange/Patch.h"
#include "exchange/TrainerData.h"
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "samples/SampleRom.h"
#include "space/Occupancy.h"
#include "text/Text.h"
#include "trainer/NumberBox.h"

#include <CLI/CLI.hpp>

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

namespace {

// A trainer file is far smaller: a dump of 4096 trainers is a few MiB.
constexpr int64_t kMaxTrainerFile = 64 * 1024 * 1024;
// Six members with every line team builders write take a few KiB.
constexpr int64_t kMaxPartyText = 1024 * 1024;

// The first failure to write standard output (an errno value), or 0. A
// command whose output was cut off has not done what it was asked.
int g_outputError = 0;

void Out(std::string_view text) {
    if (text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
}

// The command's exit code once everything it printed has reached standard
// output, or exit 2 with the reason where it could not.
int FinishOutput(int code) {
    errno = 0;
    if (std::fflush(stdout) != 0 && g_outputError == 0) g_outputError = errno != 0 ? errno : EIO;
    if (g_outputError == 0 && std::ferror(stdout)) g_outputError = EIO;
    if (g_outputError == 0) return code;
    std::cerr << "Cannot write the output: " << std::strerror(g_outputError) << ".\n";
    return code != kExitOk ? code : kExitUnusable;
}
void Fail(const std::string& text) {
    std::cerr << text << '\n';
}

std::string Dump(const Json& value) {
    return FormatJson(value) + '\n';
}

std::string Hex(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// The title's 12 bytes with anything unprintable shown as a space.
std::string PrintableTitle(const std::string& title) {
    std::string out;
    for (char c : title)
        out += (c >= 0x20 && c < 0x7F) ? c : ' ';
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// "-" as an output names standard output.
constexpr char kStandardOutput[] = "-";

// True when standard output is the file at `path` (a shell's ">>" onto it).
bool StandardOutputIs(const std::string& path) {
    struct stat out {
    }, file{};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path.c_str(), &file) == 0 &&
           out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

// Writes an output file whole (a temporary file renamed over it), or the
// bytes to standard output for "-"; a ROM the command reads, under any name,
// is never an output.
Status WriteOutput(const std::string& path, std::span<const uint8_t> bytes,
                   std::initializer_list<std::string> roms = {}) {
    const bool toStandardOutput = path == kStandardOutput;
    for (const std::string& rom : roms)
        if (toStandardOutput ? StandardOutputIs(rom) : IsSameFile(path, rom))
            return MakeError(Errc::InvalidArgument,
                             "Cannot write " + (toStandardOutput ? "standard output" : path) +
                                 ": it is the ROM " + rom + " itself.");
    if (!toStandardOutput) return WriteFileAtomically(path, bytes);
    Out(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return {};
}

// 1234567 as "1,234,567".
std::string Grouped(uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The text of a file, or of standard input for "-"; `kind` names what it
// should be ("a trainer file") when it is larger than `limit`.
Result<std::string> ReadTextFile(const std::string& path, int64_t limit = kMaxTrainerFile,
                                 const std::string& kind = "a trainer file") {
    if (path == "-") {
        // Standard input, so a dump can be edited in a pipe.
        std::string text;
        char chunk[65536];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
            if (text.size() + n > static_cast<size_t>(limit))
                return MakeError(Errc::TooLarge, "Standard input is too large to be " + kind + ".");
            text.append(chunk, n);
        }
        if (std::ferror(stdin)) return MakeError(Errc::ReadFailed, "Cannot read standard input.");
        return text;
    }
    auto file = DiskRomFile::Open(path, OpenMode::Read);
    if (!file) return file.error();
    if ((*file)->Length() > limit)
        return MakeError(Errc::TooLarge, path + " is too large to be " + kind + ".");
    std::string text(static_cast<size_t>((*file)->Length()), '\0');
    if (auto s = (*file)->Read(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
        !s)
        return s.error();
    return text;
}

std::unique_ptr<RomSession> OpenRom(const std::string& path, RomSession::Mode mode,
                                    RomSession::Reads reads = RomSession::Reads::Few) {
    RomError error;
    auto session = RomSession::Open(path, mode, error, reads);
    if (!session) {
        Fail(error.Message);
        return session;
    }
    // A save puts a new file under this name: other names of the file (hard
    // links) keep the old content, which nobody would expect without a word.
    if (const uint64_t links = session->Document().LinkCount();
        mode == RomSession::Mode::Edit && links > 1)
        Fail("note: " + path + " has " + std::to_string(links) +
             " names (hard links); a save writes a new file under this name, and the other names "
             "keep the old content.");
    return session;
}

// The trainer a command names, or nothing (with the reason printed).
std::optional<int32_t> TrainerArgument(const std::string& text, const TrainerEditor& editor) {
    const auto index = ParseTrainerIndex(text);
    if (!index) {
        Fail("\"" + text +
             "\" is not a trainer index (hexadecimal, as the list shows it: 01A, 1a or 0x1A).");
        return std::nullopt;
    }
    const auto count = static_cast<int64_t>(editor.Lists().Trainers.size());
    if (*index >= count) {
        Fail("Trainer " + HexPad(*index, 3) + " does not exist: the list holds 000 to " +
             HexPad(static_cast<int32_t>(count - 1), 3) + ".");
        return std::nullopt;
    }
    return index;
}

// ---- commands

int Info(const std::string& path, bool json) {
    auto opened = LoadRom(path);
    if (!opened) {
        Fail(LoadErrorText(opened.error()));
        return kExitUnusable;
    }
    const LoadedRom& rom = opened->Rom;
    const GameProfile& p = rom.Profile;
    const auto language = LanguageOfRegion(rom.Header.RegionLetter);
    struct Field {
        const char* Key;
        Json Value;
        bool IsOffset = false;
    };
    const Field fields[] = {
        {"title", PrintableTitle(rom.Header.GameTitle)},
        {"code", rom.Header.Code()},
        {"language", language ? language->Language : "???"},
        {"version", rom.Header.VersionText()},
        {"family", FamilyName(p.Family)},
        {"japanese", p.IsJapanese},
        {"trainerOffset", rom.TrainerOffset, true},
        {"trainers", p.MaxTrainer + 1},
        {"trainerSize", rom.TrainerSize()},
        {"classNamesOffset", rom.ClassNamesOffset, true},
        {"classes", p.MaxClass + 1},
        {"spriteTableOffset", rom.SpriteTableOffset, true},
        {"sprites", p.MaxSprite + 1},
        {"moneyTableOffset", rom.MoneyTableOffset, true},
        {"moneyEntries", p.MaxMoney + 1},
        {"itemsOffset", rom.ItemsOffset, true},
        {"items", p.MaxItem + 1},
        {"speciesOffset", rom.SpeciesOffset, true},
        {"species", p.MaxSpecies + 1},
        {"movesOffset", rom.MovesOffset, true},
        {"moves", p.MaxMove + 1},
    };
    if (json) {
        Json object = Json::object();
        for (const Field& f : fields)
            object[f.Key] = f.Value;
        Out(Dump(object));
        return kExitOk;
    }
    std::string out;
    for (const Field& f : fields) {
        out += f.Key;
        out += ": ";
        if (f.IsOffset)
            out += Hex(f.Value.get<int64_t>());
        else if (f.Value.is_boolean())
            out += f.Value.get<bool>() ? "yes" : "no";
        else if (f.Value.is_string())
            out += f.Value.get<std::string>();
        else
            out += f.Value.dump();
        out += '\n';
    }
    Out(out);
    return kExitOk;
}

int List(const std::string& path) {
    auto opened = LoadRom(path);
    if (!opened) {
        Fail(LoadErrorText(opened.error()));
        return kExitUnusable;
    }
    // The lines of TrainerListLine, made in place: three hex digits, a tab and
    // the name, with no text per line.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    const NameList& names = opened->Lists.Trainers;
    out.reserve(names.size() * 20);
    for (size_t i = 0; i < names.size(); ++i) {
        const char line[] = {kHex[(i >> 8) & 0xF], kHex[(i >> 4) & 0xF], kHex[i & 0xF], '\t'};
        out.append(line, sizeof line);
        AppendUtf8(names[i], out);
        out += '\n';
    }
    Out(out);
    return kExitOk;
}

int Show(const std::string& path, const std::string& indexText, bool json) {
    auto session = OpenRom(path, RomSession::Mode::Read);
    if (!session) return kExitUnusable;
    const auto index = TrainerArgument(indexText, session->Editor());
    if (!index) return kExitUsage;
    const auto trainer = LoadTrainerJson(session->Editor(), *index);
    if (!trainer) {
        Fail(trainer.error().Description);
        return kExitUnusable;
    }
    const Json shown = WithAiFlags(*trainer, session->Editor().Rom().Profile.Family);
    Out(json ? Dump(shown) : TrainerText(session->Editor(), shown));
    return kExitOk;
}

int DumpAll(const std::string& path) {
    auto session = OpenRom(path, RomSession::Mode::Read, RomSession::Reads::Many);
    if (!session) return kExitUnusable;
    // Printed as it is made. A trainer that cannot be read ends the output
    // there, with the reason on stderr and exit 2.
    const Status written = WriteDump(session->Editor(), [](std::string_view piece) { Out(piece); });
    if (!written) {
        std::fflush(stdout);
        Fail(written.error().Description);
        return kExitUnusable;
    }
    return kExitOk;
}

// Commits an editing command's staged change, or prints why it was not.
bool CommitSession(RomSession& session, const std::string& label, bool backup) {
    if (auto s = session.Commit(label, backup); !s) {
        Fail(s.error().Description);
        Fail("Nothing was written.");
        return false;
    }
    return true;
}

int Apply(const std::string& path, const std::string& filePath, bool dryRun, bool repoint,
          bool backup) {
    auto text = ReadTextFile(filePath);
    if (!text) {
        Fail(text.error().Description);
        return kExitUnusable;
    }
    auto session = OpenRom(path, RomSession::Mode::Edit, RomSession::Reads::Many);
    if (!session) return kExitUnusable;

    const ApplyResult result = ApplyTrainerFile(*session, *text, ApplyOptions{repoint});
    if (result.Result == ApplyResult::Outcome::Unreadable) {
        Fail(filePath + " is not a trainer file; nothing was written:");
        Fail("  " + TrainerFileErrorText(filePath, result.ReadError));
        return kExitUnusable;
    }
    if (result.Result != ApplyResult::Outcome::Applied) {
        std::string text = filePath + " was not applied; nothing was written:\n";
        for (const auto& problem : result.Problems)
            text += "  " + problem + '\n';
        if (result.MoreProblems)
            text += "  ... and " + std::to_string(result.MoreProblems) + " more problem" +
                    (result.MoreProblems == 1 ? "" : "s") + ".\n";
        std::fwrite(text.data(), 1, text.size(), stderr);
        return result.Result == ApplyResult::Outcome::Refused ? kExitRefused : kExitUnusable;
    }
    for (const auto& warning : result.Warnings)
        Fail("warning: " + warning);
    std::string out;
    size_t size = 64;
    for (const auto& change : result.Changes)
        size += change.size() + 1;
    out.reserve(size);
    for (const auto& change : result.Changes) {
        out += change;
        out += '\n';
    }
    const std::string trainers = std::to_string(result.TrainersSaved) +
                                 (result.TrainersSaved == 1 ? " trainer" : " trainers");
    if (dryRun) {
        out += "Dry run: " + trainers + " would be saved; nothing was written.\n";
        Out(out);
        return kExitOk;
    }
    // The change list names what was written: nothing, when the commit failed.
    if (!CommitSession(*session, "Apply " + filePath, backup)) return kExitUnusable;
    out += result.TrainersSaved == 0 ? std::string("No changes; nothing was written.\n")
                                     : trainers + " saved.\n";
    Out(out);
    return kExitOk;
}

// What `batch` was asked for, as typed.
struct BatchArguments {
    std::string Range, Name, MinLevel, MaxLevel, AiValue, SetFlags, ClearFlags;
    bool RangeGiven = false; // an empty --range is a bad range, not every trainer
    std::vector<std::string> Classes, Levels;
    bool DryRun = false, Backup = true;
};

// A whole decimal number for the option `option`, or nothing (with the reason printed).
std::optional<int> DecimalArgument(const std::string& option, const std::string& text) {
    const auto n = ParseDecimal(FromUtf8(text));
    if (!n || *n < INT32_MIN || *n > INT32_MAX) {
        Fail(option + ": \"" + text + "\" is not a whole decimal number.");
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

// The selection and the edit the options ask for; false (with the reason
// printed) when one of them is malformed or out of its range.
bool ReadBatchArguments(const BatchArguments& a, BatchSelection& selection, BatchEdit& edit) {
    auto number = [](const std::string& option, const std::string& text, std::optional<int>& into) {
        if (text.empty()) return true;
        into = DecimalArgument(option, text);
        return into.has_value();
    };
    auto flags = [](const std::string& option, const std::string& text, uint32_t& into) {
        if (text.empty()) return true;
        auto bits = ParseFlagBits(text);
        if (!bits) Fail(option + ": " + bits.error().Description);
        if (bits) into = *bits;
        return bits.ok();
    };
    if (a.RangeGiven) {
        auto range = ParseTrainerRange(a.Range);
        if (!range) {
            Fail("--range: " + range.error().Description);
            return false;
        }
        selection.Range = *range;
    }
    for (const std::string& text : a.Classes) {
        std::optional<int> c;
        if (!number("--class", text, c)) return false;
        selection.Classes.push_back(*c);
    }
    selection.NameContains = FromUtf8(a.Name);
    for (const std::string& text : a.Levels)
        if (auto s = ParseLevelChange(text, edit); !s) {
            Fail("--levels: " + s.error().Description);
            return false;
        }
    if (!number("--min-level", a.MinLevel, edit.MinLevel) ||
        !number("--max-level", a.MaxLevel, edit.MaxLevel) ||
        !number("--ai-value", a.AiValue, edit.AiValue) ||
        !flags("--set-flags", a.SetFlags, edit.SetFlags) ||
        !flags("--clear-flags", a.ClearFlags, edit.ClearFlags))
        return false;
    if (!edit.Any()) {
        Fail("batch needs something to do: --levels, --min-level, --max-level, --ai-value, "
             "--set-flags or --clear-flags.");
        return false;
    }
    if (auto s = CheckBatchEdit(edit); !s) {
        Fail(s.error().Description);
        return false;
    }
    return true;
}

int Batch(const std::string& path, const BatchArguments& arguments) {
    BatchSelection selection;
    BatchEdit edit;
    if (!ReadBatchArguments(arguments, selection, edit)) return kExitUsage;
    auto session = OpenRom(path, RomSession::Mode::Edit, RomSession::Reads::Many);
    if (!session) return kExitUnusable;
    TrainerEditor& editor = session->Editor();
    auto plan = PlanBatch(session->Staged(), editor.Rom(), editor.Lists(), selection, edit);
    if (!plan) {
        Fail(plan.error().Description);
        if (plan.error().Code == Errc::InvalidArgument) return kExitUsage;
        Fail("Nothing was written.");
        return kExitUnusable;
    }
    if (auto s = StageBatch(session->Staged(), *plan); !s) {
        Fail(s.error().Description);
        Fail("Nothing was written.");
        return kExitUnusable;
    }
    std::string out;
    for (const std::string& line : BatchPreviewLines(*plan, editor.Lists()))
        out += line + '\n';
    const int32_t saved = plan->TrainersChanged;
    const std::string trainers = std::to_string(saved) + (saved == 1 ? " trainer" : " trainers");
    if (arguments.DryRun) {
        out += "Dry run: " + trainers + " would be saved; nothing was written.\n";
        Out(out);
        return kExitOk;
    }
    // The preview names what was written: nothing, when the commit failed.
    if (!CommitSession(*session, kBatchLabel, arguments.Backup)) return kExitUnusable;
    out += saved == 0 ? std::string("No changes; nothing was written.\n") : trainers + " saved.\n";
    Out(out);
    return kExitOk;
}

int Export(const std::string& path, const std::string& indexText, const std::string& out) {
    auto session = OpenRom(path, RomSession::Mode::Read);
    if (!session) return kExitUnusable;
    const auto index = TrainerArgument(indexText, session->Editor());
    if (!index) return kExitUsage;
    session->Editor().LoadTrainer(*index);
    if (const Status& read = session->Editor().LastLoadError(); !read) {
        Fail("Trainer " + HexPad(*index, 3) + " cannot be read. " + read.error().Description);
        return kExitUnusable;
    }
    if (auto s = WriteOutput(out, ExportTrainerData(session->Editor()), {path}); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    return kExitOk;
}

int Import(const std::string& path, const std::string& indexText, const std::string& in,
           bool repoint, bool backup, bool classData) {
    auto session = OpenRom(path, RomSession::Mode::Edit);
    if (!session) return kExitUnusable;
    const auto index = TrainerArgument(indexText, session->Editor());
    if (!index) return kExitUsage;
    auto bytes = ReadTrainerDataFile(in);
    if (!bytes) {
        Fail(bytes.error().Description);
        return kExitUnusable;
    }
    TrainerEditor& editor = session->Editor();
    editor.LoadTrainer(*index);
    if (const Status& read = editor.LastLoadError(); !read) {
        Fail("Trainer " + HexPad(*index, 3) + " cannot be read. " + read.error().Description);
        return kExitUnusable;
    }
    // The class's name and money rate belong to every trainer of the class.
    const auto shared = ClassDataChange(editor, *bytes);
    if (auto s = ImportTrainerData(editor, *bytes, classData ? ClassData::Change : ClassData::Keep);
        !s) {
        Fail(in + ": " + s.error().Description);
        return kExitUnusable;
    }
    if (shared) {
        const std::string what = shared->Name && shared->MoneyRate
                                     ? "class name and money rate"
                                     : (shared->Name ? "class name" : "money rate");
        Fail(classData ? "note: " + in + " changes the " + what + " of " +
                             SharedClassText(editor, *shared) + "."
                       : "note: " + in + " has another " + what + " for " +
                             SharedClassText(editor, *shared) +
                             "; the ROM's is kept (--class-data takes the file's).");
    }
    editor.MarkImported();
    std::string moved;
    auto saved = editor.Save();
    if (!saved && saved.error().Code == Errc::RepointPending && repoint) {
        std::vector<ByteRange> taken;
        auto report = RepointGrownParty(*session, taken);
        if (report) {
            moved = *report + '\n';
            saved = Status{};
        } else {
            saved = report.error();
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

int PartyPrint(const std::string& path, const std::string& indexText) {
    auto session = OpenRom(path, RomSession::Mode::Read);
    if (!session) return kExitUnusable;
    TrainerEditor& editor = session->Editor();
    const auto index = TrainerArgument(indexText, editor);
    if (!index) return kExitUsage;
    if (auto s = LoadTrainerForShow(editor, *index); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    const std::string id = HexPad(*index, 3);
    if (!IsRomPointer(editor.CurrentTrainer.PartyPointer())) {
        Fail("Trainer " + id + " has a party pointer that is not a ROM pointer: no party to show.");
        return kExitUnusable;
    }
    auto text = FormatPartyText(editor.Lists(), editor.EditedParty());
    if (!text) {
        Fail("Trainer " + id + ": " + text.error().Description + ".");
        return kExitUnusable;
    }
    Out(*text);
    return kExitOk;
}

// The trainer's party fields as the trainer object has them, and each
// member's spare word in the layouts that have one.
Json PartyFields(const TrainerEditor& editor) {
    Json all = TrainerJson(editor, editor.CurrentTrainerIndex);
    Json fields = Json::object();
    for (const char* key : {"partyType", "partyCount", "doubleBattle", "party"})
        fields[key] = std::move(all[key]);
    const int type = editor.CurrentTrainer.PartyType();
    if (type == 0 || type == 1)
        for (size_t m = 0; m < fields["party"].size(); ++m) {
            const PartySlot& slot = editor.CurrentParty[m];
            fields["party"][m]["spareWord"] = type == 0 ? slot.Plain.Fourth : slot.Attack.Spare;
        }
    return fields;
}

// "01A party[0].level: 5 -> 6": a changed field as apply's change list names it.
void AddChange(std::vector<std::string>& lines, const std::string& label, const Json& before,
               const Json& after) {
    if (!before.is_discarded() && before == after) return;
    lines.push_back(label + ": " + (before.is_discarded() ? "-" : QuoteJson(before)) + " -> " +
                    QuoteJson(after));
}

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

int PartySet(const std::string& path, const std::string& indexText, const std::string& filePath,
             bool dryRun, bool repoint, bool backup) {
    auto session = OpenRom(path, RomSession::Mode::Edit);
    if (!session) return kExitUnusable;
    TrainerEditor& editor = session->Editor();
    const auto index = TrainerArgument(indexText, editor);
    if (!index) return kExitUsage;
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
    if (auto s = LoadTrainerForShow(editor, *index); !s)
        return refuse(s.error().Description, kExitUnusable);
    const auto party = ParsePartyText(*text, editor.Lists());
    if (!party) return refuse(party.error().Description, kExitUnusable);

    const std::string id = HexPad(*index, 3);
    const Json before = PartyFields(editor);
    if (auto s = editor.SetParty(*party); !s) return refuse(s.error().Description, kExitUnusable);
    std::vector<std::string> changes = PartyChanges(id, before, PartyFields(editor));
    if (const auto shared = PartiesChangedBySave(editor); !shared.empty()) {
        std::string names;
        for (int32_t t : shared)
            names += (names.empty() ? "" : ", ") + TrainerLabel(editor.Lists(), t);
        changes.push_back(id + " party bytes are shared: this also changes the party of " + names);
    }
    const std::vector<int> empty = editor.MembersWithoutPokemon();
    auto saved = editor.Save();
    if (!saved && saved.error().Code == Errc::RepointPending) {
        if (!repoint)
            return refuse(id + ": " + kRepointPendingMessage + " (the party needs " +
                              std::to_string(editor.PartyNewSpace()) + " bytes and has " +
                              std::to_string(editor.PartyOldSpace()) + "; --repoint moves it)",
                          kExitRefused);
        std::vector<ByteRange> taken;
        auto report = RepointGrownParty(*session, taken);
        if (!report)
            return refuse(report.error().Description, report.error().Code == Errc::RepointPending
                                                          ? kExitRefused
                                                          : kExitUnusable);
        changes.push_back(*report);
        saved = Status{};
    }
    if (!saved) return refuse(saved.error().Description, kExitUnusable);
    for (int m : empty)
        Fail("warning: " + id + " party[" + std::to_string(m) +
             "] has species 0 or level 0: no Pokemon the game can use");

    std::string out;
    for (const auto& change : changes)
        out += change + '\n';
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

int Sprite(const std::string& path, int sprite, const std::string& out) {
    auto session = OpenRom(path, RomSession::Mode::Read);
    if (!session) return kExitUnusable;
    const LoadedRom& rom = session->Editor().Rom();
    if (sprite < 0 || sprite > rom.Profile.MaxSprite) {
        Fail("Sprite " + std::to_string(sprite) + " does not exist: this ROM has sprites 0 to " +
             std::to_string(rom.Profile.MaxSprite) + ".");
        return kExitUsage;
    }
    auto file = session->Editor().Opener()(OpenMode::Read);
    if (!file) {
        Fail(file.error().Description);
        return kExitUnusable;
    }
    SpriteImage image;
    const auto drawn =
        DrawTrainerSprite(**file, rom.SpriteTableOffset, rom.Profile.MaxSprite, sprite, image);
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
        return badArgument ? kExitUsage : kExitUnusable;
    }
    if (auto s = WriteOutput(path, *bytes); !s) {
        Fail(s.error().Description);
        return kExitUnusable;
    }
    return kExitOk;
}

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
    const std::string summary =
        "Wrote " + (toStandardOutput ? std::string("standard output") : out) + ": " +
        Grouped(static_cast<uint64_t>(written->Bytes)) + " bytes, " + Grouped(ranges) +
        (ranges == 1 ? " changed range." : " changed ranges.");
    // On standard output only the patch: the summary goes with the messages.
    if (toStandardOutput)
        Fail(summary);
    else
        Out(summary + '\n');
    return kExitOk;
}

int RunCommand(int argc, char** argv) {
    CLI::App app{"tolvane-cli: read and edit the trainer data of a GBA ROM image.\n"
                 "Trainer indexes are hexadecimal (01A, 1a, 0x1A); sprite numbers are decimal.\n"
                 "Exit codes: 0 done, 1 bad usage, 2 a ROM or file that cannot be used,\n"
                 "3 a refused save (a party outgrew its bytes)."};
    // Usage lines name the program, not the path it was started by.
    app.name("tolvane-cli");
    app.require_subcommand(1);
    std::string rom, index, file, out, modified, code = "BPRE", patchFormat;
    int version = 0, sprite = 0;
    bool json = false, dryRun = false, repoint = false, noBackup = false, force = false,
         classData = false;

    auto romArgument = [&rom](CLI::App* command) {
        command->add_option("ROM", rom, "ROM image")->required();
    };
    auto indexArgument = [&index](CLI::App* command) {
        command->add_option("INDEX", index, "trainer index, hexadecimal (01A, 1a, 0x1A)")
            ->required();
    };

    auto* info = app.add_subcommand("info", "Identify the ROM and show where its tables are");
    romArgument(info);
    info->add_flag("--json", json, "print a JSON object (offsets as numbers)");

    auto* list = app.add_subcommand("list", "List the trainers as the editor's list shows them");
    romArgument(list);

    auto* show =
        app.add_subcommand("show", "Show one trainer as the editor shows it after selecting it");
    romArgument(show);
    indexArgument(show);
    show->add_flag("--json", json, "print the trainer object that dump and apply use");

    auto* dump = app.add_subcommand("dump", "Print every trainer of the list as a JSON array");
    romArgument(dump);

    auto* apply = app.add_subcommand(
        "apply",
        "Apply a file of trainer objects (as dump prints them) through the editor's rules");
    romArgument(apply);
    apply
        ->add_option("FILE", file,
                     "JSON file: a list of trainer objects; index required; - reads standard "
                     "input")
        ->required();
    apply->add_flag("--dry-run", dryRun, "print what would change, field by field; write nothing");
    apply->add_flag("--repoint", repoint,
                    "move a party that outgrew its bytes to the suggested free space");
    apply->add_flag("--no-backup", noBackup, "keep no backup of the ROM before writing it");

    BatchArguments batchArguments;
    auto* batch = app.add_subcommand(
        "batch", "Change the parties and AI flags of many trainers at once, as one change");
    romArgument(batch);
    auto* rangeOption =
        batch
            ->add_option("--range", batchArguments.Range,
                         "only trainers FIRST to LAST, hexadecimal, both included (100-1FF)")
            ->type_name("FIRST-LAST");
    batch
        ->add_option("--class", batchArguments.Classes,
                     "only trainers of class N (decimal, as the class list numbers it); repeat "
                     "for several")
        ->type_name("N")
        ->allow_extra_args(false); // one number each time: a ROM after it stays the ROM
    batch->add_option("--name", batchArguments.Name,
                      "only trainers whose name contains TEXT, whatever the case");
    batch
        ->add_option("--levels", batchArguments.Levels,
                     "+N or -N adds to every level, N% scales it (rounded, halves up); give one "
                     "of each to scale, then add")
        ->type_name("CHANGE")
        ->allow_extra_args(false);
    batch
        ->add_option("--min-level", batchArguments.MinLevel,
                     "then raise levels below N to N (1 to 100)")
        ->type_name("N");
    batch
        ->add_option("--max-level", batchArguments.MaxLevel,
                     "then lower levels above N to N (1 to 100)")
        ->type_name("N");
    batch
        ->add_option("--ai-value", batchArguments.AiValue,
                     "set every member's AI value to N (0 to 255)")
        ->type_name("N");
    batch
        ->add_option("--set-flags", batchArguments.SetFlags,
                     "set these bits of the Unknown value (the AI flags), hexadecimal")
        ->type_name("HEX");
    batch
        ->add_option("--clear-flags", batchArguments.ClearFlags,
                     "then clear these bits of the Unknown value, hexadecimal")
        ->type_name("HEX");
    batch->add_flag("--dry-run", batchArguments.DryRun,
                    "print what would change, field by field; write nothing");
    batch->add_flag("--no-backup", noBackup, "keep no backup of the ROM before writing it");

    auto* exportCommand =
        app.add_subcommand("export", "Write one trainer to a trainer data file (.tvd)");
    romArgument(exportCommand);
    indexArgument(exportCommand);
    exportCommand->add_option("OUT", out, "trainer data file to write; - writes standard output")
        ->required();

    auto* importCommand = app.add_subcommand(
        "import", "Read a trainer data file (.tvd) into one trainer and save it");
    romArgument(importCommand);
    indexArgument(importCommand);
    importCommand->add_option("IN", file, "trainer data file to read")->required();
    importCommand->add_flag("--repoint", repoint,
                            "move a party that outgrew its bytes to the suggested free space");
    importCommand->add_flag("--no-backup", noBackup, "keep no backup of the ROM before writing it");
    importCommand->add_flag("--class-data", classData,
                            "also take the file's class name and money rate, which every trainer "
                            "of the class shares");

    auto* partyCommand = app.add_subcommand(
        "party", "Print one trainer's party as text that team builders read, or set it from such "
                 "text");
    romArgument(partyCommand);
    indexArgument(partyCommand);
    auto* partyFile = partyCommand->add_option(
        "FILE", file, "party text to set the party from; - reads standard input");
    partyCommand
        ->add_flag("--dry-run", dryRun, "print what would change, field by field; write nothing")
        ->needs(partyFile);
    partyCommand
        ->add_flag("--repoint", repoint,
                   "move a party that outgrew its bytes to the suggested free space")
        ->needs(partyFile);
    partyCommand->add_flag("--no-backup", noBackup, "keep no backup of the ROM before writing it")
        ->needs(partyFile);

    auto* spriteCommand = app.add_subcommand("sprite", "Write a trainer sprite as a 64x64 PNG");
    romArgument(spriteCommand);
    spriteCommand->add_option("SPRITE", sprite, "sprite number, decimal")->required();
    spriteCommand->add_option("OUT", out, "PNG file to write; - writes standard output")
        ->required();

    auto* sample =
        app.add_subcommand("sample-rom", "Write a sample ROM made by the sample-ROM builder");
    sample->add_option("OUT", out, "file to write")->required();
    sample->add_option("--code", code, "game code and region letter")->capture_default_str();
    sample->add_option("--version", version, "software version byte")->check(CLI::Range(0, 255));
    sample->add_flag("--force", force, "replace OUT if it exists");

    auto* patch = app.add_subcommand(
        "patch", "Write a BPS or IPS patch that turns a clean ROM into a modified one");
    patch->add_option("CLEAN", rom, "the unmodified ROM image")->required();
    patch->add_option("MODIFIED", modified, "the ROM image with the changes")->required();
    patch->add_option("OUT", out, "patch file to write: .bps or .ips; - writes standard output")
        ->required();
    patch->add_option("--format", patchFormat, "bps or ips: the patch type for OUT -")
        ->check(CLI::IsMember({"bps", "ips"}));

    // One version for the tool and the window: the project's.
    app.set_version_flag("--version", std::string("tolvane-cli ") + TOLVANE_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version go out as every other output does, checked.
        std::ostringstream out;
        const int code = app.exit(e, out, std::cerr) == 0 ? kExitOk : kExitUsage;
        Out(out.str());
        return code;
    }
    if (*info) return Info(rom, json);
    if (*list) return List(rom);
    if (*show) return Show(rom, index, json);
    if (*dump) return DumpAll(rom);
    if (*apply) return Apply(rom, file, dryRun, repoint, !noBackup);
    if (*batch) {
        batchArguments.Backup = !noBackup;
        batchArguments.RangeGiven = rangeOption->count() > 0;
        return Batch(rom, batchArguments);
    }
    if (*exportCommand) return Export(rom, index, out);
    if (*importCommand) return Import(rom, index, file, repoint, !noBackup, classData);
    if (*partyCommand)
        return partyFile->count() ? PartySet(rom, index, file, dryRun, repoint, !noBackup)
                                  : PartyPrint(rom, index);
    if (*spriteCommand) return Sprite(rom, sprite, out);
    if (*sample) return SampleRom(out, code, version, force);
    if (*patch) return MakePatch(rom, modified, out, patchFormat);
    return kExitUsage;
}

} // namespace

int RunCommandLine(int argc, char** argv) {
    // Each run in a process (tests run several) starts with an unbroken output.
    g_outputError = 0;
    std::clearerr(stdout);
    return FinishOutput(RunCommand(argc, argv));
}

} // namespace tolvane::cli
