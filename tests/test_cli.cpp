// tolvane-cli as users run it: the real binary on sample ROMs written to a
// temporary folder, its output, its exit codes and the ROM's bytes afterwards.
#include "PatchAppliers.h"
#include "RunProgram.h"

#include "cli/Apply.h"
#include "cli/RomSession.h"
#include "cli/TrainerJson.h"
#include "exchange/Batch.h"
#include "exchange/TrainerData.h"
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "samples/SampleRom.h"
#include "space/FreeSpace.h"
#include "sprite/Sprite.h"
#include "text/Numbers.h"
#include "text/Text.h"
#include "trainer/TrainerEditor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
namespace st = tolvane::samples::trainers;

namespace {

constexpr const char* kCli = TOLVANE_CLI_PATH;

using tolvane::testing::Outcome;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    std::vector<uint8_t> bytes(error ? 0 : static_cast<size_t>(size));
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string ReadText(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<size_t> ChangedOffsets(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<size_t> changed;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) changed.push_back(i);
    return changed;
}

// A folder of its own for each test, removed afterwards.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        m_dir = fs::temp_directory_path() /
                ("tolvane_cli_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(m_dir / "rom.gba", fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }

    fs::path Path(const std::string& name) const { return m_dir / name; }

    // A 4 MiB sample ROM (all the tables, and free space for moved parties).
    std::string Sample(samples::SampleOptions options = {}, const std::string& name = "rom.gba") {
        options.RomSize = 4 * 1024 * 1024;
        auto bytes = samples::BuildSampleRom(options, &m_layout);
        EXPECT_TRUE(bytes.ok());
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
        return Path(name).string();
    }
    std::string Sample(const char* code) {
        samples::SampleOptions options;
        options.Code = code;
        return Sample(options);
    }

    // Runs the tool; `prefix` goes before it (a program that runs it).
    Outcome Cli(std::vector<std::string> args, std::vector<std::string> prefix = {}) {
        std::vector<std::string> all = std::move(prefix);
        all.push_back(kCli);
        all.insert(all.end(), args.begin(), args.end());
        return tolvane::testing::RunProgram(std::move(all), Path("stdout.txt").string(),
                                            Path("stderr.txt").string());
    }

    Json DumpJson(const std::string& rom) {
        const Outcome run = Cli({"dump", rom});
        EXPECT_EQ(run.Code, 0) << run.Err;
        return Json::parse(run.Out);
    }

    // Applies `file` (as JSON) to the ROM; the ROM's bytes before are in `before`.
    Outcome Apply(const std::string& rom, const Json& file, std::vector<std::string> options = {}) {
        WriteText(Path("edit.json"), file.dump(2));
        std::vector<std::string> args{"apply", rom, Path("edit.json").string()};
        args.insert(args.end(), options.begin(), options.end());
        return Cli(args);
    }

    // Makes the ROM read-only for the tool. Root ignores file permissions, so
    // it then runs the tool without the capability that lets it.
    bool MakeReadOnly(const std::string& rom, std::vector<std::string>& prefix) {
        fs::permissions(rom,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (::geteuid() != 0) return true;
        if (!fs::exists("/usr/bin/setpriv")) return false;
        prefix = {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search"};
        return true;
    }

    int32_t RecordOffset(int index) const { return m_layout.TrainerOffset + index * 40; }

    fs::path m_dir;
    samples::SampleLayout m_layout;
};

// ---- info and list

TEST_F(CliTest, ListShowsTheTableAndTheScanButNothingPastTheFile) {
    struct Case {
        const char* Name;
        int32_t TrainerCount;
        bool EndRecord, Cut;
        size_t Lines;
    };
    const Case cases[] = {
        {"the game's own table", -1, false, false, 743},
        {"a 0x300 table with an end record", 0x300, true, false, 768},
        {"a 0x300 table found by the scan", 0x300, false, false, 768},
        {"a 0x300 table at the very end of the file", 0x300, false, true, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        samples::SampleOptions options;
        options.TrainerCount = c.TrainerCount;
        options.EndRecord = c.EndRecord;
        options.CutAfterTrainerTable = c.Cut;
        const std::string rom = Sample(options);
        const Outcome run = Cli({"list", rom});
        ASSERT_EQ(run.Code, 0) << run.Err;
        const auto lines = Lines(run.Out);
        ASSERT_EQ(lines.size(), c.Lines);
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i].substr(0, 4), ToHexLowDigits(static_cast<int32_t>(i), 3) + "\t")
                << i;
        EXPECT_EQ(lines[st::kJoe], "001\tJoe");
        EXPECT_EQ(lines[st::kLongName], "008\tVantorelimo");
    }
}

TEST_F(CliTest, InfoAsTextAndJson) {
    const std::string rom = Sample();
    const Outcome text = Cli({"info", rom});
    ASSERT_EQ(text.Code, 0) << text.Err;
    const auto lines = Lines(text.Out);
    const std::vector<std::string> expected = {"title: SAMPLE BPRE",        "code: BPRE",
                                               "language: English",         "version: 1.0",
                                               "family: FireRed/LeafGreen", "japanese: no"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), expected);
    char offset[32];
    std::snprintf(offset, sizeof offset, "trainerOffset: 0x%X",
                  static_cast<unsigned>(m_layout.TrainerOffset));
    EXPECT_EQ(lines[6], offset);
    EXPECT_EQ(lines[7], "trainers: 743");

    const Outcome json = Cli({"info", rom, "--json"});
    ASSERT_EQ(json.Code, 0) << json.Err;
    const Json info = Json::parse(json.Out);
    EXPECT_EQ(info["code"], "BPRE");
    EXPECT_EQ(info["japanese"], false);
    EXPECT_EQ(info["trainers"], 743);
    EXPECT_EQ(info["trainerOffset"], m_layout.TrainerOffset);
    EXPECT_EQ(info.size(), lines.size()); // the same fields as the text
}

// ---- ROMs and files that cannot be used

TEST_F(CliTest, UnusableRomsExitWithTheEditorsMessage) {
    samples::SampleOptions corrupted;
    corrupted.CorruptTrainerPointer = true;
    const std::string bad = Sample(corrupted, "corrupted.gba");
    const std::string good = Sample();
    auto unsupported = ReadBytes(good);
    std::copy_n("ZZZ", 3, unsupported.begin() + 0xAC);
    const std::string other = Path("unsupported.gba").string();
    WriteText(other, std::string(unsupported.begin(), unsupported.end()));
    WriteText(Path("t.tvd"), std::string(54, '\0'));
    WriteText(Path("t.json"), "[]");

    const std::pair<std::string, std::string> roms[] = {
        {other, "Loaded ROM is not supported."},
        {bad, "ROM seems corrupted. Cannot load it properly."},
        {Path("missing.gba").string(), "No such file or directory"},
    };
    for (const auto& [rom, message] : roms) {
        const auto before = ReadBytes(rom);
        const std::vector<std::vector<std::string>> commands = {
            {"info", rom},
            {"list", rom},
            {"show", rom, "1"},
            {"dump", rom},
            {"apply", rom, Path("t.json").string()},
            {"export", rom, "1", Path("out.tvd").string()},
            {"import", rom, "1", Path("t.tvd").string()},
            {"sprite", rom, "1", Path("out.png").string()},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + rom);
            const Outcome run = Cli(args);
            EXPECT_EQ(run.Code, 2);
            EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
            EXPECT_TRUE(run.Out.empty());
        }
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, UsageErrorsExitOne) {
    const std::string rom = Sample();
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{}, 1},
        {{"bogus"}, 1},
        {{"show"}, 1},
        {{"show", rom}, 1},
        {{"show", rom, "zz"}, 1},
        {{"show", rom, ""}, 1},
        {{"show", rom, "-1"}, 1},
        {{"show", rom, "0x"}, 1},
        {{"show", rom, "2E7"}, 1}, // one past the list
        {{"show", rom, "123456789"}, 1},
        {{"export", rom, "FFF", Path("x.tvd").string()}, 1},
        {{"sprite", rom, "x", Path("x.png").string()}, 1},
        {{"sprite", rom, "148", Path("x.png").string()}, 1}, // sprites 0 to 147
        {{"sprite", rom, "-1", Path("x.png").string()}, 1},
        {{"apply", rom}, 1},
        {{"party", rom}, 1},
        {{"party", rom, "1", "--dry-run"}, 1}, // options that write need a FILE
        {{"info", rom, "--bogus"}, 1},
        {{"sample-rom", Path("x.gba").string(), "--code", "ZZZZ"}, 1},
        {{"sample-rom", Path("x.gba").string(), "--version", "256"}, 1},
        {{"--help"}, 0},
    };
    for (const auto& [args, code] : cases) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, code) << run.Err;
        if (code != 0) {
            EXPECT_FALSE(run.Err.empty());
        }
    }
    // An index past the list is named in full, not cut to the three digits of another trainer.
    for (const char* index : {"1000", "FFFF"}) {
        const Outcome run = Cli({"show", rom, index});
        EXPECT_EQ(run.Code, 1);
        EXPECT_NE(run.Err.find("Trainer " + std::string(index) + " does not exist"),
                  std::string::npos)
            << run.Err;
    }
    for (const char* command : {"info", "list", "show", "dump", "apply", "batch", "export",
                                "import", "party", "sprite", "sample-rom", "patch"}) {
        const Outcome run = Cli({command, "--help"});
        EXPECT_EQ(run.Code, 0) << command;
        EXPECT_NE(run.Out.find("Usage:"), std::string::npos) << command;
    }
}

// ---- show and dump

TEST_F(CliTest, IndexFormsNameTheSameTrainer) {
    const std::string rom = Sample();
    for (const char* index : {"01A", "1a", "0x1A", "0X1a", "1A", "00001A"}) {
        const Outcome run = Cli({"show", rom, index, "--json"});
        ASSERT_EQ(run.Code, 0) << index << run.Err;
        const Json t = Json::parse(run.Out);
        EXPECT_EQ(t["index"], 26) << index;
        EXPECT_EQ(t["id"], "01A") << index;
    }
}

TEST_F(CliTest, ShowGivesTheEditorsView) {
    const std::string rom = Sample();
    char joeOffset[16];
    std::snprintf(joeOffset, sizeof joeOffset, "%X",
                  static_cast<unsigned>(m_layout.PartyOffsets[st::kJoe]));
    struct Case {
        int Trainer;
        const char* Pointer;
        Json Value;
    };
    const Case cases[] = {
        {st::kJoe, "/name", "Joe"},
        {st::kJoe, "/id", "001"},
        {st::kJoe, "/class", 3},
        {st::kJoe, "/gender", "M"},
        {st::kJoe, "/music", 5},
        {st::kJoe, "/moneyRate", 10}, // class 3 is named twice: the first entry counts
        {st::kJoe, "/prizeMoney", 360},
        {st::kJoe, "/partyType", 3},
        {st::kJoe, "/partyCount", 2},
        {st::kJoe, "/partyOffset", joeOffset},
        {st::kJoe, "/party/0/level", 6},
        {st::kJoe, "/party/1/heldItem", 3},
        {st::kFemale, "/gender", "F"},
        {st::kFemale, "/music", 5},
        {st::kEmpty, "/partyOffset", "0"},
        {st::kEmpty, "/party", Json::array()},
        {st::kTypeAbove3, "/partyType", 5},
        {st::kTypeAbove3, "/party", Json::array()},
        {st::kBadPartyPointer, "/partyOffset", "0"},
        {st::kBadPartyPointer, "/party", Json::array()},
        {st::kBadPartyPointer, "/doubleBattle",
         0}, // one member: the box is unchecked whatever is stored
        {st::kFullParty, "/doubleBattle", 1},
        {st::kOutOfRange, "/class", 250},
        {st::kOutOfRange, "/className", nullptr},
        {st::kOutOfRange, "/items/0", 900},
        {st::kOutOfRange, "/party/0/species", 999},
        {st::kOutOfRange, "/party/0/speciesName", nullptr},
        {st::kOutOfRange, "/party/0/attackNames/0", nullptr},
        {st::kLongName, "/name", "Vantorelimo"},
        {st::kSpareWord, "/unknown", 30},
    };
    std::map<int, Json> shown;
    for (const Case& c : cases) {
        if (!shown.count(c.Trainer)) {
            const Outcome run = Cli({"show", rom, ToHexLowDigits(c.Trainer, 3), "--json"});
            ASSERT_EQ(run.Code, 0) << run.Err;
            shown[c.Trainer] = Json::parse(run.Out);
        }
        const Json& t = shown[c.Trainer];
        const Json::json_pointer pointer(c.Pointer);
        ASSERT_TRUE(t.contains(pointer)) << c.Trainer << c.Pointer;
        EXPECT_EQ(t[pointer], c.Value) << c.Trainer << c.Pointer;
    }
    // Held items only for types 2 and 3, attacks only for types 1 and 3.
    const Json& typeOne = shown[st::kLongName]["party"][0];
    EXPECT_TRUE(typeOne.contains("attacks") && !typeOne.contains("heldItem"));
    const Json& typeZero = shown[st::kSpareWord]["party"][0];
    EXPECT_TRUE(!typeZero.contains("attacks") && !typeZero.contains("heldItem"));
    EXPECT_EQ(shown[st::kJoe]["party"][0].size(), 8u);

    // The same trainer as text, and dump is every trainer's object.
    const Outcome text = Cli({"show", rom, "1"});
    ASSERT_EQ(text.Code, 0);
    EXPECT_NE(text.Out.find("Name: Joe\n"), std::string::npos);
    EXPECT_NE(text.Out.find("Party Offset: " + std::string(joeOffset) + "\n"), std::string::npos);
    const Json all = DumpJson(rom);
    ASSERT_EQ(all.size(), 743u);
    for (auto [index, object] : shown) {
        object.erase("aiFlags"); // only show names the bits
        EXPECT_EQ(all[static_cast<size_t>(index)], object);
    }
}

TEST_F(CliTest, ShowNamesTheAiFlagsOfEachGameAndApplyTakesItsOutputBack) {
    // Bits 1, 2, 9 and 31: Emerald swapped 1 and 2 and gave 9 a use; 12 has no name.
    const int32_t flags = static_cast<int32_t>(0x80001206u);
    struct Case {
        const char* Code;
        Json Names;
    };
    const Case cases[] = {
        {"BPRE", {"Check viability", "Try to faint", "Unknown", "Bit 12", "First battle"}},
        {"BPEE",
         {"Try to faint", "Check viability", "Try Sunny Day start", "Bit 12", "First battle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        const std::string rom = Sample(c.Code);
        ASSERT_EQ(Apply(rom, Json::array({{{"index", 1}, {"unknown", flags}}})).Code, 0);
        const Outcome json = Cli({"show", rom, "1", "--json"});
        ASSERT_EQ(json.Code, 0) << json.Err;
        const Json shown = Json::parse(json.Out);
        EXPECT_EQ(shown["unknown"], flags);
        EXPECT_EQ(shown["aiFlags"], c.Names);
        // Beside "unknown", as a reader looks for it.
        auto key = shown.begin();
        while (key.key() != "unknown")
            ++key;
        EXPECT_EQ((++key).key(), "aiFlags");

        std::string line = "AI Flags: ";
        for (size_t i = 0; i < c.Names.size(); ++i)
            line += (i ? ", " : "") + c.Names[i].get<std::string>();
        EXPECT_NE(Cli({"show", rom, "1"}).Out.find(line + "\n"), std::string::npos);

        // The names are output only: show's object applied back changes nothing.
        const std::vector<uint8_t> before = ReadBytes(rom);
        const Outcome back = Apply(rom, Json::array({shown}));
        EXPECT_EQ(back.Code, 0) << back.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
    EXPECT_NE(Cli({"show", Sample(), ToHexLowDigits(st::kEmpty, 3)}).Out.find("AI Flags: none\n"),
              std::string::npos);
}

// ---- apply

TEST_F(CliTest, UnchangedDumpWritesNothingNotEvenOpeningTheRom) {
    for (const char* code : {"BPRE", "BPRJ", "AXVE"}) {
        SCOPED_TRACE(code);
        const std::string rom = Sample(code);
        const Outcome dump = Cli({"dump", rom});
        ASSERT_EQ(dump.Code, 0) << dump.Err;
        WriteText(Path("dump.json"), dump.Out);
        const auto before = ReadBytes(rom);
        std::vector<std::string> prefix;
        const bool readOnly = MakeReadOnly(rom, prefix);
        const Outcome run = Cli({"apply", rom, Path("dump.json").string()},
                                readOnly ? prefix : std::vector<std::string>{});
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_EQ(run.Out, "No changes; nothing was written.\n");
        EXPECT_EQ(ReadBytes(rom), before);
        fs::permissions(rom, fs::perms::owner_all);
    }
}

TEST_F(CliTest, OneChangedLevelChangesOnlyItsWord) {
    const std::string rom = Sample();
    Json dump = DumpJson(rom);
    dump[st::kJoe]["party"][1]["level"] = 42;
    const auto before = ReadBytes(rom);

    const Outcome dry = Apply(rom, dump, {"--dry-run"});
    ASSERT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_EQ(
        dry.Out,
        "001 party[1].level: 9 -> 42\nDry run: 1 trainer would be saved; nothing was written.\n");
    EXPECT_EQ(ReadBytes(rom), before);

    const Outcome run = Apply(rom, dump);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "001 party[1].level: 9 -> 42\n1 trainer saved.\n");
    const auto after = ReadBytes(rom);
    const size_t level = static_cast<size_t>(m_layout.PartyOffsets[st::kJoe] + 16 + 2);
    for (size_t at : ChangedOffsets(before, after))
        EXPECT_TRUE(at == level || at == level + 1) << at;
    EXPECT_EQ(GetU16(&after[level]), 42);
    // Applied again, the same file changes nothing.
    EXPECT_EQ(Apply(rom, dump).Out, "No changes; nothing was written.\n");
}

TEST_F(CliTest, EditsGoThroughTheEditorsRules) {
    const std::string rom = Sample();
    Json dump = DumpJson(rom);
    Json& joe = dump[st::kJoe];
    joe["name"] = "Bo";
    joe["className"] = "Ace";
    joe["gender"] = "F";
    joe["music"] = 9;
    joe["moneyRate"] = 7;
    joe["items"][2] = 5;
    joe["unknown"] = -5;
    joe["doubleBattle"] = 1;
    joe["party"][0]["attacks"][3] = 100;
    joe["party"][0]["speciesName"] = "ignored"; // derived: ignored
    joe["prizeMoney"] = 1;                      // derived: ignored
    joe["id"] = "FFF";                          // derived: ignored
    dump[st::kSharedA]["partyType"] = 2;        // 8-byte entries either way: no repoint
    dump[st::kSharedA]["party"][0]["heldItem"] = 4;
    dump[st::kSharedA]["party"][1]["ai"] = 200;
    // 16-byte entries to 8-byte ones; the attacks left in the file are the
    // stored ones, so they ask for nothing.
    dump[st::kFullParty]["partyType"] = 2;
    dump[st::kFullParty]["party"][5]["heldItem"] = 6;
    const auto before = ReadBytes(rom);
    const Outcome run = Apply(rom, dump);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("3 trainers saved."), std::string::npos) << run.Out;

    // The same edits made with the editor itself give the same bytes.
    auto expected = before;
    {
        auto file = std::make_shared<MemoryRomFile>(before);
        auto opened = LoadRom(*file);
        ASSERT_TRUE(opened.ok());
        TrainerEditor e;
        e.Attach(std::move(*opened), [file](OpenMode) -> Result<std::shared_ptr<RomFile>> {
            return std::shared_ptr<RomFile>(file);
        });
        e.LoadTrainer(st::kJoe);
        e.SetTrainerName(u"Bo");
        e.SetClassText(u"Ace");
        e.SetMoneyRate(u"7");
        e.SetMusic(u"9");
        e.SetFemale(true);
        e.SelectItem(2, 5);
        e.SetUnknown(u"-5");
        e.SetDualBattle(true);
        e.MoveSlot(0);
        e.SelectAttack(3, 100);
        ASSERT_TRUE(e.Save());
        e.LoadTrainer(st::kSharedA);
        e.SelectPartyType(2);
        e.MoveSlot(0);
        e.SelectHeldItem(4);
        e.MoveSlot(1);
        e.SetAiValue(u"200");
        ASSERT_TRUE(e.Save());
        e.LoadTrainer(st::kFullParty);
        e.SelectPartyType(2);
        e.MoveSlot(5);
        e.SelectHeldItem(6);
        ASSERT_TRUE(e.Save());
        expected = file->Bytes();
    }
    EXPECT_EQ(ChangedOffsets(expected, ReadBytes(rom)), std::vector<size_t>{});
    const Json now = Json::parse(Cli({"show", rom, "1", "--json"}).Out);
    EXPECT_EQ(now["className"], "Ace");
    EXPECT_EQ(now["unknown"], -5);
    EXPECT_EQ(now["doubleBattle"], 1);
}

TEST_F(CliTest, NumbersWriteWhatTheirTextWritesInTheEditor) {
    const std::string rom = Sample();
    const Json joe = DumpJson(rom)[st::kJoe];
    const auto original = ReadBytes(rom);
    struct Case {
        const char* Pointer;
        Json Value;
        std::function<void(TrainerEditor&)> Typed; // the same edit typed into the boxes
    };
    const Case cases[] = {
        {"/music", 127, [](TrainerEditor& e) { e.SetMusic(u"127"); }},
        {"/sprite", 147, [](TrainerEditor& e) { e.SetSprite(u"147"); }},
        {"/moneyRate", 255, [](TrainerEditor& e) { e.SetMoneyRate(u"255"); }},
        {"/unknown", INT32_MIN, [](TrainerEditor& e) { e.SetUnknown(u"-2147483648"); }},
        {"/unknown", INT32_MAX, [](TrainerEditor& e) { e.SetUnknown(u"2147483647"); }},
        {"/partyCount", 1, [](TrainerEditor& e) { e.SetPartySize(u"1"); }},
        {"/party/1/level", 100,
         [](TrainerEditor& e) {
             e.MoveSlot(1);
             e.SetLevel(u"100");
         }},
        {"/party/0/ai", 0,
         [](TrainerEditor& e) {
             e.MoveSlot(0);
             e.SetAiValue(u"0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pointer);
        Json entry = joe;
        entry[Json::json_pointer(c.Pointer)] = c.Value;
        if (entry["partyCount"] != joe["partyCount"]) entry["party"].erase(1);
        WriteText(rom, std::string(original.begin(), original.end()));
        const Outcome run = Apply(rom, Json::array({entry}));
        ASSERT_EQ(run.Code, 0) << run.Err;

        auto file = std::make_shared<MemoryRomFile>(original);
        auto opened = LoadRom(*file);
        ASSERT_TRUE(opened.ok());
        TrainerEditor e;
        e.Attach(std::move(*opened), [file](OpenMode) -> Result<std::shared_ptr<RomFile>> {
            return std::shared_ptr<RomFile>(file);
        });
        e.LoadTrainer(st::kJoe);
        c.Typed(e);
        ASSERT_TRUE(e.Save());
        EXPECT_NE(file->Bytes(), original);
        EXPECT_EQ(ChangedOffsets(file->Bytes(), ReadBytes(rom)), std::vector<size_t>{});
    }
}

TEST_F(CliTest, InvalidFilesAreRefusedWholeWithEveryProblem) {
    const std::string rom = Sample();
    const Json dump = DumpJson(rom);
    const auto before = ReadBytes(rom);
    // The entries a change touches, or the whole dump with them.
    struct Entries {
        const Json& Dump;
        std::map<size_t, Json> Changed;
        Json& operator[](size_t i) { return Changed.try_emplace(i, Dump[i]).first->second; }
    };
    auto edited = [&](auto change, bool whole = false) {
        Entries entries{dump, {}};
        change(entries);
        Json file = whole ? dump : Json::array();
        for (auto& [i, entry] : entries.Changed) {
            if (whole)
                file[i] = std::move(entry);
            else
                file.push_back(std::move(entry));
        }
        return file.dump();
    };
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Problems; // each must be reported, one a line
    };
    const std::vector<Case> cases = {
        {"malformed JSON", "[{\"index\": 1,", {"is not a trainer file"}},
        {"not a list", "{\"index\": 1}", {"must hold a list"}},
        {"a key twice",
         "[{\"index\": 1, \"music\": 2, \"music\": 3}]",
         {"a key is given twice in one object: \"music\""}},
        {"a key twice, first a number, then a list and an object",
         "[{\"index\": 1, \"party\": 1, \"party\": [{\"level\": 3}], \"name\": \"A\", "
         "\"name\": {\"a\": [1]}}]",
         {"a key is given twice in one object: \"name\" \"party\""}},
        {"no index", "[{\"music\": 2}]", {"entry 1: index is required"}},
        {"index out of range",
         "[{\"index\": 743}]",
         {"entry 1: index 743 is not a trainer of this ROM (0 to 742, 000 to 2E6)"}},
        {"index as text that names no trainer",
         "[{\"index\": \"ZZZ\"}]",
         {"index \"ZZZ\" is not a trainer"}},
        {"not an object", "[3]", {"entry 1: must be a trainer object"}},
        {"unknown keys",
         "[{\"index\": 1, \"levle\": 3, \"foo\": 1}]",
         {"(trainer 001): unknown keys: \"levle\", \"foo\""}},
        {"unknown member key",
         "[{\"index\": 1, \"party\": [{\"lvl\": 1}, {}]}]",
         {"party[0] has unknown keys: \"lvl\""}},
        {"same trainer twice",
         "[{\"index\": 1}, {\"index\": 1}]",
         {"entry 2 (trainer 001): the trainer is also given by entry 1"}},
        {"wrong types",
         "[{\"index\": 1, \"music\": \"5\", \"sprite\": 1.5, \"name\": 3, \"items\": [1]}]",
         {"music must be a whole number", "sprite must be a whole number", "name must be a text",
          "items must be a list of four"}},
        {"ranges of the boxes",
         "[{\"index\": 1, \"music\": 128, \"sprite\": 148, \"moneyRate\": 0, \"partyType\": 4, "
         "\"partyCount\": 7, "
         "\"class\": 107, \"unknown\": 2147483648, \"doubleBattle\": 2, \"gender\": \"X\"}]",
         {"music must be 0 to 127", "sprite must be 0 to 147", "moneyRate must be 1 to 255",
          "partyType must be 0 to 3", "partyCount must be 1 to 6", "class must be 0 to 106",
          "unknown must be -2147483648 to 2147483647", "doubleBattle must be 0 to 1",
          "gender must be \"M\" or \"F\""}},
        {"one bad trainer among many",
         edited(
             [](auto& f) {
                 f[st::kJoe]["party"][0]["level"] = 50; // valid, but must not be written either
                 f[701]["party"][0]["level"] = 101;
                 f[702]["party"][0]["species"] = 412;
                 f[703]["items"][3] = 375;
             },
             true),
         {"(trainer 2BD): party[0].level must be 0 to 100, not 101",
          "(trainer 2BE): party[0].species must be 0 to 411",
          "(trainer 2BF): items[3] must be 0 to 374"}},
        {"names that do not fit",
         edited([](auto& f) {
             f[1]["name"] = "ABCDEFGHIJKL"; // 12 characters and the terminator: 13 bytes
             f[2]["className"] = "ABCDEFGHIJKLM";
             f[3]["name"] = "";
         }),
         {"name \"ABCDEFGHIJKL\" does not fit its 12 bytes",
          "className \"ABCDEFGHIJKLM\" does not fit its 13 bytes", "name cannot be empty"}},
        {"party members that do not fit the type or count",
         edited([](auto& f) {
             f[st::kSharedA]["party"][0]["heldItem"] = 1;             // type 0
             f[st::kLongName]["party"][0]["heldItem"] = 1;            // type 1
             f[st::kSpareWord]["party"][0]["attacks"] = {1, 2, 3, 4}; // type 0
             f[st::kTypeOneSpare]["party"].push_back(f[st::kTypeOneSpare]["party"][0]);
             f[st::kFullParty]["partyCount"] = 5; // six members still listed
             f[st::kJoe]["partyCount"] = 3;       // a new member, not listed
             f[st::kTypeAbove3]["party"] = Json::array({Json::object()});
         }),
         {"(trainer 002): party[0].heldItem needs party type 2 or 3",
          "(trainer 008): party[0].heldItem needs party type 2 or 3",
          "(trainer 00A): party[0].attacks need party type 1 or 3",
          "(trainer 00B): party lists 3 members, but the trainer has 2",
          "(trainer 007): party lists 6 members, but the trainer has 5",
          "(trainer 001): party lists 2 members, but the trainer has 3",
          "(trainer 004): party lists 1 members, but the trainer has 0"}},
        {"members of a party without bytes",
         edited([](auto& f) {
             f[st::kBadPartyPointer]["party"] = Json::array({{{"level", 5}}});
         }),
         {"(trainer 005): party lists 1 members, but the trainer has 0"}},
        {"a party offset",
         edited([](auto& f) { f[st::kJoe]["partyOffset"] = "300000"; }),
         {"partyOffset \"300000\" is not the ROM's"}},
        {"a double battle with one member",
         edited([](auto& f) {
             f[st::kBadPartyPointer]["doubleBattle"] = 1;
             f[st::kFullParty]["partyCount"] = 1;
             f[st::kFullParty]["party"] = Json::array({f[st::kFullParty]["party"][0]});
         }),
         {"(trainer 005): doubleBattle 1 needs two or more party members",
          "(trainer 007): doubleBattle 1 needs two or more party members"}},
    };
    // Neither option lets anything through: every third case runs with each.
    const char* const options[] = {nullptr, "--dry-run", "--repoint"};
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.Name);
        WriteText(Path("bad.json"), c.Text);
        std::vector<std::string> args{"apply", rom, Path("bad.json").string()};
        if (k % 3) args.push_back(options[k % 3]);
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_NE(run.Err.find("nothing was written"), std::string::npos) << run.Err;
        for (const auto& problem : c.Problems)
            EXPECT_NE(run.Err.find(problem), std::string::npos) << problem << "\n" << run.Err;
        EXPECT_EQ(Lines(run.Err).size(), c.Problems.size() + 1) << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, JapaneseNamesCannotChange) {
    const std::string rom = Sample("BPRJ");
    Json dump = DumpJson(rom);
    dump[st::kJoe]["name"] = "Bo";
    dump[st::kJoe]["className"] = "Ace";
    const auto before = ReadBytes(rom);
    const Outcome run = Apply(rom, dump);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Err.find("(trainer 001): name cannot be changed in a Japanese ROM"),
              std::string::npos);
    EXPECT_NE(run.Err.find("(trainer 001): className cannot be changed in a Japanese ROM"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(rom), before);
}

// Names made of every byte of the character table, as `dump` prints them,
// moved from trainer to trainer with `apply`: each is accepted and reads back
// unchanged. In a Japanese ROM names cannot change, but an unchanged dump of
// them is still accepted.
TEST_F(CliTest, EveryTextThatDumpPrintsIsAcceptedBack) {
    constexpr int kFirst = 20;
    // Each name as long as its text still fits the field when it is typed
    // (the glyphs "PK", "BL" ... are typed as two letters).
    auto typedLength = [](const std::vector<uint8_t>& bytes) {
        std::array<uint8_t, 64> field{};
        return EncodeText(DecodeText(bytes, false), field);
    };
    std::vector<std::vector<uint8_t>> names(1);
    for (int b = 0; b < 0xFF; ++b) {
        std::vector<uint8_t> glyph{static_cast<uint8_t>(b)};
        // A control byte takes the next byte as its parameter.
        if (b == 0xFC || b == 0xFD) glyph.push_back(b == 0xFD ? 0x01 : 0x0A);
        std::vector<uint8_t> longer = names.back();
        longer.insert(longer.end(), glyph.begin(), glyph.end());
        if (longer.size() < kTrainerNameSize && typedLength(longer) < kTrainerNameSize)
            names.back() = longer;
        else
            names.push_back(glyph);
    }
    for (const char* code : {"BPRE", "BPRJ"}) {
        SCOPED_TRACE(code);
        const std::string rom = Sample(code);
        {
            std::fstream file(rom, std::ios::binary | std::ios::in | std::ios::out);
            for (size_t k = 0; k < names.size(); ++k) {
                std::vector<uint8_t> field(kTrainerNameSize, 0xFF);
                std::copy(names[k].begin(), names[k].end(), field.begin());
                file.seekp(RecordOffset(kFirst + static_cast<int>(k)) + 4);
                file.write(reinterpret_cast<const char*>(field.data()), kTrainerNameSize);
            }
        }
        const bool japanese = std::string(code) == "BPRJ";
        const Json dump = DumpJson(rom);
        const auto before = ReadBytes(rom);
        ASSERT_EQ(Apply(rom, dump).Code, 0);
        EXPECT_EQ(ReadBytes(rom), before);
        if (japanese) continue;
        // Every name one trainer on.
        Json moved = Json::array();
        for (size_t k = 0; k < names.size(); ++k) {
            Json entry = dump[kFirst + k + 1];
            entry["name"] = dump[kFirst + k]["name"];
            moved.push_back(entry);
        }
        const Outcome run = Apply(rom, moved);
        ASSERT_EQ(run.Code, 0) << run.Err;
        const Json after = DumpJson(rom);
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(after[kFirst + k + 1]["name"], dump[kFirst + k]["name"]) << k;
    }
}

// A character that the game's text cannot hold is named with its position,
// and the gender signs say how to write them.
TEST_F(CliTest, UnstorableCharactersAreNamedWithTheirPosition) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    struct Case {
        const char* Name;
        const char* Message;
    };
    const Case cases[] = {
        {"Jo\u2642", "name \"Jo\u2642\": character 3, \"\u2642\", is not in the game's character "
                     "set; write the male sign as [m]"},
        {"\u2640x", "character 1, \"\u2640\", is not in the game's character set; write the "
                    "female sign as [f]"},
        {"A\u20ACB", "character 2, \"\u20AC\", is not in the game's character set"},
        {"Ab\U0001F600", "character 3, \"\U0001F600\", is not in the game's character set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Outcome run = Apply(rom, Json::array({{{"index", st::kJoe}, {"name", c.Name}}}));
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("another entry"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
    EXPECT_EQ(Apply(rom, Json::array({{{"index", st::kJoe}, {"name", "Jo[m]"}}})).Code, 0);
    EXPECT_EQ(DumpJson(rom)[st::kJoe]["name"], "Jo[m]");
}

TEST_F(CliTest, ConflictingEntriesAreRefused) {
    const std::string rom = Sample();
    Json dump = DumpJson(rom);
    // Two trainers of class 3 ask for different money rates; two trainers
    // sharing one party ask for different levels of its first member.
    dump[st::kJoe]["moneyRate"] = 30;
    dump[st::kSharedB]["moneyRate"] = 40;
    dump[st::kSharedA]["party"][0]["level"] = 11;
    dump[st::kSharedB]["party"][0]["level"] = 12;
    const auto before = ReadBytes(rom);
    const Outcome run = Apply(rom, dump);
    EXPECT_EQ(run.Code, 2);
    EXPECT_NE(run.Err.find("(trainer 001): moneyRate would read 40 after saving, not 30"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("(trainer 002): party[0].level would read 12 after saving, not 11"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(rom), before);
}

TEST_F(CliTest, GrownPartiesNeedRepointAndMoveToFreeSpace) {
    const std::string rom = Sample();
    Json dump = DumpJson(rom);
    Json member = dump[st::kJoe]["party"][0];
    member["level"] = 50;
    dump[st::kJoe]["partyCount"] = 3;
    dump[st::kJoe]["party"].push_back(member);
    dump[st::kSharedA]["partyType"] = 1; // 8-byte entries become 16-byte ones
    dump[st::kEmpty]["partyCount"] = 1;  // no party bytes at all so far
    dump[st::kEmpty]["party"] = Json::array({{{"species", 7}, {"level", 8}, {"ai", 9}}});
    const auto before = ReadBytes(rom);

    const Outcome refused = Apply(rom, dump);
    EXPECT_EQ(refused.Code, 3);
    EXPECT_NE(refused.Err.find("001: Cannot save yet. A repoint operation is pending."),
              std::string::npos);
    EXPECT_NE(refused.Err.find("002: Cannot save yet. A repoint operation is pending."),
              std::string::npos);
    EXPECT_NE(refused.Err.find("000: Cannot save yet. A repoint operation is pending."),
              std::string::npos);
    EXPECT_EQ(ReadBytes(rom), before);

    const Outcome dry = Apply(rom, dump, {"--repoint", "--dry-run"});
    EXPECT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_EQ(ReadBytes(rom), before);

    const Outcome run = Apply(rom, dump, {"--repoint"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    // The dry run reported the very changes and moves that were then made.
    EXPECT_EQ(run.Out.substr(0, run.Out.rfind('\n', run.Out.size() - 2)),
              dry.Out.substr(0, dry.Out.rfind('\n', dry.Out.size() - 2)));
    const auto after = ReadBytes(rom);
    auto partyAt = [&](int trainer) {
        const auto pointer = GetU32(&after[static_cast<size_t>(RecordOffset(trainer) + 36)]);
        return PointerToOffset(static_cast<int32_t>(pointer)).value();
    };
    const int32_t emptyNew = partyAt(st::kEmpty), joeNew = partyAt(st::kJoe),
                  sharedNew = partyAt(st::kSharedA);
    // The first move goes where the scan suggests; the others follow in the same free space.
    EXPECT_EQ(emptyNew, AlignOffset(m_layout.FreeFFOffset + 1));
    for (const int32_t offset : {joeNew, sharedNew}) {
        EXPECT_GT(offset, emptyNew);
        EXPECT_LT(offset, m_layout.FreeFFOffset + m_layout.FreeFFLength);
    }
    for (const auto& [trainer, from, to, bytes] :
         {std::tuple{st::kEmpty, 0, emptyNew, 8},
          {st::kJoe, m_layout.PartyOffsets[st::kJoe], joeNew, 48},
          {st::kSharedA, m_layout.PartyOffsets[st::kSharedA], sharedNew, 48}}) {
        char moved[96];
        std::snprintf(moved, sizeof moved, "%s party moved from %X to %X (%d bytes",
                      ToHexLowDigits(trainer, 3).c_str(), static_cast<unsigned>(from),
                      static_cast<unsigned>(to), bytes);
        EXPECT_NE(run.Out.find(moved), std::string::npos) << moved << "\n" << run.Out;
    }

    // The window's policy: the old bytes get the dialog's first fill byte,
    // except where another party still lies (kSharedB uses kSharedA's old party).
    const auto sharedOld = static_cast<size_t>(m_layout.PartyOffsets[st::kSharedA]);
    const auto joeOld = static_cast<size_t>(m_layout.PartyOffsets[st::kJoe]);
    EXPECT_TRUE(std::all_of(after.begin() + joeOld, after.begin() + joeOld + 32,
                            [](uint8_t b) { return b == 0x00; }));
    EXPECT_TRUE(std::equal(before.begin() + sharedOld, before.begin() + sharedOld + 24,
                           after.begin() + sharedOld));

    // The moved parties do not overlap, and every change lies in a record, a
    // new party or Joe's old party.
    const std::pair<int32_t, int32_t> parties[] = {{joeNew, 48}, {sharedNew, 48}, {emptyNew, 8}};
    for (const auto& [a, aLength] : parties)
        for (const auto& [b, bLength] : parties)
            if (a != b) {
                EXPECT_TRUE(a + aLength <= b || b + bLength <= a) << a << " " << b;
            }
    for (size_t at : ChangedOffsets(before, after)) {
        bool in = false;
        for (int trainer : {st::kEmpty, st::kJoe, st::kSharedA})
            in |= at - static_cast<size_t>(RecordOffset(trainer)) < 40;
        for (const auto& [from, length] : parties)
            in |= at - static_cast<size_t>(from) < static_cast<size_t>(length);
        in |= at - joeOld < 32;
        EXPECT_TRUE(in) << at;
    }
    const Json joe = Json::parse(Cli({"show", rom, "1", "--json"}).Out);
    EXPECT_EQ(joe["party"].size(), 3u);
    EXPECT_EQ(joe["party"][2]["level"], 50);
    const Json empty = Json::parse(Cli({"show", rom, "0", "--json"}).Out);
    ASSERT_EQ(empty["party"].size(), 1u);
    EXPECT_EQ(empty["party"][0]["species"], 7);
    EXPECT_EQ(empty["party"][0]["level"], 8);
    EXPECT_EQ(empty["party"][0]["ai"], 9);
    Json shared = Json::parse(Cli({"show", rom, "3", "--json"}).Out);
    shared.erase("aiFlags");               // only show names the bits
    EXPECT_EQ(shared, dump[st::kSharedB]); // untouched
}

TEST_F(CliTest, ReadOnlyRomIsRefusedAndUnchanged) {
    const std::string rom = Sample();
    Json dump = DumpJson(rom);
    ASSERT_EQ(Cli({"export", rom, "1", Path("joe.tvd").string()}).Code, 0);
    dump[st::kJoe]["party"][0]["level"] = 50;
    WriteText(Path("edit.json"), dump.dump());
    const auto before = ReadBytes(rom);
    std::vector<std::string> prefix;
    if (!MakeReadOnly(rom, prefix)) GTEST_SKIP() << "running as root without setpriv";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"apply", rom, Path("edit.json").string()},
             {"import", rom, "7", Path("joe.tvd").string()},
         }) {
        SCOPED_TRACE(args[0]);
        const Outcome run = Cli(args, prefix);
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find("Permission denied"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

// ---- commits: backups, another program's lock, runs that commit nothing

// The files of the backups folder beside the ROM (none when there is no folder).
std::vector<fs::path> Backups(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder / "tolvane-backups", ignored))
        files.push_back(entry.path());
    return files;
}

TEST_F(CliTest, EditingCommandsBackUpTheRomOnceUnlessToldNot) {
    const std::string rom = Sample();
    const auto original = ReadBytes(rom);
    const std::string joe = Path("joe.tvd").string();
    ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
    const std::string joeText = Path("joe.txt").string();
    WriteText(joeText, Cli({"party", rom, "1"}).Out);
    Json dump = DumpJson(rom);
    WriteText(Path("same.json"), dump.dump());
    dump[st::kJoe]["party"][0]["level"] = 50;
    WriteText(Path("edit.json"), dump.dump());
    const std::string edit = Path("edit.json").string(), same = Path("same.json").string();
    struct Case {
        std::vector<std::string> Args;
        bool Writes, Backup;
    };
    const Case cases[] = {
        {{"apply", rom, edit}, true, true},
        {{"apply", rom, edit, "--no-backup"}, true, false},
        {{"apply", rom, edit, "--dry-run"}, false, false},
        {{"apply", rom, edit, "--dry-run", "--repoint"}, false, false},
        {{"apply", rom, same}, false, false},
        {{"batch", rom, "--levels", "+1"}, true, true},
        {{"batch", rom, "--levels", "+1", "--no-backup"}, true, false},
        {{"batch", rom, "--levels", "+1", "--dry-run"}, false, false},
        {{"import", rom, "7", joe}, true, true},
        {{"import", rom, "7", joe, "--no-backup"}, true, false},
        {{"party", rom, "7", joeText}, true, true},
        {{"party", rom, "7", joeText, "--no-backup"}, true, false},
        {{"party", rom, "7", joeText, "--dry-run"}, false, false},
        {{"party", rom, "1", joeText}, false, false},
    };
    std::map<std::string, std::vector<uint8_t>> written; // by command: with or without a backup
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.Args)
            line += a + " ";
        SCOPED_TRACE(line);
        WriteText(rom, std::string(original.begin(), original.end()));
        fs::remove_all(Path("tolvane-backups"));
        const Outcome run = Cli(c.Args);
        ASSERT_EQ(run.Code, 0) << run.Err;
        const auto after = ReadBytes(rom);
        EXPECT_EQ(after != original, c.Writes);
        if (c.Writes) {
            const auto [known, fresh] = written.emplace(c.Args[0], after);
            EXPECT_TRUE(fresh || known->second == after);
        }
        const auto backups = Backups(m_dir);
        ASSERT_EQ(backups.size(), c.Backup ? 1u : 0u);
        if (c.Backup) {
            EXPECT_EQ(backups[0].filename().string().rfind("rom.gba.", 0), 0u) << backups[0];
            EXPECT_EQ(backups[0].extension(), ".bak");
            EXPECT_EQ(ReadBytes(backups[0]), original);
        }
    }
}

// The list's own hex text as index, a file on standard input, a shared party
// named in the change list, and an empty member warned about: all applied.
TEST_F(CliTest, HexIndexStandardInputSharedPartiesAndEmptyMembers) {
    const std::string rom = Sample();
    const Json dump = DumpJson(rom);
    struct Case {
        const char* Name;
        Json Entry;
        std::string Line;    // in the change list
        std::string Warning; // on stderr, or empty
    };
    auto with = [&](int trainer, const std::function<void(Json&)>& edit) {
        Json entry = dump[trainer];
        edit(entry);
        return entry;
    };
    const Case cases[] = {
        {"hex index",
         with(st::kJoe,
              [](Json& t) {
                  t["index"] = "0x001";
                  t["music"] = 9;
              }),
         "001 music: 5 -> 9", ""},
        {"shared party", with(st::kSharedA, [](Json& t) { t["party"][0]["level"] = 77; }),
         "002 party bytes are shared: this also changes the party of 003", ""},
        {"empty member", with(st::kJoe, [](Json& t) { t["party"][1]["level"] = 0; }),
         "001 party[1].level", "warning: 001 party[1] has species 0 or level 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string copy = Path(std::string(c.Name) + ".gba").string();
        fs::copy_file(rom, copy, fs::copy_options::overwrite_existing);
        WriteText(Path("stdin.json"), Json::array({c.Entry}).dump());
        // The file arrives on standard input.
        const Outcome run =
            Cli({"apply", copy, "-", "--no-backup"},
                {"/bin/sh", "-c", "exec \"$0\" \"$@\" < '" + Path("stdin.json").string() + "'"});
        EXPECT_EQ(run.Code, 0) << run.Err;
        EXPECT_NE(run.Out.find(c.Line), std::string::npos) << run.Out;
        if (c.Warning.empty())
            EXPECT_TRUE(run.Err.empty()) << run.Err;
        else
            EXPECT_NE(run.Err.find(c.Warning), std::string::npos) << run.Err;
        EXPECT_NE(ReadBytes(copy), ReadBytes(rom));
    }
    // A syntax error says where it is, as compilers do.
    WriteText(Path("broken.json"), "[{\"index\": 1,\n");
    const Outcome broken = Cli({"apply", rom, Path("broken.json").string()});
    EXPECT_EQ(broken.Code, 2);
    EXPECT_NE(broken.Err.find(Path("broken.json").string() + ":2:1: "), std::string::npos)
        << broken.Err;
    EXPECT_EQ(broken.Err.find("json.exception"), std::string::npos) << broken.Err;
    // Usage lines name the program, however it was started.
    EXPECT_NE(Cli({"apply", "--help"}).Out.find("Usage: tolvane-cli apply"), std::string::npos);
}

// ---- batch

// The selection through every filter (two classes, a name in another case),
// the preview and its summary, and the very bytes the core stages.
TEST_F(CliTest, BatchPrintsItsChangesAndWritesWhatTheCoreStages) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    const std::vector<std::string> args = {
        "batch", rom,      "--range", "0-F",      "--class", "3",           "--class",
        "4",     "--name", "jOE",     "--levels", "110%",    "--set-flags", "0x100"};
    auto run = [&](const char* last) {
        std::vector<std::string> all = args;
        all.push_back(last);
        return Cli(all);
    };
    const std::string changes = "001 Joe Level of member 1: 6 -> 7\n"
                                "001 Joe Level of member 2: 9 -> 10\n"
                                "001 Joe Unknown: 3 -> 259 (0x00000003 -> 0x00000103)\n";
    const Outcome dry = run("--dry-run");
    EXPECT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_EQ(dry.Out, changes + "Dry run: 1 trainer would be saved; nothing was written.\n");
    EXPECT_EQ(ReadBytes(rom), before);

    const Outcome saved = run("--no-backup");
    EXPECT_EQ(saved.Code, 0) << saved.Err;
    EXPECT_EQ(saved.Out, changes + "1 trainer saved.\n");
    MemoryRomFile image(before, false);
    auto opened = LoadRom(image);
    ASSERT_TRUE(opened.ok());
    auto plan = PlanBatch(image, opened->Rom, opened->Lists, {TrainerRange{0, 0xF}, {3, 4}, u"jOE"},
                          {.LevelPercent = 110, .SetFlags = 0x100});
    ASSERT_TRUE(plan.ok());
    ChangeBuilder change(image);
    ASSERT_TRUE(StageBatch(change, *plan).ok());
    std::vector<uint8_t> expected = before;
    for (const RomWrite& w : change.Finish(kBatchLabel).Writes)
        std::copy(w.After.begin(), w.After.end(), expected.begin() + w.Offset);
    EXPECT_EQ(ReadBytes(rom), expected);

    // A selection with nothing to change names what it skipped and writes nothing.
    const Outcome none = Cli({"batch", rom, "--range", "0-0", "--levels", "+1"});
    EXPECT_EQ(none.Code, 0) << none.Err;
    EXPECT_EQ(none.Out,
              "000 skipped: no party (party offset 0)\nNo changes; nothing was written.\n");
    EXPECT_EQ(ReadBytes(rom), expected);
}

TEST_F(CliTest, BatchRefusesBadArgumentsAndWritesNothing) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    struct Case {
        std::vector<std::string> Args;
        int Code;
        const char* Words; // on stderr
    };
    const Case cases[] = {
        {{}, 1, "batch needs something to do"},
        {{"--levels", "5"}, 1, "--levels: \"5\" is no level change"},
        {{"--levels", "+1", "--levels", "-1"}, 1, "not two"},
        {{"--min-level", "0"}, 1, "lowest level 0 is outside 1 to 100"},
        {{"--max-level", "101"}, 1, "highest level 101 is outside 1 to 100"},
        {{"--min-level", "ten"}, 1, "--min-level: \"ten\" is not a whole decimal number"},
        {{"--min-level", "50", "--max-level", "10"}, 1, "is above the highest level"},
        {{"--ai-value", "256"}, 1, "AI value 256 is outside 0 to 255"},
        {{"--set-flags", "zz"}, 1, "--set-flags: \"zz\" is no flag value"},
        {{"--clear-flags", "123456789"}, 1, "is no flag value"},
        {{"--range", "1FF-100", "--levels", "+1"}, 1, "is reversed"},
        {{"--range", "100", "--levels", "+1"}, 1, "is no trainer range"},
        {{"--range", "0-FFF", "--levels", "+1"},
         1,
         "reaches past the list, which holds 000 to 2E6"},
        {{"--class", "250", "--levels", "+1"}, 1, "Class 250 is not in this ROM's class list"},
        {{"--levels", "+1", "--bogus"}, 1, "--bogus"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"batch", rom};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        std::string line;
        for (const auto& a : c.Args)
            line += a + " ";
        SCOPED_TRACE(line);
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, c.Code) << run.Err;
        EXPECT_NE(run.Err.find(c.Words), std::string::npos) << run.Err;
        EXPECT_TRUE(run.Out.empty()) << run.Out;
    }
    const Outcome missing = Cli({"batch", Path("missing.gba").string(), "--levels", "+1"});
    EXPECT_EQ(missing.Code, 2) << missing.Err;
    EXPECT_EQ(ReadBytes(rom), before);
    EXPECT_TRUE(Backups(m_dir).empty());
}

TEST_F(CliTest, AnotherProgramsLockRefusesTheCommit) {
    const std::string rom = Sample();
    const std::string joe = Path("joe.tvd").string();
    ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
    Json dump = DumpJson(rom);
    dump[st::kJoe]["party"][0]["level"] = 50;
    WriteText(Path("edit.json"), dump.dump());
    const auto before = ReadBytes(rom);
    // Another program committing to the ROM holds this lock.
    const int fd = ::open(rom.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"apply", rom, Path("edit.json").string()},
             {"import", rom, "7", joe},
         }) {
        SCOPED_TRACE(args[0]);
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find("Another program is saving " + rom), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("Nothing was written."), std::string::npos) << run.Err;
        EXPECT_TRUE(run.Out.empty()) << run.Out; // no list of changes that were not made
        EXPECT_EQ(ReadBytes(rom), before);
        EXPECT_TRUE(Backups(m_dir).empty());
    }
    ::close(fd);
}

// ---- export, import, sprite

TEST_F(CliTest, ExportImportRoundTrip) {
    const std::string rom = Sample();
    const std::string joe = Path("joe.tvd").string();
    ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
    const auto file = ReadBytes(joe);
    EXPECT_EQ(file.size(), 54u + 2 * 16); // two members of type 3
    EXPECT_EQ(DecodeText(std::span(file).subspan(4, 12), false), u"Joe");

    // Into a trainer with room enough (six members): saved, and exported again it is the same file.
    const auto before = ReadBytes(rom);
    const Outcome imported = Cli({"import", rom, "7", joe});
    ASSERT_EQ(imported.Code, 0) << imported.Err;
    ASSERT_EQ(Cli({"export", rom, "7", Path("again.tvd").string()}).Code, 0);
    // The same file, but for the party address: trainer 007 keeps its own.
    auto expected = file;
    PutU32(&expected[36], static_cast<uint32_t>(0x08000000 + m_layout.PartyOffsets[7]));
    EXPECT_EQ(ReadBytes(Path("again.tvd")), expected);
    const auto after = ReadBytes(rom);
    for (size_t at : ChangedOffsets(before, after))
        EXPECT_TRUE(at - static_cast<size_t>(RecordOffset(7)) < 40u ||
                    at - static_cast<size_t>(m_layout.PartyOffsets[7]) < 32u)
            << at;

    // Into a trainer without a party: the save is refused and nothing changes.
    const Outcome refused = Cli({"import", rom, "0", joe});
    EXPECT_EQ(refused.Code, 3);
    EXPECT_NE(refused.Err.find(kRepointPendingMessage), std::string::npos);
    EXPECT_EQ(ReadBytes(rom), after);

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"export", rom, "1", Path("no/such/folder/x.tvd").string()},
             {"import", rom, "1", Path("missing.tvd").string()},
         }) {
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, 2) << args[0];
        EXPECT_NE(run.Err.find("No such file or directory"), std::string::npos) << run.Err;
    }
    EXPECT_EQ(ReadBytes(rom), after);
}

// A party copied as text from one trainer to another, through the editor's
// rules: the same bytes, a party that outgrows its own moved by --repoint,
// and texts or trainers that cannot be used refused with nothing written.
TEST_F(CliTest, PartyTextCopiesAPartyBetweenTrainers) {
    const std::string rom = Sample();
    const Outcome joe = Cli({"party", rom, "1"});
    ASSERT_EQ(joe.Code, 0) << joe.Err;
    const std::string joeText = Path("joe.txt").string(), full = Path("full.txt").string();
    WriteText(joeText, joe.Out);
    WriteText(full, Cli({"party", rom, "7"}).Out);

    // Into six members' room: the record's count and Joe's 32 bytes, nothing else.
    const auto before = ReadBytes(rom);
    const Outcome copied = Cli({"party", rom, "7", joeText});
    ASSERT_EQ(copied.Code, 0) << copied.Err;
    EXPECT_EQ(copied.Out.find("007 partyCount: 6 -> 2\n007 party[0].species: "), 0u) << copied.Out;
    EXPECT_TRUE(copied.Out.ends_with("\n1 trainer saved.\n")) << copied.Out;
    auto expected = before;
    PutU32(&expected[static_cast<size_t>(RecordOffset(st::kFullParty) + 32)], 2);
    std::copy_n(before.begin() + m_layout.PartyOffsets[st::kJoe], 32,
                expected.begin() + m_layout.PartyOffsets[st::kFullParty]);
    EXPECT_EQ(ReadBytes(rom), expected);
    EXPECT_EQ(Cli({"party", rom, "7"}).Out, joe.Out);

    // Six members into Joe's two: refused, then moved as apply moves parties.
    const auto copiedBytes = ReadBytes(rom);
    const Outcome refused = Cli({"party", rom, "1", full});
    EXPECT_EQ(refused.Code, 3);
    EXPECT_EQ(refused.Err,
              full + " was not applied; nothing was written:\n  001: " + kRepointPendingMessage +
                  " (the party needs 96 bytes and has 32; --repoint moves it)\n");
    const Outcome dry = Cli({"party", rom, "1", full, "--repoint", "--dry-run"});
    EXPECT_EQ(dry.Code, 0) << dry.Err;
    EXPECT_TRUE(dry.Out.ends_with("Dry run: 1 trainer would be saved; nothing was written.\n"));
    EXPECT_EQ(ReadBytes(rom), copiedBytes);
    const Outcome moved = Cli({"party", rom, "1", full, "--repoint", "--no-backup"});
    ASSERT_EQ(moved.Code, 0) << moved.Err;
    EXPECT_NE(moved.Out.find("001 party moved from"), std::string::npos) << moved.Out;
    EXPECT_EQ(Cli({"party", rom, "1"}).Out, ReadText(full));

    // Trainers without a party to show, and texts that cannot be used.
    const auto after = ReadBytes(rom);
    const std::string species = joe.Out.substr(0, joe.Out.find('\n'));
    const std::string stdinText = Path("stdin.txt").string();
    struct Case {
        std::vector<std::string> Args;
        std::string Text; // on standard input, when not empty
        int Code;
        std::string Err;
    };
    const Case cases[] = {
        {{"party", rom, "0"}, "", 2, "Trainer 000: the party has no members.\n"},
        {{"party", rom, "4"},
         "",
         2,
         "Trainer 004: party type 5 has no members the editor reads.\n"},
        {{"party", rom, "5"},
         "",
         2,
         "Trainer 005 has a party pointer that is not a ROM pointer: no party to show.\n"},
        {{"party", rom, "2E7"}, "", 1, ""},
        {{"party", rom, "7", "-"},
         species + "\r\nLevel: 5\r\n- Tackel\r\n",
         2,
         "- was not applied; nothing was written:\n  line 3: no attack named \"Tackel\" in this "
         "ROM\n"},
        {{"party", rom, "5", "-"},
         species + "\n",
         2,
         "- was not applied; nothing was written:\n  Trainer 005 has a party pointer that is not "
         "a ROM pointer, so its party cannot be saved there.\n"},
        {{"party", rom, "7", Path("missing.txt").string()}, "", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[2] + " " + c.Text);
        WriteText(stdinText, c.Text);
        const Outcome run =
            Cli(c.Args, {"/bin/sh", "-c", "exec \"$0\" \"$@\" < '" + stdinText + "'"});
        EXPECT_EQ(run.Code, c.Code);
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_FALSE(run.Err.empty());
        if (!c.Err.empty()) {
            EXPECT_EQ(run.Err, c.Err);
        }
        EXPECT_EQ(ReadBytes(rom), after);
    }

    // A member the game cannot use is saved, with a warning.
    WriteText(stdinText, species + "\nLevel: 0\n");
    const Outcome warned = Cli({"party", rom, "7", stdinText, "--dry-run"});
    EXPECT_EQ(warned.Code, 0);
    EXPECT_EQ(warned.Err,
              "warning: 007 party[0] has species 0 or level 0: no Pokemon the game can use\n");
}

TEST_F(CliTest, SpritePngIsTheEditorsPicture) {
    const std::string rom = Sample();
    const auto bytes = ReadBytes(rom);
    for (int sprite : {0, 3, 147}) {
        SCOPED_TRACE(sprite);
        const std::string out = Path("sprite.png").string();
        const Outcome run = Cli({"sprite", rom, std::to_string(sprite), out});
        ASSERT_EQ(run.Code, 0) << run.Err;
        const auto png = ReadBytes(out);
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
                  (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(GetU32(&png[16]), 64u << 24); // width and height, big-endian
        EXPECT_EQ(GetU32(&png[20]), 64u << 24);

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()))
            << image.message;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
            << image.message;
        ASSERT_EQ(image.width, 64u);
        ASSERT_EQ(image.height, 64u);

        MemoryRomFile file(bytes, false);
        auto opened = LoadRom(file);
        ASSERT_TRUE(opened.ok());
        SpriteImage expected;
        ASSERT_EQ(DrawTrainerSprite(file, opened->Rom.SpriteTableOffset,
                                    opened->Rom.Profile.MaxSprite, sprite, expected),
                  SpriteDrawResult::Drawn);
        int transparent = 0, opaque = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = &rgba[static_cast<size_t>(4 * (y * 64 + x))];
                const uint32_t c = expected.At(x, y);
                if (c == SpriteImage::kTransparent) {
                    ++transparent;
                    ASSERT_EQ(p[3], 0) << x << "," << y;
                } else {
                    ++opaque;
                    ASSERT_EQ(p[3], 255) << x << "," << y;
                    ASSERT_EQ(p[0] + p[1] * 256u + p[2] * 65536u, c) << x << "," << y;
                }
            }
        EXPECT_GT(transparent, 0);
        EXPECT_GT(opaque, 0);
    }
    const Outcome unwritable = Cli({"sprite", rom, "3", Path("no/such/folder/x.png").string()});
    EXPECT_EQ(unwritable.Code, 2);
    EXPECT_NE(unwritable.Err.find("No such file or directory"), std::string::npos);
}

TEST_F(CliTest, SampleRomIsTheBuildersImage) {
    const std::string out = Path("sample.gba").string();
    ASSERT_EQ(Cli({"sample-rom", out, "--code", "BPEE"}).Code, 0);
    samples::SampleOptions options;
    options.Code = "BPEE";
    EXPECT_EQ(ReadBytes(out), *samples::BuildSampleRom(options));
    const Outcome run = Cli({"sample-rom", Path("no/such/folder/x.gba").string()});
    EXPECT_EQ(run.Code, 2);
}

// ---- patch

TEST_F(CliTest, PatchTurnsTheCleanRomIntoTheModifiedOneAndRefusesTheRest) {
    const std::string clean = Sample({}, "clean.gba");
    const auto cleanBytes = ReadBytes(clean);
    // Four changed ranges: a byte, two bytes, a block of 2,000, and the last
    // byte together with the 64 KiB the ROM grows by.
    auto hack = cleanBytes;
    hack[0x1000] ^= 1;
    hack[0x2000] ^= 1;
    hack[0x2001] ^= 1;
    for (size_t i = 0x3000; i < 0x3000 + 2000; ++i)
        hack[i] ^= 0x5A;
    hack.back() ^= 1;
    hack.resize(hack.size() + 0x10000, 0xFF);
    const std::string modified = Path("hack.gba").string();
    WriteText(modified, std::string(hack.begin(), hack.end()));

    // The type follows the extension, in either case.
    for (const auto& [name, bps] : {std::pair{"hack.BPS", true}, {"hack.ips", false}}) {
        SCOPED_TRACE(name);
        const std::string out = Path(name).string();
        const Outcome run = Cli({"patch", clean, modified, out});
        ASSERT_EQ(run.Code, 0) << run.Err;
        const auto patch = ReadBytes(out);
        ASSERT_TRUE(patch.size() >= 1000 && patch.size() < 1000000);
        char size[48]; // room for any size_t: the compiler cannot see the bound above
        std::snprintf(size, sizeof size, "%zu,%03zu", patch.size() / 1000, patch.size() % 1000);
        EXPECT_EQ(run.Out, "Wrote " + out + ": " + size + " bytes, 4 changed ranges.\n");
        const auto applied = bps ? tolvane::testing::ApplyBps(cleanBytes, patch)
                                 : tolvane::testing::ApplyIps(cleanBytes, patch);
        EXPECT_TRUE(applied == hack);
    }

    samples::SampleOptions emerald;
    emerald.Code = "BPEE";
    const std::string other = Sample(emerald, "emerald.gba");
    fs::create_hard_link(clean, Path("same.bps"));
    fs::create_symlink(modified, Path("link.ips"));
    auto names = [this] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir))
            found.insert(entry.path().filename().string());
        found.erase("stdout.txt");
        found.erase("stderr.txt");
        return found;
    };
    const auto before = names();
    struct Case {
        std::vector<std::string> Args;
        int Code;
        std::string Message;
    };
    const Case cases[] = {
        {{"patch", other, modified, Path("x.bps").string()},
         2,
         other + " is a ROM of another game (BPEE) than " + modified +
             " (BPRE); no patch was made."},
        {{"patch", clean, modified, Path("same.bps").string()},
         2,
         "it is the ROM " + clean + " itself."},
        {{"patch", clean, modified, Path("link.ips").string()},
         2,
         "it is the ROM " + modified + " itself."},
        {{"patch", clean, modified, Path("x.txt").string()}, 1, "must end in .bps or .ips."},
        {{"patch", clean, modified, Path("bps").string()}, 1, "must end in .bps or .ips."},
        {{"patch", clean, modified}, 1, "OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const Outcome run = Cli(c.Args);
        EXPECT_EQ(run.Code, c.Code);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_TRUE(run.Out.empty());
        EXPECT_EQ(names(), before);
        EXPECT_TRUE(fs::is_symlink(Path("link.ips")));
    }
    EXPECT_TRUE(ReadBytes(clean) == cleanBytes);
    EXPECT_TRUE(ReadBytes(modified) == hack);
}

// ---- hostile input and failing reads: nothing grows, hangs or reports success wrongly

void PatchU32(const std::string& path, int64_t at, uint32_t value) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    uint8_t bytes[4];
    PutU32(bytes, value);
    file.seekp(at);
    file.write(reinterpret_cast<const char*>(bytes), 4);
}

TEST_F(CliTest, PointersPastTheEndOfTheFileAreRefusedAndWriteNothing) {
    struct Case {
        const char* Name;
        bool Table;     // the pointer is the profile's (else Joe's party pointer)
        int32_t Where;  // the profile's pointer location, when Table
        uint32_t Value; // the pointer
        const char* Field;
        const char* Message;
    };
    samples::SampleLayout layout;
    (void)samples::BuildSampleRom({}, &layout);
    const Case cases[] = {
        {"money table", true, layout.Profile.MoneyPointer, 0x7FFFFFF0, "/moneyRate",
         "the money table pointer 0x7FFFFFF0 (offset 0x77FFFFF0) puts 4"},
        {"trainer table", true, layout.Profile.TrainerPointer, 0x09FFFFF0, "/music",
         "the trainer table pointer 0x09FFFFF0 (offset 0x1FFFFF0) puts 40 bytes at offset "
         "0x2000018, past the end of the file (0x400000)"},
        {"party", false, 0, 0x09FFFFF0, "/party/0/level",
         "the party pointer 0x09FFFFF0 (offset 0x1FFFFF0) puts 32 bytes at offset 0x1FFFFF0, "
         "past the end of the file (0x400000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string rom = Sample();
        const std::string joe = Path("joe.tvd").string();
        ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
        PatchU32(rom, c.Table ? c.Where : RecordOffset(st::kJoe) + 36, c.Value);
        Json dump = DumpJson(rom);
        Json& field = dump[st::kJoe][Json::json_pointer(c.Field)];
        field = field.get<int>() + 1;
        const auto before = ReadBytes(rom);
        std::vector<std::vector<std::string>> runs = {{}, {"--dry-run"}, {"--repoint"}};
        for (const auto& options : runs) {
            const Outcome run = Apply(rom, dump, options);
            EXPECT_EQ(run.Code, 2) << run.Out;
            EXPECT_NE(run.Err.find("Cannot save trainer 001: " + std::string(c.Message)),
                      std::string::npos)
                << run.Err;
            EXPECT_TRUE(run.Out.empty()) << run.Out;
            EXPECT_EQ(ReadBytes(rom), before);
        }
        if (!c.Table) {
            // A file imported into that trainer goes where its party pointer leads.
            const Outcome run = Cli({"import", rom, "1", joe});
            EXPECT_EQ(run.Code, 2);
            EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
            EXPECT_EQ(ReadBytes(rom), before);
        }
    }
}

TEST_F(CliTest, ImportRefusesFilesThatAreNoTrainerFiles) {
    const std::string rom = Sample();
    ASSERT_EQ(Cli({"export", rom, "1", Path("joe.tvd").string()}).Code, 0);
    const auto joe = ReadBytes(Path("joe.tvd"));
    std::string noise(64 * 1024, '\0');
    uint32_t seed = 99;
    for (char& c : noise)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    auto classBeyond = joe;
    classBeyond[1] = 250;
    const std::pair<std::string, const char*> cases[] = {
        {"", "it has 0 bytes, and a trainer file has at least 54"},
        {std::string(joe.begin(), joe.begin() + 54),
         "it has 54 bytes, but a trainer file of party type 3 with 2 members has 86"},
        {noise, "This is no valid trainer file"},
        {std::string(classBeyond.begin(), classBeyond.end()), "its class 250 is not in"},
    };
    const auto before = ReadBytes(rom);
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(message);
        WriteText(Path("bad.tvd"), bytes);
        const Outcome run = Cli({"import", rom, "7", Path("bad.tvd").string()});
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(Path("bad.tvd").string() + ": This is no valid trainer file: "),
                  std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, ImportKeepsTheTargetsPartyAddress) {
    const std::string rom = Sample();
    const std::string joe = Path("joe.tvd").string();
    ASSERT_EQ(Cli({"export", rom, "1", joe}).Code, 0);
    // The file's party address leads to the ROM's header: it is not followed.
    auto file = ReadBytes(joe);
    PutU32(&file[36], 0x08000000);
    WriteText(joe, std::string(file.begin(), file.end()));
    const auto original = ReadBytes(rom);
    struct Case {
        int Trainer;
        std::vector<std::string> Options;
        int Code;
        const char* Message; // on stdout for 0, stderr otherwise
    };
    const Case cases[] = {
        {st::kFullParty, {}, 0, ""},
        {st::kSharedA, {}, 3, kRepointPendingMessage}, // two 8-byte members: too small
        {st::kSharedA, {"--repoint"}, 0, "002 party moved from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Trainer);
        WriteText(rom, std::string(original.begin(), original.end()));
        std::vector<std::string> args{"import", rom, ToHexLowDigits(c.Trainer, 3), joe};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const Outcome run = Cli(args);
        EXPECT_EQ(run.Code, c.Code) << run.Err;
        EXPECT_NE((c.Code ? run.Err : run.Out).find(c.Message), std::string::npos)
            << run.Out << run.Err;
        const auto after = ReadBytes(rom);
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + 0x100, after.begin()));
        const int32_t pointer =
            static_cast<int32_t>(GetU32(&after[static_cast<size_t>(RecordOffset(c.Trainer) + 36)]));
        const int32_t own = m_layout.PartyOffsets[static_cast<size_t>(c.Trainer)];
        if (c.Code != 0) {
            EXPECT_EQ(after, original);
        } else if (c.Options.empty()) {
            EXPECT_EQ(*PointerToOffset(pointer), own); // its own party, rewritten in place
            for (size_t at : ChangedOffsets(original, after))
                EXPECT_TRUE(at - static_cast<size_t>(RecordOffset(c.Trainer)) < 40 ||
                            at - static_cast<size_t>(own) < 32)
                    << at;
        } else {
            EXPECT_NE(*PointerToOffset(pointer), own); // moved to free space
        }
    }
}

TEST_F(CliTest, DeepOrLongJsonValuesAreRefusedWithShortMessages) {
    const std::string rom = Sample();
    const std::string deep(100000, '['), longName(100000, 'x');
    std::string nested = "[{\"index\": 1, \"name\": ";
    for (int i = 0; i < 10; ++i)
        nested += "{\"a\": [1, 2, 3, ";
    nested += "0";
    for (int i = 0; i < 10; ++i)
        nested += "]}";
    nested += "}]";
    struct Case {
        const char* Name;
        std::string Text;
        const char* Message;
    };
    const Case cases[] = {
        {"deeply nested", deep + std::string(100000, ']'), "nested more than 32 levels deep"},
        {"deep and unclosed", deep, "nested more than 32 levels deep"},
        {"a nested name", nested, "name must be a text, not {\"a\":[1,2,3,{\"a\":"},
        {"a long name", "[{\"index\": 1, \"name\": \"" + longName + "\"}]",
         "does not fit its 12 bytes"},
        {"a long unclosed text", "[\"" + longName, "is not a trainer file"},
    };
    const auto before = ReadBytes(rom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteText(Path("edit.json"), c.Text);
        const Outcome run = Cli({"apply", rom, Path("edit.json").string()});
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err.substr(0, 400);
        for (const std::string& line : Lines(run.Err))
            EXPECT_LT(line.size(), 400u) << line.substr(0, 400); // a prefix at most
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, OutputsNeverReplaceTheRomAndAreWrittenWhole) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    fs::create_symlink(rom, Path("link.gba"));
    fs::create_hard_link(rom, Path("hard.gba"));
    ASSERT_EQ(::mkfifo(Path("fifo.png").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    };
    const Case cases[] = {
        {{"sprite", rom, "1", rom}, "it is the ROM"},
        {{"sprite", rom, "1", Path("link.gba").string()}, "it is the ROM"},
        {{"export", rom, "1", Path("hard.gba").string()}, "it is the ROM"},
        {{"export", Path("link.gba").string(), "1", rom}, "it is the ROM"},
        {{"sprite", rom, "1", Path("fifo.png").string()}, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[3]);
        const Outcome run = Cli(c.Args, {"/usr/bin/timeout", "30"});
        EXPECT_EQ(run.Code, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
        EXPECT_TRUE(fs::is_symlink(Path("link.gba")));
    }
    // An output written over an existing file leaves no temporary file behind.
    WriteText(Path("old.png"), "old");
    ASSERT_EQ(Cli({"sprite", rom, "1", Path("old.png").string()}).Code, 0);
    ASSERT_EQ(Cli({"sample-rom", Path("sample.gba").string()}).Code, 0);
    EXPECT_EQ(ReadBytes(Path("old.png"))[1], 'P');
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().filename().string().find(".tolvane-"), std::string::npos)
            << entry.path();
}

TEST_F(CliTest, FifosAreRefusedWithoutWaiting) {
    const std::string rom = Sample();
    const std::string fifo = Path("fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> commands[] = {
        {"info", fifo},
        {"show", fifo, "1"},
        {"dump", fifo},
        {"apply", rom, fifo},
        {"import", rom, "1", fifo},
        {"patch", rom, fifo, fifo + ".bps"},
        {"party", rom, "1", fifo},
    };
    const auto before = ReadBytes(rom);
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const Outcome run = Cli(args, {"/usr/bin/timeout", "30"});
        EXPECT_EQ(run.Code, 2); // 124 if it waited
        EXPECT_NE(run.Err.find("Cannot open " + fifo + ": not a regular file."), std::string::npos)
            << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, LongListsOfProblemsStopAfterTheFirstHundred) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    for (const auto& [entries, more] :
         {std::pair{100, ""}, {250, "  ... and 150 more problems."}}) {
        SCOPED_TRACE(entries);
        Json file = Json::array();
        for (int i = 0; i < entries; ++i)
            file.push_back(5); // no trainer object
        const Outcome run = Apply(rom, file);
        EXPECT_EQ(run.Code, 2);
        const auto lines = Lines(run.Err);
        ASSERT_EQ(lines.size(), std::string(more).empty() ? 101u : 102u) << run.Err;
        EXPECT_EQ(lines[100], "  entry 100: must be a trainer object, not 5");
        if (lines.size() == 102) {
            EXPECT_EQ(lines[101], more);
        }
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

// `dump` must be the very text of the trainer's object as `show --json`
// builds it, for every trainer, in every layout, and for names with every
// byte of the character table (quotes and backslashes among them).
TEST(DumpText, IsTheFormattedObjectOfEveryTrainer) {
    for (const char* code : {"BPRE", "BPRJ", "AXVE", "BPEE"}) {
        SCOPED_TRACE(code);
        samples::SampleOptions options;
        options.Code = code;
        options.RomSize = 4 * 1024 * 1024;
        samples::SampleLayout layout;
        auto bytes = samples::BuildSampleRom(options, &layout);
        ASSERT_TRUE(bytes.ok());
        const int size = std::string(code) == "BPRJ" ? 32 : 40;
        for (int b = 0; b < 0xFF; ++b) {
            uint8_t* name =
                &(*bytes)[static_cast<size_t>(layout.TrainerOffset + (20 + b / 8) * size + 4)];
            name[b % 8] = static_cast<uint8_t>(b);
        }
        auto file = std::make_shared<MemoryRomFile>(std::move(*bytes), false);
        auto opened = LoadRom(*file);
        ASSERT_TRUE(opened.ok());
        std::string expected = "[";
        const auto count = static_cast<int32_t>(opened->Lists.Trainers.size());
        for (int32_t i = 0; i < count; ++i) {
            StoredTrainer read;
            const auto trainer = cli::ReadTrainerJson(*file, *opened, i, read);
            ASSERT_TRUE(trainer.ok());
            expected += (i ? ",\n  " : "\n  ") + cli::FormatJson(*trainer, 2);
        }
        expected += "\n]\n";
        const auto dumped = cli::DumpText(*file, *opened);
        ASSERT_TRUE(dumped.ok());
        EXPECT_EQ(*dumped, expected);
    }
}

// Whether an entry is a trainer's object unchanged is answered without the
// object, and as == with the object answers it: for every trainer of every
// layout, as it is and changed in one way at a time.
TEST(TrainerJson, IsTrainerJsonAnswersAsEquality) {
    using Change = std::function<void(cli::Json&)>;
    const Change changes[] = {
        [](cli::Json&) {},
        [](cli::Json& t) { t["name"] = "Other"; },
        [](cli::Json& t) { t["items"][3] = 1; },
        [](cli::Json& t) { t["music"] = t["music"].get<double>(); }, // 5.0 == 5
        [](cli::Json& t) { t["index"] = t["id"]; },
        [](cli::Json& t) { t["className"] = nullptr; },
        [](cli::Json& t) { t.erase("partyOffset"); },
        [](cli::Json& t) { t["aiFlags"] = cli::Json::array(); },
        [](cli::Json& t) { // the same keys and values in another order
            cli::Json moved = cli::Json::object();
            for (const auto& [key, value] : t.items())
                if (key != "index") moved[key] = value;
            moved["index"] = t["index"];
            t = moved;
        },
        [](cli::Json& t) { t["party"].push_back(cli::Json::object()); },
        [](cli::Json& t) {
            if (t["party"].empty()) return;
            t["party"].back()["level"] = 101;
        },
        [](cli::Json& t) {
            if (t["party"].empty()) return;
            t["party"].back().erase("ai");
        },
        [](cli::Json& t) {
            if (t["party"].empty()) return;
            t["party"].back()["attackNames"] = {nullptr, nullptr, nullptr, nullptr};
        },
    };
    for (const char* code : {"BPRE", "BPRJ", "AXVE"}) {
        SCOPED_TRACE(code);
        samples::SampleOptions options;
        options.Code = code;
        options.RomSize = 4 * 1024 * 1024;
        auto bytes = samples::BuildSampleRom(options);
        ASSERT_TRUE(bytes.ok());
        auto file = std::make_shared<MemoryRomFile>(std::move(*bytes), false);
        auto opened = LoadRom(*file);
        ASSERT_TRUE(opened.ok());
        StoredTrainer read;
        for (int32_t i = 0; i < static_cast<int32_t>(opened->Lists.Trainers.size()); ++i) {
            ASSERT_TRUE(cli::ReadTrainerForShow(*file, *opened, i, read).ok());
            const cli::Json object = cli::TrainerJson(read.Value, *opened);
            for (size_t c = 0; c < std::size(changes); ++c) {
                cli::Json entry = object;
                changes[c](entry);
                EXPECT_EQ(cli::IsTrainerJson(entry, read.Value, *opened), entry == object)
                    << "trainer " << i << ", change " << c;
            }
        }
    }
}

// A text that is no trainer file is named with the parser's words and, for a
// syntax error, the line and column of the byte it stopped at, counted in
// the text: after line feeds and CRLF, at the end of the text, and after a
// number, whose following line feed the parser reads and puts back (it
// counts column 0 there, and so do the messages). A number too large for
// the parser has no place; long tokens are cut.
TEST(TrainerFile, ErrorsNameTheParsersPlaceAndWords) {
    const struct {
        std::string Text, Message;
    } cases[] = {
        {"", "f.json:1:1: value - unexpected end of input; expected '[', '{', or a literal"},
        {"\n\n[1,\n",
         "f.json:4:1: value - unexpected end of input; expected '[', '{', or a literal"},
        {"[1,\r\n 2 x]", "f.json:2:4: array - invalid literal; last read: '2 x'; expected ']'"},
        {"[1]\n\n  ]", "f.json:3:3: value - unexpected ']'; expected end of input"},
        {"[nul1\n]", "f.json:1:5: value - invalid literal; last read: '[nul1'"},
        {"[{1\n}]", "f.json:1:0: object key - unexpected number literal; expected string literal"},
        {"[1 22\n]", "f.json:1:0: array - unexpected number literal; expected ']'"},
        {"[1 22 ]", "f.json:1:5: array - unexpected number literal; expected ']'"},
        {"[1.\n]",
         "f.json:2:0: value - invalid number; expected digit after '.'; last read: '1.<U+000A>'"},
        {"[{\"index\": -0}, {\"index\": 1e400}]",
         "[json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"[{\"index\": 1, \"index\": 2}, ]",
         "f.json:1:28: value - unexpected ']'; expected '[', '{', or a literal"},
        {"[{\"index\": 1, \"index\": 2}]", "a key is given twice in one object: \"index\""},
        {std::string(40, '[') + "1",
         "values are nested more than 32 levels deep; a trainer file needs five"},
    };
    const cli::EntryReader ignored = [](size_t, const cli::Json&) {};
    cli::Json other;
    cli::TrainerFileError error;
    // The same words whether the text is held whole or read as it is parsed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ASSERT_FALSE(cli::ReadTrainerFile(c.Text, ignored, other, error));
        EXPECT_EQ(cli::TrainerFileErrorText("f.json", error), c.Message);
        std::istringstream stream(c.Text);
        ASSERT_FALSE(cli::ReadTrainerFile(stream, ignored, other, error));
        EXPECT_EQ(cli::TrainerFileErrorText("f.json", error), c.Message);
    }
    ASSERT_FALSE(cli::ReadTrainerFile("[\"" + std::string(300, 'x'), ignored, other, error));
    EXPECT_EQ(error.Line, 1u);
    EXPECT_EQ(error.Column, 303u);
    EXPECT_TRUE(error.Message.starts_with("value - invalid string: missing closing quote; last "
                                          "read: '\"xxx"));
    EXPECT_TRUE(error.Message.ends_with("xxx...")) << error.Message;
    // A list's entries are given one by one, each whole; anything else is
    // kept whole.
    cli::Json entries = cli::Json::array();
    const cli::EntryReader collect = [&entries](size_t n, const cli::Json& entry) {
        EXPECT_EQ(n, entries.size());
        entries.push_back(entry);
    };
    const std::string list = R"( [ {"index": 1, "party": [{"level": 5}]}, 7, [[]], "x" ] )";
    ASSERT_TRUE(cli::ReadTrainerFile(list, collect, other, error));
    EXPECT_EQ(entries, cli::Json::parse(list));
    EXPECT_TRUE(other.is_discarded());
    entries = cli::Json::array();
    ASSERT_TRUE(cli::ReadTrainerFile(R"({"index": [1]})", collect, other, error));
    EXPECT_EQ(other, cli::Json::parse(R"({"index": [1]})"));
    EXPECT_TRUE(entries.empty());
}

// A ROM whose reads fail from a chosen offset on, as a failing disk does.
class FailingRomFile final : public RomFile {
  public:
    FailingRomFile(std::vector<uint8_t> bytes, int64_t failAt)
        : m_file(std::move(bytes)), m_failAt(failAt) {}
    int64_t Length() const override { return m_file.Length(); }
    bool Failing = false;

  protected:
    Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override {
        if (Failing && offset + std::ssize(out) > m_failAt && offset < m_failAt + 4096)
            return MakeError(Errc::ReadFailed, "Cannot read rom.gba: Input/output error.");
        size_t got = 0;
        if (auto s = m_file.Read(offset, out, &got); !s) return s.error();
        return got;
    }
    Status WriteAt(int64_t, std::span<const uint8_t>) override {
        return MakeError(Errc::WriteFailed, "read only");
    }

  private:
    MemoryRomFile m_file;
    int64_t m_failAt;
};

TEST_F(CliTest, ReadErrorsReachTheUserAndShowNothingOfTheTrainerBefore) {
    samples::SampleLayout layout;
    const auto bytes = *samples::BuildSampleRom({}, &layout);
    struct Case {
        const char* Name;
        int64_t FailAt;
    };
    const Case cases[] = {
        {"the record", layout.TrainerOffset + st::kFullParty * 40},
        {"the party", layout.PartyOffsets[st::kFullParty]},
        {"the money table", layout.MoneyTableOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto file = std::make_shared<FailingRomFile>(bytes, c.FailAt);
        auto opened = LoadRom(*file);
        ASSERT_TRUE(opened.ok());
        TrainerEditor editor;
        editor.Attach(std::move(*opened), [file](OpenMode) -> Result<std::shared_ptr<RomFile>> {
            return std::shared_ptr<RomFile>(file);
        });
        StoredTrainer read;
        ASSERT_TRUE(cli::ReadTrainerJson(*file, editor.Opened(), st::kJoe, read).ok());
        file->Failing = true;
        const auto shown = cli::ReadTrainerJson(*file, editor.Opened(), st::kFullParty, read);
        ASSERT_FALSE(shown.ok());
        EXPECT_EQ(shown.error().Description,
                  "Trainer 007 cannot be read. Cannot read rom.gba: Input/output error.");
        const auto dumped = cli::DumpText(*file, editor.Opened());
        ASSERT_FALSE(dumped.ok());
        EXPECT_EQ(dumped.error().Code, Errc::ReadFailed);
        // Nothing of Joe stays on show, and the empty trainer is never saved.
        editor.LoadTrainer(st::kFullParty);
        EXPECT_FALSE(editor.LastLoadError().ok());
        EXPECT_NE(editor.View().TrainerName, u"Joe");
        for (const PartySlot& slot : editor.CurrentParty)
            EXPECT_NE(slot.Full.Level, 6);
        EXPECT_FALSE(editor.HasUnsavedEdits());
        const Status saved = editor.Save();
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().Code, Errc::ReadFailed);
    }
    // A sprite whose table cannot be read is no sprite with a bad pointer.
    auto file = std::make_shared<FailingRomFile>(bytes, layout.SpriteTableOffset);
    SpriteImage image;
    EXPECT_EQ(
        DrawTrainerSprite(*file, layout.SpriteTableOffset, layout.Profile.MaxSprite, 1, image),
        SpriteDrawResult::Drawn);
    file->Failing = true;
    EXPECT_EQ(
        DrawTrainerSprite(*file, layout.SpriteTableOffset, layout.Profile.MaxSprite, 1, image),
        SpriteDrawResult::ReadFailed);
}

} // namespace
