#pragma once
// The commands of tolvane-cli. Output is UTF-8 on stdout; errors go to stderr
// with a non-zero exit code.
namespace tolvane::cli {

// Parses the command line and runs the command; returns the exit code.
int RunCommandLine(int argc, char** argv);

} // namespace tolvane::cli
