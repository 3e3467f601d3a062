#pragma once
// The commands of tolvane-cli. Output is UTF-8 on stdout; errors go to stderr
// with a non-zero exit code.
namespace tolvane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;    // bad usage: unknown command, bad index, missing argument
inline constexpr int kExitUnusable = 2; // a ROM or file that cannot be used
inline constexpr int kExitRefused = 3;  // a refused save: a party outgrew its bytes

// Parses the command line and runs the command; returns the exit code.
int RunCommandLine(int argc, char** argv);

} // namespace tolvane::cli
