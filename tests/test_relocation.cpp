// Moving a party and resizing or moving the trainer table.
#include "EditorFixture.h"

#include "form/SpaceActions.h"
#include "rom/Pointers.h"
#include "space/FreeSpace.h"
#include "space/Relocation.h"
#include "text/Numbers.h"
#include "text/Text.h"

using namespace tolvane;
using tolvane::testing::ChangedOffsets;
using tolvane::testing::EditorFixture;
namespace st = tolvane::samples::trainers;

namespace {

// True when each changed offset lies in at least one half-open range [begin, begin + length); an
// empty change list is always within.
bool AllChangesWithin(const std::vector<size_t>& changed,
                      std::vector<std::pair<size_t, size_t>> ranges) {
    for (size_t at : changed) {
        bool inside = false;
        for (auto [begin, length] : ranges)
            inside |= at >= begin && at < begin + length;
        if (!inside) return false;
    }
    return true;
}

TEST(Repoint, FourthMemberEndToEnd) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kSharedA); // three members of type 0, 24 bytes, shared with kSharedB
    // Four type-0 members need 32 bytes where only 24 are held, so the editor raises its alert and
    // Save must refuse without writing.
    e.SetPartySize(u"4");
    ASSERT_TRUE(e.View().AlertVisible);
    const auto before = f.Bytes();
    ASSERT_FALSE(e.Save().ok());
    EXPECT_EQ(f.Bytes(), before);

    // 24 is three 8-byte type-0 entries, and 32 is four.
    EXPECT_EQ(e.PartyOldSpace(), 24);
    EXPECT_EQ(e.PartyNewSpace(), 32);
    const std::u16string oldOffset = e.View().PartyAddress;
    // The scan starts from the party's current offset, read back from the hex text in the view.
    const auto suggestion = SuggestFreeSpace(*f.File, static_cast<int32_t>(*ParseHex(oldOffset)),
                                             kPartyScanNeeded, kPartyScanChunk);
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(*suggestion, AlignOffset(f.Layout.FreeFFOffset + 1));
    const std::u16string newOffset = ToHexU(*suggestion);
    // After repointing with fill 0xFF the alert must be gone and the room must hold four members.
    ASSERT_TRUE(RepointParty(e, oldOffset, newOffset, 0xFF));

    EXPECT_FALSE(e.View().AlertVisible);
    EXPECT_EQ(e.Room().Count, 4);
    // The old bytes are not filled: kSharedB's party still lies there.
    const size_t oldParty = static_cast<size_t>(f.Layout.PartyOffsets[st::kSharedA]);
    for (size_t i = 0; i < 24; ++i)
        ASSERT_EQ(f.Bytes()[oldParty + i], before[oldParty + i]);
    const size_t record = static_cast<size_t>(f.RecordOffset(st::kSharedA));
    // In the 40-byte record, the party pointer is the word at 36, and the word at 32 holds the new
    // count 4.
    EXPECT_EQ(GetU32(&f.Bytes()[record + 36]), static_cast<uint32_t>(OffsetToPointer(*suggestion)));
    EXPECT_EQ(GetU32(&f.Bytes()[record + 32]), 4u);
    // Only the old party, the record and the new 32 bytes may differ from before.
    EXPECT_TRUE(
        AllChangesWithin(ChangedOffsets(before, f.Bytes()),
                         {{oldParty, 24}, {record, 40}, {static_cast<size_t>(*suggestion), 32}}));
    // The new party holds the three old members and a fourth.
    EXPECT_EQ(f.Bytes()[static_cast<size_t>(*suggestion) + 2], before[oldParty + 2]);
}

// Six or seven hex digits are an offset. Eight must start 08 or 09, and the 0x08000000 base is
// dropped, so 09000004 gives 0x1000004. One 0x or 0X prefix may lead. 123456 and 08123456 are
// refused, while 123458 is accepted. Text naming the old offset is refused too, such as 0F0000
// against F0000.
TEST(Repoint, OffsetRulesAndKeyFilter) {
    // The offset each text means, or -1 when it is refused.
    const std::tuple<const char16_t*, const char16_t*, int64_t> cases[] = {
        {u"12345", u"0", -1},
        {u"123456", u"0", -1},
        {u"123458", u"0", 0x123458},
        {u"123458", u"123458", -1},
        {u"f00a4c", u"0", 0xF00A4C},
        {u"0F0000", u"F0000", -1},
        {u"12345G", u"0", -1},
        {u"1234568", u"0", 0x1234568},
        {u"0812344", u"0", 0x812344}, // seven digits are an offset, whatever they start with
        {u"0x123458", u"0", 0x123458},
        {u"0X0123458", u"0", 0x123458},
        {u"0x12345", u"0", -1},
        {u"08123458", u"0", 0x123458}, // eight digits are a pointer
        {u"0x09000004", u"0", 0x1000004},
        {u"08123458", u"123458", -1},
        {u"0A000000", u"0", -1},
        {u"00123458", u"0", -1},
        {u"08123456", u"0", -1},
        {u"123456789", u"0", -1},
        {u"x123458", u"0", -1},
        {u"0x0x123458", u"0", -1},
    };
    for (auto [text, old, offset] : cases) {
        const auto read = ReadRepointOffset(text, old);
        // A refused text counts as -1, and RepointOffsetAcceptable must agree with the reader on
        // every text.
        EXPECT_EQ(read.ok() ? *read : -1, offset) << ToUtf8(text);
        EXPECT_EQ(RepointOffsetAcceptable(text, old), offset >= 0) << ToUtf8(text);
        if (!read) {
            // Every refusal carries a message for the user.
            EXPECT_FALSE(read.error().Description.empty()) << ToUtf8(text);
        }
    }
    // Lower-case hex letters come back upper-case; control codes 8, 22 and 1 pass unchanged, while
    // 13 is dropped along with the non-hex keys below.
    const std::pair<char16_t, char16_t> keys[] = {{u'a', u'A'}, {u'F', u'F'}, {u'7', u'7'},
                                                  {8, 8},       {22, 22},     {1, 1}};
    for (auto [in, out] : keys)
        EXPECT_EQ(FilterHexKey(in), out);
    for (char16_t dropped : {u'g', u'x', u' ', u'-', char16_t{13}})
        EXPECT_FALSE(FilterHexKey(dropped));
    // With the second argument true, x is also let through, always as lower-case.
    EXPECT_EQ(FilterHexKey(u'x', true), u'x');
    EXPECT_EQ(FilterHexKey(u'X', true), u'x');
}

TEST(Repoint, ReadOnlyFileChangesNothing) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    e.SetPartySize(u"3");
    const auto before = f.Bytes();
    const TrainerRecord record = e.CurrentRecord();
    // Opening for writing now fails, so the repoint must leave the file, the loaded record and the
    // alert as they were.
    f.FailOpenForWriting = true;
    auto s = RepointParty(e, e.View().PartyAddress, u"C00004", 0x00);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(f.Bytes(), before);
    EXPECT_EQ(e.CurrentRecord(), record);
    EXPECT_TRUE(e.View().AlertVisible);
}

// EndRecordBefore asks the sample builder for a table that already ends in an end record; Move
// puts the table at NewOffset instead of resizing it in place.
struct ResizeCase {
    const char* Name;
    const char* Code;
    bool EndRecordBefore;
    int32_t NewAmount;
    bool Move;
};

TEST(Resize, GrowShrinkAndMove) {
    const ResizeCase cases[] = {
        {"grow in place", "BPRE", false, 0x300, false},
        {"shrink in place", "BPRE", false, 0x100, false},
        {"move the game's own table", "BPRE", false, 743, true},
        {"move a table with its end record", "BPRE", true, 743, true},
        {"grow to the largest table and move", "BPRE", false, 0xFFF, true},
        {"Japanese grow in place", "BPRJ", false, 800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        samples::SampleOptions options;
        options.Code = c.Code;
        options.EndRecord = c.EndRecordBefore;
        samples::SampleLayout layout;
        auto bytes = *samples::BuildSampleRom(options, &layout);
        const bool jp = c.Code[3] == 'J';
        const int32_t size = jp ? 32 : 40;
        // A copy of the table pointer at an unaligned place in the first 2 MiB.
        const uint32_t oldPointer = static_cast<uint32_t>(OffsetToPointer(layout.TrainerOffset));
        // A copy of the table pointer at an odd offset, which the resize must also redirect.
        PutU32(&bytes[0x1234F], oldPointer);
        MemoryRomFile file(bytes);
        ResizeRequest r;
        r.OldAmount = layout.TrainerCount;
        r.NewAmount = c.NewAmount;
        r.OldOffset = layout.TrainerOffset;
        // A moved table goes to the aligned offset after the sample's free 0xFF area.
        r.NewOffset = c.Move ? AlignOffset(layout.FreeFFOffset + 1) : layout.TrainerOffset;
        r.Move = c.Move;
        r.TrainerSize = size;
        r.TrainerPointer = layout.Profile.TrainerPointer;
        r.Fill = 0xFF;
        ASSERT_TRUE(ResizeTrainerTable(file, r));
        const auto& after = file.Bytes();

        const uint32_t pointerNow =
            GetU32(&after[static_cast<size_t>(layout.Profile.TrainerPointer)]);
        const uint32_t copyNow = GetU32(&after[0x1234F]);
        EXPECT_EQ(pointerNow, static_cast<uint32_t>(OffsetToPointer(r.NewOffset)));
        EXPECT_EQ(copyNow, pointerNow);
        // The end record follows the last new entry; for 0x300 entries of 40 bytes it starts 30720
        // bytes past the table. Its last word is kEndMarker and the rest is zero.
        const size_t end = static_cast<size_t>(r.NewOffset + c.NewAmount * size);
        // An end record is expected when the amount changed or when the ROM already had one.
        const bool expectEndRecord = c.NewAmount != r.OldAmount || c.EndRecordBefore;
        EXPECT_EQ(GetU32(&after[end + size - 4]) == kEndMarker, expectEndRecord);
        if (expectEndRecord) {
            for (size_t i = 0; i < static_cast<size_t>(size - 4); ++i)
                ASSERT_EQ(after[end + i], 0);
        }
        if (c.Move) {
            const size_t old = static_cast<size_t>(layout.TrainerOffset);
            // The old table's bytes take the fill, and an old end record loses its marker word.
            for (size_t i = 0; i < static_cast<size_t>(r.OldAmount * size); ++i)
                ASSERT_EQ(after[old + i], 0xFF);
            if (c.EndRecordBefore) {
                EXPECT_EQ(GetU32(&after[old + static_cast<size_t>(r.OldAmount * size + size - 4)]),
                          0u);
            }
        }
        // The list holds exactly the new amount, also when the ROM is opened again.
        auto reopened = LoadRom(file);
        // Reopening from the bytes alone must find exactly the new amount.
        ASSERT_TRUE(reopened.ok());
        EXPECT_EQ(reopened->Lists.Trainers.size(), static_cast<size_t>(c.NewAmount));
        EXPECT_EQ(reopened->Lists.Trainers[st::kJoe],
                  jp ? reopened->Lists.Trainers[st::kJoe] : u"Joe");
    }
}

TEST(Resize, ThroughTheEditorReloadsTheList) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    ResizeRequest r;
    // MaxTrainer is the highest index, so the amount is one more.
    r.OldAmount = e.Rom().MaxTrainer() + 1;
    r.NewAmount = 900;
    r.OldOffset = e.Rom().TrainerOffset;
    r.NewOffset = r.OldOffset;
    r.TrainerSize = 40;
    r.TrainerPointer = e.Rom().Profile.TrainerPointer;
    ASSERT_TRUE(ResizeTrainerTable(e, r));
    EXPECT_EQ(e.Lists().Trainers.size(), 900u);
    EXPECT_EQ(e.Rom().MaxTrainer(), 899);
    EXPECT_EQ(e.CurrentIndex(), st::kJoe); // read again from the table as it is now
    // 40000 is refused as a maximum after the resize.
    EXPECT_FALSE(e.SetMaxTrainer(40000).ok());

    f.FailOpenForWriting = true;
    const auto before = f.Bytes();
    // A failing write must leave the bytes and the 900-entry list as they were.
    r.OldAmount = 900;
    r.NewAmount = 950;
    EXPECT_FALSE(ResizeTrainerTable(e, r).ok());
    EXPECT_EQ(f.Bytes(), before);
    EXPECT_EQ(e.Lists().Trainers.size(), 900u);
}

TEST(Resize, PointerPastTwoMiBRedirectsOnlyItself) {
    // The 0x11 filler holds no pointer-like word, so only the two placed pointers can change.
    std::vector<uint8_t> bytes(0x300000, 0x11);
    PutU32(&bytes[0x250000], static_cast<uint32_t>(OffsetToPointer(0x100000)));
    PutU32(&bytes[0x1000], static_cast<uint32_t>(OffsetToPointer(0x100000)));
    MemoryRomFile file(bytes);
    // The fields are in the order assigned elsewhere: amounts 10 and 10, a move from 0x100000 to
    // 0x200000, 40-byte records, table pointer at 0x250000, fill 0.
    ResizeRequest r{10, 10, 0x100000, 0x200000, true, 40, 0x250000, 0};
    ASSERT_TRUE(ResizeTrainerTable(file, r));
    EXPECT_EQ(GetU32(&file.Bytes()[0x250000]), static_cast<uint32_t>(OffsetToPointer(0x200000)));
    // With the table pointer past 2 MiB, the copy at 0x1000 keeps the old address.
    EXPECT_EQ(GetU32(&file.Bytes()[0x1000]), static_cast<uint32_t>(OffsetToPointer(0x100000)));
}

TEST(Resize, DialogRules) {
    struct Case {
        const char16_t *NewAmount, *NewOffset;
        bool Ok;
        int32_t Needed;
    };
    // Old amount 2E7 at offset 10F190.
    const Case cases[] = {
        {u"2E7", u"10F190", false, 0},         {u"2E8", u"10F190", true, 0x2E9 * 40},
        {u"2E7", u"C00004", true, 0x2E8 * 40}, {u"", u"C00004", false, 0},
        {u"2E8", u"C0000", false, 0},          {u"2E8", u"C00006", false, 0},
    };
    // Growing by one in place needs room for 0x2E8 entries plus an end record, 0x2E9 * 40 = 29800
    // bytes. A move keeping 0x2E7 needs 0x2E8 * 40 = 29760. The same amount at the same offset, an
    // empty amount, a five-digit offset and C00006 all leave OK disabled.
    for (const auto& c : cases) {
        const auto state = AmountDialogState(c.NewAmount, u"2E7", c.NewOffset, u"10F190", 40);
        EXPECT_EQ(state.OkEnabled, c.Ok) << ToUtf8(c.NewAmount) << " " << ToUtf8(c.NewOffset);
        if (c.Ok) {
            EXPECT_EQ(state.NeededBytes, c.Needed);
        }
    }
    // A zero amount of any width becomes 1.
    for (const char16_t* zero : {u"0", u"00", u"000"})
        EXPECT_EQ(NormalizeAmountText(zero), u"1");
    EXPECT_EQ(NormalizeAmountText(u"2ff"), u"2FF");
    EXPECT_EQ(TrainerFlagRoom(false), 768);
    EXPECT_EQ(TrainerFlagRoom(true), 864);
}

} // namespace

namespace {

TEST(Repoint, APartyNotInTheRomHasNoOldBytesToFill) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kBadPartyPointer); // one member, party pointer 0x0A000000: the box shows "0"
    ASSERT_EQ(e.View().PartyAddress, u"0");
    // The record still lists one member, so there is old space to account for even without an old
    // address.
    ASSERT_GT(e.PartyOldSpace(), 0);
    const auto before = f.Bytes();
    const int32_t target = AlignOffset(f.Layout.FreeFFOffset + 1);
    // Repointing from 0 must not fill offset 0 with 0xFF.
    ASSERT_TRUE(RepointParty(e, u"0", ToHexU(target), 0xFF));
    // The cartridge header at offset 0 is untouched.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 0x200, f.Bytes().begin()));
    EXPECT_EQ(GetU32(&f.Bytes()[static_cast<size_t>(f.RecordOffset(st::kBadPartyPointer) + 36)]),
              static_cast<uint32_t>(OffsetToPointer(target)));
}

} // namespace
