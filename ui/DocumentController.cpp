/*
 * Holds at most one RomDocument with its path, forwards commits, undo, redo and reloads to it, and
 * emits signals after each success so views can refresh. Options set by RunWith apply to every
 * Commit, Undo and Redo made inside the operation. The backups setting is kept in m_backups and
 * applied to each document opened later.
 */
#include "ui/DocumentController.h"
#include "ui/QtConversions.h"

#include <utility>

namespace tolvane {

namespace {

Error NoRom() {
    return MakeError(Errc::InvalidArgument, "No ROM is loaded.");
}

} // namespace

DocumentController::DocumentController(QObject* parent) : QObject(parent) {}

DocumentController::~DocumentController() = default;

Status DocumentController::Open(const QString& path) {
    // The current document closes first, so a failed open leaves no ROM loaded.
    Close();
    auto document = RomDocument::Open(LocalFilePath(path));
    if (!document) return document.error();
    m_document = std::move(*document);
    m_document->SetBackupsEnabled(m_backups);
    m_path = path;
    emit historyChanged();
    return {};
}

void DocumentController::Close() {
    // Closing when nothing is open emits nothing.
    if (!m_document) return;
    m_document.reset();
    m_path.clear();
    emit historyChanged();
}

void DocumentController::SetBackupsEnabled(bool enabled) {
    m_backups = enabled;
    if (m_document) m_document->SetBackupsEnabled(enabled);
}

Status DocumentController::Commit(RomChange change) {
    if (!m_document) return NoRom();
    // The label and byte count are taken before the change is moved into the document.
    const QString label = QString::fromStdString(change.Label);
    const qint64 bytes = change.ByteCount();
    if (Status done = m_document->Commit(std::move(change), m_options); !done) return done;
    emit committed(label, bytes);
    emit historyChanged();
    return {};
}

Status DocumentController::RunWith(CommitOptions options,
                                   const std::function<Status()>& operation) {
    // Put back on every way out, also when runs nest.
    struct Restore {
        CommitOptions& Options;
        CommitOptions Before;
        ~Restore() { Options = Before; }
    } restore{m_options, std::exchange(m_options, options)};
    return operation();
}

QString DocumentController::UndoLabel() const {
    return CanUndo() ? QString::fromStdString(m_document->UndoLabel()) : QString();
}

QString DocumentController::RedoLabel() const {
    return CanRedo() ? QString::fromStdString(m_document->RedoLabel()) : QString();
}

Status DocumentController::Undo() {
    return Step(true);
}

Status DocumentController::Redo() {
    return Step(false);
}

Status DocumentController::Step(bool undo) {
    if (!m_document) return NoRom();
    // The label is read before the step, because afterwards the undo and redo labels name
    // different changes.
    const QString label = undo ? UndoLabel() : RedoLabel();
    if (Status done = undo ? m_document->Undo(m_options) : m_document->Redo(m_options); !done)
        return done;
    if (undo)
        emit undone(label);
    else
        emit redone(label);
    emit historyChanged();
    return {};
}

bool DocumentController::ChangedOnDisk() const {
    return m_document && m_document->ChangedOnDisk();
}

Status DocumentController::Reload() {
    if (!m_document) return NoRom();
    // Reloading emits no signal.
    return m_document->Reload();
}

Result<OpenedRom> DocumentController::ReadRom() {
    if (!m_document) return NoRom();
    // Each call loads the ROM afresh from the document's file and records the document's path as
    // the loaded file.
    auto opened = LoadRom(m_document->File());
    if (opened) opened->Rom.LoadedFile = m_document->Path();
    return opened;
}

} // namespace tolvane
