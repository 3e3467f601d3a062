#pragma once
// The main window with the two relocation dialogs, "Repoint" and "Edit Trainer
// Amount", opened as the user does and driven through their widgets.
#include "MainWindowFixture.h"

#include "ui/RepointPartyDialog.h"
#include "ui/ResizeTrainerTableDialog.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <type_traits>

namespace tolvane::uitest {

class DialogTest : public MainWindowTest {
  public:
    void ShowPokemonPanel() {
        if (!Get<QWidget>("fraPokemon")->isVisible()) Get<QPushButton>("cmdSwitch")->click();
    }

    // Opens a dialog as the user does and waits for its first-activation scan.
    template <class Dialog> Dialog* OpenDialog() {
        if constexpr (std::is_same_v<Dialog, RepointPartyDialog>) {
            ShowPokemonPanel();
            QTest::mouseClick(Get<QPushButton>("cmdRepoint"), Qt::LeftButton);
        } else {
            Get<QAction>("mnuEditAmount")->trigger();
        }
        // The newest one: each opening makes a dialog of its own.
        const QList<Dialog*> dialogs = Window->findChildren<Dialog*>();
        EXPECT_FALSE(dialogs.isEmpty());
        if (dialogs.isEmpty()) return nullptr;
        Dialog* dialog = dialogs.last();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        for (int i = 0; i < 400 && dialog->SearchPending(); ++i)
            QTest::qWait(5);
        EXPECT_FALSE(dialog->SearchPending());
        return dialog;
    }

    template <class T = QLineEdit> static T* In(QWidget* dialog, const char* name) {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void Click(QWidget* dialog, const char* button) {
        QTest::mouseClick(In<QPushButton>(dialog, button), Qt::LeftButton);
    }
    static void ChooseFill(QWidget* dialog, uint8_t fill) {
        auto* list = In<QComboBox>(dialog, "cboFillByte");
        list->setFocus();
        QTest::keyClick(list, fill ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(list->currentText(), fill ? "FF" : "00");
    }
    // A closed dialog is gone once the events that delete it have run.
    template <class T> static bool Gone(const QPointer<T>& dialog) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialog.isNull();
    }

    // The file's place taken by a folder: nothing can open it, whoever runs the test.
    void LockRom(const QString& path) {
        ASSERT_TRUE(QFile::rename(path, path + ".away"));
        ASSERT_TRUE(QDir().mkdir(path));
    }
    void UnlockRom(const QString& path) {
        ASSERT_TRUE(QDir().rmdir(path));
        ASSERT_TRUE(QFile::rename(path + ".away", path));
    }
};

} // namespace tolvane::uitest
