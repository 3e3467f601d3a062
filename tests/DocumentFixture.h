#pragma once
// A ROM document on a file of its own in a folder of its own, with the bytes
// that tests write into it and the checks of what the file holds.
#include "rom/RomDocument.h"

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tolvane::testing {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Three pages and a part, so the last page of the file is not a whole one.
// Its first 192 bytes stand for a cartridge header, which no change writes:
// every edit lies after them.
constexpr int64_t kSize = 3 * 4096 + 100;

inline Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return bytes;
}

inline Bytes ReadFile(const std::string& path) {
    return tolvane::testing::ReadFileBytes(path);
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

inline Bytes ReadAllOf(RomFile& file) {
    Bytes bytes(static_cast<size_t>(file.Length()));
    EXPECT_TRUE(file.Read(0, bytes).ok());
    return bytes;
}

inline ::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    if (got.size() != expected.size())
        return ::testing::AssertionFailure()
               << got.size() << " bytes where " << expected.size() << " were expected";
    const auto at = std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
    return ::testing::AssertionFailure() << "the bytes differ first at offset " << at;
}

inline ::testing::AssertionResult FileHolds(const std::string& path, const Bytes& expected) {
    return SameBytes(ReadFile(path), expected) << " (" << path << ")";
}

inline ::testing::AssertionResult Ok(const Status& status) {
    if (status) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status.error().Description;
}

// Bytes put at an offset.
struct Edit {
    int64_t Offset = 0;
    Bytes Data;
};

// New bytes for `length` bytes of `from`: each one differs from the old.
inline Edit Xor(const Bytes& from, int64_t offset, size_t length, uint8_t mask) {
    Bytes data(from.begin() + offset, from.begin() + offset + static_cast<std::ptrdiff_t>(length));
    for (uint8_t& b : data)
        b ^= mask;
    return {offset, data};
}

inline Bytes Apply(Bytes bytes, const std::vector<Edit>& edits) {
    for (const Edit& e : edits)
        std::copy(e.Data.begin(), e.Data.end(), bytes.begin() + e.Offset);
    return bytes;
}

inline RomChange Stage(RomDocument& doc, const std::vector<Edit>& edits, std::string label) {
    ChangeBuilder builder(doc.File());
    for (const Edit& e : edits)
        EXPECT_TRUE(Ok(builder.Write(e.Offset, e.Data)));
    return builder.Finish(std::move(label));
}

// The names in `folder` that start with `prefix`, sorted; none when it does not exist.
inline std::vector<std::string> Entries(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Every test has a folder of its own holding game.gba.
class DocumentTest : public ::testing::Test {
  protected:
    DocumentTest()
        : m_dir(fs::temp_directory_path() /
                ("tolvane_document_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_rom((m_dir / "game.gba").string()), m_old(Pattern(kSize)) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        Reset();
    }
    ~DocumentTest() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // The folder as it was at the start: only the ROM, holding m_old, last
    // written long ago so that any later write changes its time however
    // coarse the file system's clock is.
    void Reset() {
        for (const auto& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
        WriteFile(m_rom, m_old);
        const timespec longAgo[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, m_rom.c_str(), longAgo, 0), 0);
    }

    std::unique_ptr<RomDocument> OpenRom(const std::string& path) {
        auto doc = RomDocument::Open(path);
        if (!doc) throw std::runtime_error(doc.error().Description);
        return std::move(*doc);
    }
    std::unique_ptr<RomDocument> OpenRom() { return OpenRom(m_rom); }

    std::vector<std::string> TempFiles() const { return Entries(m_dir, ".game.gba.tolvane-"); }
    std::vector<std::string> Backups() const {
        return Entries(m_dir / "tolvane-backups", "game.gba.");
    }

    // Another program writes `edits` into the ROM, in place or as a new file
    // renamed over it.
    void OtherProgramWrites(const std::vector<Edit>& edits, bool replace) {
        if (replace) {
            const std::string fresh = m_rom + ".new";
            WriteFile(fresh, Apply(ReadFile(m_rom), edits));
            ASSERT_EQ(::rename(fresh.c_str(), m_rom.c_str()), 0);
            return;
        }
        const int fd = ::open(m_rom.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (const Edit& e : edits)
            ASSERT_EQ(::pwrite(fd, e.Data.data(), e.Data.size(), e.Offset), std::ssize(e.Data));
        ::close(fd);
    }

    const fs::path m_dir;
    const std::string m_rom;
    const Bytes m_old;
};

} // namespace tolvane::testing
