#pragma once
// The trainer editor on plain values: what each control of the two editor
// panels holds, the rules that carry an edit into the trainer being edited,
// the derived values (money rate, prize money, repoint alert), the change of
// party layout, loading a trainer and saving it. The desktop window binds its
// widgets to this class; reading and saving go through the typed trainer of
// Trainer.h, which the command-line tool uses directly, so both write the
// very same bytes.
#include "form/NumberBox.h"
#include "rom/LoadedRom.h"
#include "rom/RomDocument.h"
#include "sprite/Sprite.h"
#include "trainer/Records.h"
#include "trainer/Trainer.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolvane {

inline constexpr int kNoSelection = -1;

// Opens the loaded ROM for one operation; the handle is let go at its end.
using RomOpener = std::function<Result<std::shared_ptr<RomFile>>(OpenMode)>;
RomOpener DiskOpener(const std::string& path);
// Takes a finished change to the ROM and commits it; fails when it was not.
using RomCommitter = std::function<Status(RomChange)>;

// What the editor's controls show.
struct EditorView {
    // "Trainer Data"
    std::u16string Id;             // txtID
    std::u16string TrainerName;    // txtTrainerName
    bool Female = false;           // optSex(1); optSex(0) otherwise
    int ClassIndex = kNoSelection; // cboTrainerClass
    std::u16string ClassText;      // txtClass
    NumberBox Music{0, 127};       // txtMusic
    NumberBox Sprite{0, 255};      // txtSprite
    std::array<int, 4> Items{kNoSelection, kNoSelection, kNoSelection, kNoSelection}; // cboItem
    NumberBox MoneyRate{1, 255};                   // txtMoneyRate
    std::u16string Unknown;                        // txtUnknown
    std::u16string PrizeMoney;                     // txtPrizeMoney
    bool DualEnabled = false, DualChecked = false; // chkDual
    // "Pokémon Data"
    NumberBox PartySize{1, 6};   // txtAmount
    int PartyType = 0;           // cboAttackType
    std::u16string PartyAddress; // txtPokemonOffset
    std::u16string SelectedPoke; // txtSelectedPoke
    int Slot = 0, SlotMax = 0;   // vsbPoke value and maximum (minimum 0)
    bool SlotEnabled = false;
    NumberBox Level{0, 100};     // txtLevel
    NumberBox AiValue{0, 255};   // txtAIValue
    int Species = kNoSelection;  // cboSpecies
    int HeldItem = kNoSelection; // cboHeldItem
    std::array<int, 4> Attacks{kNoSelection, kNoSelection, kNoSelection, kNoSelection}; // cboAttack
    bool AttackFrameEnabled = false;                                                    // fraAttack
    bool HeldItemEnabled = false; // lblHeldItem and cboHeldItem
    bool AttacksEnabled = false;  // the four cboAttack
    bool AlertVisible = false;    // picAlert "Repoint needed"
};

// A member's values in the order the party table shows them.
enum class MemberField { Species, Level, HeldItem, AiValue, Attack1, Attack2, Attack3, Attack4 };
inline constexpr int kMemberFields = 8;

// One member as the party table shows it: the member's own values (list
// entries as list indices, kNoSelection for a value without a name or a
// layout without the field) and which of them an edit can change.
struct MemberView {
    int Species = kNoSelection;
    int32_t Level = 0;
    int32_t AiValue = 0;
    int HeldItem = kNoSelection;
    std::array<int, 4> Attacks{kNoSelection, kNoSelection, kNoSelection, kNoSelection};
    bool Editable = false;         // species, level and AI value
    bool HeldItemEditable = false; // as the held item box is enabled
    bool AttacksEditable = false;  // as the attack boxes are enabled
    bool CanEdit(MemberField field) const;
};

class TrainerEditor {
  public:
    TrainerEditor();

    // Takes over a freshly opened ROM; the editor starts with no trainer selected.
    void Attach(OpenedRom opened, RomOpener opener);
    // The same ROM read again after another program changed it: the tables
    // and lists follow the file, the trainer being edited keeps its edits
    // (a later save writes only the bytes they change).
    void ReplaceRomTables(OpenedRom opened) {
        m_opened = std::move(opened);
        ++m_readSerial;
    }
    bool HasRom() const { return m_hasRom; }
    LoadedRom& Rom() { return m_opened.Rom; }
    const LoadedRom& Rom() const { return m_opened.Rom; }
    RomLists& Lists() { return m_opened.Lists; }
    const OpenedRom& Opened() const { return m_opened; }
    // The shown trainer as the ROM held it when read or last saved.
    const StoredTrainer& Read() const { return m_read; }
    const RomLists& Lists() const { return m_opened.Lists; }
    const EditorView& View() const { return m_view; }
    const RomOpener& Opener() const { return m_opener; }
    // Opens the loaded ROM for one operation.
    Result<std::shared_ptr<RomFile>> OpenRom(OpenMode mode) const;
    // Where changes go: the committer (the window's document), or, without
    // one, straight into the file the opener gives for writing.
    void SetCommitter(RomCommitter committer) { m_committer = std::move(committer); }
    // Runs `stage` on a change over the ROM and commits what it wrote as one
    // step named `label`. A failure anywhere leaves the ROM as it was.
    Status Transact(const std::string& label, const std::function<Status(RomFile&)>& stage);

    // Everything a failed operation must put back.
    struct State;
    std::shared_ptr<const State> Snapshot() const;
    void Restore(const State& state);

    // The selected trainer as edited: its index (-1 before one is selected),
    // its record and its party, member m in slot m.
    int32_t CurrentIndex() const { return m_index; }
    const TrainerRecord& CurrentRecord() const { return m_record; }
    const Party& CurrentParty() const { return m_party; }
    // The room the party has in the ROM as read (it only grows with saves).
    const PartyRoom& Room() const { return m_read.Room; }

    // The sprite box's picture; PictureSerial changes whenever it is redrawn.
    // The picture is decoded when first asked for, so a command that never
    // shows a sprite (a dump, an apply) never reads or decompresses one.
    const SpriteImage& Picture() const;
    uint64_t PictureSerial() const;
    void ClearPicture();

    // ---- a whole trainer at once
    // Shows `edited`, the shown trainer as an operation (an import, a
    // randomize, an erase, a party) made it, as the edit of the trainer
    // read: every box shows its values, the repoint alert follows its party,
    // and the trainer as read stays the baseline of the next save.
    void ShowEdit(const Trainer& edited);

    // ---- selecting a trainer
    // When a read fails, LastLoadError() says why; the editor then holds an
    // empty trainer (nothing of the one shown before) and refuses to save it.
    void LoadTrainer(int32_t index);
    const Status& LastLoadError() const { return m_loadStatus; }
    void ShowPartySlot();
    uint8_t FindMoneyRate(int classIndex) const {
        return tolvane::FindMoneyRate(m_opened.Rom.MoneyTable, classIndex);
    }
    void UpdatePrizeMoney();

    // ---- the rules of the controls (each is one control's change)
    // A number box's rule comes in two forms: the text typed into the box,
    // and a number, which the box takes as if its digits were typed (a number
    // outside the box's range puts back the box's last valid number). Both
    // forms run the same rule and write the same bytes.

    // Returns false when the text does not fit the name field (the name is then kept).
    bool SetTrainerName(std::u16string_view text);
    void SelectClass(int index);
    void SetClassText(std::u16string_view text);
    void SetMusic(std::u16string_view text);
    void SetMusic(int music);
    void SetFemale(bool female);
    void SetSprite(std::u16string_view text);
    void SetSprite(int sprite);
    void SelectItem(int i, int index);
    void SetDualBattle(bool checked);
    // A text that is no whole number in the 32-bit range leaves the record's field alone.
    void SetUnknown(std::u16string_view text);
    void SetUnknown(int32_t value);
    void SetMoneyRate(std::u16string_view text);
    void SetMoneyRate(int rate);
    void SetPartyAddress(std::u16string_view text);
    void SetPartySize(std::u16string_view text);
    void SetPartySize(int count);
    void SelectPartyType(int type); // ConvertParty
    // A whole party from outside (a party text), as tolvane::SetParty takes
    // it, shown from its first member. Refused, with nothing changed, when no
    // trainer is shown and where tolvane::SetParty refuses it.
    Status SetParty(const PartyValues& party);
    // The shown trainer's party as the boxes now have it.
    PartyValues EditedParty() const {
        return {m_record.PartyType(), m_record.PartyCount(), m_party};
    }
    void MoveSlot(int slot);
    void SetLevel(std::u16string_view text);
    void SetLevel(int level);
    void SetAiValue(std::u16string_view text);
    void SetAiValue(int ai);
    void SelectSpecies(int index);
    void SelectHeldItem(int index);
    void SelectAttack(int i, int index);

    // ---- the party table: every member at once
    // The members the table lists: those the slot bar reaches, within the party's count.
    int PartyRows() const;
    // Member `slot` (0-based) as the table shows it; nothing editable past PartyRows().
    MemberView Member(int slot) const;
    // Edits member `slot` as the boxes edit the shown member: the boxes move
    // to it as the slot bar moves them, then the field's box rule takes
    // `value` (a number as if typed, or a list index). False, with nothing
    // changed, where the table has no such member or cannot edit the field.
    bool EditMember(int slot, MemberField field, int value);

    // ---- putting edits back as one step (the party table's undo)
    // The shown trainer's edits as they stand: what a save would write and
    // what every box shows.
    struct EditPoint;
    std::shared_ptr<const EditPoint> MarkEdits() const;
    // True while the trainer shown is the one marked, read or saved as it
    // was then, and a save would write what it would have written then.
    bool IsAt(const EditPoint& point) const;
    // Puts the edits and the boxes back as they were at the mark; nothing
    // unless the trainer is still the one read then (IsAt of any mark of it).
    void ReturnTo(const EditPoint& point);

    // Shows the repoint alert when the party as the boxes now have it needs a repoint.
    void UpdateRepointAlert();
    // True when a party of `partyType` with `partyCount` members needs more
    // bytes than the stored party has (larger entries, or more of them), so
    // that it must be moved before a save: the rule of the repoint alert.
    bool NeedsRepoint(int partyType, int32_t partyCount) const;
    // Bytes the stored party occupies, and bytes the edited party needs.
    int32_t PartyOldSpace() const;
    int32_t PartyNewSpace() const;
    // The number the count box holds for the dialogs (0 while it is empty).
    int32_t PartySizeNumber() const { return m_view.PartySize.Number().value_or(0); }
    // Hides the alert once the party has been moved.
    void HideRepointAlert() { m_view.AlertVisible = false; }

    // ---- after the trainer table moved or changed size
    // Stores a new last trainer index; outside the 16-bit range it fails with Errc::Overflow.
    Status SetMaxTrainer(int32_t maxTrainer);
    // Re-reads the trainer list (no scan past the table) and the shown
    // trainer from where the table now holds it; past the table's new end,
    // its last trainer is shown instead.
    Status ReloadTrainers();

    // ---- saving
    // The bytes a save would write; refused with Errc::RepointPending (and
    // kRepointPendingMessage) while the alert is shown.
    Result<SavePlan> PlanSave() const;
    // Why the shown trainer cannot be saved at all (no ROM, a failed read,
    // the repoint alert unless `repointing`, a name the game cannot store),
    // or nothing.
    Status SaveRefusal(bool repointing = false) const;
    // Why a name the save would write cannot be stored as typed: the first
    // character the game has no glyph for (it would become a space), named
    // with its position. Nothing when the names can be stored.
    std::optional<std::string> UnstorableName() const;
    // Writes the plan into the ROM and updates the lists and the party
    // bookkeeping. When the file cannot be written nothing is written and
    // the editor's state stays as it was.
    Status Save();
    // Save with `plan`, which PlanSave has just made, with nothing changed since.
    Status Save(const SavePlan& plan);
    // After a plan's change was committed: the lists, the bookkeeping and
    // what the editor takes as read.
    void CompleteSave(const SavePlan& plan);
    // The name of the step a save makes: "Save 01A BROCK", or "Import" after an import.
    std::string SaveLabel() const;
    void MarkImported() { m_imported = true; }
    // True when a save would change the ROM, or a repoint is pending.
    bool HasUnsavedEdits() const;
    // The members (0-based) whose species or level is 0: no Pokemon the game can use.
    std::vector<int> MembersWithoutPokemon() const {
        return tolvane::MembersWithoutPokemon(Edited());
    }
    // The shown trainer as typed values, with what the boxes hold committed.
    Trainer Edited() const;

    // The list index an entry of the class list stands for ("no selection"
    // keeps the record's own class).
    int EffectiveClass() const;

  private:
    void SetSelectionIfListed(int& selection, int index, size_t listSize);
    void DrawSprite(int32_t number);
    void ApplyShowSlotValues(int slot, int type);
    // The values of `slot` in layout `type` as the boxes take them.
    MemberView ValuesOf(const PartySlot& slot, int type) const;
    // The rules that follow a change of a number box, whichever form changed it.
    void SpriteChanged();
    void PartySizeChanged();
    void LevelChanged();
    void AiValueChanged();
    int32_t m_index = -1;
    TrainerRecord m_record;
    Party m_party{};
    // While a trainer is being shown, the boxes' rules change only what they show.
    bool m_loading = false;
    bool m_hasRom = false;
    Status m_loadStatus;
    RomCommitter m_committer;
    // The trainer as the ROM held it when read or last saved, with its bytes.
    StoredTrainer m_read;
    // Counts the times m_read was taken anew: edits marked under another
    // count were made on another baseline.
    uint64_t m_readSerial = 0;
    bool m_imported = false;
    OpenedRom m_opened;
    RomOpener m_opener;
    EditorView m_view;
    mutable SpriteImage m_picture;
    mutable uint64_t m_pictureSerial = 0;
    mutable std::optional<int32_t> m_pendingSprite; // drawn when the picture is asked for
};

} // namespace tolvane
