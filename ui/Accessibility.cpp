#include "ui/Accessibility.h"

#include "ui/SpriteBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTimer>

namespace tolvane {

namespace {

// A combo box known by its label, with its text as value. Its parts are
// those of any Qt combo box: the drop-down list first, then the edit field
// of an editable box, which is where typing goes.
class LabelledComboBoxInterface : public QAccessibleWidget {
  public:
    explicit LabelledComboBoxInterface(QWidget* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = ControlName(widget());
            return name.isEmpty() ? QAccessibleWidget::text(t) : name;
        }
        if (t == QAccessible::Value) return Edit() ? Edit()->text() : Box()->currentText();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return Edit() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1 && Edit()) return QAccessible::queryAccessibleInterface(Edit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->object() == Box()->view()) return 0;
        if (Edit() && child->object() == Edit()) return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QLineEdit* edit = Edit();
        if (edit && edit->isVisible() &&
            QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
            return child(1);
        return nullptr;
    }

    // The edit field passes its focus on to the box, yet it holds the caret.
    QAccessibleInterface* focusChild() const override {
        return Edit() ? child(1) : QAccessibleWidget::focusChild();
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    QString localizedActionDescription(const QString& action) const override {
        if (action == showMenuAction() || action == pressAction())
            return QComboBox::tr("Open the combo box selection popup");
        return QAccessibleWidget::localizedActionDescription(action);
    }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }

  private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
    QLineEdit* Edit() const { return Box()->lineEdit(); }
};

// A widget that only shows a picture: an image to assistive technology,
// not an empty panel.
class PictureInterface : public QAccessibleWidget, public QAccessibleImageInterface {
  public:
    explicit PictureInterface(QWidget* picture)
        : QAccessibleWidget(picture, QAccessible::Graphic) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString imageDescription() const override { return widget()->accessibleDescription(); }
    QSize imageSize() const override { return widget()->size(); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

QAccessibleInterface* InterfaceFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(LabelledComboBox::staticMetaObject.className()))
        return new LabelledComboBoxInterface(widget);
    if (className == QLatin1String(SpriteBox::staticMetaObject.className()))
        return new PictureInterface(widget);
    // A dialog built on a plain widget (a tool window) is still a dialog to
    // a screen reader, not a nameless panel. Qt's own classes never get here.
    const Qt::WindowType type = widget->windowType();
    if ((type == Qt::Dialog || type == Qt::Tool) && !qobject_cast<QDialog*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    return nullptr;
}

} // namespace

// Qt's own factory answers for QComboBox before any installed one, but not
// for classes it does not know, such as ours.
void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(&InterfaceFactory);
        return true;
    }();
    (void)installed;
}

LabelledComboBox::LabelledComboBox(QWidget* parent) : QComboBox(parent) {
    InstallAccessibleInterfaces();
}

QString CaptionAsName(const QString& caption) {
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" shows one ampersand; a single one marks the mnemonic.
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') name += caption[++i];
            continue;
        }
        name += caption[i];
    }
    name = name.trimmed();
    if (name.endsWith(u':')) name.chop(1);
    return name.trimmed();
}

QString ControlName(const QWidget* control) {
    if (!control) return {};
    if (!control->accessibleName().isEmpty()) return control->accessibleName();
    if (const QWidget* parent = control->parentWidget())
        for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == control) return CaptionAsName(label->text());
    return {};
}

void NameComboParts(QComboBox* box) {
    const QString name = ControlName(box);
    if (QLineEdit* edit = box->lineEdit()) edit->setAccessibleName(name);
    box->view()->setAccessibleName(name);
}

void SetTabOrder(std::initializer_list<QWidget*> widgets) {
    SetTabOrder(QList<QWidget*>(widgets));
}

void SetTabOrder(const QList<QWidget*>& widgets) {
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous && widget) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

bool FocusFirstControl(QWidget* container) {
    // The chain starts at the window, so the first control met inside the
    // container is the first that Tab reaches there.
    QWidget* window = container->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!container->isAncestorOf(w) || w->focusProxy()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

namespace {

class FocusFrameStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ScrollBar || !(option->state & State_HasFocus)) return;
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*option);
        focus.backgroundColor = option->palette.color(QPalette::Window);
        QProxyStyle::drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
};

class MenuFocusReturn : public QObject {
  public:
    explicit MenuFocusReturn(QMenuBar* bar) : QObject(bar), m_bar(bar) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now->window() == m_bar->window() && !qobject_cast<QMenuBar*>(now))
                m_last = now;
        });
        for (QAction* action : bar->actions())
            if (QMenu* menu = action->menu())
                connect(menu, &QMenu::aboutToHide, this, [this] {
                    // Once the menu is gone and a chosen command has run.
                    QTimer::singleShot(0, this, &MenuFocusReturn::Return);
                });
    }

  private:
    void Return() {
        if (QApplication::activePopupWidget()) return;
        QWidget* now = QApplication::focusWidget();
        if (now && !qobject_cast<QMenuBar*>(now)) return; // a command put it somewhere
        if (!m_last || !m_last->isVisible() || !m_last->isEnabled()) return;
        m_bar->window()->activateWindow();
        m_last->setFocus(Qt::PopupFocusReason);
    }

    QMenuBar* m_bar;
    QPointer<QWidget> m_last;
};

} // namespace

void ShowFocusFrame(QScrollBar* bar) {
    // The proxy draws with the application's style and belongs to the bar.
    auto* style = new FocusFrameStyle();
    style->setParent(bar);
    bar->setStyle(style);
}

void ReturnFocusAfterMenus(QMenuBar* bar) {
    new MenuFocusReturn(bar);
}

} // namespace tolvane
