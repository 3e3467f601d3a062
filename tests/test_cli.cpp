// tolvane-cli as users run it, the commands that only read: list, info,
// show and dump, ROMs and files that cannot be used, and usage errors. The
// other commands have files of their own (test_cli_*.cpp).
#include "CliFixture.h"

#include "cli/TrainerJson.h"
#include "rom/LoadedRom.h"
#include "samples/SampleRom.h"
#include "text/Numbers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace tolvane;
using Json = nlohmann::ordered_json;
namespace st = tolvane::samples::trainers;
using tolvane::testing::CliTest;
using tolvane::testing::Lines;
using tolvane::testing::Outcome;
using tolvane::testing::ReadBytes;
using tolvane::testing::WriteBytes;
using tolvane::testing::WriteText;

namespace {

// ---- info and list

TEST_F(CliTest, ListShowsTheTableAndTheScanButNothingPastTheFile) {
    // One way of building the trainer table, and how many lines list must print for it.
    struct Case {
        const char* Name;
        int32_t TrainerCount;
        bool EndRecord, Cut;
        size_t Lines;
    };
    // A count of -1 keeps the sample's own 743 trainers. Every 0x300 table must list 768 lines,
    // including one whose file ends right after the table.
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
        // Each line starts with its own index in three hex digits and a tab, in order with no
        // gaps. So a line past the file would break the count or the numbering.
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
    // The first six lines are fixed. The offset and count lines follow them.
    const std::vector<std::string> expected = {"title: SAMPLE BPRE",        "code: BPRE",
                                               "language: English",         "version: 1.0",
                                               "family: FireRed/LeafGreen", "japanese: no"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), expected);
    // 32 bytes hold the prefix plus up to eight hex digits. %X prints upper case with no padding,
    // as info does.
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
    // The JSON holds as many fields as the text has lines.
    EXPECT_EQ(info.size(), lines.size()); // the same fields as the text
}

// ---- ROMs and files that cannot be used

TEST_F(CliTest, UnusableRomsExitWithTheEditorsMessage) {
    samples::SampleOptions corrupted;
    corrupted.CorruptTrainerPointer = true;
    const std::string bad = Sample(corrupted, "corrupted.gba");
    const std::string good = Sample();
    auto unsupported = ReadBytes(good);
    // Writes three bytes at 0xAC of a good ROM. The editor then refuses the copy as unsupported.
    std::copy_n("ZZZ", 3, unsupported.begin() + 0xAC);
    const std::string other = Path("unsupported.gba").string();
    WriteBytes(other, unsupported);
    // Valid-looking inputs for apply and import, so only the ROM can be what each command refuses.
    WriteText(Path("t.tvd"), std::string(54, '\0'));
    WriteText(Path("t.json"), "[]");

    const std::pair<std::string, std::string> roms[] = {
        {other, "Loaded ROM is not supported."},
        {bad, "ROM seems corrupted. Cannot load it properly."},
        {Path("missing.gba").string(), "No such file or directory"},
    };
    for (const auto& [rom, message] : roms) {
        const auto before = ReadBytes(rom);
        // Covers commands that only read and commands that would write. Each must stop at the ROM.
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
            // Exit code 2 is for ROMs that cannot be used, while usage errors exit with 1.
            EXPECT_EQ(run.Code, 2);
            EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
            EXPECT_TRUE(run.Out.empty());
        }
        // The bytes are unchanged, so not even the commands that write touched the refused ROM.
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, UsageErrorsExitOne) {
    const std::string rom = Sample();
    // Each argument list is paired with its expected exit code. Only --help succeeds.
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
        // Each failure must explain itself on stderr.
        if (code != 0) {
            EXPECT_FALSE(run.Err.empty());
        }
    }
    // An index past the list is named in full, not cut to the three digits of another trainer.
    for (const char* index : {"1000", "FFFF"}) {
        // A four-digit index must be echoed whole in the message.
        const Outcome run = Cli({"show", rom, index});
        EXPECT_EQ(run.Code, 1);
        EXPECT_NE(run.Err.find("Trainer " + std::string(index) + " does not exist"),
                  std::string::npos)
            << run.Err;
    }
    // Each command answers --help with usage text on stdout and exit code 0.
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
    // Leading zeros, letter case and an 0x or 0X prefix all resolve to index 26, which is 0x1A.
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
    // Upper-case hex with no prefix or padding, the form show uses for partyOffset.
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
    // Caches each trainer's JSON, so show runs once per trainer however many cases ask about it.
    std::map<int, Json> shown;
    for (const Case& c : cases) {
        if (!shown.count(c.Trainer)) {
            const Outcome run = Cli({"show", rom, ToHexLowDigits(c.Trainer, 3), "--json"});
            ASSERT_EQ(run.Code, 0) << run.Err;
            shown[c.Trainer] = Json::parse(run.Out);
        }
        const Json& t = shown[c.Trainer];
        // An RFC 6901 pointer such as "/party/0/level" reaches into nested arrays and objects.
        const Json::json_pointer pointer(c.Pointer);
        ASSERT_TRUE(t.contains(pointer)) << c.Trainer << c.Pointer;
        EXPECT_EQ(t[pointer], c.Value) << c.Trainer << c.Pointer;
    }
    // Held items only for types 2 and 3, attacks only for types 1 and 3.
    const Json& typeOne = shown[st::kLongName]["party"][0];
    EXPECT_TRUE(typeOne.contains("attacks") && !typeOne.contains("heldItem"));
    const Json& typeZero = shown[st::kSpareWord]["party"][0];
    EXPECT_TRUE(!typeZero.contains("attacks") && !typeZero.contains("heldItem"));
    // Joe's party is type 3, so each member carries both a held item and attacks, for eight fields
    // in all.
    EXPECT_EQ(shown[st::kJoe]["party"][0].size(), 8u);

    // The same trainer as text, and dump is every trainer's object.
    const Outcome text = Cli({"show", rom, "1"});
    ASSERT_EQ(text.Code, 0);
    EXPECT_NE(text.Out.find("Name: Joe\n"), std::string::npos);
    EXPECT_NE(text.Out.find("Party Offset: " + std::string(joeOffset) + "\n"), std::string::npos);
    const Json all = DumpJson(rom);
    ASSERT_EQ(all.size(), 743u);
    // Copies by value, so erasing aiFlags does not change the cached objects.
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
    // Names are listed in bit order 1, 2, 9, 12, 31. A bit with no name shows as "Bit" and its
    // number.
    const Case cases[] = {
        {"BPRE", {"Check viability", "Try to faint", "Unknown", "Bit 12", "First battle"}},
        {"BPEE",
         {"Try to faint", "Check viability", "Try Sunny Day start", "Bit 12", "First battle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        const std::string rom = Sample(c.Code);
        // Writes the flag word into trainer 1's unknown field through apply.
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
        // Applying show's own object back must change no byte. aiFlags is not taken as input, and
        // every other field already matches what is stored.
        const Outcome back = Apply(rom, Json::array({shown}));
        EXPECT_EQ(back.Code, 0) << back.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
    // A trainer with no flag bits set prints the word "none".
    EXPECT_NE(Cli({"show", Sample(), ToHexLowDigits(st::kEmpty, 3)}).Out.find("AI Flags: none\n"),
              std::string::npos);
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
        // BPRJ records are 32 bytes, and those of the other three codes 40.
        const int size = std::string(code) == "BPRJ" ? 32 : 40;
        // Spreads bytes 0 to 0xFE over the names of trainers 20 onward, eight per name at record
        // offset 4. For example, b = 0x22 sets byte 2 of trainer 24's name.
        for (int b = 0; b < 0xFF; ++b) {
            uint8_t* name =
                &(*bytes)[static_cast<size_t>(layout.TrainerOffset + (20 + b / 8) * size + 4)];
            name[b % 8] = static_cast<uint8_t>(b);
        }
        auto file = std::make_shared<MemoryRomFile>(std::move(*bytes), false);
        auto opened = LoadRom(*file);
        ASSERT_TRUE(opened.ok());
        // The expected dump is an opening bracket, then each object indented by two, with commas
        // between them, then a closing bracket and a newline.
        std::string expected = "[";
        const auto count = static_cast<int32_t>(opened->Lists.Trainers.size());
        for (int32_t i = 0; i < count; ++i) {
            StoredTrainer read;
            // The same reader show uses. It also fills `read`, which this test does not look at.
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

} // namespace
