#pragma once
// The window's ROM document: the one open RomDocument, the name it was opened
// under and whether commits keep backups. Every change the window makes to
// the file goes through here: the editor's commits, undo, redo and reading
// the file again. It tells what happened by signals and answers a refusal
// with a typed result. It never asks the user anything, so no question can
// open while an operation is staging or committing a change: whoever ran the
// operation asks, and runs it again with the answer.
#include "rom/Error.h"
#include "rom/LoadedRom.h"
#include "rom/RomDocument.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace tolvane {

class DocumentController : public QObject {
    Q_OBJECT
  public:
    explicit DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;

    // Opens the ROM named `path` for editing, in place of the one open
    // before. On failure no ROM is open.
    Status Open(const QString& path);
    // Lets go of the ROM; nothing is written.
    void Close();
    bool IsOpen() const { return m_document != nullptr; }
    // The name the ROM was opened under; empty while none is open.
    const QString& Path() const { return m_path; }
    // The open document for reading its bytes, null while none is open. Its
    // bytes change only through this controller.
    RomDocument* Document() const { return m_document.get(); }

    // Whether the first commit after an open keeps a copy of the file as it
    // was (on by default). The choice holds for the ROMs opened later too.
    void SetBackupsEnabled(bool enabled);
    bool BackupsEnabled() const { return m_backups; }

    // Commits a change an operation staged (the editor's committer). When
    // another program changed the file since it was read, nothing is written
    // and the result is Errc::ChangedOnDisk, unless the operation runs under
    // RunWith with Overwrite.
    Status Commit(RomChange change);
    // Runs `operation` with `options` for the commits, undos and redos it
    // makes: the user's answer to a refusal, for the one run it was given
    // for. Afterwards commits are checked as before.
    Status RunWith(CommitOptions options, const std::function<Status()>& operation);

    bool CanUndo() const { return m_document && m_document->CanUndo(); }
    bool CanRedo() const { return m_document && m_document->CanRedo(); }
    // The names of the steps undo and redo would make; empty when there is none.
    QString UndoLabel() const;
    QString RedoLabel() const;
    // Takes back the newest step, or makes the step taken back last again.
    // A step whose bytes another program changed since is refused with
    // Errc::ChangedOnDisk, as is any step while the file is not the one read.
    Status Undo();
    Status Redo();

    // True when the file on disk is no longer the one that was read.
    bool ChangedOnDisk() const;
    // Reads the file as it is now; the history stays (each step checks its
    // own bytes before it is undone or redone).
    Status Reload();
    // The open pass (header, profile, tables, lists) over the bytes the
    // document holds now, named by the document's path.
    Result<OpenedRom> ReadRom();

  signals:
    // A change was committed: its name ("Save 01A BROCK", "Move Party") and
    // how many bytes it wrote.
    void committed(const QString& label, qint64 bytes);
    void undone(const QString& label);
    void redone(const QString& label);
    // The steps that undo and redo would make changed; also when a ROM
    // opens or goes.
    void historyChanged();

  private:
    Status Step(bool undo);

    std::unique_ptr<RomDocument> m_document;
    QString m_path;
    bool m_backups = true;
    CommitOptions m_options;
};

} // namespace tolvane
