#include "trainer/TrainerEditor.h"

#include "rom/Pointers.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>

namespace tolvane {

namespace {

// The entry a party layout uses, as its 16-bit words.
struct EntryWords {
    int16_t* AiValue = nullptr;
    int16_t* Level = nullptr;
    int16_t* Species = nullptr;
    int16_t* HeldItem = nullptr; // types 2 and 3
    int16_t* Attacks = nullptr;  // four words, types 1 and 3
};

EntryWords WordsOf(PartySlot& slot, int type) {
    switch (type) {
    case 0:
        return {&slot.Plain.AiValue, &slot.Plain.Level, &slot.Plain.Species, nullptr, nullptr};
    case 2:
        return {&slot.Plain.AiValue, &slot.Plain.Level, &slot.Plain.Species, &slot.Plain.Fourth,
                nullptr};
    case 1:
        return {&slot.Attack.AiValue, &slot.Attack.Level, &slot.Attack.Species, nullptr,
                slot.Attack.Attacks.data()};
    case 3:
        return {&slot.Full.AiValue, &slot.Full.Level, &slot.Full.Species, &slot.Full.HeldItem,
                slot.Full.Attacks.data()};
    default:
        return {};
    }
}

// "0x1A2B", at least `digits` digits.
std::string HexNumber(int64_t value, int digits = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// A number entered into a box as if its digits were typed, so that the box
// treats it as it treats typed text (out of range, the box puts back its last
// valid number).
void EnterNumber(NumberBox& box, int64_t number) {
    box.SetNumber(number);
}

// Encodes `text` and its terminator into `field`. False when they need more
// bytes than the field has: the game would then read past the field.
bool EncodeTerminated(std::u16string_view text, std::span<uint8_t> field) {
    std::u16string terminated(text);
    terminated += u"\\x";
    return EncodeText(terminated, field) <= field.size();
}

int ListIndexOf(int16_t word, size_t listSize) {
    return word >= 0 && static_cast<size_t>(word) < listSize ? word : kNoSelection;
}

// Converts one slot from the stored layout `a` to the chosen layout `b`.
void ConvertSlot(PartySlot& slot, int a, int b) {
    auto copyFirstThree = [](auto& to, const auto& from) {
        to.AiValue = from.AiValue, to.Level = from.Level, to.Species = from.Species;
    };
    switch (a * 4 + b) {
    case 0 * 4 + 1:
    case 2 * 4 + 1: // plain -> attacks
        slot.Attack = {};
        copyFirstThree(slot.Attack, slot.Plain);
        break;
    case 0 * 4 + 3: // plain without item -> full
        slot.Full = {};
        copyFirstThree(slot.Full, slot.Plain);
        break;
    case 2 * 4 + 3: // plain with item -> full keeps the item
        slot.Full = {};
        copyFirstThree(slot.Full, slot.Plain);
        slot.Full.HeldItem = slot.Plain.Fourth;
        break;
    case 1 * 4 + 0:
    case 1 * 4 + 2: // attacks -> plain
        slot.Plain = {};
        copyFirstThree(slot.Plain, slot.Attack);
        break;
    case 1 * 4 + 3: // attacks -> full keeps the attacks
        slot.Full = {};
        copyFirstThree(slot.Full, slot.Attack);
        slot.Full.Attacks = slot.Attack.Attacks;
        break;
    case 3 * 4 + 0: // full -> plain without item
        slot.Plain = {};
        copyFirstThree(slot.Plain, slot.Full);
        break;
    case 3 * 4 + 1: // full -> attacks keeps the attacks
        slot.Attack = {};
        copyFirstThree(slot.Attack, slot.Full);
        slot.Attack.Attacks = slot.Full.Attacks;
        break;
    case 3 * 4 + 2: // full -> plain with item keeps the item
        slot.Plain = {};
        copyFirstThree(slot.Plain, slot.Full);
        slot.Plain.Fourth = slot.Full.HeldItem;
        break;
    default: // same layout, or 0 <-> 2 which share the plain entry
        break;
    }
}

} // namespace

RomOpener DiskOpener(const std::string& path) {
    return [path](OpenMode mode) -> Result<std::shared_ptr<RomFile>> {
        auto file = DiskRomFile::Open(path, mode);
        if (!file) return file.error();
        return std::shared_ptr<RomFile>(std::move(*file));
    };
}

struct TrainerEditor::State {
    int32_t CurrentTrainerIndex;
    TrainerRecord CurrentTrainer;
    Party CurrentParty;
    uint8_t StoredPartyType;
    int32_t StoredPartyCount;
    OpenedRom Opened;
    EditorView View;
    std::vector<uint8_t> BaseRecord;
    int64_t BasePartyOffset;
    std::vector<uint8_t> BaseParty;
    std::vector<MoneyEntry> BaseMoney;
    bool Imported;
};

TrainerEditor::TrainerEditor() = default;

std::shared_ptr<const TrainerEditor::State> TrainerEditor::Snapshot() const {
    return std::make_shared<const State>(State{
        CurrentTrainerIndex, CurrentTrainer, CurrentParty, StoredPartyType, StoredPartyCount,
        m_opened, m_view, m_baseRecord, m_basePartyOffset, m_baseParty, m_baseMoney, m_imported});
}

void TrainerEditor::Restore(const State& state) {
    CurrentTrainerIndex = state.CurrentTrainerIndex;
    CurrentTrainer = state.CurrentTrainer;
    CurrentParty = state.CurrentParty;
    StoredPartyType = state.StoredPartyType;
    StoredPartyCount = state.StoredPartyCount;
    m_opened = state.Opened;
    m_view = state.View;
    m_baseRecord = state.BaseRecord;
    m_basePartyOffset = state.BasePartyOffset;
    m_baseParty = state.BaseParty;
    m_baseMoney = state.BaseMoney;
    m_baseMoneyBytes.clear(); // a snapshot keeps the table, not the bytes it came from
    m_imported = state.Imported;
}

Status TrainerEditor::Transact(const std::string& label,
                               const std::function<Status(RomFile&)>& stage) {
    if (!m_hasRom || !m_opener) return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
    // Without a committer the change goes into the file the opener gives for
    // writing, and only once it is complete.
    auto target = m_opener(m_committer ? OpenMode::Read : OpenMode::ReadWrite);
    if (!target) return target.error();
    ChangeBuilder change(**target);
    if (auto s = stage(change); !s) return s;
    RomChange finished = change.Finish(label);
    if (m_committer) return m_committer(std::move(finished));
    for (const RomWrite& w : finished.Writes)
        if (auto s = (*target)->Write(w.Offset, w.After); !s) {
            // Put back what was written so far.
            for (const RomWrite& back : finished.Writes) {
                if (&back == &w) break;
                (void)(*target)->Write(back.Offset, back.Before);
            }
            return s;
        }
    return {};
}

Result<std::shared_ptr<RomFile>> TrainerEditor::OpenRom(OpenMode mode) const {
    if (!m_opener) return MakeError(Errc::OpenFailed, "No ROM file.");
    return m_opener(mode);
}

Status TrainerEditor::ReadBaselines(RomFile& file, const TrainerRecord* justRead) {
    const LoadedRom& rom = m_opened.Rom;
    Status status;
    if (justRead && justRead->Size() == rom.TrainerSize()) {
        m_baseRecord.assign(justRead->Bytes().begin(), justRead->Bytes().end());
    } else {
        m_baseRecord.assign(static_cast<size_t>(rom.TrainerSize()), 0);
        if (auto s = file.Read(int64_t{rom.TrainerOffset} +
                                   int64_t{CurrentTrainerIndex} * rom.TrainerSize(),
                               m_baseRecord);
            !s) {
            m_baseRecord.clear();
            status = s;
        }
    }
    TrainerRecord record(rom.IsJapanese());
    if (m_baseRecord.size() == record.Bytes().size())
        std::copy(m_baseRecord.begin(), m_baseRecord.end(), record.Bytes().begin());
    m_basePartyOffset = -1;
    m_baseParty.clear();
    const int32_t pointer = record.PartyPointer();
    if (IsRomPointer(pointer) && pointer != 0 && IsKnownPartyType(StoredPartyType)) {
        m_basePartyOffset = *PointerToOffset(pointer);
        m_baseParty.assign(static_cast<size_t>(EntrySize(StoredPartyType) *
                                               PartyMembersToTransfer(StoredPartyCount)),
                           0);
        if (auto s = file.Read(m_basePartyOffset, m_baseParty); !s) {
            m_baseParty.clear();
            if (status) status = s;
        }
    }
    std::vector<uint8_t>& money = m_moneyRead;
    money.resize(rom.MoneyTable.size() * 4);
    Status moneyRead = money.empty() ? Status{} : file.Read(rom.MoneyTableOffset, money);
    if (!money.empty() && moneyRead) {
        // The same bytes as for the trainer before decode to the same table.
        if (money != m_baseMoneyBytes || m_baseMoney.empty()) {
            m_baseMoney = DecodeMoneyTable(money);
            std::swap(m_baseMoneyBytes, money);
        }
    } else {
        m_baseMoney = rom.MoneyTable;
        m_baseMoneyBytes.clear();
    }
    if (status && !moneyRead) status = moneyRead;
    return status;
}

void TrainerEditor::Attach(OpenedRom opened, RomOpener opener) {
    m_opened = std::move(opened);
    m_opener = std::move(opener);
    m_hasRom = true;
    CurrentTrainerIndex = -1;
    CurrentTrainer = TrainerRecord(m_opened.Rom.IsJapanese());
    StoredPartyType = 0;
    StoredPartyCount = 0;
    // The count box and the slot scroll bar keep their state across ROMs; the
    // sprite box's range follows the ROM.
    m_view.Sprite.SetMax(m_opened.Rom.Profile.MaxSprite);
    m_view.AlertVisible = false;
}

void TrainerEditor::ClearPicture() {
    m_pendingSprite.reset();
    m_picture.Clear();
    ++m_pictureSerial;
}

void TrainerEditor::DrawSprite(int32_t number) {
    if (!m_hasRom || !m_opener) return;
    // A sprite that cannot be drawn keeps the picture last drawn.
    m_pendingSprite = number;
}

const SpriteImage& TrainerEditor::Picture() const {
    if (!m_pendingSprite) return m_picture;
    const int32_t number = *m_pendingSprite;
    m_pendingSprite.reset();
    if (!m_hasRom || !m_opener) return m_picture;
    auto file = m_opener(OpenMode::Read);
    if (!file) return m_picture;
    const auto drawn = DrawTrainerSprite(**file, m_opened.Rom.SpriteTableOffset,
                                         m_opened.Rom.Profile.MaxSprite, number, m_picture);
    if (drawn == SpriteDrawResult::Drawn || drawn == SpriteDrawResult::Cleared) ++m_pictureSerial;
    return m_picture;
}

uint64_t TrainerEditor::PictureSerial() const {
    (void)Picture();
    return m_pictureSerial;
}

void TrainerEditor::SetSelectionIfListed(int& selection, int index, size_t listSize) {
    if (index >= 0 && static_cast<size_t>(index) < listSize)
        selection = index;
    else
        selection = kNoSelection;
}

// ---- loading

void TrainerEditor::LoadTrainer(int32_t index) {
    if (!m_hasRom) return;
    const LoadedRom& rom = m_opened.Rom;
    const bool jp = rom.IsJapanese();
    CurrentTrainerIndex = index;
    IsLoading = true;
    m_view.AlertVisible = false;

    std::shared_ptr<RomFile> file;
    m_loadStatus = {};
    if (auto opened = OpenRom(OpenMode::Read); opened)
        file = *opened;
    else
        m_loadStatus = opened.error();

    m_view.Id = HexPadU(index, 3);
    if (file) m_loadStatus = ReadTrainer(*file, rom.TrainerOffset, index, CurrentTrainer);
    // A trainer that cannot be read shows as empty, never as the one before.
    if (!m_loadStatus) {
        file.reset();
        CurrentTrainer = TrainerRecord(jp);
        CurrentParty = Party{};
    }

    SelectClass(CurrentTrainer.TrainerClass());
    m_view.Female = (CurrentTrainer.MusicAndGender() & 0x80) != 0;
    m_view.Music.SetNumber(CurrentTrainer.MusicAndGender() & 0x7F);
    m_view.Sprite.SetNumber(CurrentTrainer.Sprite());
    m_view.TrainerName.clear();
    DecodeTextAppend(CurrentTrainer.Name(), jp, m_view.TrainerName);

    const int32_t count = CurrentTrainer.PartyCount();
    if (count >= 2) {
        m_view.DualEnabled = true;
        m_view.DualChecked = CurrentTrainer.DualBattle() != 0;
    } else {
        m_view.DualEnabled = false;
        m_view.DualChecked = false;
    }
    m_view.Slot = 0;
    if (count < 1) {
        AssignDecimalText(m_view.SelectedPoke, count);
        m_view.PartySize.SetMin(0);
        m_view.SlotEnabled = false;
    } else {
        m_view.PartySize.SetMin(1);
        m_view.SlotMax = std::min(count - 1, kMaxPartySlots - 1);
        m_view.SlotEnabled = true;
    }
    m_view.PartySize.SetNumber(count);

    for (int i = 0; i < 4; ++i)
        SetSelectionIfListed(m_view.Items[static_cast<size_t>(i)], CurrentTrainer.Item(i),
                             m_opened.Lists.Items.size());
    AssignDecimalText(m_view.Unknown, static_cast<int32_t>(CurrentTrainer.Unknown()));
    // A type the list cannot show leaves the list on its former choice.
    if (IsKnownPartyType(CurrentTrainer.PartyType())) m_view.PartyType = CurrentTrainer.PartyType();

    const int32_t pointer = CurrentTrainer.PartyPointer();
    if (IsRomPointer(pointer)) {
        const int32_t offset = *PointerToOffset(pointer); // ROM pointers always convert
        m_view.PartyAddress = HexText(offset);
        if (file)
            if (auto s = ReadParty(*file, offset, CurrentTrainer.PartyType(), count, CurrentParty);
                !s) {
                m_loadStatus = s;
                CurrentParty = Party{};
            }
    } else {
        m_view.PartyAddress = u"0";
    }
    StoredPartyType = CurrentTrainer.PartyType();
    StoredPartyCount = count;
    // The record is as ReadTrainer read it from this file: nothing changes
    // it while a trainer loads.
    if (file)
        if (auto s = ReadBaselines(*file, &CurrentTrainer); !s && m_loadStatus) m_loadStatus = s;
    file.reset();
    m_imported = false;

    // SelectClass above has set the money rate, and showing the slot sets the prize.
    IsLoading = false;
    ShowPartySlot();
    DrawSprite(m_view.Sprite.Value());
}

int TrainerEditor::EffectiveClass() const {
    return m_view.ClassIndex >= 0 ? m_view.ClassIndex : CurrentTrainer.TrainerClass();
}

void TrainerEditor::ApplyShowSlotValues(int s, int t) {
    PartySlot& slot = CurrentParty[static_cast<size_t>(s)];
    const EntryWords w = WordsOf(slot, t);
    if (!w.Level) return;
    const RomLists& lists = m_opened.Lists;
    m_view.Level.SetNumber(*w.Level);
    m_view.Species = ListIndexOf(*w.Species, lists.Species.size());
    m_view.AiValue.SetNumber(*w.AiValue);
    m_view.HeldItem = w.HeldItem ? ListIndexOf(*w.HeldItem, lists.Items.size()) : kNoSelection;
    for (size_t i = 0; i < 4; ++i)
        m_view.Attacks[i] =
            w.Attacks ? ListIndexOf(w.Attacks[i], lists.Moves.size()) : kNoSelection;
}

void TrainerEditor::ShowPartySlot() {
    if (IsLoading || !m_hasRom) return;
    const int s = std::clamp(m_view.Slot, 0, kMaxPartySlots - 1);
    const int t = m_view.PartyType;
    if (StoredPartyCount > 0) {
        AssignDecimalText(m_view.SelectedPoke, s + 1);
        m_view.AttackFrameEnabled = (t & 1) != 0;
        m_view.HeldItemEnabled = t >= 2;
        m_view.AttacksEnabled = (t & 1) != 0;
        // The boxes show the slot's own values; values a box cannot hold
        // (a level above 100, a species without a name) stay in the party as
        // they are until the user changes them.
        ApplyShowSlotValues(s, t);
    } else {
        m_view.AttackFrameEnabled = false;
        m_view.Level.SetText(u"0");
        m_view.Species = 0;
        m_view.AiValue.SetText(u"0");
        m_view.HeldItem = kNoSelection;
        m_view.HeldItemEnabled = false;
        m_view.Attacks.fill(kNoSelection);
        m_view.AttacksEnabled = false;
        const EntryWords w =
            WordsOf(CurrentParty[static_cast<size_t>(s)], CurrentTrainer.PartyType());
        if (w.Level) *w.Level = 0, *w.Species = 0, *w.AiValue = 0;
    }
    UpdatePrizeMoney();
}

uint8_t TrainerEditor::FindMoneyRate(int classIndex) const {
    const auto& table = m_opened.Rom.MoneyTable;
    if (table.empty()) return 0;
    // The game takes the first entry that names the class; classes that no
    // entry names use the last entry.
    for (const auto& e : table)
        if (e.Class == classIndex) return e.Rate;
    return table.back().Rate;
}

void TrainerEditor::UpdatePrizeMoney() {
    // What the game pays: 4 x rate x the level of the party's last member,
    // twice that in a double battle.
    int64_t level = 0;
    const int32_t count = CurrentTrainer.PartyCount();
    if (count >= 1) {
        const int last = std::min(count, kMaxPartySlots) - 1;
        const EntryWords w =
            WordsOf(CurrentParty[static_cast<size_t>(last)], CurrentTrainer.PartyType());
        if (w.Level) level = *w.Level;
    }
    const int64_t rate = m_view.MoneyRate.Number().value_or(0);
    const int64_t prize = 4 * rate * level * (m_view.DualChecked ? 2 : 1);
    AssignDecimalText(m_view.PrizeMoney, prize);
}

// ---- rules of the trainer controls

bool TrainerEditor::SetTrainerName(std::u16string_view text) {
    m_view.TrainerName = text;
    if (text.empty() || IsLoading || !m_hasRom || m_opened.Rom.IsJapanese()) return true;
    std::array<uint8_t, kTrainerNameSize> field{};
    // A text that needs more bytes than the field has would lose its
    // terminator; the name keeps its former bytes instead.
    if (!EncodeTerminated(text, field)) return false;
    std::copy(field.begin(), field.end(), CurrentTrainer.Name().begin());
    return true;
}

bool TrainerEditor::TrainerNameFits(std::u16string_view text) {
    std::array<uint8_t, kTrainerNameSize> field{};
    return EncodeTerminated(text, field);
}

bool TrainerEditor::ClassNameFits(std::u16string_view text) {
    std::array<uint8_t, kClassNameSize> field{};
    return EncodeTerminated(text, field);
}

void TrainerEditor::SelectClass(int index) {
    if (!m_hasRom) return;
    SetSelectionIfListed(m_view.ClassIndex, index, m_opened.Lists.Classes.size());
    // Assigned in place: the name takes the room the last one had.
    if (m_view.ClassIndex >= 0)
        m_view.ClassText.assign(m_opened.Lists.Classes[static_cast<size_t>(m_view.ClassIndex)]);
    else
        m_view.ClassText.clear();
    m_view.MoneyRate.SetNumber(FindMoneyRate(EffectiveClass()));
    // A trainer being loaded has its prize set once its party slot is shown.
    if (!IsLoading) UpdatePrizeMoney();
}

void TrainerEditor::SetClassText(std::u16string_view text) {
    m_view.ClassText = text;
}
void TrainerEditor::SetMusic(std::u16string_view text) {
    m_view.Music.SetText(text);
}
void TrainerEditor::SetMusic(int music) {
    EnterNumber(m_view.Music, music);
}
void TrainerEditor::SetFemale(bool female) {
    m_view.Female = female;
}

void TrainerEditor::SetSprite(std::u16string_view text) {
    m_view.Sprite.SetText(text);
    SpriteChanged();
}

void TrainerEditor::SetSprite(int sprite) {
    EnterNumber(m_view.Sprite, sprite);
    SpriteChanged();
}

void TrainerEditor::SpriteChanged() {
    const auto n = m_view.Sprite.Number();
    if (!n) return;
    DrawSprite(*n);
    if (!IsLoading) CurrentTrainer.SetSprite(static_cast<uint8_t>(*n));
}

void TrainerEditor::SelectItem(int i, int index) {
    if (i < 0 || i > 3) return;
    SetSelectionIfListed(m_view.Items[static_cast<size_t>(i)], index, m_opened.Lists.Items.size());
    if (!IsLoading && m_view.Items[static_cast<size_t>(i)] >= 0)
        CurrentTrainer.SetItem(i, static_cast<uint16_t>(m_view.Items[static_cast<size_t>(i)]));
}

void TrainerEditor::SetDualBattle(bool checked) {
    m_view.DualChecked = checked;
    if (!IsLoading) CurrentTrainer.SetDualBattle(checked ? 1u : 0u);
    UpdatePrizeMoney();
}

void TrainerEditor::SetUnknown(std::u16string_view text) {
    // Only a whole number that a 32-bit field can hold reaches the record
    // (above INT32_MAX as the same 32 bits); the box keeps the text as typed.
    const auto n = ParseDecimal(text);
    if (n && *n >= INT32_MIN && *n <= UINT32_MAX)
        SetUnknown(static_cast<int32_t>(static_cast<uint32_t>(*n)));
    m_view.Unknown = text;
}

void TrainerEditor::SetUnknown(int32_t value) {
    AssignDecimalText(m_view.Unknown, value);
    if (!IsLoading) CurrentTrainer.SetUnknown(static_cast<uint32_t>(value));
}

void TrainerEditor::SetMoneyRate(std::u16string_view text) {
    m_view.MoneyRate.SetText(text);
    UpdatePrizeMoney();
}

void TrainerEditor::SetMoneyRate(int rate) {
    EnterNumber(m_view.MoneyRate, rate);
    UpdatePrizeMoney();
}

void TrainerEditor::SetPartyAddress(std::u16string_view text) {
    m_view.PartyAddress = text;
    if (IsLoading) return;
    if (const auto offset = ParseHex(text); offset && *offset <= INT32_MAX)
        CurrentTrainer.SetPartyPointer(OffsetToPointer(static_cast<int32_t>(*offset)));
}

void TrainerEditor::SetPartySize(std::u16string_view text) {
    m_view.PartySize.SetText(text);
    PartySizeChanged();
}

void TrainerEditor::SetPartySize(int count) {
    EnterNumber(m_view.PartySize, count);
    PartySizeChanged();
}

void TrainerEditor::PartySizeChanged() {
    const auto n = m_view.PartySize.Number();
    if (IsLoading || !n) return;
    if (CurrentTrainer.PartyPointer() != 0) m_view.SlotEnabled = true;
    if (*n > 0) {
        m_view.SlotMax = std::min(*n - 1, kMaxPartySlots - 1);
        if (m_view.Slot > m_view.SlotMax) MoveSlot(m_view.SlotMax);
    }
    if (*n <= 1) {
        SetDualBattle(false);
        m_view.DualEnabled = false;
    } else {
        m_view.DualEnabled = true;
    }
    UpdateRepointAlert();
    // Members that come into use for the first time start as a copy of the
    // party's last member (an empty member is no Pokemon the game can use);
    // nothing of a trainer shown earlier ever reaches this party.
    const int32_t before = std::clamp(CurrentTrainer.PartyCount(), 0, kMaxPartySlots);
    const int32_t firstNew = std::max(before, std::clamp(StoredPartyCount, 0, kMaxPartySlots));
    for (int32_t slot = firstNew; slot < std::min(*n, kMaxPartySlots); ++slot)
        CurrentParty[static_cast<size_t>(slot)] =
            firstNew > 0 ? CurrentParty[static_cast<size_t>(firstNew - 1)] : PartySlot{};
    CurrentTrainer.SetPartyCount(*n);
    UpdatePrizeMoney();
}

std::vector<int> TrainerEditor::MembersWithoutPokemon() const {
    std::vector<int> found;
    Party party = CurrentParty;
    const int32_t count = std::clamp(CurrentTrainer.PartyCount(), 0, kMaxPartySlots);
    for (int m = 0; m < count; ++m) {
        const EntryWords w = WordsOf(party[static_cast<size_t>(m)], CurrentTrainer.PartyType());
        if (w.Species && (*w.Species == 0 || *w.Level == 0)) found.push_back(m);
    }
    return found;
}

void TrainerEditor::SelectPartyType(int type) {
    if (!IsKnownPartyType(type)) return;
    m_view.PartyType = type;
    if (!IsLoading) {
        UpdateRepointAlert();
        const int a = StoredPartyType;
        if (IsKnownPartyType(a))
            for (auto& slot : CurrentParty)
                ConvertSlot(slot, a, type);
        CurrentTrainer.SetPartyType(static_cast<uint8_t>(type));
    }
    if (!m_opened.Lists.Trainers.empty()) ShowPartySlot();
    UpdatePrizeMoney();
}

void TrainerEditor::ImportPartyType(int type) {
    if (IsKnownPartyType(type)) m_view.PartyType = type;
    UpdateRepointAlert();
    ShowPartySlot();
}

Status TrainerEditor::SetParty(const PartyValues& party) {
    if (!m_hasRom || CurrentTrainerIndex < 0)
        return MakeError(Errc::InvalidArgument, "No trainer is shown.");
    if (!m_loadStatus)
        return MakeError(m_loadStatus.error().Code, "Trainer " + HexPad(CurrentTrainerIndex, 3) +
                                                        " could not be read. " +
                                                        m_loadStatus.error().Description);
    if (!IsKnownPartyType(party.Type) || party.Count < 1 || party.Count > kMaxPartySlots)
        return MakeError(Errc::InvalidArgument, "A party has a type of 0 to 3 and 1 to 6 members.");
    // A save writes the party where the pointer leads; one that grows is moved first.
    const int32_t pointer = CurrentTrainer.PartyPointer();
    if ((pointer == 0 || !IsRomPointer(pointer)) && !NeedsRepoint(party.Type, party.Count))
        return MakeError(Errc::InvalidArgument,
                         "Trainer " + HexPad(CurrentTrainerIndex, 3) + " has " +
                             (pointer == 0 ? std::string("no party bytes (party offset 0)")
                                           : "a party pointer that is not a ROM pointer") +
                             ", so its party cannot be saved there.");
    SelectPartyType(party.Type);
    SetPartySize(party.Count);
    const bool items = party.Type >= 2, attacks = (party.Type & 1) != 0;
    for (int m = party.Count - 1; m >= 0; --m) {
        const PartySlot& given = party.Members[static_cast<size_t>(m)];
        MoveSlot(m);
        PartySlot copy = given;
        const EntryWords v = WordsOf(copy, party.Type);
        SetLevel(*v.Level);
        SetAiValue(*v.AiValue);
        SelectSpecies(*v.Species);
        if (items) SelectHeldItem(*v.HeldItem);
        if (attacks)
            for (int a = 0; a < 4; ++a)
                SelectAttack(a, v.Attacks[a]);
        // What the boxes cannot hold, and the spare word no box shows.
        switch (party.Type) {
        case 1:
            CurrentParty[static_cast<size_t>(m)].Attack = given.Attack;
            break;
        case 3:
            CurrentParty[static_cast<size_t>(m)].Full = given.Full;
            break;
        default:
            CurrentParty[static_cast<size_t>(m)].Plain = given.Plain;
            break;
        }
    }
    UpdatePrizeMoney();
    return {};
}

void TrainerEditor::MoveSlot(int slot) {
    m_view.Slot = std::clamp(slot, 0, std::max(0, std::min(m_view.SlotMax, kMaxPartySlots - 1)));
    ShowPartySlot();
}

// ---- rules of the party slot controls

void TrainerEditor::SetLevel(std::u16string_view text) {
    m_view.Level.SetText(text);
    LevelChanged();
}

void TrainerEditor::SetLevel(int level) {
    EnterNumber(m_view.Level, level);
    LevelChanged();
}

void TrainerEditor::LevelChanged() {
    const auto n = m_view.Level.Number();
    if (!n) return;
    if (!IsLoading) {
        const EntryWords w =
            WordsOf(CurrentParty[static_cast<size_t>(m_view.Slot)], CurrentTrainer.PartyType());
        if (w.Level) *w.Level = static_cast<int16_t>(*n);
    }
    UpdatePrizeMoney();
}

void TrainerEditor::SetAiValue(std::u16string_view text) {
    m_view.AiValue.SetText(text);
    AiValueChanged();
}

void TrainerEditor::SetAiValue(int ai) {
    EnterNumber(m_view.AiValue, ai);
    AiValueChanged();
}

void TrainerEditor::AiValueChanged() {
    const auto n = m_view.AiValue.Number();
    if (!n || IsLoading) return;
    const EntryWords w =
        WordsOf(CurrentParty[static_cast<size_t>(m_view.Slot)], CurrentTrainer.PartyType());
    if (w.AiValue) *w.AiValue = static_cast<int16_t>(*n);
}

void TrainerEditor::SelectSpecies(int index) {
    SetSelectionIfListed(m_view.Species, index, m_opened.Lists.Species.size());
    if (IsLoading || m_view.Species < 0) return;
    const EntryWords w =
        WordsOf(CurrentParty[static_cast<size_t>(m_view.Slot)], CurrentTrainer.PartyType());
    if (w.Species) *w.Species = static_cast<int16_t>(m_view.Species);
}

void TrainerEditor::SelectHeldItem(int index) {
    SetSelectionIfListed(m_view.HeldItem, index, m_opened.Lists.Items.size());
    if (IsLoading || m_view.HeldItem < 0) return;
    const EntryWords w =
        WordsOf(CurrentParty[static_cast<size_t>(m_view.Slot)], CurrentTrainer.PartyType());
    if (w.HeldItem) *w.HeldItem = static_cast<int16_t>(m_view.HeldItem);
}

void TrainerEditor::SelectAttack(int i, int index) {
    if (i < 0 || i > 3) return;
    int& selection = m_view.Attacks[static_cast<size_t>(i)];
    SetSelectionIfListed(selection, index, m_opened.Lists.Moves.size());
    if (IsLoading || selection < 0) return;
    const EntryWords w =
        WordsOf(CurrentParty[static_cast<size_t>(m_view.Slot)], CurrentTrainer.PartyType());
    if (w.Attacks) w.Attacks[i] = static_cast<int16_t>(selection);
}

void TrainerEditor::UpdateRepointAlert() {
    m_view.AlertVisible = NeedsRepoint(m_view.PartyType, m_view.PartySize.Number().value_or(0));
}

bool TrainerEditor::NeedsRepoint(int partyType, int32_t partyCount) const {
    // The stored party's room: its entry size (odd types have 16-byte
    // entries, even ones 8) times its count.
    const bool entryGrows = (StoredPartyType & 1) == 0 && (partyType & 1) != 0;
    const bool countGrows = partyCount > StoredPartyCount;
    return entryGrows || countGrows;
}

int32_t TrainerEditor::PartyOldSpace() const {
    return StoredPartyCount * ((StoredPartyType & 1) ? 16 : 8);
}

int32_t TrainerEditor::PartyNewSpace() const {
    return PartySizeNumber() * ((m_view.PartyType & 1) ? 16 : 8);
}

// ---- after the trainer table moved or changed size

Status TrainerEditor::SetMaxTrainer(int32_t maxTrainer) {
    if (maxTrainer < INT16_MIN || maxTrainer > INT16_MAX)
        return MakeError(Errc::Overflow,
                         "Overflow: " + std::to_string(maxTrainer) + " is not a 16-bit number.");
    m_opened.Rom.Profile.MaxTrainer = static_cast<int16_t>(maxTrainer);
    return {};
}

Status TrainerEditor::ReloadTrainers() {
    if (!m_hasRom || !m_opener) return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
    auto file = m_opener(OpenMode::Read);
    if (!file) return file.error();
    NameList trainers;
    if (auto s = ReloadTrainerList(**file, m_opened.Rom, trainers); !s) return s;
    file->reset();
    m_opened.Lists.Trainers = std::move(trainers);
    if (!m_opened.Lists.Trainers.empty()) LoadTrainer(0);
    return {};
}

// ---- saving

Result<SavePlan> TrainerEditor::PlanSave() const {
    if (!m_hasRom) return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
    if (!m_loadStatus)
        return MakeError(m_loadStatus.error().Code,
                         "Trainer " + HexPad(CurrentTrainerIndex, 3) +
                             " could not be read, so it cannot be saved. " +
                             m_loadStatus.error().Description);
    if (m_view.AlertVisible) return MakeError(Errc::RepointPending, kRepointPendingMessage);
    const LoadedRom& rom = m_opened.Rom;
    const bool jp = rom.IsJapanese();
    SavePlan plan;

    // The class's money rate: the first entry that names the class is the
    // one the game reads, the last entry serves classes none names.
    const bool fromBase = m_baseMoney.size() == rom.MoneyTable.size();
    plan.MoneyTable = fromBase ? m_baseMoney : rom.MoneyTable;
    // The pointer that leads to each write, and where it leads, for a refusal below.
    std::vector<std::pair<const char*, int64_t>> leads;
    // The money table, the record, the party and the class name at most.
    plan.Writes.reserve(4);
    leads.reserve(4);
    const int classIndex = EffectiveClass();
    if (!plan.MoneyTable.empty()) {
        auto entry = std::find_if(plan.MoneyTable.begin(), plan.MoneyTable.end(),
                                  [&](const MoneyEntry& e) { return e.Class == classIndex; });
        if (entry == plan.MoneyTable.end()) entry = plan.MoneyTable.end() - 1;
        // An empty box saves the last number it held.
        entry->Rate =
            static_cast<uint8_t>(m_view.MoneyRate.Number().value_or(m_view.MoneyRate.Value()));
        // The table's bytes as they were read, when the editor has them:
        // the rate is the one byte that changes.
        std::vector<uint8_t> before =
            fromBase && m_baseMoneyBytes.size() == 4 * m_baseMoney.size()
                ? m_baseMoneyBytes
                : EncodeMoneyTable(fromBase ? m_baseMoney : rom.MoneyTable);
        std::vector<uint8_t> after = before;
        after[4 * static_cast<size_t>(entry - plan.MoneyTable.begin()) + 1] = entry->Rate;
        plan.Writes.push_back({rom.MoneyTableOffset, std::move(after), std::move(before)});
        leads.emplace_back("the money table pointer", rom.MoneyTableOffset);
    }

    // The lists' selections, committed once more. A list without a selection
    // (its stored index has no name) leaves the stored value alone.
    plan.Record = CurrentTrainer;
    plan.PartyAfter = CurrentParty;
    for (int i = 0; i < 4; ++i)
        if (m_view.Items[static_cast<size_t>(i)] >= 0)
            plan.Record.SetItem(i, static_cast<uint16_t>(m_view.Items[static_cast<size_t>(i)]));
    const int type = plan.Record.PartyType();
    const EntryWords w =
        WordsOf(plan.PartyAfter[static_cast<size_t>(std::clamp(m_view.Slot, 0, 5))], type);
    if (w.Species && m_view.Species >= 0) *w.Species = static_cast<int16_t>(m_view.Species);
    if (w.HeldItem && m_view.HeldItem >= 0) *w.HeldItem = static_cast<int16_t>(m_view.HeldItem);
    if (w.Attacks)
        for (size_t i = 0; i < 4; ++i)
            if (m_view.Attacks[i] >= 0) w.Attacks[i] = static_cast<int16_t>(m_view.Attacks[i]);

    if (m_view.ClassIndex >= 0)
        plan.Record.SetTrainerClass(static_cast<uint8_t>(m_view.ClassIndex));
    const int32_t music = m_view.Music.Number().value_or(m_view.Music.Value());
    plan.Record.SetMusicAndGender(static_cast<uint8_t>((music & 0x7F) + (m_view.Female ? 128 : 0)));
    plan.Writes.push_back(
        {int64_t{rom.TrainerOffset} + int64_t{CurrentTrainerIndex} * rom.TrainerSize(),
         std::vector<uint8_t>(plan.Record.Bytes().begin(), plan.Record.Bytes().end()),
         m_baseRecord});
    leads.emplace_back("the trainer table pointer", rom.TrainerOffset);

    const int32_t pointer = plan.Record.PartyPointer();
    if (IsRomPointer(pointer) && pointer != 0) {
        auto bytes = EncodeParty(type, plan.Record.PartyCount(), plan.PartyAfter);
        const int64_t at = *PointerToOffset(pointer);
        // Against what was read there, where the party still lies where it was read.
        std::vector<uint8_t> baseline;
        if (at == m_basePartyOffset && bytes.size() <= m_baseParty.size())
            baseline.assign(m_baseParty.begin(),
                            m_baseParty.begin() + static_cast<std::ptrdiff_t>(bytes.size()));
        if (!bytes.empty()) {
            plan.Writes.push_back({at, std::move(bytes), std::move(baseline)});
            leads.emplace_back("the party pointer", at);
        }
    }

    if (!jp && !m_view.ClassText.empty() && m_view.ClassIndex >= 0 &&
        m_view.ClassText != m_opened.Lists.Classes[static_cast<size_t>(m_view.ClassIndex)]) {
        std::vector<uint8_t> field(kClassNameSize, 0);
        if (!EncodeTerminated(m_view.ClassText, field))
            return MakeError(Errc::InvalidArgument, "The class name is too long for its 13 bytes.");
        plan.Writes.push_back(
            {int64_t{rom.ClassNamesOffset} + int64_t{m_view.ClassIndex} * kClassNameSize,
             std::move(field),
             {}});
        leads.emplace_back("the class names pointer", rom.ClassNamesOffset);
        plan.RenamesClass = true;
    }

    // A save never writes outside the file as it is, nor into the cartridge
    // header: a table or party pointer that leads past its end or into the
    // header is named, and nothing is written.
    auto file = OpenRom(OpenMode::Read);
    if (!file) return file.error();
    const int64_t length = (*file)->Length();
    for (size_t i = 0; i < plan.Writes.size(); ++i) {
        const SavePlan::Write& w = plan.Writes[i];
        if (w.Bytes == w.Baseline) continue; // writes nothing
        const int64_t end = w.Offset + std::ssize(w.Bytes);
        const auto& [pointer, target] = leads[i];
        if (ReachesIntoHeader(w.Offset, std::ssize(w.Bytes)))
            return MakeError(Errc::OutsideFile,
                             "Cannot save trainer " + HexPad(CurrentTrainerIndex, 3) + ": " +
                                 std::string(pointer) + " " + HexNumber(target + 0x08000000, 8) +
                                 " (offset " + HexNumber(target) +
                                 ") is an invalid pointer: " + std::to_string(w.Bytes.size()) +
                                 " bytes at offset " + HexNumber(w.Offset) +
                                 " would lie in the cartridge header (0x0 to 0xBF).");
        if (w.Offset >= 0 && end <= length) continue;
        return MakeError(
            Errc::OutsideFile,
            "Cannot save trainer " + HexPad(CurrentTrainerIndex, 3) + ": " + std::string(pointer) +
                " " + HexNumber(target + 0x08000000, 8) + " (offset " + HexNumber(target) +
                ") puts " + std::to_string(w.Bytes.size()) + " bytes at offset " +
                HexNumber(w.Offset) + ", past the end of the file (" + HexNumber(length) + ").");
    }
    return plan;
}

Status TrainerEditor::WritePlan(RomFile& file, const SavePlan& plan) {
    for (const auto& write : plan.Writes)
        if (auto s = WriteOwnedBytes(file, write.Offset, write.Bytes, write.Baseline); !s) return s;
    return {};
}

std::string TrainerEditor::SaveLabel() const {
    if (m_imported) return "Import";
    std::string label = "Save " + HexPad(CurrentTrainerIndex, 3);
    if (!m_view.TrainerName.empty()) label += " " + ToUtf8(m_view.TrainerName);
    return label;
}

bool TrainerEditor::HasUnsavedEdits() const {
    if (!m_hasRom || CurrentTrainerIndex < 0 || !m_loadStatus) return false;
    if (m_view.AlertVisible) return true;
    auto plan = PlanSave();
    if (!plan) return true;
    auto file = m_opener ? m_opener(OpenMode::Read) : Result<std::shared_ptr<RomFile>>(Error{});
    if (!file) return false;
    for (const auto& write : plan->Writes) {
        std::vector<uint8_t> now(write.Bytes.size());
        if (!(*file)->Read(write.Offset, now)) return true;
        // Only bytes the edit owns count: what another program changed meanwhile is no edit.
        const std::vector<uint8_t>& base =
            write.Baseline.size() == write.Bytes.size() ? write.Baseline : now;
        for (size_t i = 0; i < now.size(); ++i)
            if (write.Bytes[i] != base[i] && write.Bytes[i] != now[i]) return true;
    }
    return false;
}

Status TrainerEditor::Save() {
    auto plan = PlanSave();
    if (!plan) return plan.error();
    return Save(*plan);
}

Status TrainerEditor::Save(const SavePlan& plan) {
    if (auto s = Transact(SaveLabel(), [&](RomFile& file) { return WritePlan(file, plan); }); !s)
        return s;
    CompleteSave(plan);
    return {};
}

void TrainerEditor::CompleteSave(const SavePlan& plan) {
    LoadedRom& rom = m_opened.Rom;
    CurrentTrainer = plan.Record;
    CurrentParty = plan.PartyAfter;
    if (!rom.IsJapanese() && CurrentTrainerIndex >= 0 &&
        static_cast<size_t>(CurrentTrainerIndex) < m_opened.Lists.Trainers.size()) {
        m_opened.Lists.Trainers.Set(static_cast<size_t>(CurrentTrainerIndex), m_view.TrainerName);
    }
    if (!rom.IsJapanese()) {
        if (plan.RenamesClass)
            m_opened.Lists.Classes.Set(static_cast<size_t>(m_view.ClassIndex), m_view.ClassText);
    }
    // The bookkeeping only grows: the party's room in the ROM stays what it was.
    if ((StoredPartyType & 1) == 0 && (m_view.PartyType & 1) != 0)
        StoredPartyType = static_cast<uint8_t>(m_view.PartyType);
    if (const auto n = m_view.PartySize.Number(); n && *n > StoredPartyCount) StoredPartyCount = *n;
    // What the ROM now holds is what the editor has read: the money table
    // for the other classes too, in case another program changed it.
    if (auto file = m_opener(OpenMode::Read); file) {
        (void)ReadBaselines(**file);
        rom.MoneyTable = m_baseMoney;
    }
    m_imported = false;
}

} // namespace tolvane
