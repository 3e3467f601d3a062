#pragma once
// The main window of the document tests: the Edit menu's keys, what the window
// shows of the ROM, and a resize of the trainer table through its dialog.
#include "DialogFixture.h"

#include "ui/ResizeTrainerTableDialog.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <ostream>

namespace tolvane::uitest {

// What the window shows of the ROM: the list and the shown trainer.
struct Shown {
    int Rows = 0, Row = -1;
    QString Line, Name, Level, Amount, Offset;
    bool operator==(const Shown&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.Rows << " rows, row " << s.Row << " \"" << s.Line.toStdString() << "\" name "
               << s.Name.toStdString() << " level " << s.Level.toStdString() << " amount "
               << s.Amount.toStdString() << " offset " << s.Offset.toStdString();
}

class DocumentWindow : public DialogTest {
  public:
    void Trigger(const char* action) { Get<QAction>(action)->trigger(); }
    // Window shortcuts work in the active window; a dialog may have left none active.
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QTest::keyClick(Window.get(), key, modifiers);
    }
    QString ActionText(const char* action) { return Get<QAction>(action)->text().remove(u'&'); }
    Shown Now() {
        return {RowCount(),
                SelectedRow(),
                Line(SelectedRow()),
                Box("txtTrainerName")->text(),
                Box("txtLevel")->text(),
                Box("txtAmount")->text(),
                Box("txtPokemonOffset")->text()};
    }

    static void ClickOk(QWidget* dialog) {
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        ASSERT_TRUE(ok && ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    void Resize(int amount, int32_t offset) {
        QWidget* dialog = OpenDialog<ResizeTrainerTableDialog>();
        ASSERT_TRUE(dialog);
        Type(In(dialog, "txtNewAmount"), QString::number(amount, 16));
        Type(In(dialog, "txtNewOffset"), Hex(offset));
        ClickOk(dialog);
    }

    size_t Record(int trainer, int field = 0) const {
        return static_cast<size_t>(Layout.TrainerOffset + trainer * 40 + field);
    }
    size_t Member(int trainer, int member, int field) const {
        return static_cast<size_t>(Layout.PartyOffsets[static_cast<size_t>(trainer)] + member * 16 +
                                   field);
    }
};

} // namespace tolvane::uitest
