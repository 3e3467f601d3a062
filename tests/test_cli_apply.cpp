// tolvane-cli's apply: a trainer file written through the editor's rules,
// only the bytes of the change written, every text that dump prints taken
// back, grown parties moved with --repoint, and read-only ROMs refused.
#include "CliFixture.h"
#include "EditorFixture.h"

#include "form/TrainerEditor.h"
#include "rom/LoadedRom.h"
#include "rom/Pointers.h"
#include "samples/SampleRom.h"
#include "space/FreeSpace.h"
#include "text/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace tolvane;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
namespace st = tolvane::samples::trainers;
using tolvane::testing::AttachEditor;
using tolvane::testing::ChangedOffsets;
using tolvane::testing::CliTest;
using tolvane::testing::Outcome;
using tolvane::testing::ReadBytes;
using tolvane::testing::WriteBytes;
using tolvane::testing::WriteText;

namespace {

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
        TrainerEditor e;
        ASSERT_TRUE(AttachEditor(e, file));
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
        WriteBytes(rom, original);
        const Outcome run = Apply(rom, Json::array({entry}));
        ASSERT_EQ(run.Code, 0) << run.Err;

        auto file = std::make_shared<MemoryRomFile>(original);
        TrainerEditor e;
        ASSERT_TRUE(AttachEditor(e, file));
        e.LoadTrainer(st::kJoe);
        c.Typed(e);
        ASSERT_TRUE(e.Save());
        EXPECT_NE(file->Bytes(), original);
        EXPECT_EQ(ChangedOffsets(file->Bytes(), ReadBytes(rom)), std::vector<size_t>{});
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

// A character that the game's text cannot hold is named with its position.
TEST_F(CliTest, UnstorableCharactersAreNamedWithTheirPosition) {
    const std::string rom = Sample();
    const auto before = ReadBytes(rom);
    struct Case {
        const char* Name;
        const char* Message;
    };
    const Case cases[] = {
        {"Jo\u00F8", "name \"Jo\u00F8\": character 3, \"\u00F8\", is not in the game's character "
                     "set"},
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
}

// The male and female signs are the game's own glyphs: stored as "[m]" and
// "[f]" are, and read back in that form, so a file may give either.
TEST_F(CliTest, GenderSignsAreStoredAsTheGamesGlyphs) {
    const std::string tags = Sample({}, "tags.gba");
    ASSERT_EQ(Apply(tags, Json::array(
                              {{{"index", st::kJoe}, {"name", "Jo[m]"}, {"className", "[f] Ace"}}}))
                  .Code,
              0);
    const std::string signs = Sample({}, "signs.gba");
    const Outcome run = Apply(
        signs,
        Json::array({{{"index", st::kJoe}, {"name", "Jo\u2642"}, {"className", "\u2640 Ace"}}}));
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_NE(run.Out.find("name: \"Joe\" -> \"Jo[m]\""), std::string::npos) << run.Out;
    EXPECT_EQ(ReadBytes(signs), ReadBytes(tags));
    EXPECT_EQ(DumpJson(signs)[st::kJoe]["name"], "Jo[m]");
    // The signs then name what the ROM holds: nothing changes.
    const Outcome again = Apply(signs, Json::array({{{"index", st::kJoe}, {"name", "Jo\u2642"}}}));
    ASSERT_EQ(again.Code, 0) << again.Err;
    EXPECT_NE(again.Out.find("No changes"), std::string::npos) << again.Out;
    EXPECT_EQ(ReadBytes(signs), ReadBytes(tags));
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

} // namespace
