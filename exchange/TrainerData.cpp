/*
 * Builds, checks and reads the .tvd trainer file. ExportTrainerData lays out the bytes in order: a
 * western 40-byte record, the money rate at byte 40, the class name in bytes 41 to 53, then the
 * members in the layout of the party type. CheckTrainerData holds every rule a file must meet.
 * ClassDataChange and ImportTrainerData both run it first, so neither one reads past the bytes or
 * outside the ROM's lists. Files reach the disk and come back only through WriteTrainerDataFile
 * and ReadTrainerDataFile.
 */
#include "exchange/TrainerData.h"

#include "rom/Pointers.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <algorithm>
#include <cstring>

namespace tolvane {

namespace {

// ReadTrainerDataFile checks the length against this before it allocates anything, so a very large
// file is refused without being read.
constexpr size_t kMaxTrainerDataFile = 64 * 1024;

// Encodes a name into a zero-filled field; a text longer than the field is
// cut so that the field still ends with its terminator.
void EncodeField(std::u16string_view text, std::span<uint8_t> field) {
    // Zero-filling first means that a short name leaves zeros after its terminator, so two exports
    // of the same trainer give the same bytes.
    std::fill(field.begin(), field.end(), uint8_t{0});
    std::u16string terminated(text);
    terminated += u"\\x";
    // EncodeText's result is compared with the field size. A larger result means the text was cut,
    // and the last byte is then set to 0xFF so that the cut field still ends as the existing
    // comment requires.
    if (EncodeText(terminated, field) > field.size()) field.back() = 0xFF;
}

} // namespace

Result<std::vector<uint8_t>> ExportTrainerData(const Trainer& trainer) {
    const TrainerRecord& current = trainer.Record;
    const int type = trainer.PartyType();
    // Without a layout the members cannot be written, and a file of another
    // type would read back as members the trainer never had.
    if (!IsKnownPartyType(type))
        return MakeError(Errc::NotSupported, "Trainer " + ToHexLowDigits(trainer.Index, 3) +
                                                 " has party type " + std::to_string(type) +
                                                 ", which no trainer file can hold (0 to 3).");
    // The record's count and the members written must agree, or CheckTrainerData would refuse the
    // file on size. A count above kMaxPartySlots is therefore stored as kMaxPartySlots, and a
    // negative count is stored as 0.
    const int32_t count = std::clamp(trainer.PartyCount(), 0, kMaxPartySlots);
    // The vector starts as the zeroed 54-byte header. The record is copied over its first bytes,
    // then the rate and class name are written, and the members are appended after it.
    std::vector<uint8_t> bytes(kTrainerDataHeaderSize);

    // The file's record is the western one, in Japanese ROMs too.
    TrainerRecord record(false);
    record.SetPartyType(static_cast<uint8_t>(type));
    record.SetTrainerClass(current.TrainerClass());
    // Music() is used instead of the record's combined byte, so the gender bit never reaches the
    // file.
    record.SetMusicAndGender(static_cast<uint8_t>(trainer.Music()));
    record.SetSprite(current.Sprite());
    // The name is decoded in the ROM's own encoding and encoded again as western text, so a
    // Japanese ROM's name still fills the western field.
    EncodeField(DecodeText(current.Name(), current.IsJapanese()), record.Name());
    for (int i = 0; i < 4; ++i)
        record.SetItem(i, current.Item(i));
    record.SetDualBattle(trainer.DoubleBattle() ? 1u : 0u);
    record.SetUnknown(current.Unknown());
    record.SetPartyCount(count);
    const auto offset = trainer.PartyOffset();
    // A trainer without a party offset gets pointer 0.
    record.SetPartyPointer(offset ? OffsetToPointer(static_cast<int32_t>(*offset)) : 0);
    std::copy(record.Bytes().begin(), record.Bytes().end(), bytes.begin());

    bytes[40] = trainer.MoneyRate;
    EncodeField(trainer.ClassName, std::span(bytes).subspan(41, kClassNameSize));

    // EncodeParty gets the clamped count, so the members appended match the count the record
    // carries.
    const auto members = EncodeParty(type, count, trainer.Members);
    bytes.insert(bytes.end(), members.begin(), members.end());
    return bytes;
}

Status CheckTrainerData(const OpenedRom& rom, std::span<const uint8_t> bytes) {
    auto refuse = [&](const std::string& why) {
        return MakeError(Errc::InvalidArgument, "This is no valid trainer file: " + why + ".");
    };
    const std::string size = std::to_string(bytes.size()) + " bytes";
    // This check comes first because the copy below reads kTrainerSize bytes, which is fewer than
    // the 54-byte header.
    if (bytes.size() < kTrainerDataHeaderSize)
        return refuse("it has " + size + ", and a trainer file has at least " +
                      std::to_string(kTrainerDataHeaderSize));
    TrainerRecord record(false);
    std::copy_n(bytes.begin(), kTrainerSize, record.Bytes().begin());
    const int type = record.PartyType();
    // The order of the checks matters: the type and the count must be valid before EntrySize and
    // the expected size can be worked out from them.
    const int64_t count = static_cast<int32_t>(record.PartyCount());
    if (!IsKnownPartyType(type))
        return refuse("its party type is " + std::to_string(type) + ", not 0 to 3");
    if (count < 0 || count > kMaxPartySlots)
        return refuse("its party count is " + std::to_string(count) + ", not 0 to " +
                      std::to_string(kMaxPartySlots));
    // The size is exact, so trailing or missing bytes both fail. For example, an entry size of 8
    // with a count of 3 expects 54 + 24 = 78 bytes.
    const size_t expected =
        kTrainerDataHeaderSize + static_cast<size_t>(EntrySize(type)) * static_cast<size_t>(count);
    if (bytes.size() != expected)
        return refuse("it has " + size + ", but a trainer file of party type " +
                      std::to_string(type) + " with " + std::to_string(count) +
                      (count == 1 ? " member has " : " members has ") + std::to_string(expected));
    const RomLists& lists = rom.Lists;
    // Checking the class against the list size here is what allows ImportTrainerData and
    // ClassDataChange to index Classes with it directly.
    if (record.TrainerClass() >= lists.Classes.size())
        return refuse("its class " + std::to_string(record.TrainerClass()) +
                      " is not in this ROM's class list (0 to " +
                      std::to_string(static_cast<int64_t>(lists.Classes.size()) - 1) + ")");
    for (int i = 0; i < 4; ++i)
        if (record.Item(i) >= lists.Items.size())
            return refuse("its item " + std::to_string(i + 1) + " is " +
                          std::to_string(record.Item(i)) + ", not in this ROM's item list (0 to " +
                          std::to_string(static_cast<int64_t>(lists.Items.size()) - 1) + ")");
    // The sprite is checked against the profile's MaxSprite, not against a list.
    if (record.Sprite() > rom.Rom.Profile.MaxSprite)
        return refuse("its sprite " + std::to_string(record.Sprite()) +
                      " is not one of this ROM's sprites (0 to " +
                      std::to_string(rom.Rom.Profile.MaxSprite) + ")");
    return {};
}

std::optional<SharedClassChange> ClassDataChange(RomFile& file, const OpenedRom& opened,
                                                 int32_t trainer, std::span<const uint8_t> bytes) {
    // An invalid file and a file that changes nothing both give nullopt, so the caller cannot tell
    // the two apart from the result.
    if (!CheckTrainerData(opened, bytes)) return std::nullopt;
    const LoadedRom& rom = opened.Rom;
    SharedClassChange change;
    change.Class = bytes[1]; // the record's class
    const auto cls = static_cast<size_t>(change.Class);
    // A Japanese ROM shows its own class names: the file's is never taken.
    change.Name = !rom.IsJapanese() &&
                  DecodeText(bytes.subspan(41, kClassNameSize), false) != opened.Lists.Classes[cls];
    // The money rate is compared in Japanese ROMs too; only the name comparison is skipped for
    // them.
    change.MoneyRate = bytes[40] != FindMoneyRate(rom.MoneyTable, change.Class);
    if (!change.Name && !change.MoneyRate) return std::nullopt;
    const int32_t count = rom.MaxTrainer() + 1;
    const int32_t size = rom.TrainerSize();
    // If the trainer count is negative, std::max turns it into an empty table, and the loop below
    // then runs zero times.
    std::vector<uint8_t> table(static_cast<size_t>(std::max(count, 0)) * static_cast<size_t>(size));
    // The whole trainer table is read in one call. Each record is TrainerSize bytes long, and byte
    // 1 of each one is its class. The trainer being imported into is skipped. If the read fails,
    // Sharers stays empty.
    if (file.Read(rom.TrainerOffset, table))
        for (int32_t i = 0; i < count; ++i)
            if (i != trainer &&
                table[static_cast<size_t>(i) * static_cast<size_t>(size) + 1] == change.Class)
                change.Sharers.push_back(i);
    return change;
}

std::string SharedClassText(const RomLists& lists, const SharedClassChange& change) {
    std::string text = "class " + std::to_string(change.Class);
    // A class number past the list is shown without a name rather than indexing outside the list.
    if (const auto cls = static_cast<size_t>(change.Class); cls < lists.Classes.size())
        text += " (" + ToUtf8(lists.Classes[cls]) + ")";
    // With sharers, the labels are joined by commas, for example "class 5, shared with A, B".
    if (change.Sharers.empty()) return text + ", which no other trainer has";
    text += ", shared with ";
    for (size_t i = 0; i < change.Sharers.size(); ++i)
        text += (i ? ", " : "") + TrainerLabel(lists, change.Sharers[i]);
    return text;
}

Result<Trainer> ImportTrainerData(const OpenedRom& rom, const Trainer& into, const PartyRoom& room,
                                  std::span<const uint8_t> bytes, ClassData classData) {
    // A file that fails the check is refused with the check's own error, before any field is read.
    if (auto s = CheckTrainerData(rom, bytes); !s) return s.error();
    TrainerRecord file(false);
    std::copy_n(bytes.begin(), kTrainerSize, file.Bytes().begin());
    const auto head = bytes.first(kTrainerDataHeaderSize);
    const bool jp = rom.Rom.IsJapanese();
    // The edits go into a copy, so `into` is left as it was if the caller drops the result.
    Trainer t = into;
    TrainerRecord& r = t.Record;

    // The party type is taken as read: the members are in its layout.
    const int type = file.PartyType();
    r.SetPartyType(static_cast<uint8_t>(type));
    // The class (the file's is one the ROM lists) brings the ROM's name and
    // rate for it; a rate no money box holds (no table) keeps the one shown.
    const int cls = file.TrainerClass();
    r.SetTrainerClass(static_cast<uint8_t>(cls));
    // The index is in bounds because CheckTrainerData already held the class against this same
    // list.
    t.ClassName = rom.Lists.Classes[static_cast<size_t>(cls)];
    if (const uint8_t rate = FindMoneyRate(rom.Rom.MoneyTable, cls); kMoneyRateRange.Holds(rate))
        t.MoneyRate = rate;
    // The file's music byte carries no gender: the trainer keeps its own.
    // A byte above the music range keeps the trainer's music.
    if (kMusicRange.Holds(file.MusicAndGender()))
        r.SetMusicAndGender(static_cast<uint8_t>(file.MusicAndGender() | (t.Female() ? 0x80 : 0)));
    r.SetSprite(file.Sprite());
    if (!jp) {
        // An empty name in the file leaves the trainer's name as it was.
        if (const std::u16string name = DecodeText(file.Name(), false); !name.empty())
            SetTrainerName(r, name);
        // With Change, the file's class name replaces the ROM's name set above; in a Japanese ROM
        // the ROM's name always stays.
        if (classData == ClassData::Change)
            t.ClassName = DecodeText(head.subspan(41, kClassNameSize), false);
    }
    for (int i = 0; i < 4; ++i)
        r.SetItem(i, file.Item(i));
    r.SetUnknown(file.Unknown());
    // The file's rate is taken only when it lies in kMoneyRateRange; otherwise the rate chosen
    // above stays.
    if (classData == ClassData::Change && kMoneyRateRange.Holds(head[40])) t.MoneyRate = head[40];

    // The party address stays the trainer's own: the file's names where the
    // exported trainer's party lay, which in this ROM is another trainer's
    // party or unrelated bytes.
    const int32_t count = file.PartyCount();
    // SetPartyCount receives `room`, so a count larger than the trainer's room is still applied,
    // and NeedsRepoint then reports it.
    SetPartyCount(t, room, count);
    // Double battles need two or more members, so with a count below 2 the flag is cleared
    // whatever the file holds.
    r.SetDualBattle(count >= 2 && file.DualBattle() != 0 ? 1u : 0u);
    const size_t entry = static_cast<size_t>(EntrySize(type));
    // Member m is read at offset 54 + entry × m. The number of members read comes from
    // PartyMembersToTransfer rather than from count alone.
    for (int m = 0; m < PartyMembersToTransfer(count); ++m)
        DecodePartyEntry(bytes.data() + kTrainerDataHeaderSize + entry * static_cast<size_t>(m),
                         type, t.Members[static_cast<size_t>(m)]);
    return t;
}

std::string DefaultExportName(std::u16string_view trainerName, int32_t index) {
    std::string name = ToUtf8(trainerName);
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes, DEL and the characters that file names on Windows forbid become "_".
        // Bytes from 0x80 upward, which UTF-8 uses for non-ASCII characters, are kept, so "A/B"
        // becomes "A_B".
        if (u < 0x20 || u == 0x7F || std::strchr("/\\:*?\"<>|", c)) c = '_';
    }
    // A name of only "." or ".." would otherwise name the current or the parent directory.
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
    // The buffer is sized from the length only after the 64 KiB check, so the conversion to size_t
    // cannot overflow.
    std::vector<uint8_t> bytes(static_cast<size_t>((*file)->Length()));
    if (auto s = (*file)->Read(0, bytes); !s) return s.error();
    return bytes;
}

} // namespace tolvane
