// One QApplication for every widget test of a program, on the offscreen
// platform unless the caller chose another.
#include "ui/Prompts.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Settings that Qt keeps (a file dialog's last folder) go to a test folder,
    // never into the user's own configuration.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // A question no test answers must not wait for a click: it gets Cancel.
    tolvane::SetQuestionHook([](QWidget*, const QString&) { return tolvane::Choice::Cancel; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
