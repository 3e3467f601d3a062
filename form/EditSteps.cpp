#include "form/EditSteps.h"

namespace tolvane {

bool EditSteps::Run(TrainerEditor& editor, const std::function<bool(TrainerEditor&)>& edit) {
    // Steps taken on another state of the trainer can no longer be undone
    // here; neither can those undone once a new step is taken.
    if (!CanUndo(editor)) m_done.clear();
    m_undone.clear();
    Mark before = editor.MarkEdits();
    const bool done = edit(editor);
    if (done && !editor.IsAt(*before)) m_done.push_back({std::move(before), editor.MarkEdits()});
    return done;
}

bool EditSteps::CanUndo(const TrainerEditor& editor) const {
    return !m_done.empty() && editor.IsAt(*m_done.back().After);
}

bool EditSteps::CanRedo(const TrainerEditor& editor) const {
    return !m_undone.empty() && editor.IsAt(*m_undone.back().Before);
}

bool EditSteps::Undo(TrainerEditor& editor) {
    if (!CanUndo(editor)) return false;
    editor.ReturnTo(*m_done.back().Before);
    m_undone.push_back(std::move(m_done.back()));
    m_done.pop_back();
    return true;
}

bool EditSteps::Redo(TrainerEditor& editor) {
    if (!CanRedo(editor)) return false;
    editor.ReturnTo(*m_undone.back().After);
    m_done.push_back(std::move(m_undone.back()));
    m_undone.pop_back();
    return true;
}

} // namespace tolvane
