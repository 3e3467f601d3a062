#pragma once
// Runs a program as a user's shell would, for the tests of the command-line
// tool: its standard output and error go to files, read back once it ends.
#include "FileBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace tolvane::testing {

struct Outcome {
    int Code = -1;
    std::string Out, Err;
};

// Runs `argv` (its first word a path) with its standard output written to
// `outPath` and its error to `errPath`; Out holds the output unless
// `keepOut` is false (a test that reads a large or binary output itself).
inline Outcome RunProgram(std::vector<std::string> argv, const std::string& outPath,
                          const std::string& errPath, bool keepOut = true) {
    std::vector<char*> words;
    for (auto& a : argv)
        words.push_back(a.data());
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    Outcome run;
    const int spawned = posix_spawn(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot run " << words[0];
        return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (keepOut) run.Out = ReadWholeFile(outPath);
    run.Err = ReadWholeFile(errPath);
    return run;
}

} // namespace tolvane::testing
