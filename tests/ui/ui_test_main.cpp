// One QApplication for every widget test of a program, on the offscreen
// platform unless the caller chose another.
#include "ui/Prompts.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Settings that Qt keeps (a file dialog's last folder) go to a test folder,
    // never into the user's own configuration.
    QStandardPaths::setTestModeEnabled(true);
    // ctest runs each test in a process of its own, several at once: each
    // gets a settings folder of its own, so that one test's recent ROMs or
    // backup choice never shows up in another.
    QTemporaryDir settings;
    if (settings.isValid())
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, settings.path());
    QApplication app(argc, argv);
    // A question no test answers must not wait for a click: it gets Cancel.
    tolvane::SetQuestionHook([](QWidget*, const QString&) { return tolvane::Choice::Cancel; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
