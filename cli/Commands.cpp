/*
 * The tool's subcommands, from the parsed command line down to an exit code. RunCommandLine resets
 * the checked output, and RunCommand declares every subcommand and option with CLI11 into shared
 * local variables. It parses argv and calls the one handler for the subcommand that ran;
 * FinishOutput then turns that handler's code into exit 2 if anything printed failed to reach
 * standard output. The reading commands (info, list, show, dump) print through Out. The editing
 * commands (apply, batch) stage their changes into an Edit session's working copy, print what
 * changed, and commit only when --dry-run is absent. The remaining subcommands go to the handlers
 * that CommandSupport.h declares.
 */
#include "cli/Commands.h"

#include "cli/CommandSupport.h"

#include "cli/Apply.h"
#include "cli/RomSession.h"
#include "cli/TrainerJson.h"
#include "cli/TrainerText.h"
#include "exchange/Batch.h"
#include "exchange/PartyText.h"
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "space/Occupancy.h"
#include "text/Numbers.h"
#include "text/Text.h"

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
// ---- commands

int Info(const std::string& path, bool json) {
    // Info loads the ROM with LoadRom, not through OpenRom, so no hard-link note is printed; a
    // load failure prints LoadErrorText's message and exits 2.
    auto opened = LoadRom(path);
    if (!opened) {
        Fail(LoadErrorText(opened.error()));
        return kExitUnusable;
    }
    const LoadedRom& rom = opened->Rom;
    const GameProfile& p = rom.Profile;
    const auto language = LanguageOfRegion(rom.Header.RegionLetter);
    // One table feeds both outputs, so JSON and text carry the same keys; IsOffset marks values
    // that text prints as prefixed hex while JSON keeps them as plain numbers.
    struct Field {
        const char* Key;
        Json Value;
        bool IsOffset = false;
    };
    // Each count is the profile's highest index plus one: a MaxTrainer of 742 is reported as 743
    // trainers.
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
    // With --json the fields become one JSON object, printed by Dump with a trailing newline.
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
        // Text form picks by kind: offsets go through ToPrefixedHex, booleans print as yes/no,
        // strings print bare, and anything else (the counts) prints through dump as a decimal
        // number.
        if (f.IsOffset)
            out += ToPrefixedHex(f.Value.get<int64_t>());
        else if (f.Value.is_boolean())
            out += f.Value.get<bool>() ? "yes" : "no";
        else if (f.Value.is_string())
            out += f.Value.get<std::string>();
        else
            out += f.Value.dump();
        // Each field gets its own "key: value" line, and the whole block goes out in a single Out
        // call.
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
    // the name.
    std::string out;
    // The names come from the loaded lists, so the lines match what TrainerArgument accepts: an
    // index below names.size().
    const NameList& names = opened->Lists.Trainers;
    // The 20 bytes per line only pre-sizes the buffer; longer names simply grow it.
    out.reserve(names.size() * 20);
    for (size_t i = 0; i < names.size(); ++i) {
        // The index comes first as three hex digits, so 26 prints as "01a".
        out += ToHexLowDigits(static_cast<int32_t>(i), 3);
        out += '\t';
        // Names are stored in the ROM's own text and converted to UTF-8 as they are appended.
        AppendUtf8(names[i], out);
        out += '\n';
    }
    Out(out);
    return kExitOk;
}

// Show opens a read-only session. A bad index exits 1 (usage), while a trainer whose data cannot
// be read exits 2.
int Show(const std::string& path, const std::string& indexText, bool json) {
    auto session = OpenRom(path, RomSession::Mode::Read);
    if (!session) return kExitUnusable;
    const OpenedRom& rom = session->Opened();
    const auto index = TrainerArgument(indexText, rom.Lists);
    if (!index) return kExitUsage;
    StoredTrainer read;
    const auto trainer = ReadTrainerJson(session->File(), rom, *index, read);
    if (!trainer) {
        Fail(trainer.error().Description);
        return kExitUnusable;
    }
    // The AI flags are added to the trainer object for the ROM's family before either form is
    // printed, so text and JSON show the same fields.
    const Json shown = WithAiFlags(*trainer, rom.Rom.Profile.Family);
    Out(json ? Dump(shown) : TrainerText(rom.Lists, shown));
    return kExitOk;
}

int DumpAll(const std::string& path) {
    // Reads::Many because WriteDump reads every trainer of the list.
    auto session = OpenRom(path, RomSession::Mode::Read, RomSession::Reads::Many);
    if (!session) return kExitUnusable;
    // Printed as it is made. A trainer that cannot be read ends the output
    // there, with the reason on stderr and exit 2.
    const Status written =
        WriteDump(session->File(), session->Opened(), [](std::string_view piece) { Out(piece); });
    // By the time of a failure the trainers before it are already printed, so the output is a
    // cut-off array; exit 2 tells the caller not to use it.
    if (!written) {
        // Flushing first pushes the printed part out before the reason goes to stderr, so on a
        // shared terminal the reason follows the output.
        std::fflush(stdout);
        Fail(written.error().Description);
        return kExitUnusable;
    }
    return kExitOk;
}

// Apply reads the trainer file, opens the ROM for editing, applies the file to the working copy,
// reports, then commits unless this is a dry run.
int Apply(const std::string& path, const std::string& filePath, bool dryRun, bool repoint,
          bool backup) {
    // Standard input is read whole; a file is read a piece at a time as it is
    // parsed (the checks of ReadTextFile, with the same words).
    std::string text;
    std::unique_ptr<DiskRomFile> file;
    // "-" is read whole through ReadTextFile. A file is only opened and size-checked here, with
    // the same 64 MiB limit and message, and is read later while it is parsed.
    if (filePath == "-") {
        auto read = ReadTextFile(filePath);
        if (!read) {
            Fail(read.error().Description);
            return kExitUnusable;
        }
        text = std::move(*read);
    } else {
        auto opened = DiskRomFile::Open(filePath, OpenMode::Read);
        if (!opened) {
            Fail(opened.error().Description);
            return kExitUnusable;
        }
        if ((*opened)->Length() > kMaxTrainerFile) {
            Fail(filePath + " is too large to be a trainer file.");
            return kExitUnusable;
        }
        file = std::move(*opened);
    }
    // The ROM is opened only after the trainer file could be opened, so a missing or oversized
    // file fails before the ROM is touched.
    auto session = OpenRom(path, RomSession::Mode::Edit, RomSession::Reads::Many);
    if (!session) return kExitUnusable;

    ApplyResult result;
    if (file) {
        FileTextBuffer buffer(*file);
        result = ApplyTrainerFile(*session, buffer, ApplyOptions{repoint});
        // A read error partway through the file wins over whatever the result says: the parse saw
        // only part of the text, so the command exits 2 without committing.
        if (!buffer.Status()) {
            Fail(buffer.Status().error().Description);
            return kExitUnusable;
        }
    } else {
        result = ApplyTrainerFile(*session, text, ApplyOptions{repoint});
    }
    // Unreadable means the text failed to parse; ReadError holds where and why, and
    // TrainerFileErrorText formats it with the file name.
    if (result.Result == ApplyResult::Outcome::Unreadable) {
        Fail(filePath + " is not a trainer file; nothing was written:");
        Fail("  " + TrainerFileErrorText(filePath, result.ReadError));
        return kExitUnusable;
    }
    // Invalid and Refused both list their problems; Refused exits 3 (a party outgrew its bytes
    // without --repoint) and Invalid exits 2.
    if (result.Result != ApplyResult::Outcome::Applied) {
        std::string text = filePath + " was not applied; nothing was written:\n";
        for (const auto& problem : result.Problems)
            text += "  " + problem + '\n';
        // MoreProblems counts the problems left out of the list: a value of 1 adds "... and 1 more
        // problem.", a value of 3 adds "... and 3 more problems.".
        if (result.MoreProblems)
            text += "  ... and " + std::to_string(result.MoreProblems) + " more problem" +
                    (result.MoreProblems == 1 ? "" : "s") + ".\n";
        // The whole report goes to stderr in one write so its lines stay together; it bypasses Out
        // because only standard output is checked.
        std::fwrite(text.data(), 1, text.size(), stderr);
        return result.Result == ApplyResult::Outcome::Refused ? kExitRefused : kExitUnusable;
    }
    // Warnings appear only for an applied file, because the earlier outcomes return first.
    for (const auto& warning : result.Warnings)
        Fail("warning: " + warning);
    std::string out;
    // The reserve is the sum of the change lines plus one newline each, plus 64 bytes for the
    // closing line.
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
    // A dry run prints the same change lines and the count but never commits, so the staged
    // working copy is never written to disk.
    if (dryRun) {
        out += "Dry run: " + trainers + " would be saved; nothing was written.\n";
        Out(out);
        return kExitOk;
    }
    // The change list names what was written: nothing, when the commit failed.
    if (!CommitSession(*session, "Apply " + filePath, backup)) return kExitUnusable;
    // A commit still runs when no trainer changed, and the message then says nothing was written.
    out += result.TrainersSaved == 0 ? std::string("No changes; nothing was written.\n")
                                     : trainers + " saved.\n";
    Out(out);
    return kExitOk;
}

// What `batch` was asked for, as typed.
struct BatchArguments {
    // Every option is kept as typed text so that ReadBatchArguments can parse it and report
    // problems in the tool's own words, naming the option.
    std::string Range, Name, MinLevel, MaxLevel, AiValue, SetFlags, ClearFlags;
    bool RangeGiven = false; // an empty --range is a bad range, not every trainer
    std::vector<std::string> Classes, Levels;
    bool DryRun = false, Backup = true;
};

// A whole decimal number for the option `option`, or nothing (with the reason printed).
std::optional<int> DecimalArgument(const std::string& option, const std::string& text) {
    // Values outside the int range are refused like non-numbers: "3000000000" fails here even
    // though ParseDecimal accepted it.
    const auto n = ParseDecimal(text);
    if (!n || *n < INT32_MIN || *n > INT32_MAX) {
        Fail(option + ": \"" + text + "\" is not a whole decimal number.");
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

// The selection and the edit the options ask for; false (with the reason
// printed) when one of them is malformed or out of its range.
bool ReadBatchArguments(const BatchArguments& a, BatchSelection& selection, BatchEdit& edit) {
    // Empty text means the option was not given, so `into` stays unset and the check passes.
    auto number = [](const std::string& option, const std::string& text, std::optional<int>& into) {
        if (text.empty()) return true;
        into = DecimalArgument(option, text);
        return into.has_value();
    };
    // Flags are parsed as hex bits; on failure the parser's reason is printed after the option
    // name, and `into` is left unchanged.
    auto flags = [](const std::string& option, const std::string& text, uint32_t& into) {
        if (text.empty()) return true;
        auto bits = ParseFlagBits(text);
        if (!bits) Fail(option + ": " + bits.error().Description);
        if (bits) into = *bits;
        return bits.ok();
    };
    // Only a given --range narrows the selection; an absent one leaves selection.Range as it was,
    // while an empty one reaches ParseTrainerRange and is refused.
    if (a.RangeGiven) {
        auto range = ParseTrainerRange(a.Range);
        if (!range) {
            Fail("--range: " + range.error().Description);
            return false;
        }
        selection.Range = *range;
    }
    // Each repeated --class adds one class number to the selection.
    for (const std::string& text : a.Classes) {
        std::optional<int> c;
        if (!number("--class", text, c)) return false;
        selection.Classes.push_back(*c);
    }
    // The name filter is converted from UTF-8 into the ROM's text form before it is stored.
    selection.NameContains = FromUtf8(a.Name);
    // Each --levels value is folded into the same edit by ParseLevelChange, which is how one "N%"
    // and one "+N" combine into scale-then-add.
    for (const std::string& text : a.Levels)
        if (auto s = ParseLevelChange(text, edit); !s) {
            Fail("--levels: " + s.error().Description);
            return false;
        }
    // The checks stop at the first bad option, so only that one is reported.
    if (!number("--min-level", a.MinLevel, edit.MinLevel) ||
        !number("--max-level", a.MaxLevel, edit.MaxLevel) ||
        !number("--ai-value", a.AiValue, edit.AiValue) ||
        !flags("--set-flags", a.SetFlags, edit.SetFlags) ||
        !flags("--clear-flags", a.ClearFlags, edit.ClearFlags))
        return false;
    // Filters alone select trainers but change nothing, so at least one edit option is required.
    if (!edit.Any()) {
        Fail("batch needs something to do: --levels, --min-level, --max-level, --ai-value, "
             "--set-flags or --clear-flags.");
        return false;
    }
    // CheckBatchEdit judges the edit as a whole after every piece has parsed; its reason is
    // printed as it stands.
    if (auto s = CheckBatchEdit(edit); !s) {
        Fail(s.error().Description);
        return false;
    }
    return true;
}

// All arguments are checked before the ROM is opened, so a usage error exits 1 without opening the
// ROM or printing the hard-link note.
int Batch(const std::string& path, const BatchArguments& arguments) {
    BatchSelection selection;
    BatchEdit edit;
    if (!ReadBatchArguments(arguments, selection, edit)) return kExitUsage;
    auto session = OpenRom(path, RomSession::Mode::Edit, RomSession::Reads::Many);
    if (!session) return kExitUnusable;
    const OpenedRom& rom = session->Opened();
    // The plan is made from the staged working copy. An InvalidArgument from it is treated as bad
    // usage (exit 1); any other failure exits 2.
    auto plan = PlanBatch(session->Staged(), rom.Rom, rom.Lists, selection, edit);
    if (!plan) {
        Fail(plan.error().Description);
        if (plan.error().Code == Errc::InvalidArgument) return kExitUsage;
        Fail("Nothing was written.");
        return kExitUnusable;
    }
    // StageBatch writes the whole plan into the working copy; the preview lines are built from the
    // plan afterwards.
    if (auto s = StageBatch(session->Staged(), *plan); !s) {
        Fail(s.error().Description);
        Fail("Nothing was written.");
        return kExitUnusable;
    }
    std::string out;
    for (const std::string& line : BatchPreviewLines(*plan, rom.Lists))
        out += line + '\n';
    // The reported count is the plan's count of changed trainers, not the number of trainers
    // selected.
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

int RunCommand(int argc, char** argv) {
    // The description doubles as the help text, so the exit codes listed there must match the
    // kExit constants.
    CLI::App app{"tolvane-cli: read and edit the trainer data of a GBA ROM image.\n"
                 "Trainer indexes are hexadecimal (01A, 1a, 0x1A); sprite numbers are decimal.\n"
                 "Exit codes: 0 done, 1 bad usage, 2 a ROM or file that cannot be used,\n"
                 "3 a refused save (a party outgrew its bytes)."};
    // Usage lines name the program, not the path it was started by.
    app.name("tolvane-cli");
    // Exactly one subcommand must be given; anything else is a parse error and exits 1.
    app.require_subcommand(1);
    // Several subcommands bind the same variables (rom, index, file, out, and the flags); this
    // works because only one subcommand runs per call. code starts as "BPRE", which sample-rom's
    // help shows as its default.
    std::string rom, index, file, out, modified, code = "BPRE", patchFormat;
    int version = 0, sprite = 0;
    bool json = false, dryRun = false, repoint = false, noBackup = false, force = false,
         classData = false;

    // Shared helpers give every command the same required ROM and INDEX positionals with the same
    // help.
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
    // The option is kept so that its count can later tell an absent --range from an empty one.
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
    // batch binds the shared noBackup, which is copied into batchArguments.Backup after parsing.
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
    // partyFile is kept because the three flags after it need FILE, and its count chooses between
    // printing the party and setting it.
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
    // The version byte is checked by CLI11 itself, so a value outside 0 to 255 is a parse error
    // and exits 1.
    sample->add_option("--version", version, "software version byte")->check(CLI::Range(0, 255));
    sample->add_flag("--force", force, "replace OUT if it exists");

    auto* patch = app.add_subcommand(
        "patch", "Write a BPS or IPS patch that turns a clean ROM into a modified one");
    patch->add_option("CLEAN", rom, "the unmodified ROM image")->required();
    patch->add_option("MODIFIED", modified, "the ROM image with the changes")->required();
    patch->add_option("OUT", out, "patch file to write: .bps or .ips; - writes standard output")
        ->required();
    // --format is limited to bps or ips at parse time.
    patch->add_option("--format", patchFormat, "bps or ips: the patch type for OUT -")
        ->check(CLI::IsMember({"bps", "ips"}));

    // One version for the tool and the window: the project's.
    app.set_version_flag("--version", std::string("tolvane-cli ") + TOLVANE_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version go out as every other output does, checked.
        std::ostringstream out;
        // app.exit writes help and version into `out` and errors to stderr; it returns 0 only for
        // help and version, which therefore exit 0 through the checked output, while every other
        // parse error exits 1.
        const int code = app.exit(e, out, std::cerr) == 0 ? kExitOk : kExitUsage;
        Out(out.str());
        return code;
    }
    // Only one subcommand can have run, so the first one that matches is the command.
    if (*info) return Info(rom, json);
    if (*list) return List(rom);
    if (*show) return Show(rom, index, json);
    if (*dump) return DumpAll(rom);
    if (*apply) return Apply(rom, file, dryRun, repoint, !noBackup);
    if (*batch) {
        batchArguments.Backup = !noBackup;
        // count() is above zero whenever --range appears, even with an empty value, which is what
        // RangeGiven needs.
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
    // Reached only if none of the listed subcommands ran.
    return kExitUsage;
}

} // namespace

// StartOutput runs before parsing so that help text is checked too; FinishOutput can turn a
// successful exit code into 2 when standard output failed.
int RunCommandLine(int argc, char** argv) {
    StartOutput();
    return FinishOutput(RunCommand(argc, argv));
}

} // namespace tolvane::cli
