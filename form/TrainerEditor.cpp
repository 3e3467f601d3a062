/*
 * Holds the trainer editor's state and the rules that change it. m_read is the trainer as last
 * read or saved, m_record and m_party are the edit, and m_view is what every control shows.
 * LoadTrainer and ShowEdit fill these with m_loading set, so the control rules run during them
 * change only the view; ShowPartySlot then fills the member boxes and the prize. m_readSerial is
 * bumped whenever the baseline is taken anew, and the sprite is decoded only when Picture is asked
 * for.
 */
#include "form/TrainerEditor.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdio>

namespace tolvane {

namespace {

int ListIndexOf(int16_t word, size_t listSize) {
    // A word with no list entry (negative, or past the list's end) shows as no selection: with 412
    // species, word 500 gives kNoSelection.
    return word >= 0 && static_cast<size_t>(word) < listSize ? word : kNoSelection;
}

} // namespace

RomOpener DiskOpener(const std::string& path) {
    // The path is captured by value, and each call opens the file anew in the mode asked.
    return [path](OpenMode mode) -> Result<std::shared_ptr<RomFile>> {
        auto file = DiskRomFile::Open(path, mode);
        if (!file) return file.error();
        return std::shared_ptr<RomFile>(std::move(*file));
    };
}

// The fields a failed operation may change; the opener, the committer and the picture are not part
// of it.
struct TrainerEditor::State {
    int32_t Index;
    TrainerRecord Record;
    Party Members;
    OpenedRom Opened;
    EditorView View;
    StoredTrainer Read;
    bool Imported;
};

TrainerEditor::TrainerEditor() = default;

std::shared_ptr<const TrainerEditor::State> TrainerEditor::Snapshot() const {
    return std::make_shared<const State>(
        State{m_index, m_record, m_party, m_opened, m_view, m_read, m_imported});
}

void TrainerEditor::Restore(const State& state) {
    m_index = state.Index;
    m_record = state.Record;
    m_party = state.Members;
    m_opened = state.Opened;
    m_view = state.View;
    m_read = state.Read;
    // The serial is bumped, not restored, so marks made before the restore no longer match the
    // baseline.
    ++m_readSerial;
    m_imported = state.Imported;
}

Result<std::shared_ptr<RomFile>> TrainerEditor::OpenRom(OpenMode mode) const {
    // Without an opener, a call fails with OpenFailed rather than invoking an empty std::function.
    if (!m_opener) return MakeError(Errc::OpenFailed, "No ROM file.");
    return m_opener(mode);
}

void TrainerEditor::Attach(OpenedRom opened, RomOpener opener) {
    m_opened = std::move(opened);
    m_opener = std::move(opener);
    m_hasRom = true;
    // A new ROM starts with no trainer and an empty record in the ROM's language; the serial bump
    // keeps marks from the previous ROM from ever matching.
    m_index = -1;
    m_record = TrainerRecord(m_opened.Rom.IsJapanese());
    m_read = StoredTrainer{};
    ++m_readSerial;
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
    // Only the number is recorded here; Picture does the decoding.
    if (!m_hasRom || !m_opener) return;
    // A sprite that cannot be drawn keeps the picture last drawn.
    m_pendingSprite = number;
}

const SpriteImage& TrainerEditor::Picture() const {
    if (!m_pendingSprite) return m_picture;
    const int32_t number = *m_pendingSprite;
    // The pending number is cleared before the file is opened, so a sprite that fails to open or
    // decode is not tried again and the last picture stays.
    m_pendingSprite.reset();
    if (!m_hasRom || !m_opener) return m_picture;
    auto file = m_opener(OpenMode::Read);
    if (!file) return m_picture;
    const auto drawn = DrawTrainerSprite(**file, m_opened.Rom.SpriteTableOffset,
                                         m_opened.Rom.Profile.MaxSprite, number, m_picture);
    // The serial moves only when the image was actually redrawn or cleared.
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
    m_index = index;
    // From here until ShowPartySlot, the control rules that run change only the boxes, not the
    // record.
    m_loading = true;
    m_view.AlertVisible = false;

    m_view.Id = ToHexLowDigitsU(index, 3);
    ++m_readSerial;
    // On a failed open, the status keeps the error and the read trainer is reset to an empty
    // record in the ROM's language (all three assignments form one comma expression).
    if (auto file = OpenRom(OpenMode::Read); file)
        m_loadStatus = ReadStoredTrainer(**file, m_opened, index, m_read);
    else
        m_loadStatus = file.error(), m_read = StoredTrainer{},
        m_read.Value.Record = TrainerRecord(jp);
    // A trainer that cannot be read shows as empty, never as the one before.
    m_record = m_read.Value.Record;
    m_party = m_read.Value.Members;

    SelectClass(m_record.TrainerClass());
    // Music and gender share one byte, with bit 7 for female and the low 7 bits for music: 0x85
    // gives female with music 5.
    m_view.Female = (m_record.MusicAndGender() & 0x80) != 0;
    m_view.Music.SetNumber(m_record.MusicAndGender() & 0x7F);
    m_view.Sprite.SetNumber(m_record.Sprite());
    m_view.TrainerName.clear();
    DecodeTextAppend(m_record.Name(), jp, m_view.TrainerName);

    const int32_t count = m_record.PartyCount();
    // Dual battle is offered only for two or more members; otherwise it is unchecked.
    if (count >= 2) {
        m_view.DualEnabled = true;
        m_view.DualChecked = m_record.DualBattle() != 0;
    } else {
        m_view.DualEnabled = false;
        m_view.DualChecked = false;
    }
    m_view.Slot = 0;
    // An empty party lets the count box go to 0 and disables the slot bar. Otherwise the bar
    // reaches the last member, capped at the last slot: a count of 3 gives SlotMax 2.
    if (count < 1) {
        AssignDecimal(m_view.SelectedPoke, count);
        m_view.PartySize.SetMin(0);
        m_view.SlotEnabled = false;
    } else {
        m_view.PartySize.SetMin(1);
        m_view.SlotMax = std::min(count - 1, kMaxPartySlots - 1);
        m_view.SlotEnabled = true;
    }
    m_view.PartySize.SetNumber(count);

    for (int i = 0; i < 4; ++i)
        SetSelectionIfListed(m_view.Items[static_cast<size_t>(i)], m_record.Item(i),
                             m_opened.Lists.Items.size());
    AssignDecimal(m_view.Unknown, static_cast<int32_t>(m_record.Unknown()));
    // A type the list cannot show leaves the list on its former choice.
    if (IsKnownPartyType(m_record.PartyType())) m_view.PartyType = m_record.PartyType();

    // A party with no offset in the ROM shows as "0".
    if (const auto offset = m_read.Value.PartyOffset())
        m_view.PartyAddress = ToHexU(*offset);
    else
        m_view.PartyAddress = u"0";
    m_imported = false;

    // SelectClass above has set the money rate, and showing the slot sets the prize.
    m_loading = false;
    ShowPartySlot();
    DrawSprite(m_view.Sprite.Value());
}

void TrainerEditor::ShowEdit(const Trainer& edited) {
    // m_read is left untouched, so the trainer as read remains the baseline of the next save.
    if (!m_hasRom || m_index < 0) return;
    const TrainerRecord& r = edited.Record;
    m_loading = true;
    m_record = r;
    m_party = edited.Members;

    // Unlike SelectClass, this takes the class text and the money rate from the edit, not from the
    // class list and money table.
    SetSelectionIfListed(m_view.ClassIndex, r.TrainerClass(), m_opened.Lists.Classes.size());
    if (m_view.ClassIndex >= 0)
        m_view.ClassText = edited.ClassName;
    else
        m_view.ClassText.clear();
    m_view.MoneyRate.SetNumber(edited.MoneyRate);
    m_view.Female = edited.Female();
    m_view.Music.SetNumber(edited.Music());
    m_view.Sprite.SetNumber(r.Sprite());
    m_view.TrainerName.clear();
    DecodeTextAppend(r.Name(), r.IsJapanese(), m_view.TrainerName);
    for (int i = 0; i < 4; ++i)
        SetSelectionIfListed(m_view.Items[static_cast<size_t>(i)], r.Item(i),
                             m_opened.Lists.Items.size());
    AssignDecimal(m_view.Unknown, static_cast<int32_t>(r.Unknown()));

    const int32_t count = r.PartyCount();
    m_view.DualEnabled = count >= 2;
    m_view.DualChecked = edited.DoubleBattle();
    if (count >= 1) {
        // A minimum of 0 is kept if the box already allows it, and the shown slot is pulled into
        // the new slot range.
        m_view.PartySize.SetMin(std::min(m_view.PartySize.Min(), 1));
        m_view.SlotMax = std::min(count - 1, kMaxPartySlots - 1);
        m_view.Slot = std::min(m_view.Slot, m_view.SlotMax);
    }
    m_view.PartySize.SetNumber(count);
    if (IsKnownPartyType(r.PartyType())) m_view.PartyType = r.PartyType();
    if (const auto offset = edited.PartyOffset())
        m_view.PartyAddress = ToHexU(*offset);
    else
        m_view.PartyAddress = u"0";
    UpdateRepointAlert();
    m_loading = false;

    ShowPartySlot();
    // A trainer that had no party shows its slot as empty and clears it; the
    // members of the edit are its own, so they stay.
    if (m_read.Room.Count == 0) {
        m_party = edited.Members;
        if (count >= 1) ApplyShowSlotValues(m_view.Slot, m_view.PartyType);
        UpdatePrizeMoney();
    }
    DrawSprite(r.Sprite());
}

int TrainerEditor::EffectiveClass() const {
    return m_view.ClassIndex >= 0 ? m_view.ClassIndex : m_record.TrainerClass();
}

MemberView TrainerEditor::ValuesOf(const PartySlot& slot, int type) const {
    MemberView m;
    const ConstMemberWords w = WordsOf(slot, type);
    // A slot or layout with no level word gives the empty view, with nothing selected.
    if (!w.Level) return m;
    const RomLists& lists = m_opened.Lists;
    m.Level = *w.Level;
    m.Species = ListIndexOf(*w.Species, lists.Species.size());
    m.AiValue = *w.AiValue;
    m.HeldItem = w.HeldItem ? ListIndexOf(*w.HeldItem, lists.Items.size()) : kNoSelection;
    for (size_t i = 0; i < 4; ++i)
        m.Attacks[i] = w.Attacks ? ListIndexOf(w.Attacks[i], lists.Moves.size()) : kNoSelection;
    return m;
}

void TrainerEditor::ApplyShowSlotValues(int s, int t) {
    // For a layout the type list cannot show, the boxes keep what they hold.
    if (!IsKnownPartyType(t)) return;
    const MemberView m = ValuesOf(m_party[static_cast<size_t>(s)], t);
    m_view.Level.SetNumber(m.Level);
    m_view.Species = m.Species;
    m_view.AiValue.SetNumber(m.AiValue);
    m_view.HeldItem = m.HeldItem;
    m_view.Attacks = m.Attacks;
}

void TrainerEditor::ShowPartySlot() {
    if (m_loading || !m_hasRom) return;
    // The slot is clamped so that indexing m_party stays in range.
    const int s = std::clamp(m_view.Slot, 0, kMaxPartySlots - 1);
    const int t = m_view.PartyType;
    if (m_read.Room.Count > 0) {
        AssignDecimal(m_view.SelectedPoke, s + 1);
        // Bit 0 of the layout means attacks and a layout of 2 or more means a held item: 3 gives
        // both, 1 only attacks, 2 only a held item.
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
        // With no stored party, the shown slot's level, species and AI words are zeroed in the
        // record's own layout, so no leftover values remain.
        const MemberWords w = WordsOf(m_party[static_cast<size_t>(s)], m_record.PartyType());
        if (w.Level) *w.Level = 0, *w.Species = 0, *w.AiValue = 0;
    }
    UpdatePrizeMoney();
}

void TrainerEditor::UpdatePrizeMoney() {
    Trainer shown;
    shown.Record = m_record;
    shown.Members = m_party;
    AssignDecimal(m_view.PrizeMoney,
                  PrizeMoney(shown, m_view.MoneyRate.Number().value_or(0), m_view.DualChecked));
}

// ---- rules of the trainer controls

bool TrainerEditor::SetTrainerName(std::u16string_view text) {
    m_view.TrainerName = text;
    // The box always keeps the text. Empty text, loading, no ROM or a Japanese ROM leave the
    // record's name alone and report success.
    if (text.empty() || m_loading || !m_hasRom || m_opened.Rom.IsJapanese()) return true;
    return tolvane::SetTrainerName(m_record, text);
}

void TrainerEditor::SelectClass(int index) {
    if (!m_hasRom) return;
    SetSelectionIfListed(m_view.ClassIndex, index, m_opened.Lists.Classes.size());
    // Assigned in place: the name takes the room the last one had.
    if (m_view.ClassIndex >= 0)
        m_view.ClassText.assign(m_opened.Lists.Classes[static_cast<size_t>(m_view.ClassIndex)]);
    else
        m_view.ClassText.clear();
    // EffectiveClass falls back to the record's own class when the index is not in the list, so
    // the money rate still follows a class.
    m_view.MoneyRate.SetNumber(FindMoneyRate(EffectiveClass()));
    // A trainer being loaded has its prize set once its party slot is shown.
    if (!m_loading) UpdatePrizeMoney();
}

void TrainerEditor::SetClassText(std::u16string_view text) {
    // Only the box changes; this rule writes nothing into the record.
    m_view.ClassText = text;
}
void TrainerEditor::SetMusic(std::u16string_view text) {
    m_view.Music.SetText(text);
}
void TrainerEditor::SetMusic(int music) {
    m_view.Music.SetNumber(music);
}
void TrainerEditor::SetFemale(bool female) {
    m_view.Female = female;
}

void TrainerEditor::SetSprite(std::u16string_view text) {
    m_view.Sprite.SetText(text);
    SpriteChanged();
}

void TrainerEditor::SetSprite(int sprite) {
    m_view.Sprite.SetNumber(sprite);
    SpriteChanged();
}

void TrainerEditor::SpriteChanged() {
    const auto n = m_view.Sprite.Number();
    // Text the box reads as no number leaves both the picture and the record as they were; the
    // box's 0 to 255 range fits the byte cast.
    if (!n) return;
    DrawSprite(*n);
    if (!m_loading) m_record.SetSprite(static_cast<uint8_t>(*n));
}

void TrainerEditor::SelectItem(int i, int index) {
    // An index that is not listed clears the box but leaves the record's item unchanged.
    if (i < 0 || i > 3) return;
    SetSelectionIfListed(m_view.Items[static_cast<size_t>(i)], index, m_opened.Lists.Items.size());
    if (!m_loading && m_view.Items[static_cast<size_t>(i)] >= 0)
        m_record.SetItem(i, static_cast<uint16_t>(m_view.Items[static_cast<size_t>(i)]));
}

void TrainerEditor::SetDualBattle(bool checked) {
    m_view.DualChecked = checked;
    if (!m_loading) m_record.SetDualBattle(checked ? 1u : 0u);
    UpdatePrizeMoney();
}

void TrainerEditor::SetUnknown(std::u16string_view text) {
    // Only a whole number that a 32-bit field can hold reaches the record
    // (above INT32_MAX as the same 32 bits); the box keeps the text as typed.
    const auto n = ParseDecimal(text);
    // The int overload rewrites the box, so the typed text is put back after it. Both "-1" and
    // "4294967295" store the bits 0xFFFFFFFF.
    if (n && *n >= INT32_MIN && *n <= UINT32_MAX)
        SetUnknown(static_cast<int32_t>(static_cast<uint32_t>(*n)));
    m_view.Unknown = text;
}

void TrainerEditor::SetUnknown(int32_t value) {
    AssignDecimal(m_view.Unknown, value);
    if (!m_loading) m_record.SetUnknown(static_cast<uint32_t>(value));
}

void TrainerEditor::SetMoneyRate(std::u16string_view text) {
    m_view.MoneyRate.SetText(text);
    UpdatePrizeMoney();
}

void TrainerEditor::SetMoneyRate(int rate) {
    m_view.MoneyRate.SetNumber(rate);
    UpdatePrizeMoney();
}

// ---- after the trainer table moved or changed size

Status TrainerEditor::SetMaxTrainer(int32_t maxTrainer) {
    // The range is checked before narrowing, so an out-of-range value never wraps into the
    // profile.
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
    // This handle is let go before LoadTrainer opens the ROM again.
    file->reset();
    m_opened.Lists.Trainers = std::move(trainers);
    // An empty list leaves the shown trainer alone. Otherwise the index is clamped: trainer 300 in
    // a table now 200 long shows 199, and -1 shows 0.
    if (const auto count = static_cast<int32_t>(m_opened.Lists.Trainers.size()); count > 0)
        LoadTrainer(std::clamp(m_index, 0, count - 1));
    return {};
}

} // namespace tolvane
