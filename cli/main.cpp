// tolvane-cli: the editor's data, scriptable. The commands live in
// tolvane_cli_lib, so tests can drive the same code.
#include "cli/Commands.h"

int main(int argc, char** argv) {
    return tolvane::cli::RunCommandLine(argc, argv);
}
