// tolvane-cli refusing trainer files it cannot use: every problem named at
// once and nothing written, deep or long values cut short, long lists of
// problems stopped, and the parser's place and words in its messages.
#include "CliFixture.h"

#include "cli/TrainerFile.h"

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
using tolvane::testing::WriteText;

namespace {

TEST_F(CliTest, InvalidFilesAreRefusedWholeWithEveryProblem) {
    const std::string rom = Sample();
    const Json dump = DumpJson(rom);
    const auto before = ReadBytes(rom);
    // The entries a change touches, or the whole dump with them.
    struct Entries {
        const Json& Dump;
        std::map<size_t, Json> Changed;
        // The first access copies the dump's entry into Changed, and later accesses edit that
        // copy. The map keeps the entries in index order.
        Json& operator[](size_t i) { return Changed.try_emplace(i, Dump[i]).first->second; }
    };
    // Returns only the changed entries as a list, or, when whole is set, the full dump of every
    // trainer with those entries in their places.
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
    // Each text must be refused whole, and problems in several keys or trainers are all listed in
    // one run. When two keys repeat, one problem names both, "name" before "party", although party
    // comes first in the text.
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
                 // Trainers 701, 702 and 703 are named in hex in the messages: 2BD, 2BE and 2BF.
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
             // 13 characters and the terminator need 14 bytes, one more than className has.
             f[2]["className"] = "ABCDEFGHIJKLM";
             // An empty name is refused too.
             f[3]["name"] = "";
         }),
         {"name \"ABCDEFGHIJKL\" does not fit its 12 bytes",
          "className \"ABCDEFGHIJKLM\" does not fit its 13 bytes", "name cannot be empty"}},
        {"party members that do not fit the type or count",
         edited([](auto& f) {
             f[st::kSharedA]["party"][0]["heldItem"] = 1;             // type 0
             f[st::kLongName]["party"][0]["heldItem"] = 1;            // type 1
             f[st::kSpareWord]["party"][0]["attacks"] = {1, 2, 3, 4}; // type 0
             // A copy of its first member makes trainer 00B list three members where it has two.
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
             // Trainer 5's party pointer is no ROM pointer, so the trainer has no members to list.
             f[st::kBadPartyPointer]["party"] = Json::array({{{"level", 5}}});
         }),
         {"(trainer 005): party lists 1 members, but the trainer has 0"}},
        {"a party offset",
         edited([](auto& f) { f[st::kJoe]["partyOffset"] = "300000"; }),
         {"partyOffset \"300000\" is not the ROM's"}},
        {"a double battle with one member",
         edited([](auto& f) {
             // Trainer 5's party is empty and trainer 7 is cut to one member, so neither can fight
             // a double battle.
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
        // A remainder of 1 adds --dry-run, 2 adds --repoint, and 0 runs with neither.
        if (k % 3) args.push_back(options[k % 3]);
        const Outcome run = Cli(args);
        // Refusals exit 2 and print nothing on standard output, whichever option is given.
        EXPECT_EQ(run.Code, 2);
        EXPECT_TRUE(run.Out.empty()) << run.Out;
        EXPECT_NE(run.Err.find("nothing was written"), std::string::npos) << run.Err;
        for (const auto& problem : c.Problems)
            EXPECT_NE(run.Err.find(problem), std::string::npos) << problem << "\n" << run.Err;
        // Standard error holds one heading line and one line per problem, so no problem is given
        // twice and none is added.
        EXPECT_EQ(Lines(run.Err).size(), c.Problems.size() + 1) << run.Err;
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, DeepOrLongJsonValuesAreRefusedWithShortMessages) {
    const std::string rom = Sample();
    // Both lengths reach far past any limit the messages keep.
    const std::string deep(100000, '['), longName(100000, 'x');
    // The name becomes ten nested objects, each holding a list, closed around a 0: valid JSON, but
    // no text.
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
    // The nested name's message shows its value written out compactly and cut short.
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
        // Every line of the message stays under 400 characters, however long the input is.
        for (const std::string& line : Lines(run.Err))
            EXPECT_LT(line.size(), 400u) << line.substr(0, 400); // a prefix at most
        EXPECT_EQ(ReadBytes(rom), before);
    }
}

TEST_F(CliTest, LongListsOfProblemsStopAfterTheFirstHundred) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    // With 100 problems all are shown. With 250, the first 100 are shown and the rest are counted
    // in one line.
    for (const auto& [entries, more] :
         {std::pair{100, ""}, {250, "  ... and 150 more problems."}}) {
        SCOPED_TRACE(entries);
        Json file = Json::array();
        // Each entry 5 is no trainer object, one problem apiece.
        for (int i = 0; i < entries; ++i)
            file.push_back(5); // no trainer object
        const Outcome run = Apply(rom, file);
        EXPECT_EQ(run.Code, 2);
        const auto lines = Lines(run.Err);
        // The lines are one heading and 100 problems, plus the count line when there are more.
        ASSERT_EQ(lines.size(), std::string(more).empty() ? 101u : 102u) << run.Err;
        // lines[0] is the heading, so lines[100] is the hundredth problem.
        EXPECT_EQ(lines[100], "  entry 100: must be a trainer object, not 5");
        if (lines.size() == 102) {
            EXPECT_EQ(lines[101], more);
        }
        EXPECT_EQ(ReadBytes(rom), before);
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
    // A reader that ignores entries, for texts that fail as a whole.
    const cli::EntryReader ignored = [](size_t, const cli::Json&) {};
    cli::Json other;
    cli::TrainerFileError error;
    // The same words whether the text is held whole or read as it is parsed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The parse fails, and the error text joins the file name, the line, the column and the
        // parser's words.
        ASSERT_FALSE(cli::ReadTrainerFile(c.Text, ignored, other, error));
        EXPECT_EQ(cli::TrainerFileErrorText("f.json", error), c.Message);
        // The same text, read through a FileTextBuffer over an in-memory file, must give the same
        // error.
        MemoryRomFile file(std::vector<uint8_t>(c.Text.begin(), c.Text.end()), false);
        cli::FileTextBuffer stream(file);
        ASSERT_FALSE(cli::ReadTrainerFile(stream, ignored, other, error));
        EXPECT_EQ(cli::TrainerFileErrorText("f.json", error), c.Message);
    }
    ASSERT_FALSE(cli::ReadTrainerFile("[\"" + std::string(300, 'x'), ignored, other, error));
    // Column 303 is one past the text: [ and " take columns 1 and 2, and the 300 x's take columns
    // 3 to 302.
    EXPECT_EQ(error.Line, 1u);
    EXPECT_EQ(error.Column, 303u);
    EXPECT_TRUE(error.Message.starts_with("value - invalid string: missing closing quote; last "
                                          "read: '\"xxx"));
    // The last-read token is cut short and ends in "...".
    EXPECT_TRUE(error.Message.ends_with("xxx...")) << error.Message;
    // A list's entries are given one by one, each whole; anything else is
    // kept whole.
    cli::Json entries = cli::Json::array();
    // Entries must arrive in order, with n counting up from 0.
    const cli::EntryReader collect = [&entries](size_t n, const cli::Json& entry) {
        EXPECT_EQ(n, entries.size());
        entries.push_back(entry);
    };
    // The list holds an object, a number, a nested list and a text, and each is passed to the
    // reader as it is.
    const std::string list = R"( [ {"index": 1, "party": [{"level": 5}]}, 7, [[]], "x" ] )";
    ASSERT_TRUE(cli::ReadTrainerFile(list, collect, other, error));
    EXPECT_EQ(entries, cli::Json::parse(list));
    // When the top level is a list, other is left discarded.
    EXPECT_TRUE(other.is_discarded());
    entries = cli::Json::array();
    ASSERT_TRUE(cli::ReadTrainerFile(R"({"index": [1]})", collect, other, error));
    // A top-level value that is not a list goes whole into other, and no entry is passed to the
    // reader.
    EXPECT_EQ(other, cli::Json::parse(R"({"index": [1]})"));
    EXPECT_TRUE(entries.empty());
}

} // namespace
