#include "cli/RomSession.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tolvane::cli {

std::vector<ByteRange> ChangedRanges(const std::vector<uint8_t>& before,
                                     const std::vector<uint8_t>& after) {
    std::vector<ByteRange> ranges;
    const size_t common = std::min(before.size(), after.size());
    constexpr size_t kBlock = 4096;
    size_t i = 0;
    while (i < common) {
        // Whole equal blocks are skipped with one comparison each.
        const size_t block = std::min(kBlock, common - i);
        if (std::memcmp(before.data() + i, after.data() + i, block) == 0) {
            i += block;
            continue;
        }
        const size_t end = i + block;
        while (i < end) {
            if (before[i] == after[i]) {
                ++i;
                continue;
            }
            const size_t start = i;
            while (i < common && before[i] != after[i])
                ++i;
            if (!ranges.empty() && ranges.back().Offset + ranges.back().Length == int64_t(start))
                ranges.back().Length += static_cast<int64_t>(i - start);
            else
                ranges.push_back({static_cast<int64_t>(start), static_cast<int64_t>(i - start)});
        }
    }
    if (after.size() > common)
        ranges.push_back(
            {static_cast<int64_t>(common), static_cast<int64_t>(after.size() - common)});
    return ranges;
}

WorkingCopy::WorkingCopy(std::unique_ptr<RomFile> file)
    : m_file(std::move(file)), m_originalLength(m_file->Length()), m_length(m_originalLength) {
    m_writable = true;
}

Result<size_t> WorkingCopy::ReadAt(int64_t offset, std::span<uint8_t> out) {
    if (offset >= m_length) return size_t{0};
    const auto n = static_cast<size_t>(std::min<int64_t>(m_length - offset, std::ssize(out)));
    // The file's bytes (zeros past its end), then the changed pages over them.
    if (auto s = m_file->Read(offset, out.first(n)); !s) return s.error();
    const int64_t end = offset + static_cast<int64_t>(n);
    for (auto page = m_pages.lower_bound(offset / kPage);
         page != m_pages.end() && page->first * kPage < end; ++page) {
        const int64_t from = std::max(offset, page->first * kPage);
        const int64_t to = std::min(end, (page->first + 1) * kPage);
        std::memcpy(out.data() + (from - offset),
                    page->second.Now.data() + (from - page->first * kPage),
                    static_cast<size_t>(to - from));
    }
    return n;
}

Status WorkingCopy::WriteAt(int64_t offset, std::span<const uint8_t> data) {
    const int64_t end = offset + std::ssize(data);
    for (int64_t number = offset / kPage; number * kPage < end; ++number) {
        auto page = m_pages.find(number);
        if (page == m_pages.end()) {
            Page fresh{std::vector<uint8_t>(kPage), {}};
            if (auto s = m_file->Read(number * kPage, fresh.Before); !s) return s;
            fresh.Now = fresh.Before;
            page = m_pages.emplace(number, std::move(fresh)).first;
        }
        const int64_t from = std::max(offset, number * kPage);
        const int64_t to = std::min(end, (number + 1) * kPage);
        std::memcpy(page->second.Now.data() + (from - number * kPage),
                    data.data() + (from - offset), static_cast<size_t>(to - from));
    }
    m_length = std::max(m_length, end);
    return {};
}

std::vector<ByteRange> WorkingCopy::Changes() const {
    std::vector<ByteRange> ranges;
    auto add = [&ranges](int64_t at, int64_t length) {
        if (!ranges.empty() && ranges.back().Offset + ranges.back().Length == at)
            ranges.back().Length += length;
        else
            ranges.push_back({at, length});
    };
    for (const auto& [number, page] : m_pages) {
        // Bytes inside the file that differ; every byte the file grew by.
        const int64_t base = number * kPage;
        const auto inFile =
            static_cast<size_t>(std::clamp<int64_t>(m_originalLength - base, 0, kPage));
        const std::vector<uint8_t> before(page.Before.begin(), page.Before.begin() + inFile);
        const std::vector<uint8_t> now(page.Now.begin(), page.Now.begin() + inFile);
        for (const ByteRange& r : ChangedRanges(before, now))
            add(base + r.Offset, r.Length);
        const int64_t grownFrom = std::max(base, m_originalLength);
        const int64_t grownTo = std::min(base + kPage, m_length);
        if (grownFrom < grownTo) add(grownFrom, grownTo - grownFrom);
    }
    return ranges;
}

std::vector<uint8_t> WorkingCopy::Collect(const ByteRange& range, bool original) const {
    const int64_t end =
        std::min(range.Offset + range.Length, original ? m_originalLength : m_length);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(end - range.Offset, 0)));
    if (bytes.empty() || !m_file->Read(range.Offset, bytes)) return bytes;
    for (int64_t at = range.Offset; at < end; ++at) {
        const auto page = m_pages.find(at / kPage);
        if (page == m_pages.end()) continue;
        const auto& source = original ? page->second.Before : page->second.Now;
        bytes[static_cast<size_t>(at - range.Offset)] = source[static_cast<size_t>(at % kPage)];
    }
    return bytes;
}

std::string LoadErrorText(const Error& error) {
    switch (error.Code) {
    case Errc::OpenFailed:
    case Errc::ReadFailed:
    case Errc::TooLarge:
        return error.Description;
    default: {
        // One line break for the terminal where the message box had CR LF.
        std::string text;
        for (char c : LoadFailureMessage(error))
            if (c != '\r') text += c;
        return text;
    }
    }
}

std::unique_ptr<RomSession> RomSession::Open(const std::string& path, Mode mode, RomError& error) {
    auto file = DiskRomFile::Open(path, OpenMode::Read);
    if (!file) {
        error.Message = LoadErrorText(file.error());
        return nullptr;
    }
    std::unique_ptr<RomSession> session(new RomSession());
    session->m_path = path;
    RomOpener opener;
    if (mode == Mode::Edit) {
        session->m_copy = std::make_shared<WorkingCopy>(std::move(*file));
        std::shared_ptr<WorkingCopy> copy = session->m_copy;
        opener = [copy](OpenMode) -> Result<std::shared_ptr<RomFile>> {
            return std::shared_ptr<RomFile>(copy);
        };
    } else {
        std::shared_ptr<RomFile> reader(std::move(*file));
        session->m_reader = reader;
        opener = [reader, path](OpenMode wanted) -> Result<std::shared_ptr<RomFile>> {
            if (wanted == OpenMode::ReadWrite)
                return MakeError(Errc::OpenFailed, "Cannot open " + path + " for writing here.");
            return reader;
        };
    }

    RomFile& source =
        session->m_copy ? static_cast<RomFile&>(*session->m_copy) : *session->m_reader;
    auto opened = LoadRom(source);
    if (!opened) {
        error.Message = LoadErrorText(opened.error());
        return nullptr;
    }
    opened->Rom.LoadedFile = path;
    session->m_editor.Attach(std::move(*opened), std::move(opener));
    return session;
}

std::vector<ByteRange> RomSession::Changes() const {
    if (!m_copy) return {};
    return m_copy->Changes();
}

Status RomSession::Commit() {
    const auto ranges = Changes();
    if (ranges.empty()) return {};
    auto file = DiskRomFile::Open(m_path, OpenMode::ReadWrite);
    if (!file) return file.error();
    // The file must still be the one that was read; another program may have
    // changed it since.
    if ((*file)->Length() != m_copy->OriginalLength())
        return MakeError(Errc::WriteFailed,
                         m_path + " changed while it was being edited; nothing was written.");
    for (size_t r = 0; r < ranges.size(); ++r) {
        if (auto s = (*file)->Write(ranges[r].Offset, m_copy->Current(ranges[r])); !s) {
            // Put back what was written so far: the file stays as it was read.
            for (size_t k = 0; k <= r; ++k)
                (void)(*file)->Write(ranges[k].Offset, m_copy->Original(ranges[k]));
            file->reset();
            std::error_code ignored;
            if (m_copy->Length() > m_copy->OriginalLength())
                std::filesystem::resize_file(
                    m_path, static_cast<uintmax_t>(m_copy->OriginalLength()), ignored);
            return s;
        }
    }
    return {};
}

} // namespace tolvane::cli
