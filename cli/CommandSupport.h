#pragma once
// What the commands of tolvane-cli share, and the commands that live beside
// the command line's own file.
#include "cli/RomSession.h"
#include "cli/TrainerJson.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvane::cli {

// The exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;    // bad usage: unknown command, bad index, missing argument
inline constexpr int kExitUnusable = 2; // a ROM or file that cannot be used
inline constexpr int kExitRefused = 3;  // a refused save: a party outgrew its bytes

// A trainer file is far smaller: a dump of 4096 trainers is a few MiB.
inline constexpr int64_t kMaxTrainerFile = 64 * 1024 * 1024;
// Six members with every line team builders write take a few KiB.
inline constexpr int64_t kMaxPartyText = 1024 * 1024;
// "-" as an output names standard output.
inline constexpr char kStandardOutput[] = "-";

// ---- output: every write to standard output is checked
void StartOutput();
void Out(std::string_view text);
// The command's exit code once everything it printed has reached standard
// output, or exit 2 with the reason where it could not.
int FinishOutput(int code);
// A line on standard error.
void Fail(const std::string& text);
std::string Dump(const Json& value);
// The title's 12 bytes with anything unprintable shown as a space.
std::string PrintableTitle(const std::string& title);
// True when standard output is the file at `path` (a shell's ">>" onto it).
bool StandardOutputIs(const std::string& path);
// Writes an output file whole (a temporary file renamed over it), or the
// bytes to standard output for "-"; a ROM the command reads, under any name,
// is never an output.
Status WriteOutput(const std::string& path, std::span<const uint8_t> bytes,
                   std::initializer_list<std::string> roms = {});

// ---- inputs
// The text of a file, or of standard input for "-"; `kind` names what it
// should be ("a trainer file") when it is larger than `limit`.
Result<std::string> ReadTextFile(const std::string& path, int64_t limit = kMaxTrainerFile,
                                 const std::string& kind = "a trainer file");
// The ROM for a command, or nothing (with the reason printed).
std::unique_ptr<RomSession> OpenRom(const std::string& path, RomSession::Mode mode,
                                    RomSession::Reads reads = RomSession::Reads::Few);
// The trainer a command names, or nothing (with the reason printed).
std::optional<int32_t> TrainerArgument(const std::string& text, const RomLists& lists);
// Reads trainer `index` of the session's ROM into `out`, or says why it
// cannot be read ("Trainer 01A cannot be read. ...").
Status ReadTrainerForEdit(RomSession& session, int32_t index, StoredTrainer& out);
// Commits an editing command's staged change, or prints why it was not.
bool CommitSession(RomSession& session, const std::string& label, bool backup);

// ---- the commands on one trainer and on files beside the ROM (EditCommands.cpp)
int Export(const std::string& path, const std::string& indexText, const std::string& out);
int Import(const std::string& path, const std::string& indexText, const std::string& in,
           bool repoint, bool backup, bool classData);
int PartyPrint(const std::string& path, const std::string& indexText);
int PartySet(const std::string& path, const std::string& indexText, const std::string& filePath,
             bool dryRun, bool repoint, bool backup);
int Sprite(const std::string& path, int sprite, const std::string& out);
int SampleRom(const std::string& path, const std::string& code, int version, bool force);
int MakePatch(const std::string& cleanPath, const std::string& modifiedPath, const std::string& out,
              const std::string& format);

} // namespace tolvane::cli
