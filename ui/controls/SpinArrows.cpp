/*
 * Puts up and down arrow buttons inside a line edit's right edge and keeps the edit's text a
 * number within a range, written in decimal with the locale's thousands separator or in
 * hexadecimal. SpinArrows holds the range and the last valid value in m_box and watches its buddy:
 * each text change is validated, invalid text is replaced by the last valid number, a resize moves
 * the arrows and the Up and Down keys step. SpinArrowButtons is a child widget of the buddy that
 * paints both buttons with the current style and turns clicks, holding and the mouse wheel into
 * calls on its owner. Holding an arrow or key speeds up: one step at first, three after two
 * seconds, five after four.
 */
#include "ui/controls/SpinArrows.h"

#include "text/Numbers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tolvane {

namespace {

// The buddy's right text margin is widened by this width so the text never runs under the arrows.
constexpr int kArrowWidth = 15;
// Holding an arrow repeats after a short pause, then at a steady rate.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

// The digits in groups of three, split by the locale's thousands separator.
QString GroupedDecimal(int value) {
    // ToGroupedDecimal groups with ","; in a locale whose separator is "." the value 1234 shows as
    // "1.234".
    return QString::fromStdString(ToGroupedDecimal(value))
        .replace(QLatin1Char(','), QLocale().groupSeparator());
}

std::optional<int64_t> ReadNumber(const QString& text, int base) {
    if (base == 16) {
        // The sign is taken off before ParseHex and put back on its result, so "-1A" reads as the
        // negative of "1A".
        const bool negative = text.startsWith(QLatin1Char('-'));
        const auto n = ParseHex((negative ? text.mid(1) : text).toStdU16String());
        if (!n) return std::nullopt;
        return negative ? -*n : *n;
    }
    // The box shows the locale's thousands separator; the shared parser reads ",".
    QString plain = text;
    const QString separator = QLocale().groupSeparator();
    // Turns the locale's separator back into ",": "1.234" becomes "1,234" for ParseDecimal.
    if (!separator.isEmpty() && separator != QLatin1String(","))
        plain.replace(separator, QLatin1String(","));
    return ParseDecimal(plain.toStdU16String());
}

QString Format(int value, int base) {
    if (base == 16) {
        // Negative values are written as "-" followed by the hexadecimal digits of their absolute
        // value.
        const QString hex = QString::fromStdString(ToHex(std::abs(value)));
        return value < 0 ? QLatin1Char('-') + hex : hex;
    }
    return GroupedDecimal(value);
}

} // namespace

// The two arrow buttons, drawn in the buddy's right edge.
class SpinArrowButtons : public QWidget {
  public:
    // As a child of the buddy the arrows move and die with it; NoFocus keeps a click from taking
    // the focus away from the buddy. Hover tracking is fixed here, which is why SetHotTrack builds
    // a new control.
    SpinArrowButtons(SpinArrows* owner, QLineEdit* buddy) : QWidget(buddy), m_owner(owner) {
        setObjectName(QStringLiteral("upDownArrows"));
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover, owner->HotTrack());
        setMouseTracking(owner->HotTrack());
        m_repeat.setSingleShot(false);
        // The first timeout follows kRepeatDelayMs; each timeout then sets the steady
        // kRepeatIntervalMs.
        connect(&m_repeat, &QTimer::timeout, this, [this] {
            m_repeat.setInterval(kRepeatIntervalMs);
            m_owner->HoldStep(m_pressed);
        });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // An odd height gives its extra pixel to the lower button.
        const int half = height() / 2;
        DrawButton(painter, QRect(0, 0, width(), half), +1, QStyle::PE_IndicatorArrowUp);
        DrawButton(painter, QRect(0, half, width(), height() - half), -1,
                   QStyle::PE_IndicatorArrowDown);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        m_pressed = Direction(event->position().toPoint());
        m_owner->HoldStart();
        // The owner may rebuild the control while it reacts to the step.
        const QPointer<SpinArrowButtons> alive(this);
        // The first step comes at once on the press; the timer repeats it afterwards.
        m_owner->HoldStep(m_pressed);
        if (!alive) return;
        m_repeat.start(kRepeatDelayMs);
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        m_repeat.stop();
        m_pressed = 0;
        update();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const int hover = Direction(event->position().toPoint());
        if (hover != m_hover) {
            m_hover = hover;
            update();
        }
    }

    void leaveEvent(QEvent*) override {
        m_hover = 0;
        update();
    }

    void wheelEvent(QWheelEvent* event) override {
        // Only whole notches of 120 step, so a smaller delta such as 40 steps nothing; wheel steps
        // are never sped up by holding.
        const int notches = event->angleDelta().y() / 120;
        if (notches != 0) m_owner->Step(notches);
        event->accept();
    }

    void changeEvent(QEvent* event) override {
        // A disabled control forgets a held arrow.
        if (event->type() == QEvent::EnabledChange && !isEnabled()) {
            m_repeat.stop();
            m_pressed = 0;
        }
        QWidget::changeEvent(event);
    }

  private:
    int Direction(QPoint p) const { return p.y() < height() / 2 ? +1 : -1; }

    void DrawButton(QPainter& painter, const QRect& rect, int direction,
                    QStyle::PrimitiveElement arrow) const {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = rect;
        // The style's own hover state is cleared, so only m_hover and HotTrack decide the hot
        // look.
        option.state &= ~QStyle::State_MouseOver;
        if (m_pressed == direction)
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        if (m_owner->HotTrack() && m_hover == direction && isEnabled())
            option.state |= QStyle::State_MouseOver;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
        // The arrow is drawn inset from the button's edges.
        option.rect = rect.adjusted(2, 1, -2, -1);
        style()->drawPrimitive(arrow, &option, &painter, this);
    }

    SpinArrows* m_owner;
    QTimer m_repeat;
    int m_pressed = 0; // +1 up, -1 down, 0 none
    int m_hover = 0;
};

SpinArrows::SpinArrows(QObject* parent) : QObject(parent) {}

SpinArrows::~SpinArrows() {
    // Removes the arrows and gives the buddy back its old margins and filters.
    SetBuddy(nullptr);
}

void SpinArrows::SetBuddy(QLineEdit* buddy) {
    // A previous buddy loses the arrows, restored margins, event filter and connections before the
    // new one is taken.
    if (m_buddy) {
        RemoveControl();
        m_buddy->removeEventFilter(this);
        disconnect(m_buddy, nullptr, this, nullptr);
    }
    m_buddy = buddy;
    // Kept as a plain pointer, so eventFilter can compare it after the QPointer has gone null.
    m_watched = buddy;
    if (!buddy) return;
    BuildControl();
    // The box starts empty; the change rule only watches from here on.
    buddy->clear();
    connect(buddy, &QLineEdit::textChanged, this, &SpinArrows::onBuddyTextChanged);
    buddy->installEventFilter(this);
}

QLineEdit* SpinArrows::Buddy() const {
    return m_buddy.data();
}

void SpinArrows::BuildControl() {
    if (!m_buddy) return;
    RemoveControl();
    // The margins are saved before widening so RemoveControl can restore exactly these.
    m_buddyMargins = m_buddy->textMargins();
    auto* arrows = new SpinArrowButtons(this, m_buddy);
    m_arrows = arrows;
    arrows->setEnabled(m_enabled);
    m_buddy->setTextMargins(m_buddyMargins.left(), m_buddyMargins.top(),
                            m_buddyMargins.right() + kArrowWidth, m_buddyMargins.bottom());
    PlaceArrows();
    arrows->show();
    // The buddy's enabled state is set to match the new arrows.
    Enabled(); // the buddy follows the arrows' state
}

void SpinArrows::RemoveControl() {
    if (!m_arrows) return;
    // Deleting through the QPointer leaves m_arrows null.
    delete m_arrows.data();
    if (m_buddy) m_buddy->setTextMargins(m_buddyMargins);
}

void SpinArrows::PlaceArrows() {
    if (!m_arrows || !m_buddy) return;
    QStyleOptionFrame option;
    option.initFrom(m_buddy);
    const int frame =
        m_buddy->hasFrame()
            ? m_buddy->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_buddy)
            : 0;
    // The arrows fill the buddy's height inside its frame and sit against its right frame edge.
    const int height = std::max(0, m_buddy->height() - 2 * frame);
    m_arrows->setGeometry(m_buddy->width() - frame - kArrowWidth, frame, kArrowWidth, height);
}

void SpinArrows::SetMin(int min) {
    // Limits outside ±kUpDownLimit are clamped; an unchanged limit is not set again.
    const int limited = std::clamp(min, -kUpDownLimit, kUpDownLimit);
    if (limited != m_box.Min()) m_box.SetMin(limited);
}

void SpinArrows::SetMax(int max) {
    const int limited = std::clamp(max, -kUpDownLimit, kUpDownLimit);
    if (limited != m_box.Max()) m_box.SetMax(limited);
}

std::optional<int32_t> SpinArrows::ReadBuddy() const {
    if (!m_buddy) return std::nullopt;
    const auto n = ReadNumber(m_buddy->text(), m_base);
    // Unparsable or out-of-range text gives no value, so Value() falls back to the stored one.
    if (!n || !m_box.InRange(*n)) return std::nullopt;
    return static_cast<int32_t>(*n);
}

int SpinArrows::Value() const {
    const auto n = ReadBuddy();
    return n ? *n : m_box.Value();
}

void SpinArrows::SetValue(int value) {
    // The control holds a signed 16-bit position (modular conversion in C++20).
    m_box.SetValue(static_cast<int16_t>(value));
    if (m_buddy) WriteBuddy(Format(m_box.Value(), m_base));
}

bool SpinArrows::Enabled() {
    if (!m_arrows || !m_buddy) return m_enabled;
    // The arrows are a direct child of the buddy, so this reads their own enabled flag, and the
    // buddy follows it.
    m_enabled = m_arrows->isEnabledTo(m_buddy);
    m_buddy->setEnabled(m_enabled);
    return m_enabled;
}

void SpinArrows::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    if (m_arrows && m_buddy) {
        m_arrows->setEnabled(enabled);
        m_enabled = m_arrows->isEnabledTo(m_buddy);
    } else {
        m_enabled = enabled;
    }
    if (m_buddy) m_buddy->setEnabled(m_enabled);
}

void SpinArrows::SetHotTrack(bool hotTrack) {
    if (hotTrack == m_hotTrack) return;
    // Hover attributes are only set when the buttons are constructed.
    m_hotTrack = hotTrack;
    // The style only takes effect on a new control; range, value and the
    // buddy's text carry over.
    if (m_arrows) BuildControl();
}

void SpinArrows::SetBase(int base) {
    // Any base other than 10 or 16 is ignored.
    if ((base != 10 && base != 16) || base == m_base) return;
    // The value is read in the old base before the switch.
    const int value = Value();
    m_base = base;
    // Redraw at once, or the old digits would be read in the new base.
    if (m_buddy && !m_buddy->text().isEmpty()) WriteBuddy(Format(value, m_base));
}

void SpinArrows::Refresh() {
    WriteBuddy(ToString());
}

QString SpinArrows::ToString() const {
    return Format(Value(), m_base);
}

void SpinArrows::Validate() {
    if (!m_buddy) return;
    if (const auto n = ReadBuddy()) {
        // Valid text becomes the stored value.
        m_box.SetValue(*n);
    } else if (!m_buddy->text().isEmpty()) {
        // Empty text is allowed to stay; any other invalid text is rewritten to the last valid
        // number.
        SetValue(m_box.Value()); // puts the last valid number back
    }
}

void SpinArrows::onBuddyTextChanged() {
    Validate();
    // Text arriving in a disabled box, such as from Refresh, enables the arrows and the buddy
    // again.
    if (m_buddy && !m_buddy->text().isEmpty() && !Enabled()) SetEnabled(true);
}

void SpinArrows::WriteBuddy(const QString& text) {
    // Unchanged text is not set again, which avoids another textChanged and a moved cursor.
    if (m_buddy && m_buddy->text() != text) m_buddy->setText(text);
}

bool SpinArrows::Step(int steps) {
    // Disabled or detached arrows do not step and report no change.
    if (!m_buddy || !m_arrows || !m_arrows->isEnabled()) return false;
    const int before = Value();
    // The sum is taken in 64 bits so a large step cannot overflow before the clamp.
    const int64_t target =
        std::clamp<int64_t>(int64_t{before} + steps, -kUpDownLimit, kUpDownLimit);
    m_box.SetValue(static_cast<int32_t>(target)); // limited to the range
    WriteBuddy(Format(m_box.Value(), m_base));
    // At either end of the range the value does not change and ValueStepped is not emitted.
    const bool changed = m_box.Value() != before;
    if (changed) emit ValueStepped(m_box.Value());
    return changed;
}

int SpinArrows::StepForHold(qint64 heldMs) {
    if (heldMs >= 4000) return 5;
    if (heldMs >= 2000) return 3;
    return 1;
}

void SpinArrows::HoldStart() {
    m_held.start();
}

void SpinArrows::HoldStep(int direction) {
    // A step without HoldStart starts the hold clock here, so it counts as a fresh hold of one
    // step.
    if (!m_held.isValid()) m_held.start();
    Step(direction * StepForHold(m_held.elapsed()));
}

bool SpinArrows::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_watched || m_buddy.isNull()) return false;
    if (event->type() == QEvent::Resize) {
        PlaceArrows();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // Auto-repeated key presses keep the hold clock running, so holding the key speeds up
            // like holding an arrow.
            if (!key->isAutoRepeat()) HoldStart();
            HoldStep(key->key() == Qt::Key_Up ? +1 : -1);
            // The key is consumed so the line edit does not also handle Up or Down.
            return true;
        }
    }
    return false;
}

} // namespace tolvane
