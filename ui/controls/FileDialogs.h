#pragma once
// The open and save file dialogs as the program uses them: a filter written
// as "Description|pattern;pattern|Description|pattern|", option flags, an
// initial folder and, for saving, a proposed name and a default extension.
#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

namespace tolvane {

class FileDialogs {
  public:
    // Option flags, with the classic file-dialog flag values.
    static constexpr uint32_t OverwritePrompt = 0x2;
    static constexpr uint32_t HideReadOnly = 0x4; // Qt's dialogs never show a read-only box
    static constexpr uint32_t PathMustExist = 0x800;
    static constexpr uint32_t FileMustExist = 0x1000;
    static constexpr uint32_t OpenFlags = HideReadOnly | PathMustExist | FileMustExist; // 0x1804

    // The chosen path, or empty when cancelled. An empty initDir starts from
    // the folder of the path this object returned last.
    QString ShowOpen(QWidget* owner, const QString& title, const QString& initDir,
                     const QString& filter, uint32_t flags);
    // The chosen path with the default extension added when the typed name
    // has none, or empty when cancelled.
    QString ShowSave(QWidget* owner, const QString& title, const QString& fileName,
                     const QString& initDir, const QString& filter, uint32_t flags);

    // Without a leading dot; "tvd" in a new object.
    QString DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString& ext) { m_defaultExt = ext; }
    // The path ShowOpen returned last; empty in a new object.
    QString LastPath() const { return m_lastPath; }

    // "Desc (*.a, *.b)|*.a;*.b|All|*.*" -> {"Desc (*.a *.b)", "All (*)"}: one
    // Qt name filter per pair, the patterns in the parentheses Qt reads them
    // from. A missing final "|" is accepted; a description without patterns
    // is dropped.
    static QStringList NameFilters(const QString& filter);
    // Appends "." + ext when the file name has no extension of its own.
    static QString AddDefaultExtension(const QString& path, const QString& ext);

  private:
    QString m_defaultExt = QStringLiteral("tvd");
    QString m_lastPath;
};

} // namespace tolvane
