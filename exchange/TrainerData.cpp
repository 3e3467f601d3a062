#include "exchange/TrainerData.h"

#include "app/Pointers.h"
#include "text/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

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
    const int type = v.AttackType;
    const int32_t count = std::clamp(editor.AmountNumber(), 0, kMaxPartySlots);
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
    const auto offset = ParseHex(v.PokemonOffset);
    record.SetPartyPointer(
        offset && *offset <= INT32_MAX ? OffsetToPointer(static_cast<int32_t>(*offset)) : 0);
    std::copy(record.Bytes().begin(), record.Bytes().end(), bytes.begin());

    bytes[40] = static_cast<uint8_t>(v.MoneyRate.Number().value_or(v.MoneyRate.Value()));
    EncodeField(v.ClassText, std::span(bytes).subspan(41, kClassNameSize));

    const auto members = EncodeParty(type, count, editor.CurrentParty);
    bytes.insert(bytes.end(), members.begin(), members.end());
    return bytes;
}

void ImportTrainerData(TrainerEditor& editor, std::span<const uint8_t> bytes) {
    // A short file reads as if padded with zeros.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    const auto byteAt = [&](size_t i) -> uint8_t { return i < data.size() ? data[i] : 0; };
    std::array<uint8_t, kTrainerDataHeaderSize> head{};
    for (size_t i = 0; i < head.size(); ++i)
        head[i] = byteAt(i);
    TrainerRecord record(false);
    std::copy_n(head.begin(), kTrainerSize, record.Bytes().begin());
    const bool jp = editor.Rom().IsJapanese();

    const int type = record.PartyType();
    const int members = IsKnownPartyType(type) ? PartyMembersToTransfer(record.PartyCount()) : 0;
    const size_t entry = static_cast<size_t>(EntrySize(type));
    const auto readMembers = [&] {
        for (int m = 0; m < members; ++m) {
            uint8_t member[16] = {};
            for (size_t k = 0; k < entry; ++k)
                member[k] = byteAt(kTrainerDataHeaderSize + entry * static_cast<size_t>(m) + k);
            DecodePartyEntry(member, type, editor.CurrentParty[static_cast<size_t>(m)]);
        }
    };
    readMembers();

    // The party type is taken as read: the members are already in its layout.
    editor.CurrentTrainer.SetPartyType(static_cast<uint8_t>(type));
    editor.ImportPartyType(type);
    editor.SelectClass(record.TrainerClass());
    editor.SetMusic(DecimalText(record.MusicAndGender()));
    editor.SetSprite(DecimalText(record.Sprite()));
    if (!jp) {
        editor.SetTrainerName(DecodeText(record.Name(), false));
        editor.SetClassText(
            DecodeText(std::span<const uint8_t>(head).subspan(41, kClassNameSize), false));
    }
    for (int i = 0; i < 4; ++i)
        editor.SelectItem(i, record.Item(i));
    editor.ClickDual(record.DualBattle() != 0);
    editor.SetUnknown(DecimalText(static_cast<int32_t>(record.Unknown())));
    editor.SetAmount(DecimalText(record.PartyCount()));
    editor.SetMoneyRate(DecimalText(head[40]));
    const int32_t pointer = record.PartyPointer();
    editor.SetPokemonOffset(IsRomPointer(pointer) ? HexText(*PointerToOffset(pointer)) : u"0");
    // Showing a slot of a trainer that had no party clears that slot; the
    // imported members are the file's, so they are put back as read.
    readMembers();
    editor.UpdatePrizeMoney();
}

std::string DefaultExportName(std::u16string_view trainerName, int32_t index) {
    std::string name = ToUtf8(trainerName);
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c)) c = '_';
    }
    if (name == "." || name == "..") name = "_";
    return name + "_" + HexPad(index, 3) + ".tvd";
}

Status WriteTrainerDataFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        const int err = errno;
        return MakeError(Errc::OpenFailed,
                         "Cannot write " + path + ": " + std::strerror(err) + ".");
    }
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) return MakeError(Errc::WriteFailed, "Cannot write " + path + ".");
    return {};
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
