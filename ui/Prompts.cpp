#include "ui/Prompts.h"

#include "ui/frmAbout.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace tolvane {

namespace {
WarningHook& WarningSlot() {
    static WarningHook hook;
    return hook;
}
RomChooser& ChooserSlot() {
    static RomChooser hook;
    return hook;
}
} // namespace

void ShowWarning(QWidget* owner, const QString& text) {
    if (const auto& hook = WarningSlot()) {
        hook(owner, ProductName(), text);
        return;
    }
    // Messages break their lines with CR LF; Qt's labels want LF alone.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox::warning(owner, ProductName(), shown);
}

WarningHook SetWarningHook(WarningHook hook) {
    return std::exchange(WarningSlot(), std::move(hook));
}
RomChooser SetRomChooserHook(RomChooser hook) {
    return std::exchange(ChooserSlot(), std::move(hook));
}
const RomChooser& RomChooserHook() {
    return ChooserSlot();
}

void PumpMessages() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tolvane
