#pragma once
// Patches: the difference between a clean ROM and a changed one, in the two
// formats that patching tools apply. BPS carries any size and checks the
// source, the result and itself with CRC-32s; IPS is the older format that
// many tools still expect, and reaches only the first 16 MiB.
#include "rom/Error.h"
#include "rom/GameProfile.h"
#include "rom/RomDocument.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tolvane {

// An IPS record offset has three bytes.
inline constexpr int64_t kIpsReach = 0x1000000;

// The bytes a patch writes: runs of target bytes that differ from the source
// at the same offset, and everything past the source's end as one more run.
std::vector<ByteRange> PatchedRanges(std::span<const uint8_t> source,
                                     std::span<const uint8_t> target);

// A BPS patch that turns `source` into `target`.
Result<std::vector<uint8_t>> MakeBpsPatch(std::span<const uint8_t> source,
                                          std::span<const uint8_t> target);

// An IPS patch that turns `source` into `target`; a target larger than
// kIpsReach fails with Errc::TooLarge.
Result<std::vector<uint8_t>> MakeIpsPatch(std::span<const uint8_t> source,
                                          std::span<const uint8_t> target);

// A patch made from two different games would turn one into a broken copy of
// the other: both ROMs must be supported and carry the same game code. The
// names are the ones the user gave, for the message.
Status CheckSameGame(const RomHeader& clean, const std::string& cleanName,
                     const RomHeader& modified, const std::string& modifiedName);

enum class PatchFormat { Bps, Ips };

struct PatchSummary {
    int64_t Bytes = 0; // of the patch file
    size_t Ranges = 0; // changed ranges it carries
};

struct MadePatch {
    std::vector<uint8_t> Bytes;
    PatchSummary Summary;
};
// Makes the patch that turns the ROM at `cleanPath` into the one at
// `modifiedPath`, as WritePatchFile does, and keeps it in memory.
Result<MadePatch> MakePatchFromFiles(const std::string& cleanPath, const std::string& modifiedPath,
                                     PatchFormat format);

// Makes the patch that turns the ROM at `cleanPath` into the one at
// `modifiedPath` and writes it to `outPath` whole (a temporary file renamed
// over it). Both must be regular files of at most 32 MiB and the same game;
// an output that is either ROM, under any name, is refused.
Result<PatchSummary> WritePatchFile(const std::string& cleanPath, const std::string& modifiedPath,
                                    const std::string& outPath, PatchFormat format);

} // namespace tolvane
