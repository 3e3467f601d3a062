// `tolvane-cli apply` on arbitrary text: parsed with its depth limit, checked
// against a sample ROM and staged through the editor's rules. Nothing may
// crash, recurse without bound, list more than a hundred problems, name a
// place outside the text, or stage a write outside the file.
#include "FuzzRom.h"
#include "cli/Apply.h"

#include <algorithm>
#include <string>

using namespace tolvane;
using namespace tolvane::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SampleImage& sample = Sample();
    // The first byte chooses the options; the rest is the file's text.
    const bool repoint = size > 0 && (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                           size > 0 ? size - 1 : 0);
    auto session = cli::RomSession::Stage(sample.File, sample.Opened);
    const auto result = cli::ApplyTrainerFile(*session, text, cli::ApplyOptions{repoint});
    const RomChange staged = session->Staged().Finish("Apply");
    if (result.Result == cli::ApplyResult::Outcome::Unreadable) {
        const cli::TrainerFileError& error = result.ReadError;
        Check(!error.Message.empty() && error.Message.size() < 1000);
        // A syntax error's line is one the text has.
        const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        Check(error.Line <= lines && staged.Writes.empty());
        return 0;
    }
    Check(result.Problems.size() <= cli::kListedProblems);
    Check(result.MoreProblems == 0 || result.Problems.size() == cli::kListedProblems);
    for (const auto& problem : result.Problems)
        Check(problem.size() < 2000);
    if (result.Result == cli::ApplyResult::Outcome::Applied) CheckChange(*sample.File, staged);
    return 0;
}
