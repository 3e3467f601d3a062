#pragma once
// The steps of one source of edits (the party table) that can be taken back
// and made again, as a text box's own typing can: only while the shown
// trainer is as the last step left it. An edit from elsewhere, a load or a
// save ends them, as they end a box's typing history.
#include "form/TrainerEditor.h"

#include <functional>
#include <memory>
#include <vector>

namespace tolvane {

class EditSteps {
  public:
    // Runs `edit` as one step and returns what it returned. A step that
    // changed nothing a save would write is not kept.
    bool Run(TrainerEditor& editor, const std::function<bool(TrainerEditor&)>& edit);
    bool CanUndo(const TrainerEditor& editor) const;
    bool CanRedo(const TrainerEditor& editor) const;
    // False, with nothing changed, when there is no step to take.
    bool Undo(TrainerEditor& editor);
    bool Redo(TrainerEditor& editor);

  private:
    using Mark = std::shared_ptr<const TrainerEditor::EditPoint>;
    struct Step {
        Mark Before, After;
    };
    std::vector<Step> m_done, m_undone;
};

} // namespace tolvane
