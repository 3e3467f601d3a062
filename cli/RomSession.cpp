#include "cli/RomSession.h"

namespace tolvane::cli {

std::string LoadErrorText(const Error& error) {
    switch (error.Code) {
    case Errc::OpenFailed:
    case Errc::ReadFailed:
    case Errc::TooLarge:
    case Errc::TooShort:
        return error.Description;
    default: {
        // One line break for the terminal where the message box had CR LF.
        std::string text;
        for (char c : LoadFailureMessage(error))
            if (c != '\r') text += c;
        return text;
    }
    }
}

std::unique_ptr<RomSession> RomSession::Open(const std::string& path, Mode mode, RomError& error,
                                             Reads reads) {
    // A command that only reads (a dry run too) leaves the ROM's folder as
    // it is: what killed commits left is taken away by the next commit.
    auto document = RomDocument::Open(path, RomDocument::Purpose::Reading);
    if (!document) {
        error.Message = LoadErrorText(document.error());
        return nullptr;
    }
    std::unique_ptr<RomSession> session(new RomSession());
    session->m_path = path;
    session->m_document = std::move(*document);
    // With many trainers to read, every read goes through one cache of the
    // file's blocks: the tables and parties are asked of the system once.
    if (reads == Reads::Many)
        session->m_cache = std::make_unique<CachedRomFile>(session->m_document->File());
    RomFile& file =
        session->m_cache ? static_cast<RomFile&>(*session->m_cache) : session->m_document->File();
    if (mode == Mode::Edit) session->m_staged = std::make_shared<ChangeBuilder>(file);

    // The open pass reads each table once: straight from the document's file.
    auto opened = LoadRom(session->m_document->File());
    if (!opened) {
        error.Message = LoadErrorText(opened.error());
        return nullptr;
    }
    opened->Rom.LoadedFile = path;
    session->m_opened = std::move(*opened);
    session->m_file = session->m_staged ? static_cast<RomFile*>(session->m_staged.get()) : &file;
    return session;
}

std::unique_ptr<RomSession> RomSession::Stage(std::shared_ptr<RomFile> base, OpenedRom opened) {
    std::unique_ptr<RomSession> session(new RomSession());
    session->m_path = opened.Rom.LoadedFile;
    session->m_base = std::move(base);
    session->m_staged = std::make_shared<ChangeBuilder>(*session->m_base);
    session->m_opened = std::move(opened);
    session->m_file = session->m_staged.get();
    return session;
}

Status RomSession::Commit(const std::string& label, bool backup) {
    if (!m_staged) return {};
    if (!m_document) return MakeError(Errc::InvalidArgument, "There is no file to commit to.");
    m_document->SetBackupsEnabled(backup);
    RomChange change = m_staged->Finish(label);
    if (!change.Empty()) m_document->RemoveAbandonedFiles();
    return m_document->Commit(std::move(change));
}

} // namespace tolvane::cli
