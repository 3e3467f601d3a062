#pragma once
// A folder of the benchmark run's own under the system's temporary folder,
// made fresh (mkdtemp) on first use and removed with everything in it at exit,
// so no run ever measures a file another run or an older build left behind.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tolvane::bench {

class TempFolder {
  public:
    // The folder, or an empty path when it could not be made.
    static const std::filesystem::path& Path() {
        static const TempFolder folder;
        return folder.m_path;
    }
    // `name` inside the folder, or an empty text when there is no folder.
    static std::string File(const std::string& name) {
        return Path().empty() ? std::string() : (Path() / name).string();
    }

  private:
    TempFolder() {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "tolvane_bench_XXXXXX").string();
        if (ec) return;
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path m_path;
};

} // namespace tolvane::bench
