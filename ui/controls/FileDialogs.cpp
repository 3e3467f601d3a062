#include "ui/controls/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

namespace tolvane {

namespace {

// A name field ends at its first NUL.
QString CutAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

// Shows the dialog until it is cancelled or gives a path whose folder exists
// (when asked for). Returns the path, or empty when cancelled.
QString Run(QFileDialog& dialog, uint32_t flags) {
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return {};
        const QString path = CutAtNul(dialog.selectedFiles().value(0));
        if (path.isEmpty()) return {};
        if ((flags & FileDialogs::PathMustExist) && !QFileInfo(path).dir().exists()) {
            QMessageBox::warning(&dialog, dialog.windowTitle(),
                                 QObject::tr("The folder does not exist:\n%1")
                                     .arg(QDir::toNativeSeparators(QFileInfo(path).path())));
            continue;
        }
        return path;
    }
}

void Prepare(QFileDialog& dialog, const QString& title, const QString& initDir,
             const QString& filter) {
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    const QStringList filters = FileDialogs::NameFilters(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!initDir.isEmpty()) dialog.setDirectory(initDir);
}

} // namespace

QStringList FileDialogs::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (pattern.isEmpty()) continue;
            // "*.*" means every file here, not only names with a dot.
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (patterns.isEmpty()) continue;
        // Qt reads the patterns from the last parentheses of a filter, split at
        // spaces, so a description's own "(*.a, *.b)" is replaced.
        QString description = parts[i].trimmed();
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open >= 0) description = description.left(open).trimmed();
        }
        if (description.isEmpty()) description = patterns.join(QLatin1Char(' '));
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}

QString FileDialogs::AddDefaultExtension(const QString& path, const QString& ext) {
    if (path.isEmpty() || ext.isEmpty()) return path;
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    if (name.isEmpty()) return path;
    // A dot after the first character that is followed by something is an
    // extension; a name ending in dots gets the extension in their place.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot + 1 < name.size()) return path;
    QString base = path;
    while (base.endsWith(QLatin1Char('.')) && base.size() > slash + 2)
        base.chop(1);
    return base + QLatin1Char('.') + ext;
}

QString FileDialogs::ShowOpen(QWidget* owner, const QString& title, const QString& initDir,
                              const QString& filter, uint32_t flags) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode((flags & FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QString start =
        initDir.isEmpty() && !m_lastPath.isEmpty() ? QFileInfo(m_lastPath).absolutePath() : initDir;
    Prepare(dialog, title, start, filter);
    const QString path = Run(dialog, flags);
    if (!path.isEmpty()) m_lastPath = path;
    return path;
}

QString FileDialogs::ShowSave(QWidget* owner, const QString& title, const QString& fileName,
                              const QString& initDir, const QString& filter, uint32_t flags) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & OverwritePrompt));
    dialog.setDefaultSuffix(m_defaultExt);
    Prepare(dialog, title, initDir, filter);
    const QString proposed = CutAtNul(fileName);
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    const QString path = Run(dialog, flags);
    return path.isEmpty() ? path : AddDefaultExtension(path, m_defaultExt);
}

} // namespace tolvane
