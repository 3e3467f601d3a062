#include "exchange/Patch.h"

#include "rom/LoadedRom.h"
#include "rom/RomFile.h"

#include <algorithm>
#include <zlib.h>

namespace tolvane {

namespace {

// A run of at least this many equal bytes is written as one byte repeated:
// the space an expanded ROM gains is mostly one filler byte, and would
// otherwise be carried byte for byte.
constexpr size_t kMinRun = 16;
// An IPS record holds at most 0xFFFF bytes, and a record offset whose three
// bytes spell "EOF" would read as the end of the patch.
constexpr size_t kIpsRecordMax = 0xFFFF;
constexpr size_t kIpsEofOffset = 0x454F46;

// A piece of the target that a patch writes: its bytes, or End - Begin
// copies of target[Begin].
struct Piece {
    size_t Begin = 0, End = 0;
    bool Run = false;
};

std::vector<Piece> Pieces(std::span<const uint8_t> source, std::span<const uint8_t> target) {
    std::vector<Piece> pieces;
    for (const ByteRange& range : PatchedRanges(source, target)) {
        const auto begin = static_cast<size_t>(range.Offset);
        const auto end = begin + static_cast<size_t>(range.Length);
        size_t literal = begin;
        for (size_t i = begin; i < end;) {
            size_t j = i + 1;
            while (j < end && target[j] == target[i])
                ++j;
            if (j - i >= kMinRun) {
                if (literal < i) pieces.push_back({literal, i, false});
                pieces.push_back({i, j, true});
                literal = j;
            }
            i = j;
        }
        if (literal < end) pieces.push_back({literal, end, false});
    }
    return pieces;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
    return static_cast<uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[4];
    PutU32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void PutBe(std::vector<uint8_t>& out, size_t value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Seven bits a byte, the last byte flagged. Each byte that follows stands
// for one more, so that no number has two encodings.
void PutBpsNumber(std::vector<uint8_t>& out, uint64_t value) {
    for (;;) {
        const auto low = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.push_back(static_cast<uint8_t>(0x80 | low));
            return;
        }
        out.push_back(low);
        --value;
    }
}

enum class BpsAction : uint64_t { SourceRead = 0, TargetRead = 1, TargetCopy = 3 };

void PutBpsAction(std::vector<uint8_t>& out, BpsAction action, size_t length) {
    PutBpsNumber(out, (uint64_t{length - 1} << 2) | static_cast<uint64_t>(action));
}

} // namespace

std::vector<ByteRange> PatchedRanges(std::span<const uint8_t> source,
                                     std::span<const uint8_t> target) {
    const size_t common = std::min(source.size(), target.size());
    std::vector<ByteRange> ranges = ChangedRanges(source.first(common), target.first(common));
    const auto commonEnd = static_cast<int64_t>(common);
    const auto end = static_cast<int64_t>(target.size());
    if (end > commonEnd) {
        if (!ranges.empty() && ranges.back().Offset + ranges.back().Length == commonEnd)
            ranges.back().Length = end - ranges.back().Offset;
        else
            ranges.push_back({commonEnd, end - commonEnd});
    }
    return ranges;
}

Result<std::vector<uint8_t>> MakeBpsPatch(std::span<const uint8_t> source,
                                          std::span<const uint8_t> target) {
    std::vector<uint8_t> out{'B', 'P', 'S', '1'};
    PutBpsNumber(out, source.size());
    PutBpsNumber(out, target.size());
    PutBpsNumber(out, 0); // no metadata
    size_t at = 0;        // the next target byte to write
    size_t copyFrom = 0;  // where the applier's target copy pointer stands
    for (const Piece& piece : Pieces(source, target)) {
        if (at < piece.Begin) PutBpsAction(out, BpsAction::SourceRead, piece.Begin - at);
        if (piece.Run) {
            // The byte once, then a copy of the target from that byte on:
            // each byte copied is the one written just before it.
            PutBpsAction(out, BpsAction::TargetRead, 1);
            out.push_back(target[piece.Begin]);
            PutBpsAction(out, BpsAction::TargetCopy, piece.End - piece.Begin - 1);
            const bool back = piece.Begin < copyFrom;
            const size_t distance = back ? copyFrom - piece.Begin : piece.Begin - copyFrom;
            PutBpsNumber(out, (uint64_t{distance} << 1) | (back ? 1 : 0));
            copyFrom = piece.End - 1;
        } else {
            PutBpsAction(out, BpsAction::TargetRead, piece.End - piece.Begin);
            out.insert(out.end(), target.begin() + static_cast<ptrdiff_t>(piece.Begin),
                       target.begin() + static_cast<ptrdiff_t>(piece.End));
        }
        at = piece.End;
    }
    // What is left lies within the source (the target's new bytes are a piece).
    if (at < target.size()) PutBpsAction(out, BpsAction::SourceRead, target.size() - at);
    PutLe32(out, Crc32(source));
    PutLe32(out, Crc32(target));
    const uint32_t patchCrc = Crc32(out);
    PutLe32(out, patchCrc);
    return out;
}

Result<std::vector<uint8_t>> MakeIpsPatch(std::span<const uint8_t> source,
                                          std::span<const uint8_t> target) {
    if (target.size() > static_cast<size_t>(kIpsReach))
        return MakeError(Errc::TooLarge,
                         "The modified ROM has " + std::to_string(target.size()) +
                             " bytes, more than the 16 MiB an IPS patch reaches; make a BPS "
                             "patch instead.");
    // A shorter target ends the patch with its size in three bytes.
    const bool truncates = target.size() < source.size();
    if (truncates && target.size() >= static_cast<size_t>(kIpsReach))
        return MakeError(Errc::TooLarge,
                         "An IPS patch cannot cut a ROM to 16 MiB or more; make a BPS patch "
                         "instead.");

    std::vector<uint8_t> out{'P', 'A', 'T', 'C', 'H'};
    auto record = [&](size_t offset, size_t size) {
        PutBe(out, offset, 3);
        PutBe(out, size, 2);
        out.insert(out.end(), target.begin() + static_cast<ptrdiff_t>(offset),
                   target.begin() + static_cast<ptrdiff_t>(offset + size));
    };
    for (const Piece& piece : Pieces(source, target)) {
        for (size_t at = piece.Begin; at < piece.End;) {
            if (piece.Run && at != kIpsEofOffset) {
                // A record of size 0: a count and the byte to repeat.
                const size_t count = std::min(piece.End - at, kIpsRecordMax);
                PutBe(out, at, 3);
                PutBe(out, 0, 2);
                PutBe(out, count, 2);
                out.push_back(target[at]);
                at += count;
                continue;
            }
            // A record that would begin at "EOF" begins a byte earlier, with
            // the target's byte there (written again if it was already).
            const size_t from = at == kIpsEofOffset ? at - 1 : at;
            const size_t to = piece.Run ? at + 1 : std::min(piece.End, from + kIpsRecordMax);
            record(from, to - from);
            at = to;
        }
    }
    out.insert(out.end(), {'E', 'O', 'F'});
    if (truncates) PutBe(out, target.size(), 3);
    return out;
}

Status CheckSameGame(const RomHeader& clean, const std::string& cleanName,
                     const RomHeader& modified, const std::string& modifiedName) {
    if (!SelectGameProfile(clean))
        return MakeError(Errc::NotSupported, cleanName + ": " + kNotSupportedMessage);
    if (!SelectGameProfile(modified))
        return MakeError(Errc::NotSupported, modifiedName + ": " + kNotSupportedMessage);
    if (clean.Code() != modified.Code())
        return MakeError(Errc::InvalidArgument, cleanName + " is a ROM of another game (" +
                                                    clean.Code() + ") than " + modifiedName + " (" +
                                                    modified.Code() + "); no patch was made.");
    return {};
}

namespace {

// A whole ROM image and its header, from a regular file only.
Result<std::vector<uint8_t>> ReadRomImage(const std::string& path, RomHeader& header) {
    auto file = DiskRomFile::Open(path, OpenMode::Read);
    if (!file) return file.error();
    if ((*file)->Length() > kMaxRomImage)
        return MakeError(Errc::TooLarge, path + kLargerThanRomText);
    std::vector<uint8_t> bytes(static_cast<size_t>((*file)->Length()));
    if (auto s = (*file)->Read(0, bytes); !s) return s.error();
    header = ReadRomHeader(**file);
    return bytes;
}

} // namespace

Result<MadePatch> MakePatchFromFiles(const std::string& cleanPath, const std::string& modifiedPath,
                                     PatchFormat format) {
    RomHeader cleanHeader, modifiedHeader;
    auto clean = ReadRomImage(cleanPath, cleanHeader);
    if (!clean) return clean.error();
    auto modified = ReadRomImage(modifiedPath, modifiedHeader);
    if (!modified) return modified.error();
    if (auto s = CheckSameGame(cleanHeader, cleanPath, modifiedHeader, modifiedPath); !s)
        return s.error();
    auto patch = format == PatchFormat::Bps ? MakeBpsPatch(*clean, *modified)
                                            : MakeIpsPatch(*clean, *modified);
    if (!patch) return patch.error();
    const PatchSummary summary{static_cast<int64_t>(patch->size()),
                               PatchedRanges(*clean, *modified).size()};
    return MadePatch{std::move(*patch), summary};
}

Result<PatchSummary> WritePatchFile(const std::string& cleanPath, const std::string& modifiedPath,
                                    const std::string& outPath, PatchFormat format) {
    auto made = MakePatchFromFiles(cleanPath, modifiedPath, format);
    if (!made) return made.error();
    for (const std::string& rom : {cleanPath, modifiedPath})
        if (IsSameFile(outPath, rom))
            return MakeError(Errc::InvalidArgument,
                             "Cannot write " + outPath + ": it is the ROM " + rom + " itself.");
    if (auto s = WriteFileAtomically(outPath, made->Bytes); !s) return s.error();
    return made->Summary;
}

} // namespace tolvane
