// What the commands share: checked output, messages, the files they read
// and write, opening the ROM, trainer arguments and the commit.
#include "cli/CommandSupport.h"

#include "cli/RomSession.h"
#include "cli/TrainerJson.h"
#include "rom/LoadedRom.h"
#include "text/Numbers.h"
#include "text/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::cli {

// The first failure to write standard output (an errno value), or 0. A
// command whose output was cut off has not done what it was asked.
namespace {
int g_outputError = 0;
} // namespace

void StartOutput() {
    // Each run in a process (tests run several) starts with an unbroken output.
    g_outputError = 0;
    std::clearerr(stdout);
}

void Out(std::string_view text) {
    if (text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && g_outputError == 0)
        g_outputError = errno != 0 ? errno : EIO;
}

// The command's exit code once everything it printed has reached standard
// output, or exit 2 with the reason where it could not.
int FinishOutput(int code) {
    errno = 0;
    if (std::fflush(stdout) != 0 && g_outputError == 0) g_outputError = errno != 0 ? errno : EIO;
    if (g_outputError == 0 && std::ferror(stdout)) g_outputError = EIO;
    if (g_outputError == 0) return code;
    std::cerr << "Cannot write the output: " << std::strerror(g_outputError) << ".\n";
    return code != kExitOk ? code : kExitUnusable;
}
void Fail(const std::string& text) {
    std::cerr << text << '\n';
}

std::string Dump(const Json& value) {
    return FormatJson(value) + '\n';
}

// The title's 12 bytes with anything unprintable shown as a space.
std::string PrintableTitle(const std::string& title) {
    std::string out;
    for (char c : title)
        out += (c >= 0x20 && c < 0x7F) ? c : ' ';
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// True when standard output is the file at `path` (a shell's ">>" onto it).
bool StandardOutputIs(const std::string& path) {
    struct stat out {
    }, file{};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path.c_str(), &file) == 0 &&
           out.st_dev == file.st_dev && out.st_ino == file.st_ino;
}

// Writes an output file whole (a temporary file renamed over it), or the
// bytes to standard output for "-"; a ROM the command reads, under any name,
// is never an output.
Status WriteOutput(const std::string& path, std::span<const uint8_t> bytes,
                   std::initializer_list<std::string> roms) {
    const bool toStandardOutput = path == kStandardOutput;
    for (const std::string& rom : roms)
        if (toStandardOutput ? StandardOutputIs(rom) : IsSameFile(path, rom))
            return MakeError(Errc::InvalidArgument,
                             "Cannot write " + (toStandardOutput ? "standard output" : path) +
                                 ": it is the ROM " + rom + " itself.");
    if (!toStandardOutput) return WriteFileAtomically(path, bytes);
    Out(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return {};
}

// The text of a file, or of standard input for "-"; `kind` names what it
// should be ("a trainer file") when it is larger than `limit`.
Result<std::string> ReadTextFile(const std::string& path, int64_t limit, const std::string& kind) {
    if (path == "-") {
        // Standard input, so a dump can be edited in a pipe.
        std::string text;
        char chunk[65536];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
            if (text.size() + n > static_cast<size_t>(limit))
                return MakeError(Errc::TooLarge, "Standard input is too large to be " + kind + ".");
            text.append(chunk, n);
        }
        if (std::ferror(stdin)) return MakeError(Errc::ReadFailed, "Cannot read standard input.");
        return text;
    }
    auto file = DiskRomFile::Open(path, OpenMode::Read);
    if (!file) return file.error();
    if ((*file)->Length() > limit)
        return MakeError(Errc::TooLarge, path + " is too large to be " + kind + ".");
    std::string text(static_cast<size_t>((*file)->Length()), '\0');
    if (auto s = (*file)->Read(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
        !s)
        return s.error();
    return text;
}

std::unique_ptr<RomSession> OpenRom(const std::string& path, RomSession::Mode mode,
                                    RomSession::Reads reads) {
    RomError error;
    auto session = RomSession::Open(path, mode, error, reads);
    if (!session) {
        Fail(error.Message);
        return session;
    }
    // A save puts a new file under this name: other names of the file (hard
    // links) keep the old content, which nobody would expect without a word.
    if (const uint64_t links = session->Document().LinkCount();
        mode == RomSession::Mode::Edit && links > 1)
        Fail("note: " + path + " has " + std::to_string(links) +
             " names (hard links); a save writes a new file under this name, and the other names "
             "keep the old content.");
    return session;
}

// The trainer a command names, or nothing (with the reason printed).
std::optional<int32_t> TrainerArgument(const std::string& text, const RomLists& lists) {
    const auto index = ParseHexIndex(text);
    if (!index) {
        Fail("\"" + text +
             "\" is not a trainer index (hexadecimal, as the list shows it: 01A, 1a or 0x1A).");
        return std::nullopt;
    }
    const auto count = static_cast<int64_t>(lists.Trainers.size());
    if (*index >= count) {
        // The index in full: cut to three digits it would name another trainer.
        Fail("Trainer " + ToHex(*index, 3) + " does not exist: the list holds 000 to " +
             ToHexLowDigits(static_cast<int32_t>(count - 1), 3) + ".");
        return std::nullopt;
    }
    return index;
}

Status ReadTrainerForEdit(RomSession& session, int32_t index, StoredTrainer& out) {
    if (const Status read = ReadStoredTrainer(session.File(), session.Opened(), index, out); !read)
        return MakeError(read.error().Code, "Trainer " + ToHexLowDigits(index, 3) +
                                                " cannot be read. " + read.error().Description);
    return {};
}

// Commits an editing command's staged change, or prints why it was not.
bool CommitSession(RomSession& session, const std::string& label, bool backup) {
    if (auto s = session.Commit(label, backup); !s) {
        Fail(s.error().Description);
        Fail("Nothing was written.");
        return false;
    }
    return true;
}

} // namespace tolvane::cli
