#pragma once
// Collects a batch edit: which trainers (all, an index range, classes, a
// piece of the name) and what happens to their parties and AI flags, with a
// preview of every change before OK. The window plans and commits it.
#include "exchange/Batch.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class BatchEditDialog;
}

namespace tolvane {

struct BatchRequest {
    BatchSelection Selection;
    BatchEdit Edit;
};

// What a request would do: the preview's lines, how many fields, trainers
// and party members change, or why it cannot be done.
struct BatchPreview {
    QStringList Lines;
    int Changes = 0;
    int Trainers = 0;
    int Members = 0;
    QString Error;
};
using BatchPreviewer = std::function<BatchPreview(const BatchRequest&)>;

class BatchEditDialog : public QDialog {
    Q_OBJECT
  public:
    // `classNames` as the class list shows them, by class number.
    BatchEditDialog(const QStringList& classNames, BatchPreviewer previewer,
                    QWidget* parent = nullptr);
    ~BatchEditDialog() override;

    // The request the boxes make, or why they make none.
    std::optional<BatchRequest> request(QString* why = nullptr) const;

  private:
    void updatePreview();

    std::unique_ptr<Ui::BatchEditDialog> m_ui;
    BatchPreviewer m_previewer;
};

} // namespace tolvane
