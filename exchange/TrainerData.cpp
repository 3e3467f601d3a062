#include "exchange/TrainerData.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <cstring>

namespace tolvane {

namespace {

constexpr size_t kMaxTrainerDataFile = 64 * 1024;

// Encodes a name into a zero-filled field; a text longer than the field is
// cut so that the field still ends with its terminator.
void EncodeField(std::u16string_view text, std::span<uint8_t> field) {
    std::fill(field.begin(), field.end(), uint8_t{0});
    std::u16string terminated(text);
    terminated += u"\\x";
    if (EncodeText(terminated, field) > field.size()) field.back() = 0xFF;
}

} // namespace

std::vector<uint8_t> ExportTrainerData(const TrainerEditor& editor) {
    const EditorView& v = editor.View();
    const TrainerRecord& current = editor.CurrentTrainer;
    const int type = v.PartyType;
    const int32_t count = std::clamp(editor.PartySizeNumber(), 0, kMaxPartySlots);
    std::vector<uint8_t> bytes(kTrainerDataHeaderSize);

    TrainerRecord record(false);
    record.SetPartyType(static_cast<uint8_t>(type));
    record.SetTrainerClass(static_cast<uint8_t>(editor.EffectiveClass()));
    record.SetMusicAndGender(
        static_cast<uint8_t>(v.Music.Number().value_or(v.Music.Value()) & 0x7F));
    record.SetSprite(static_cast<uint8_t>(v.Sprite.Number().value_or(v.Sprite.Value())));
    EncodeField(v.TrainerName, record.Name());
    for (int i = 0; i < 4; ++i) {
        const int item = v.Items[static_cast<size_t>(i)];
        record.SetItem(i, item >= 0 ? static_cast<uint16_t>(item) : current.Item(i));
    }
    record.SetDualBattle(v.DualChecked ? 1u : 0u);
    const auto unknown = ParseDecimal(v.Unknown);
    record.SetUnknown(unknown && *unknown >= INT32_MIN && *unknown <= UINT32_MAX
                          ? static_cast<uint32_t>(*unknown)
                          : current.Unknown());
    record.SetPartyCount(count);
    const auto offset = ParseHex(v.PartyAddress);
    record.SetPartyPointer(
        offset && *offset <= INT32_MAX ? OffsetToPointer(static_cast<int32_t>(*offset)) : 0);
    std::copy(record.Bytes().begin(), record.Bytes().end(), bytes.begin());

    bytes[40] = static_cast<uint8_t>(v.MoneyRate.Number().value_or(v.MoneyRate.Value()));
    EncodeField(v.ClassText, std::span(bytes).subspan(41, kClassNameSize));

    const auto members = EncodeParty(type, count, editor.CurrentParty);
    bytes.insert(bytes.end(), members.begin(), members.end());
    return bytes;
}

Status CheckTrainerData(const TrainerEditor& editor, std::span<const uint8_t> bytes) {
    auto refuse = [&](const std::string& why) {
        return MakeError(Errc::InvalidArgument, "This is no valid trainer file: " + why + ".");
    };
    const std::string size = std::to_string(bytes.size()) + " bytes";
    if (bytes.size() < kTrainerDataHeaderSize)
        return refuse("it has " + size + ", and a trainer file has at least " +
                      std::to_string(kTrainerDataHeaderSize));
    TrainerRecord record(false);
    std::copy_n(bytes.begin(), kTrainerSize, record.Bytes().begin());
    const int type = record.PartyType();
    const int64_t count = static_cast<int32_t>(record.PartyCount());
    if (!IsKnownPartyType(type))
        return refuse("its party type is " + std::to_string(type) + ", not 0 to 3");
    if (count < 0 || count > kMaxPartySlots)
        return refuse("its party count is " + std::to_string(count) + ", not 0 to " +
                      std::to_string(kMaxPartySlots));
    const size_t expected =
        kTrainerDataHeaderSize + static_cast<size_t>(EntrySize(type)) * static_cast<size_t>(count);
    if (bytes.size() != expected)
        return refuse("it has " + size + ", but a trainer file of party type " +
                      std::to_string(type) + " with " + std::to_string(count) +
                      (count == 1 ? " member has " : " members has ") + std::to_string(expected));
    const RomLists& lists = editor.Lists();
    if (record.TrainerClass() >= lists.Classes.size())
        return refuse("its class " + std::to_string(record.TrainerClass()) +
                      " is not in this ROM's class list (0 to " +
                      std::to_string(static_cast<int64_t>(lists.Classes.size()) - 1) + ")");
    for (int i = 0; i < 4; ++i)
        if (record.Item(i) >= lists.Items.size())
            return refuse("its item " + std::to_string(i + 1) + " is " +
                          std::to_string(record.Item(i)) + ", not in this ROM's item list (0 to " +
                          std::to_string(static_cast<int64_t>(lists.Items.size()) - 1) + ")");
    if (record.Sprite() > editor.Rom().Profile.MaxSprite)
        return refuse("its sprite " + std::to_string(record.Sprite()) +
                      " is not one of this ROM's sprites (0 to " +
                      std::to_string(editor.Rom().Profile.MaxSprite) + ")");
    return {};
}

std::optional<SharedClassChange> ClassDataChange(const TrainerEditor& editor,
                                                 std::span<const uint8_t> bytes) {
    if (!CheckTrainerData(editor, bytes)) return std::nullopt;
    SharedClassChange change;
    change.Class = bytes[1]; // the record's class
    const auto cls = static_cast<size_t>(change.Class);
    // A Japanese ROM shows its own class names: the file's is never taken.
    change.Name = !editor.Rom().IsJapanese() && DecodeText(bytes.subspan(41, kClassNameSize),
                                                           false) != editor.Lists().Classes[cls];
    change.MoneyRate = bytes[40] != editor.FindMoneyRate(change.Class);
    if (!change.Name && !change.MoneyRate) return std::nullopt;
    const LoadedRom& rom = editor.Rom();
    const int32_t count = rom.MaxTrainer() + 1;
    const int32_t size = rom.TrainerSize();
    std::vector<uint8_t> table(static_cast<size_t>(std::max(count, 0)) * static_cast<size_t>(size));
    if (auto file = editor.Opener() ? editor.Opener()(OpenMode::Read)
                                    : Result<std::shared_ptr<RomFile>>(Error{});
        file && (*file)->Read(rom.TrainerOffset, table))
        for (int32_t i = 0; i < count; ++i)
            if (i != editor.CurrentTrainerIndex &&
                table[static_cast<size_t>(i) * static_cast<size_t>(size) + 1] == change.Class)
                change.Sharers.push_back(i);
    return change;
}

std::string SharedClassText(const TrainerEditor& editor, const SharedClassChange& change) {
    std::string text = "class " + std::to_string(change.Class);
    if (const auto cls = static_cast<size_t>(change.Class); cls < editor.Lists().Classes.size())
        text += " (" + ToUtf8(editor.Lists().Classes[cls]) + ")";
    if (change.Sharers.empty()) return text + ", which no other trainer has";
    text += ", shared with ";
    for (size_t i = 0; i < change.Sharers.size(); ++i)
        text += (i ? ", " : "") + TrainerLabel(editor.Lists(), change.Sharers[i]);
    return text;
}

Status ImportTrainerData(TrainerEditor& editor, std::span<const uint8_t> bytes,
                         ClassData classData) {
    if (auto s = CheckTrainerData(editor, bytes); !s) return s;
    TrainerRecord record(false);
    std::copy_n(bytes.begin(), kTrainerSize, record.Bytes().begin());
    const auto head = bytes.first(kTrainerDataHeaderSize);
    const bool jp = editor.Rom().IsJapanese();

    const int type = record.PartyType();
    const int members = PartyMembersToTransfer(record.PartyCount());
    const size_t entry = static_cast<size_t>(EntrySize(type));
    const auto readMembers = [&] {
        for (int m = 0; m < members; ++m)
            DecodePartyEntry(bytes.data() + kTrainerDataHeaderSize + entry * static_cast<size_t>(m),
                             type, editor.CurrentParty[static_cast<size_t>(m)]);
    };
    readMembers();

    // The party type is taken as read: the members are already in its layout.
    editor.CurrentTrainer.SetPartyType(static_cast<uint8_t>(type));
    editor.ImportPartyType(type);
    editor.SelectClass(record.TrainerClass());
    editor.SetMusic(ToDecimalU(record.MusicAndGender()));
    editor.SetSprite(ToDecimalU(record.Sprite()));
    if (!jp) {
        editor.SetTrainerName(DecodeText(record.Name(), false));
        // Selecting the class showed the ROM's name and rate for it.
        if (classData == ClassData::Change)
            editor.SetClassText(DecodeText(head.subspan(41, kClassNameSize), false));
    }
    for (int i = 0; i < 4; ++i)
        editor.SelectItem(i, record.Item(i));
    editor.SetDualBattle(record.DualBattle() != 0);
    editor.SetUnknown(ToDecimalU(static_cast<int32_t>(record.Unknown())));
    editor.SetPartySize(ToDecimalU(record.PartyCount()));
    if (classData == ClassData::Change) editor.SetMoneyRate(ToDecimalU(head[40]));
    // The party address stays the trainer's own: the file's names where the
    // exported trainer's party lay, which in this ROM is another trainer's
    // party or unrelated bytes.
    // Showing a slot of a trainer that had no party clears that slot; the
    // imported members are the file's, so they are put back as read.
    readMembers();
    editor.UpdatePrizeMoney();
    return {};
}

std::string DefaultExportName(std::u16string_view trainerName, int32_t index) {
    std::string name = ToUtf8(trainerName);
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c)) c = '_';
    }
    if (name == "." || name == "..") name = "_";
    return name + "_" + ToHexLowDigits(index, 3) + ".tvd";
}

Status WriteTrainerDataFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileAtomically(path, bytes);
}

Result<std::vector<uint8_t>> ReadTrainerDataFile(const std::string& path) {
    auto file = DiskRomFile::Open(path, OpenMode::Read);
    if (!file) return file.error();
    if ((*file)->Length() > static_cast<int64_t>(kMaxTrainerDataFile))
        return MakeError(Errc::TooLarge, path + " is too large to be a trainer data file.");
    std::vector<uint8_t> bytes(static_cast<size_t>((*file)->Length()));
    if (auto s = (*file)->Read(0, bytes); !s) return s.error();
    return bytes;
}

} // namespace tolvane
