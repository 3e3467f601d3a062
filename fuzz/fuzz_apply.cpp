// `tolvane-cli apply` on arbitrary text: parsed with its depth limit, checked
// against a sample ROM and staged through the editor's rules. Nothing may
// crash, recurse without bound, list more than a hundred problems, or stage
// a write outside the file; and the tool's fast reader must decide exactly
// as the parsed values do.
#include "FuzzRom.h"
#include "cli/Apply.h"

#include <string>

using namespace tolvane;
using namespace tolvane::fuzzing;

namespace {

// What a run decided: its outcome, its lines and the bytes it staged.
std::string Decision(const cli::ApplyResult& result, const RomChange& staged) {
    std::string text = std::to_string(static_cast<int>(result.Result)) + " " +
                       std::to_string(result.TrainersSaved) + " " +
                       std::to_string(result.MoreProblems) + "\n";
    for (const auto* lines : {&result.Changes, &result.Problems, &result.Warnings})
        for (const auto& line : *lines)
            text += line + "\n";
    for (const RomWrite& w : staged.Writes) {
        text += std::to_string(w.Offset) + ":";
        text.append(w.After.begin(), w.After.end());
        text += "\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SampleImage& sample = Sample();
    // The first byte chooses the options; the rest is the file's text.
    const bool repoint = size > 0 && (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                           size > 0 ? size - 1 : 0);
    cli::Json file;
    std::string error;
    // The tool reads the text with TrainerFile; its answers must be those of
    // the values ParseTrainerFile builds, word for word and byte for byte.
    cli::TrainerFile read;
    std::string readError;
    const bool parsed = cli::ParseTrainerFile(text, file, error);
    // TrainerFile reads the outline first and each entry when it is needed:
    // a text that is no trainer file is refused in the same words, at once
    // or by apply when it reaches the entry that shows it.
    const bool outlined = read.Parse(text, readError);
    Check(outlined || (!parsed && readError == error));
    if (!parsed) {
        Check(!error.empty() && error.size() < 1000);
        if (outlined) {
            auto fast = cli::RomSession::Stage(sample.File, sample.Opened);
            const auto byFast = cli::ApplyTrainerFile(*fast, read, cli::ApplyOptions{repoint});
            Check(byFast.Result == cli::ApplyResult::Outcome::Unreadable &&
                  byFast.ReadError == error && fast->Staged().Finish("Apply").Writes.empty());
        }
        return 0;
    }
    auto session = cli::RomSession::Stage(sample.File, sample.Opened);
    const auto result = cli::ApplyTrainerFile(*session, file, cli::ApplyOptions{repoint});
    Check(result.Problems.size() <= cli::kListedProblems);
    Check(result.MoreProblems == 0 || result.Problems.size() == cli::kListedProblems);
    for (const auto& problem : result.Problems)
        Check(problem.size() < 2000);
    const RomChange staged = session->Staged().Finish("Apply");
    if (result.Result == cli::ApplyResult::Outcome::Applied) CheckChange(*sample.File, staged);
    auto fast = cli::RomSession::Stage(sample.File, sample.Opened);
    const auto byFast = cli::ApplyTrainerFile(*fast, read, cli::ApplyOptions{repoint});
    Check(Decision(byFast, fast->Staged().Finish("Apply")) == Decision(result, staged));
    return 0;
}
