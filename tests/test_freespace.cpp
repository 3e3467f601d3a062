// Free-space search: window borders, the zeros past the end of the file, hits
// that do not count, bad arguments, and the same results as a plain byte-by-byte
// scan on many made-up files; the suggestion's alignment and the digits of the
// "New Offset" box.
#include "space/FreeSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

struct Run {
    int32_t Offset;
    int32_t Length;
    uint8_t Value;
};

struct Image {
    int32_t Size;
    std::vector<Run> Runs;
    uint8_t Background = 0x11; // neither fill value
};

std::vector<uint8_t> Build(const Image& image) {
    std::vector<uint8_t> bytes(static_cast<size_t>(image.Size), image.Background);
    for (const Run& r : image.Runs)
        std::fill_n(bytes.begin() + r.Offset, r.Length, r.Value);
    return bytes;
}

struct ScanCase {
    const char* Name;
    Image File;
    int32_t Start;
    int32_t Needed;
    uint8_t Fill;
    int32_t Chunk;
    int32_t Expected;
};

const ScanCase kScanCases[] = {
    // Runs and window borders.
    {"768 bytes over a border: only the second window holds 512",
     {0x30000, {{0x1FF00, 768, 0xFF}}},
     0,
     512,
     0xFF,
     0x10000,
     0x20000},
    {"511 bytes are too few", {0x30000, {{0x5000, 511, 0xFF}}}, 0, 512, 0xFF, 0x10000, 0},
    {"600 bytes split 100/500 by a border",
     {0x30000, {{0x10000 - 100, 600, 0xFF}}},
     0,
     512,
     0xFF,
     0x10000,
     0},
    {"first run of the window wins",
     {0x30000, {{0x3000, 512, 0xFF}, {0x2000, 700, 0xFF}}},
     0,
     512,
     0xFF,
     0x10000,
     0x2000},
    {"first window wins",
     {0x30000, {{0x25000, 512, 0xFF}, {0x12000, 600, 0xFF}}},
     0,
     512,
     0xFF,
     0x10000,
     0x12000},
    {"longer stretch reported at its start",
     {0x30000, {{0x4321, 5000, 0x00}}},
     0,
     512,
     0x00,
     0x10000,
     0x4321},
    {"windows count from start, not from 0",
     {0x8000, {{0x1000, 512, 0xFF}}},
     0x100,
     512,
     0xFF,
     0x1000,
     0},
    {"same run from start 0", {0x8000, {{0x1000, 512, 0xFF}}}, 0, 512, 0xFF, 0x1000, 0x1000},
    {"stretch begun before start is reported at start",
     {0x8000, {{0x0F00, 0x500, 0xFF}}},
     0x1000,
     512,
     0xFF,
     0x10000,
     0x1000},
    {"run right after a shorter stretch",
     {0x8000, {{0x1100, 0x100, 0xFF}, {0x1201, 512, 0xFF}}},
     0,
     512,
     0xFF,
     0x10000,
     0x1201},
    {"other fill bytes do not count", {0x8000, {{0x1000, 0x1000, 0x00}}}, 0, 512, 0xFF, 0x10000, 0},
    {"run as long as the window, aligned",
     {0x2000, {{0x400, 0x200, 0xFF}}},
     0,
     0x200,
     0xFF,
     0x200,
     0x400},
    {"run as long as the window, one byte off",
     {0x2000, {{0x401, 0x200, 0xFF}}},
     0,
     0x200,
     0xFF,
     0x200,
     0},
    {"needed 1", {0x100, {{0x80, 1, 0xFF}}}, 1, 1, 0xFF, 7, 0x80},
    {"window of 2 GiB on a small file",
     {0x3000, {{0x1000, 0x300, 0xFF}}},
     0,
     512,
     0xFF,
     INT32_MAX,
     0x1000},
    // The end of the file.
    {"zeros at the end continue past it",
     {0x10064, {{0x10000, 100, 0x00}}},
     0,
     512,
     0x00,
     0x10000,
     0x10000},
    {"0xFF at the end does not continue past it",
     {0x10064, {{0x10000, 100, 0xFF}}},
     0,
     512,
     0xFF,
     0x10000,
     0},
    {"zeros only past the end do not count", {0x10064, {}}, 0, 512, 0x00, 0x10000, 0},
    {"zeros past the end of a window-sized file", {0x20000, {}}, 0, 512, 0x00, 0x10000, 0},
    {"hit at offset 0 counts as none", {0x20000, {}, 0xFF}, 0, 512, 0xFF, 0x10000, 0},
    {"start at the end", {0x1000, {}, 0xFF}, 0x1000, 1, 0xFF, 0x10000, 0},
    {"start beyond the end", {0x1000, {}, 0x00}, 0x2000, 512, 0x00, 0x10000, 0},
    {"start at the 32-bit limit", {0x1000, {}, 0x00}, INT32_MAX, 1, 0x00, 1, 0},
    {"empty file", {0, {}}, 0, 1, 0x00, 0x10000, 0},
    // Arguments that can never match.
    {"needed 0", {0x1000, {}, 0xFF}, 4, 0, 0xFF, 0x100, 0},
    {"needed negative", {0x1000, {}, 0xFF}, 4, INT32_MIN, 0xFF, 0x100, 0},
    {"chunk 0", {0x1000, {}, 0xFF}, 4, 1, 0xFF, 0, 0},
    {"chunk negative", {0x1000, {}, 0xFF}, 4, 1, 0xFF, -0x10000, 0},
    {"start negative", {0x1000, {}, 0xFF}, -4, 1, 0xFF, 0x100, 0},
    {"needed larger than the window", {0x1000, {}, 0xFF}, 4, 0x101, 0xFF, 0x100, 0},
    {"window of needed bytes", {0x1000, {}, 0xFF}, 4, 0x100, 0xFF, 0x100, 4},
};

class FindFreeSpaceTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FindFreeSpaceTest, InMemory) {
    const ScanCase& c = GetParam();
    MemoryRomFile file(Build(c.File), false);
    EXPECT_EQ(FindFreeSpace(file, c.Start, c.Needed, c.Fill, c.Chunk), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindFreeSpaceTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) {
                             std::string name = info.param.Name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// Window by window, the zeros past the end of the file included, counting the
// current run of fill bytes: slow and plain, the measure for the search.
int32_t PlainScan(const std::vector<uint8_t>& file, int32_t start, int32_t needed, uint8_t fill,
                  int32_t chunk) {
    if (needed < 1 || chunk < 1 || start < 0) return 0;
    const auto length = static_cast<int64_t>(file.size());
    for (int64_t windowStart = start; windowStart < length; windowStart += chunk) {
        int64_t run = 0;
        for (int64_t j = windowStart; j < windowStart + chunk; ++j) {
            const uint8_t b = j < length ? file[static_cast<size_t>(j)] : 0;
            run = b == fill ? run + 1 : 0;
            if (run == needed) {
                const int64_t found = j - needed + 1;
                return found < length ? static_cast<int32_t>(found) : 0;
            }
        }
    }
    return 0;
}

struct Probe {
    int32_t Start, Needed, Chunk;
    uint8_t Fill;
};

// Every probe on one file against the plain scan, with the file's bytes in the
// message of a mismatch only when they are few.
void ExpectSameAsPlainScan(const std::vector<uint8_t>& bytes, const std::vector<Probe>& probes) {
    MemoryRomFile file(bytes, false);
    for (const Probe& q : probes) {
        const int32_t expected = PlainScan(bytes, q.Start, q.Needed, q.Fill, q.Chunk);
        const int32_t got = FindFreeSpace(file, q.Start, q.Needed, q.Fill, q.Chunk);
        if (got == expected) continue;
        std::string shown;
        if (bytes.size() <= 256)
            for (uint8_t b : bytes)
                shown += std::to_string(b) + ' ';
        ADD_FAILURE() << "size " << bytes.size() << " start " << q.Start << " needed " << q.Needed
                      << " fill " << int{q.Fill} << " chunk " << q.Chunk << ": got " << got
                      << ", the plain scan " << expected << "\n"
                      << shown;
        return;
    }
}

// Small files of fill runs broken by other bytes, with runs a little shorter
// and a little longer than needed, against every kind of window and start.
TEST(FindFreeSpaceDifferential, RandomSmallFiles) {
    std::mt19937 rng(7);
    auto below = [&](int n) { return static_cast<int32_t>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 4000; ++round) {
        const uint8_t fill =
            std::array<uint8_t, 3>{0x00, 0xFF, 0x5A}[static_cast<size_t>(below(3))];
        const int32_t needed = 1 + below(40);
        std::vector<uint8_t> bytes(static_cast<size_t>(below(600)));
        // Runs around `needed` long, broken by one to three bytes of another value
        // (sometimes the other fill value).
        for (size_t k = 0; k < bytes.size();) {
            const size_t run = static_cast<size_t>(std::max(0, needed - 3 + below(6)));
            for (size_t j = 0; j < run && k < bytes.size(); ++j)
                bytes[k++] = fill;
            for (int j = 1 + below(3); j > 0 && k < bytes.size(); --j)
                bytes[k++] = below(2) ? static_cast<uint8_t>(fill ^ 0xFF) : uint8_t{0x11};
        }
        std::vector<Probe> probes;
        for (int32_t chunk :
             {needed, needed + 1, needed + below(64), 2 * needed + 1, 97, 256, 0x10000, needed - 1})
            probes.push_back({below(static_cast<int>(bytes.size()) + 8), needed, chunk, fill});
        probes.push_back({0, needed, 1 + below(300), fill});
        ExpectSameAsPlainScan(bytes, probes);
    }
}

// Runs of period - breakLength fill bytes, each followed by breakLength other
// bytes, the pattern begun `shift` bytes in.
std::vector<uint8_t> NearMisses(int32_t size, uint8_t fill, int32_t period, int32_t breakLength,
                                int32_t shift) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (int32_t k = 0; k < size; ++k)
        bytes[static_cast<size_t>(k)] = (k + shift) % period < period - breakLength ? fill : 0x34;
    return bytes;
}

// Runs a byte short of needed, just long enough and a byte longer, and short
// runs, on every
// phase of the windows; then the same small files with a run that ends the
// file (for zeros, the zeros past the end finish a short one). The larger
// files take more than one read of the file, so windows meet the reads' borders.
TEST(FindFreeSpaceDifferential, NearMisses) {
    const struct {
        const char* Name;
        int32_t Size;
        int32_t Needed;
        std::vector<int32_t> Chunks;
        std::vector<int32_t> Starts;
        std::vector<int32_t> Shifts;
        std::vector<int32_t> Cuts; // how many bytes short of needed a run that ends the file is
    } families[] = {
        {"small",
         0x3000,
         0x200,
         {0x200, 0x201, 0x3FF, 0x400, 0x1000, 0x10000},
         {0, 1, 0x1FF, 0x2E00},
         {0, 1, 0x100, 0x1FF},
         {0, 1, 0x100}},
        {"over a read", 0x120000, 0x200, {0x3000, 0x10000, 0x50000}, {0}, {0}, {}},
        {"table-sized", 0x120000, 0x28028, {0x28028, 0x50000, 0x100000}, {0}, {0}, {}},
    };
    for (const auto& f : families) {
        SCOPED_TRACE(f.Name);
        for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
            std::vector<Probe> probes;
            for (int32_t chunk : f.Chunks)
                for (int32_t start : f.Starts)
                    probes.push_back({start, f.Needed, chunk, fill});
            // Runs about as long as the first bytes the search reads of a
            // candidate, and half as long as needed, come as well.
            for (int32_t period : {33, 40, f.Needed / 2 + 1, f.Needed, f.Needed + 1, f.Needed + 2})
                for (int32_t breakLength : {1, 2})
                    for (int32_t shift : f.Shifts) {
                        const auto bytes = NearMisses(f.Size, fill, period, breakLength, shift);
                        ExpectSameAsPlainScan(bytes, probes);
                        for (int32_t cut : f.Cuts) {
                            auto ended = bytes;
                            std::fill(ended.end() - f.Needed + cut, ended.end(), fill);
                            ExpectSameAsPlainScan(ended, probes);
                        }
                    }
        }
    }
}

// One run, a byte short of needed or just long enough, across a border
// between two reads of the file, in a file of other bytes.
TEST(FindFreeSpaceDifferential, RunOverReadBorders) {
    for (int32_t needed : {0x200, 0x28028})
        for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}})
            for (int32_t border : {0x0F0000, 0x0FF000, 0x100000})
                for (int32_t shortBy : {1, 0}) {
                    std::vector<uint8_t> bytes(0x120000, 0x34);
                    std::fill_n(bytes.begin() + border - needed / 2, needed - shortBy, fill);
                    std::vector<Probe> probes;
                    for (int32_t chunk : {0x3000, 0x10000, 0x28028, 0x50000})
                        if (chunk >= needed) probes.push_back({0, needed, chunk, fill});
                    probes.push_back({0, needed, needed, fill});
                    ExpectSameAsPlainScan(bytes, probes);
                }
}

// A folder of its own for the files on disk, removed afterwards.
class TempDir {
  public:
    TempDir()
        : m_path(fs::temp_directory_path() / ("tolvane_freespace_" + std::to_string(::getpid()))) {
        fs::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

  private:
    fs::path m_path;
};

TEST(FindFreeSpaceOnDisk, MatchesTheMemoryScan) {
    TempDir dir;
    for (const ScanCase& c : kScanCases) {
        SCOPED_TRACE(c.Name);
        const auto bytes = Build(c.File);
        const std::string path = dir.File("rom.gba");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        EXPECT_EQ(GetFileLength(path), c.File.Size);
        EXPECT_EQ(FindFreeSpace(path, c.Start, c.Needed, c.Fill, c.Chunk), c.Expected);
    }
}

TEST(FindFreeSpaceOnDisk, MissingFile) {
    TempDir dir;
    const std::string path = dir.File("missing.gba");
    EXPECT_EQ(GetFileLength(path), -1);
    EXPECT_EQ(GetFileLength(dir.File("")), -1); // a folder is no file
    EXPECT_EQ(FindFreeSpace(path, 0, 1, 0x00, 0x100), 0);
    EXPECT_EQ(NewOffsetDigits(GetFileLength(path)), 6);
}

TEST(FindFreeSpaceOnDisk, DigitsFollowTheFileLength) {
    TempDir dir;
    const struct {
        uintmax_t Size;
        int32_t Digits;
    } cases[] = {{0x1000000, 6}, {0x1000001, 7}, {0x2000000, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const std::string path = dir.File("sized.gba");
        { std::ofstream out(path, std::ios::binary | std::ios::trunc); }
        fs::resize_file(path, c.Size);
        EXPECT_EQ(GetFileLength(path), static_cast<int32_t>(c.Size));
        EXPECT_EQ(NewOffsetDigits(GetFileLength(path)), c.Digits);
    }
}

TEST(AlignOffset, SmallestMultipleOf4NotBelow) {
    const struct {
        int32_t Value;
        int32_t Expected;
    } cases[] = {
        {0x123454 + 1, 0x123458},
        {0x123457 + 1, 0x123458},
        {0x20000 + 1, 0x20004},
        {0, 0},
        {1, 4},
        {-1, 0},
        {-5, -4},
        {INT32_MIN, INT32_MIN},
        {0x7FFFFFFC, 0x7FFFFFFC},
        {0x7FFFFFFD, 0x7FFFFFFC},
        {INT32_MAX, 0x7FFFFFFC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(AlignOffset(c.Value), c.Expected);
    }
}

TEST(NewOffsetDigits, SixUpTo16MiB) {
    const struct {
        int32_t Length;
        int32_t Digits;
    } cases[] = {{-1, 6}, {0, 6}, {0x1000000, 6}, {0x1000001, 7}, {INT32_MAX, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Length);
        EXPECT_EQ(NewOffsetDigits(c.Length), c.Digits);
    }
}

} // namespace
} // namespace tolvane
