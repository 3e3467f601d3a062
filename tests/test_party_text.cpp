// Parties as the text team builders share: every party of the sample ROMs
// back to its own bytes and its own text, the tolerance and the strictness of
// the reader, names a ROM lists twice, empty or not at all, and the editor's
// SetParty down to the bytes a save writes.
#include "EditorFixture.h"

#include "exchange/PartyText.h"
#include "form/SpaceActions.h"
#include "rom/Pointers.h"
#include "space/Relocation.h"
#include "text/Numbers.h"
#include "text/Text.h"

using namespace tolvane;
using tolvane::testing::EditorFixture;
namespace st = tolvane::samples::trainers;

namespace {

std::string Name(const NameList& list, size_t i) {
    return ToUtf8(list[i]);
}

// Builds the IVs line the text writes, giving the same IV to all six stats.
std::string Ivs(int iv) {
    const std::string v = std::to_string(iv);
    return "IVs: " + v + " HP / " + v + " Atk / " + v + " Def / " + v + " SpA / " + v + " SpD / " +
           v + " Spe\n";
}

// The stored party of trainer `index`, as a save would write it back.
struct StoredParty {
    // The type, count and members as read from the file.
    PartyValues Values;
    bool Readable = false; // a ROM pointer to party bytes
};

// Reads trainer index's record for its type, count and party pointer, and reads the members only
// when the pointer is nonzero and IsRomPointer accepts it. A failed read fails the calling test
// through EXPECT_TRUE.
StoredParty ReadStoredParty(RomFile& file, const LoadedRom& rom, int32_t index) {
    TrainerRecord record(rom.IsJapanese());
    EXPECT_TRUE(ReadTrainer(file, rom.TrainerOffset, index, record).ok());
    StoredParty stored;
    stored.Values.Type = record.PartyType();
    stored.Values.Count = record.PartyCount();
    const int32_t pointer = record.PartyPointer();
    stored.Readable = pointer != 0 && IsRomPointer(pointer);
    if (stored.Readable) {
        EXPECT_TRUE(ReadParty(file, *PointerToOffset(pointer), stored.Values.Type,
                              stored.Values.Count, stored.Values.Members)
                        .ok());
    }
    return stored;
}

// Comparing encodings compares only the bytes the layout stores, whichever member of each slot is
// filled.
std::vector<uint8_t> EncodedPartyBytes(const PartyValues& p) {
    return EncodeParty(p.Type, p.Count, p.Members);
}

TEST(PartyText, EveryPartyOfTheSamplesReadsBackToItsBytesAndItsText) {
    size_t parties = 0, numbered = 0, markers = 0, spare = 0;
    // Every party of every sample ROM is formatted, parsed back, and formatted again.
    for (const char* code : {"AXVE", "AXPJ", "BPRE", "BPGD", "BPEE", "BPEJ", "BPRF"}) {
        SCOPED_TRACE(code);
        EditorFixture f(code);
        const RomLists& lists = f.Editor.Lists();
        for (int32_t t = 0; t < static_cast<int32_t>(lists.Trainers.size()); ++t) {
            const StoredParty stored = ReadStoredParty(*f.File, f.Editor.Rom(), t);
            if (!stored.Readable) continue;
            SCOPED_TRACE(t);
            const auto text = FormatPartyText(lists, stored.Values);
            // An unknown layout or a count of zero or less must be refused by the formatter.
            if (!IsKnownPartyType(stored.Values.Type) || stored.Values.Count <= 0) {
                EXPECT_FALSE(text.ok());
                continue;
            }
            ASSERT_TRUE(text.ok()) << text.error().Description;
            const auto back = ParsePartyText(*text, lists);
            ASSERT_TRUE(back.ok()) << back.error().Description << "\n" << *text;
            EXPECT_EQ(back->Type, stored.Values.Type);
            EXPECT_EQ(back->Count, stored.Values.Count);
            // The parsed party must encode to the same bytes as the stored one, and formatting it
            // again must give the same text.
            EXPECT_EQ(EncodedPartyBytes(*back), EncodedPartyBytes(stored.Values)) << *text;
            const auto again = FormatPartyText(lists, *back);
            ASSERT_TRUE(again.ok());
            EXPECT_EQ(*again, *text);
            ++parties;
            // Tallies texts that write a name with its number, show item 0's name after " @ ", or
            // carry a Spare Word line.
            numbered += text->find(" #") != std::string::npos || text->find("\n#") == 0;
            markers += text->find(" @ " + Name(lists.Items, 0)) != std::string::npos;
            spare += text->find("Spare Word: ") != std::string::npos;
        }
    }
    // The samples hold what needs the text's less plain forms.
    EXPECT_GT(parties, 3000u);
    EXPECT_GT(numbered, 0u);
    EXPECT_GT(markers, 0u);
    EXPECT_GT(spare, 0u);
}

// A sample's lists with the names a hack may have: one name twice, names
// that differ only in case, an empty name, spaces around one, and names that
// look like the text's own forms.
RomLists OddLists(const RomLists& sample) {
    RomLists lists = sample;
    lists.Species.Set(40, u"NIDORAN[m]");
    lists.Species.Set(41, u"MR. MIME");
    // Species 50 gets species 8's name, so that name is listed twice.
    lists.Species.Set(50, sample.Species[8]);
    lists.Species.Set(51, u"");
    lists.Species.Set(52, u" Spaced ");
    lists.Species.Set(53, u"Foo @ Bar");
    lists.Species.Set(54, u"Unit #5");
    lists.Species.Set(60, u"FOO");
    lists.Species.Set(61, u"Foo");
    lists.Items.Set(5, u"POKé BALL");
    // Item 6 gets the same name as the no-item text, so that name is listed twice too.
    lists.Items.Set(6, kNoItemText);
    lists.Moves.Set(30, u"THUNDERPUNCH");
    lists.Moves.Set(31, u"HIDDEN POWER");
    return lists;
}

// Fills the slot for the given layout; fields come in a different order in each. Layout 1 puts the
// attacks before the fourth value, layout 3 puts the fourth before the attacks, and layouts 0 and
// 2 have the fourth alone, a spare word or a held item. Any other layout leaves the slot as built.
PartySlot Member(int type, int16_t species, int16_t fourth = 0, std::array<int16_t, 4> attacks = {},
                 int16_t level = 10, int16_t ai = 0) {
    PartySlot slot;
    if (type == 1) slot.Attack = {ai, level, species, attacks, fourth};
    if (type == 3) slot.Full = {ai, level, species, fourth, attacks};
    if (type == 0 || type == 2) slot.Plain = {ai, level, species, fourth};
    return slot;
}

TEST(PartyText, JoesPartyIsTheTeamBuildersFormat) {
    EditorFixture f;
    const RomLists& l = f.Editor.Lists();
    const auto text = FormatPartyText(l, ReadStoredParty(*f.File, f.Editor.Rom(), st::kJoe).Values);
    ASSERT_TRUE(text.ok());
    // The IVs come from the AI value as AI × 31 / 255, rounded down: 5 gives 0.61, so 0, and 55
    // gives 6.69, so 6. The first member has no held item and so no " @ ".
    EXPECT_EQ(*text, Name(l.Species, 8) + "\nLevel: 6\n" + Ivs(0) + "AI Value: 5\n- " +
                         Name(l.Moves, 12) + "\n- " + Name(l.Moves, 29) + "\n- " +
                         Name(l.Moves, 46) + "\n- " + Name(l.Moves, 63) + "\n\n" +
                         Name(l.Species, 21) + " @ " + Name(l.Items, 3) + "\nLevel: 9\n" + Ivs(6) +
                         "AI Value: 55\n- " + Name(l.Moves, 15) + "\n- " + Name(l.Moves, 32) +
                         "\n- " + Name(l.Moves, 49) + "\n- " + Name(l.Moves, 66) + "\n");
}

// What a plain text would not show comes back all the same.
TEST(PartyText, LayoutsEmptySlotsAndOddNamesReadBack) {
    EditorFixture f;
    const RomLists lists = OddLists(f.Editor.Lists());
    const std::string s8 = Name(lists.Species, 8), m0 = Name(lists.Moves, 0);
    struct Case {
        const char* Name;
        int Type;
        std::vector<PartySlot> Members;
        std::string Text; // the whole text, or a part of it
    };
    // Each case holds a form a plainer text would lose: item 0 and move 0 written out, a
    // duplicated name given its number, names needing a number to read back, and numbers past the
    // lists written as "#n". A spare word of -1 is written as 0xFFFF.
    const Case cases[] = {
        {"items layout, no item held",
         2,
         {Member(2, 8), Member(2, 8)},
         s8 + " @ --------\nLevel: 10\n" + Ivs(0) + "AI Value: 0\n\n" + s8 + "\nLevel: 10\n"},
        {"attacks layout, no attack",
         1,
         {Member(1, 8), Member(1, 8)},
         "AI Value: 0\n- " + m0 + "\n\n" + s8 + "\nLevel: 10\n" + Ivs(0) + "AI Value: 0\n"},
        {"an empty slot between two attacks",
         3,
         {Member(3, 8, 0, {5, 0, 7, 0})},
         "- " + Name(lists.Moves, 5) + "\n- " + m0 + "\n- " + Name(lists.Moves, 7) + "\n"},
        {"spare words", 0, {Member(0, 8, 0x1234)}, "AI Value: 0\nSpare Word: 0x1234\n"},
        {"spare word with attacks", 1, {Member(1, 8, -1, {5})}, "Spare Word: 0xFFFF\n- "},
        {"a name the ROM lists twice",
         0,
         {Member(0, 50), Member(0, 8)},
         s8 + " #50\nLevel: 10\n" + Ivs(0) + "AI Value: 0\n\n" + s8 + "\nLevel"},
        {"an empty name", 0, {Member(0, 51)}, "#51\nLevel: 10\n"},
        {"spaces around a name", 0, {Member(0, 52)}, "Spaced #52\nLevel: 10\n"},
        {"\" @ \" in a name", 2, {Member(2, 53), Member(2, 53, 3)}, "#53\nLevel: 10\n"},
        {"\" @ \" in a name with an item",
         2,
         {Member(2, 53, 3)},
         "Foo @ Bar @ " + Name(lists.Items, 3) + "\n"},
        {"a name that looks numbered", 0, {Member(0, 54)}, "Unit #5 #54\nLevel"},
        {"names differing in case",
         0,
         {Member(0, 60), Member(0, 61)},
         "FOO\nLevel: 10\n" + Ivs(0) + "AI Value: 0\n\nFoo\nLevel"},
        {"the no-item name twice", 3, {Member(3, 8, 6, {1})}, " @ -------- #6\n"},
        {"numbers beyond the lists",
         3,
         {Member(3, 999, 0x7FFF, {999, 0, 0, -1})},
         "#999 @ #32767\nLevel: 10\n" + Ivs(0) + "AI Value: 0\n- #999\n- " + m0 + "\n- " + m0 +
             "\n- #65535\n"},
        {"six members, levels and AI values at their ends",
         0,
         {Member(0, 1, 0, {}, 0, 0), Member(0, 2, 0, {}, 100, 255), Member(0, 3), Member(0, 4),
          Member(0, 5), Member(0, 6)},
         "Level: 100\n" + Ivs(31) + "AI Value: 255\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PartyValues party{c.Type, static_cast<int32_t>(c.Members.size()), {}};
        // Only the first Count slots are filled; the rest of the party's slots stay as built.
        std::copy(c.Members.begin(), c.Members.end(), party.Members.begin());
        const auto text = FormatPartyText(lists, party);
        ASSERT_TRUE(text.ok());
        // Each case's text need only appear somewhere in the formatted text, so only the part that
        // matters is spelled out.
        EXPECT_NE(text->find(c.Text), std::string::npos) << *text;
        const auto back = ParsePartyText(*text, lists);
        ASSERT_TRUE(back.ok()) << back.error().Description << "\n" << *text;
        EXPECT_EQ(back->Type, party.Type);
        EXPECT_EQ(back->Count, party.Count);
        EXPECT_EQ(EncodedPartyBytes(*back), EncodedPartyBytes(party));
        EXPECT_EQ(FormatPartyText(lists, *back).value(), *text);
    }
    // Values no box holds are shown as they are, and refused when read.
    PartyValues high{0, 1, {Member(0, 8, 0, {}, 150, 300)}};
    const auto text = FormatPartyText(lists, high);
    ASSERT_TRUE(text.ok());
    // The expected text has no IVs line for an AI value of 300, and the level of 150 is written as
    // stored.
    EXPECT_EQ(*text, s8 + "\nLevel: 150\nAI Value: 300\n");
    EXPECT_EQ(ParsePartyText(*text, lists).error().Description,
              "line 2: the level must be 0 to 100, not \"150\"");
    // Layout 5 is unknown and a count of 0 has no member, so neither can be formatted.
    for (const PartyValues& none : {PartyValues{5, 2, {}}, PartyValues{0, 0, {}}})
        EXPECT_FALSE(FormatPartyText(lists, none).ok());
}

// A text as team builders export it, and names as they spell them.
TEST(PartyText, ReadsWhatTeamBuildersWrite) {
    EditorFixture f;
    const RomLists lists = OddLists(f.Editor.Lists());
    const std::string text = "\xEF\xBB\xBF"
                             "Sparky (Mr. Mime) (M) @ Poke Ball  \r\n"
                             "Ability: Soundproof  \r\n"
                             "Level: 50  \r\n"
                             "Shiny: Yes  \r\n"
                             "Tera Type: Psychic  \r\n"
                             "EVs: 252 SpA / 4 SpD / 252 Spe  \r\n"
                             "Timid Nature  \r\n"
                             "IVs: 12 HP / 12 Atk / 12 Def / 12 SpA / 12 SpD / 12 Spe  \r\n"
                             "- Thunder Punch  \r\n"
                             "- Hidden Power [Fire]  \r\n"
                             "\r\n\r\n\r\n"
                             "  nidoran-m  \n"
                             "IVs: 31 Atk\n"
                             "- thunderpunch\n"
                             "\n"
                             "Nidoran\xE2\x99\x82 (F)\n"
                             "Level: 7\n"
                             "\n"
                             "foo #60\n"
                             "AI Value: 77\n"
                             "IVs: 9 HP / 9 Atk / 9 Def / 9 SpA / 9 SpD / 9 Spe\n"
                             "\n"
                             "#41 @ pokéball\n"
                             "Gender: F\n"
                             "Happiness: 0\n"
                             "- Hidden Power\n"
                             "- #30\n";
    const auto party = ParsePartyText(text, lists);
    ASSERT_TRUE(party.ok()) << party.error().Description;
    // Layout 3 holds both a held item and attacks, and the text has both.
    EXPECT_EQ(party->Type, 3);
    EXPECT_EQ(party->Count, 5);
    // Without a Level line a member is level 100; without AI Value the
    // smallest that gives the IVs (a stat left out is 31), or 0 without IVs.
    const FullEntry expected[] = {
        {99, 50, 41, 5, {30, 31, 0, 0}}, {255, 100, 40, 0, {30, 0, 0, 0}},
        {0, 7, 40, 0, {0, 0, 0, 0}},     {77, 100, 60, 0, {0, 0, 0, 0}},
        {0, 100, 41, 5, {31, 30, 0, 0}},
    };
    // The first member gives IVs 12, so AI 99: 99 × 31 / 255 is 12.03, while 98 gives 11.91. The
    // second writes only Atk, so all six stats are 31 and the AI value is 255; "thunderpunch"
    // matches move 30 whichever case it is written in. The last is "#41", MR. MIME, with moves 31
    // and 30.
    for (size_t m = 0; m < std::size(expected); ++m)
        EXPECT_EQ(party->Members[m].Full, expected[m]) << m;

    // The smallest AI value for each IV, and the IV each AI value gives back.
    for (int iv = 0; iv <= 31; ++iv) {
        EXPECT_EQ(IvFromAiValue(AiValueFromIv(iv)), iv);
        if (iv > 0) {
            // One less than the smallest AI value must give a lower IV, so AiValueFromIv returns
            // the least value for each IV.
            EXPECT_LT(IvFromAiValue(AiValueFromIv(iv) - 1), iv);
        }
    }
}

TEST(PartyText, MalformedTextsNameTheLineAndWhatIsWrong) {
    EditorFixture f;
    const RomLists lists = OddLists(f.Editor.Lists());
    const std::string s = Name(lists.Species, 8) + "\n", item = Name(lists.Items, 3);
    std::string seven, five = s;
    for (int m = 0; m < 7; ++m)
        seven += s + "\n";
    for (size_t a = 1; a <= 5; ++a)
        five += "- " + Name(lists.Moves, a) + "\n";
    // Lines are counted from 1, blank lines included. Each message gives the line and the text
    // found. A name that matches several entries only by case asks for the exact spelling or a
    // number. An unknown name of 100 characters is cut to 60 followed by "...".
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 1: the text has no party member"},
        {"\r\n  \r\n", "line 1: the text has no party member"},
        {s + "Level: 5\n- Tackel\n", "line 3: no attack named \"Tackel\" in this ROM"},
        {s + "\nZzyzx\n", "line 3: no species named \"Zzyzx\" in this ROM"},
        {"Zzyzx (Qqq) (M)\n", "line 1: no species named \"Zzyzx (Qqq) (M)\" in this ROM"},
        {Name(lists.Species, 8) + " @ Nothing\n", "line 1: no item named \"Nothing\" in this ROM"},
        {Name(lists.Species, 8) + " @\n", "line 1: the held item after \"@\" is missing"},
        {s + "-\n", "line 2: the attack is missing"},
        {s + "Level: 101\n", "line 2: the level must be 0 to 100, not \"101\""},
        {s + "Level: -1\n", "line 2: the level must be 0 to 100, not \"-1\""},
        {s + "Level: 5\nAI Value: 256\n", "line 3: the AI value must be 0 to 255, not \"256\""},
        {seven, "line 13: a party has at most six members"},
        {five, "line 6: a member has at most four attacks"},
        {s + Ivs(20) + "AI Value: 100\n",
         "line 3: IVs of 20 (line 2) and AI Value 100 (line 3) disagree: AI value 100 gives IVs "
         "of 12"},
        {s + "IVs: 0 Atk\n", "line 2: the IVs differ from stat to stat (one the line leaves out "
                             "is 31), but the game gives every stat the same IV: AI value x 31 "
                             "/ 255"},
        {s + Ivs(32), "line 2: an IV is 0 to 31, not 32"},
        {s + "IVs: 12 / 12 Atk\n", "line 2: IVs are written as \"12 HP / 12 Atk / 12 Def / 12 "
                                   "SpA / 12 SpD / 12 Spe\", not \"12 / 12 Atk\""},
        {s + "IVs: 1 HP / 1 hp\n", "line 2: the IVs line names hp twice"},
        {s + "Levle: 50\n", "line 2: \"Levle: 50\" is not a line of a party text"},
        {s + "Garbage\n", "line 2: \"Garbage\" is not a line of a party text"},
        {s + "Level: 5\nLevel: 6\n", "line 3: a second Level line for this member"},
        {Name(lists.Species, 8) + " @ " + item + "\n\n" + s + "Spare Word: 0x12\n",
         "line 4: a spare word needs a party without held items (there, its word holds the "
         "held item)"},
        {s + "Spare Word: 0x10000\n",
         "line 2: the spare word must be 0 to 65535 (0x0 to 0xFFFF), not \"0x10000\""},
        {Name(lists.Species, 9) + " #8\n", "line 1: species 8 is \"" + Name(lists.Species, 8) +
                                               "\" in this ROM, not \"" + Name(lists.Species, 9) +
                                               "\""},
        {"#70000\n", "line 1: #70000 is no species number (0 to 65535)"},
        {"Foo #999\n", "line 1: species 999 has no name in this ROM, so it cannot be \"Foo\" "
                       "(\"#999\" alone is the number)"},
        {"foo\n", "line 1: \"foo\" could be species 60 \"FOO\", 61 \"Foo\": write it as this ROM "
                  "spells it, or with its number, as in \"Foo #61\""},
        {s + "- " + std::string(100, 'x') + "\n",
         "line 2: no attack named \"" + std::string(60, 'x') + "...\" in this ROM"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const auto party = ParsePartyText(text, lists);
        ASSERT_FALSE(party.ok());
        // Every malformed text is refused with InvalidArgument.
        EXPECT_EQ(party.error().Code, Errc::InvalidArgument);
        EXPECT_EQ(party.error().Description, message);
    }
}

// ---- the editor's call: the boxes' rules, and the bytes a save writes

TEST(PartyText, SetPartyEditsTheBoxesAndSaveWritesJustThoseBytes) {
    struct Case {
        const char* Name;
        int Target, Source;
        bool Refused, Alert;
        // 0 keeps the source's count; another value replaces it.
        int32_t Count = 0; // the source's members, or as many of them
    };
    const Case cases[] = {
        {"fewer members in the same room", st::kFullParty, st::kJoe, false, false},
        {"smaller entries", st::kJoe, st::kSpareWord, false, false},
        {"numbers without names", st::kJoe, st::kOutOfRange, false, false},
        {"the party it has", st::kJoe, st::kJoe, false, false},
        {"larger entries", st::kSharedA, st::kJoe, false, true},
        {"no party bytes yet", st::kEmpty, st::kJoe, false, true},
        {"a pointer that is no ROM pointer", st::kBadPartyPointer, st::kSpareWord, true, false, 1},
        {"a pointer that is no ROM pointer, grown", st::kBadPartyPointer, st::kSpareWord, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EditorFixture f;
        TrainerEditor& e = f.Editor;
        PartyValues party = ReadStoredParty(*f.File, e.Rom(), c.Source).Values;
        // The unreadable-pointer target is refused with one member but accepted with the source's
        // two, which raise the alert.
        if (c.Count) party.Count = c.Count;
        const std::vector<uint8_t> before = f.Bytes();
        e.LoadTrainer(c.Target);
        const EditorView shown = e.View();
        const Party partyShown = e.CurrentParty();

        const Status set = e.SetParty(party);
        EXPECT_EQ(set.ok(), !c.Refused);
        if (c.Refused) {
            // A refused party leaves the members, the size box and the layout as they were shown.
            EXPECT_EQ(e.CurrentParty(), partyShown);
            EXPECT_EQ(e.View().PartySize.Text(), shown.PartySize.Text());
            EXPECT_EQ(e.View().PartyType, shown.PartyType);
            continue;
        }
        EXPECT_EQ(e.View().AlertVisible, c.Alert);
        EXPECT_EQ(e.View().Slot, 0);
        EXPECT_EQ(e.View().PartySize.Text(), ToDecimalU(party.Count));
        EXPECT_EQ(e.View().PartyType, party.Type);
        EXPECT_EQ(e.CurrentRecord().PartyType(), party.Type);
        // The editor's members must encode to exactly the given party's bytes.
        EXPECT_EQ(EncodedPartyBytes({party.Type, party.Count, e.CurrentParty()}),
                  EncodedPartyBytes(party));

        const Status saved = e.Save();
        if (c.Alert) {
            // While the alert is up, a save is refused with RepointPending and writes nothing.
            EXPECT_EQ(saved.error().Code, Errc::RepointPending);
            EXPECT_EQ(f.Bytes(), before);
            // Moved to free space, the party is the one given.
            const int32_t to = f.Layout.FreeFFOffset + 16;
            ASSERT_TRUE(RepointParty(e, e.View().PartyAddress, ToHexU(to), 0x00).ok());
            const auto bytes = EncodedPartyBytes(party);
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), f.Bytes().begin() + to));
            // The record's pointer, 36 bytes into it, must point to the party's new place.
            EXPECT_EQ(GetU32(&f.Bytes()[static_cast<size_t>(f.RecordOffset(c.Target) + 36)]),
                      static_cast<uint32_t>(OffsetToPointer(to)));
            continue;
        }
        ASSERT_TRUE(saved.ok()) << saved.error().Description;
        // The record's type and count, and the party where its pointer leads.
        std::vector<uint8_t> expected = before;
        const auto at = expected.begin() + f.RecordOffset(c.Target);
        at[0] = static_cast<uint8_t>(party.Type);
        PutU32(&at[32], static_cast<uint32_t>(party.Count));
        const auto bytes = EncodedPartyBytes(party);
        std::copy(bytes.begin(), bytes.end(),
                  expected.begin() + f.Layout.PartyOffsets[static_cast<size_t>(c.Target)]);
        EXPECT_EQ(f.Bytes(), expected);
        EXPECT_FALSE(e.HasUnsavedEdits());
    }
}

} // namespace
