// The trainer editor on plain values: loading, the edit rules, the derived
// values and the save, checked against the bytes of a sample ROM.
#include "EditorFixture.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <cstdint>
#include <cstdio>

using namespace tolvane;
using tolvane::testing::ChangedOffsets;
using tolvane::testing::EditorFixture;
namespace st = tolvane::samples::trainers;

namespace {

TEST(Editor, LoadShowsTheTrainer) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    const EditorView& v = e.View();
    EXPECT_EQ(v.Id, u"001");
    EXPECT_EQ(v.TrainerName, u"Joe");
    EXPECT_EQ(v.ClassIndex, 3);
    EXPECT_EQ(v.ClassText, e.Lists().Classes[3]);
    EXPECT_EQ(v.Music.Text(), u"5");
    EXPECT_FALSE(v.Female);
    EXPECT_EQ(v.PartySize.Text(), u"2");
    EXPECT_EQ(v.PartyType, 3);
    char offset[16];
    std::snprintf(offset, sizeof offset, "%X",
                  static_cast<unsigned>(f.Layout.PartyOffsets[st::kJoe]));
    EXPECT_EQ(v.PartyAddress, FromUtf8(offset));
    EXPECT_EQ(v.SelectedPoke, u"1");
    EXPECT_EQ(v.Level.Text(), u"6");
    EXPECT_EQ(v.AiValue.Text(), u"5");
    EXPECT_EQ(v.Species, 8);
    EXPECT_TRUE(v.SlotEnabled);
    EXPECT_EQ(v.SlotMax, 1);
    EXPECT_TRUE(v.AttacksEnabled && v.HeldItemEnabled && v.AttackFrameEnabled);
    // Class 3 is named twice: the first entry (rate 10) is the game's.
    EXPECT_EQ(v.MoneyRate.Text(), u"10");
    // 4 x rate x level of the last member (9).
    EXPECT_EQ(v.PrizeMoney, u"360");
    EXPECT_FALSE(v.AlertVisible);
    EXPECT_EQ(e.Room().Count, 2);
    EXPECT_EQ(e.Room().Type, 3);
    EXPECT_NE(e.PictureSerial(), 0u);

    e.MoveSlot(1);
    EXPECT_EQ(v.SelectedPoke, u"2");
    EXPECT_EQ(v.Level.Text(), u"9");
    EXPECT_EQ(v.HeldItem, 3);

    e.LoadTrainer(st::kFemale);
    EXPECT_TRUE(v.Female);
    EXPECT_EQ(v.Music.Text(), u"5");
}

TEST(Editor, TrainerWithoutParty) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kFullParty);
    e.LoadTrainer(st::kEmpty);
    const EditorView& v = e.View();
    EXPECT_EQ(v.SelectedPoke, u"0");
    EXPECT_EQ(v.PartySize.Text(), u"0");
    EXPECT_EQ(v.PartySize.Min(), 0);
    EXPECT_FALSE(v.SlotEnabled);
    EXPECT_FALSE(v.DualEnabled);
    EXPECT_FALSE(v.DualChecked);
    EXPECT_EQ(v.Level.Text(), u"0");
    EXPECT_EQ(v.Species, 0);
    EXPECT_EQ(v.AiValue.Text(), u"0");
    EXPECT_EQ(v.PartyAddress, u"0");
    EXPECT_EQ(v.PrizeMoney, u"0");
    // A trainer with a party afterwards: the count box's minimum is 1 again.
    e.LoadTrainer(st::kJoe);
    EXPECT_EQ(v.PartySize.Min(), 1);
}

TEST(Editor, PrizeMoneyFollowsLastMemberRateAndDoubleBattle) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kSharedA); // three members of type 0
    const int levels[] = {12, 30, 25};
    for (int s = 0; s < 3; ++s) {
        e.MoveSlot(s);
        e.SetLevel(ToDecimalU(levels[s]));
    }
    e.SetMoneyRate(u"20");
    EXPECT_EQ(e.View().PrizeMoney, u"2000"); // 4 x 20 x 25
    e.SetDualBattle(true);
    EXPECT_EQ(e.View().PrizeMoney, u"4000");
    e.SetPartySize(u"2"); // the last member is now the one of level 30
    EXPECT_EQ(e.View().PrizeMoney, u"4800");
    e.SetMoneyRate(u"");
    EXPECT_EQ(e.View().PrizeMoney, u"0");
}

TEST(Editor, RepointAlert) {
    struct Step {
        int Trainer;
        const char16_t* PartySize; // nullptr: leave
        int Type;                  // -1: leave
        bool Alert;
    };
    const Step steps[] = {
        {st::kSharedA, nullptr, 1,
         true}, // stored type 0, three members: custom attacks need more room
        {st::kSharedA, nullptr, 0, false},
        {st::kJoe, u"3", -1, true}, // two members of type 3: a third one
        {st::kJoe, u"2", -1, false},
        {st::kLongName, u"4", 0,
         true}, // 3 x 16 bytes stored; 4 x 8 is fewer bytes, still a bigger count
    };
    for (const auto& step : steps) {
        EditorFixture f;
        f.Editor.LoadTrainer(step.Trainer);
        if (step.Type >= 0) f.Editor.SelectPartyType(step.Type);
        if (step.PartySize) f.Editor.SetPartySize(step.PartySize);
        EXPECT_EQ(f.Editor.View().AlertVisible, step.Alert) << step.Trainer;
    }
}

TEST(Editor, SaveWritesExactlyTheEditedBytes) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    const auto before = f.Bytes();
    // An unchanged trainer: the save writes the same bytes back.
    ASSERT_TRUE(e.Save());
    EXPECT_TRUE(ChangedOffsets(before, f.Bytes()).empty());

    e.MoveSlot(1);
    e.SetLevel(u"42");
    e.SetFemale(true);
    ASSERT_TRUE(e.Save());
    const size_t member1Level = static_cast<size_t>(f.Layout.PartyOffsets[st::kJoe] + 16 + 2);
    const size_t music = static_cast<size_t>(f.RecordOffset(st::kJoe) + 2);
    EXPECT_EQ(ChangedOffsets(before, f.Bytes()),
              (std::vector<size_t>{std::min(music, member1Level), std::max(music, member1Level)}));
    EXPECT_EQ(f.Bytes()[music], 0x85);
    EXPECT_EQ(f.Bytes()[member1Level], 42);
}

TEST(Editor, MoneyRateSaveChangesTheEntryTheGameReads) {
    struct Case {
        int Class;
        size_t Entry; // which money entry takes the rate
    };
    for (const auto& c : {Case{3, 3}, Case{4, 104}, Case{105, 104}, Case{7, 7}}) {
        SCOPED_TRACE(c.Class);
        EditorFixture f;
        TrainerEditor& e = f.Editor;
        e.LoadTrainer(st::kJoe);
        e.SelectClass(c.Class);
        e.SetMoneyRate(u"7");
        const auto before = f.Bytes();
        ASSERT_TRUE(e.Save());
        const auto rate = static_cast<size_t>(f.Layout.MoneyTableOffset) + 4 * c.Entry + 1;
        EXPECT_EQ(f.Bytes()[rate], 7);
        const size_t classByte = static_cast<size_t>(f.RecordOffset(st::kJoe) + 1);
        auto changed = ChangedOffsets(before, f.Bytes());
        std::erase(changed, rate);
        std::erase(changed, classByte);
        EXPECT_TRUE(changed.empty());
        // After a reload the saved rate is the one shown.
        e.LoadTrainer(st::kJoe);
        EXPECT_EQ(e.View().MoneyRate.Text(), u"7");
    }
}

TEST(Editor, ClassRenameAndNameEncoding) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    e.SetClassText(u"Ace");
    e.SetTrainerName(u"Bo");
    ASSERT_TRUE(e.Save());
    const auto* entry = &f.Bytes()[static_cast<size_t>(f.Layout.ClassNamesOffset + 3 * 13)];
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + 13),
              (std::vector<uint8_t>{0xBB, 0xD7, 0xD9, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e.Lists().Classes[3], u"Ace");
    EXPECT_EQ(e.Lists().Trainers[st::kJoe], u"Bo");
    const auto* name = &f.Bytes()[static_cast<size_t>(f.RecordOffset(st::kJoe) + 4)];
    EXPECT_EQ(std::vector<uint8_t>(name, name + 12),
              (std::vector<uint8_t>{0xBC, 0xE3, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Saved again without a change: the class name is not written again.
    auto plan = e.PlanSave();
    ASSERT_TRUE(plan.ok());
    EXPECT_FALSE(plan->RenamesClass);
    // A name that cannot fit its field keeps the stored bytes.
    EXPECT_FALSE(e.SetTrainerName(u"ABCDEFGHIJKLM"));
    EXPECT_EQ(e.CurrentRecord().Name()[0], 0xBC);
}

TEST(Editor, RefusedAndFailedSavesWriteNothing) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    e.SetPartySize(u"3");
    const auto before = f.Bytes();
    auto refused = e.Save();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().Description, "Cannot save yet. A repoint operation is pending.");
    EXPECT_EQ(f.Bytes(), before);

    e.SetPartySize(u"2");
    e.SetLevel(u"77");
    f.FailOpenForWriting = true;
    const TrainerRecord record = e.CurrentRecord();
    auto failed = e.Save();
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().Description.find("Permission denied"), std::string::npos);
    EXPECT_EQ(f.Bytes(), before);
    EXPECT_EQ(e.CurrentRecord(), record);
    f.FailOpenForWriting = false;
    ASSERT_TRUE(e.Save()); // the same edit saves once the cause is gone
    EXPECT_NE(f.Bytes(), before);
}

TEST(Editor, ValuesWithoutANameOrOutsideTheBoxesSurviveASave) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    const auto before = f.Bytes();
    for (int t : {st::kOutOfRange, st::kTypeAbove3, st::kBadPartyPointer, st::kSpareWord,
                  st::kTypeOneSpare, st::kLongName, st::kFullParty}) {
        SCOPED_TRACE(t);
        e.LoadTrainer(t);
        for (int s = 0; s <= e.View().SlotMax; ++s)
            e.MoveSlot(s);
        ASSERT_TRUE(e.Save());
        EXPECT_EQ(ChangedOffsets(before, f.Bytes()), std::vector<size_t>{});
    }
    e.LoadTrainer(st::kOutOfRange);
    EXPECT_EQ(e.View().ClassIndex, kNoSelection);
    EXPECT_EQ(e.View().Items[0], kNoSelection);
    EXPECT_EQ(e.View().Species, kNoSelection);
}

TEST(Editor, SpareWordBecomesTheHeldItem) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kSpareWord);
    e.SelectPartyType(2);
    EXPECT_FALSE(e.View().AlertVisible);
    EXPECT_EQ(e.CurrentParty()[0].Plain.Fourth, 0x1234);
    ASSERT_TRUE(e.Save());
    // Held item lists without that index show no selection and keep the word.
    const size_t fourth = static_cast<size_t>(f.Layout.PartyOffsets[st::kSpareWord] + 6);
    EXPECT_EQ(GetU16(&f.Bytes()[fourth]), 0x1234);
    EXPECT_EQ(f.Bytes()[static_cast<size_t>(f.RecordOffset(st::kSpareWord))], 2);
}

TEST(Editor, SmallerLayoutKeepsTheRoomBookkeeping) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kLongName); // three members of type 1
    e.SelectPartyType(0);
    ASSERT_TRUE(e.Save());
    EXPECT_EQ(e.Room().Type, 1);
    EXPECT_EQ(e.PartyOldSpace(), 48);
    EXPECT_EQ(e.PartyNewSpace(), 24);
    const size_t party = static_cast<size_t>(f.Layout.PartyOffsets[st::kLongName]);
    // The three plain entries carry the first three words of the attack entries.
    for (size_t m = 0; m < 3; ++m)
        EXPECT_EQ(GetU16(&f.Bytes()[party + 8 * m + 2]), e.CurrentParty()[m].Attack.Level);
}

TEST(Editor, JapaneseRomsKeepNamesAndClassNames) {
    EditorFixture f("BPRJ");
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    const std::u16string line(e.Lists().Trainers[st::kJoe]);
    e.SetTrainerName(u"Changed");
    e.SetClassText(u"Other");
    e.SetLevel(u"50");
    const auto before = f.Bytes();
    ASSERT_TRUE(e.Save());
    EXPECT_EQ(e.Lists().Trainers[st::kJoe], line);
    const size_t level = static_cast<size_t>(f.Layout.PartyOffsets[st::kJoe] + 2);
    EXPECT_EQ(ChangedOffsets(before, f.Bytes()), std::vector<size_t>{level});
}

TEST(Editor, NumberBoxesKeepTheLastValidNumber) {
    NumberBox music(0, 127);
    EXPECT_EQ(music.SetText(u"2"), u"2");
    EXPECT_EQ(music.SetText(u"20"), u"20");
    EXPECT_EQ(music.SetText(u"200"), u"20");
    EXPECT_EQ(music.SetText(u""), u"");
    EXPECT_EQ(music.Value(), 20);
    EXPECT_EQ(music.SetText(u"abc"), u"20");
    NumberBox wide;
    wide.SetRange(-40000, 40000);
    EXPECT_EQ(wide.Min(), -32767);
    EXPECT_EQ(wide.Max(), 32767);
    NumberBox zero;
    EXPECT_EQ(zero.SetText(u"1"), u"0");
    // The number a box reads is the number its text says, whichever way the
    // text came: typed (with a sign, a thousands comma or leading zeros),
    // put back after a refusal, set as a number or by the arrows.
    NumberBox typed(-100, 2000), entered(-100, 2000);
    for (const std::u16string text : {u"5", u"+7", u"1,500", u"007", u"-3", u"", u"2001", u"x"}) {
        typed.SetText(text);
        const auto read = ParseDecimal(typed.Text());
        EXPECT_EQ(typed.Number(),
                  read ? std::optional<int32_t>(static_cast<int32_t>(*read)) : std::nullopt)
            << ToUtf8(text);
    }
    for (const int64_t n : {int64_t{5}, int64_t{-100}, int64_t{2000}, int64_t{2001}, int64_t{-101},
                            int64_t{1} << 41, -(int64_t{1} << 41)}) {
        typed.SetText(ToDecimalU(n));
        entered.SetNumber(n);
        EXPECT_EQ(entered.Text(), typed.Text()) << n;
        EXPECT_EQ(entered.Value(), typed.Value()) << n;
        EXPECT_EQ(entered.Number(), typed.Number()) << n;
    }
    entered.SetValue(3000);
    EXPECT_EQ(entered.Number(), 2000);
    entered.Clear();
    EXPECT_EQ(entered.Number(), std::nullopt);

    // An empty box at save time saves the last number it held.
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    e.LoadTrainer(st::kJoe);
    e.SetMusic(u"9");
    e.SetMusic(u"");
    ASSERT_TRUE(e.Save());
    EXPECT_EQ(f.Bytes()[static_cast<size_t>(f.RecordOffset(st::kJoe) + 2)], 9);
    // Unknown takes only whole numbers a 32-bit field can hold.
    e.SetUnknown(u"12x");
    e.SetUnknown(u"-5");
    EXPECT_EQ(e.CurrentRecord().Unknown(), 0xFFFFFFFBu);
    e.SetUnknown(u"99999999999");
    EXPECT_EQ(e.CurrentRecord().Unknown(), 0xFFFFFFFBu);
}

} // namespace

namespace {

// A ROM file whose write number `failAt` (counted from 0) fails.
class FailingWrites final : public RomFile {
  public:
    FailingWrites(std::shared_ptr<MemoryRomFile> inner, int failAt)
        : m_inner(std::move(inner)), m_failAt(failAt) {
        m_writable = true;
    }
    int64_t Length() const override { return m_inner->Length(); }

  protected:
    Result<size_t> ReadAt(int64_t offset, std::span<uint8_t> out) override {
        size_t got = 0;
        if (auto s = m_inner->Read(offset, out, &got); !s) return s.error();
        return got;
    }
    Status WriteAt(int64_t offset, std::span<const uint8_t> data) override {
        if (m_written++ == m_failAt)
            return MakeError(Errc::WriteFailed, "Cannot write: No space left on device.");
        return m_inner->Write(offset, data);
    }

  private:
    std::shared_ptr<MemoryRomFile> m_inner;
    int m_failAt;
    int m_written = 0;
};

TEST(Editor, AFailedWriteLeavesNoHalfWrittenTrainer) {
    EditorFixture f;
    TrainerEditor& e = f.Editor;
    const auto before = f.Bytes();
    // Money table and record go through, the party write fails; the writes
    // that follow put the record and the money table back.
    auto file = f.File;
    e.Attach(
        [&] {
            auto opened = LoadRom(*file);
            return std::move(*opened);
        }(),
        [file](OpenMode) -> Result<std::shared_ptr<RomFile>> {
            return std::shared_ptr<RomFile>(std::make_shared<FailingWrites>(file, 2));
        });
    e.LoadTrainer(st::kJoe);
    e.SetLevel(u"77");
    e.SetTrainerName(u"Zed");
    e.SetMoneyRate(u"99");
    auto s = e.Save();
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(f.Bytes(), before);
    EXPECT_EQ(e.CurrentRecord().Name()[0], 0xD4); // the editor keeps the edits for another try
}

} // namespace
