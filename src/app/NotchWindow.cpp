/*
 * Computes the notch's outline and runs the fixed-size window that hosts its view tree. Drawn
 * bounds, input region and the cut switch are stored in cut_, and applyCut() then carries them
 * over to the window and its content view. Keyboard use is a cycle: an application-wide event
 * filter spots a click on a text field, beginTextInput() takes the keyboard for it, and
 * endTextInput() gives it back, at the latest when the window is deactivated.
 */
#include "app/NotchWindow.h"

#include "platform/AccessoryWindow.h"
#include "platform/DesktopSession.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

QPainterPath NotchShape::path(const QRectF& rect) const {
    // With topRadius 6 and bottomRadius 14, a height of 32 allows up to 21.7, so r stays 14; a
    // height of 12 cuts it to 5, and a height of 4 would go negative and becomes 0.
    const double t = topRadius;
    // A rectangle lower than the flare leaves no room for rounded corners.
    const double r = std::max(0.0, std::min((rect.height() - t) / 1.2, bottomRadius));
    const double minX = rect.left();
    const double maxX = rect.right();
    const double minY = rect.top();
    const double maxY = rect.bottom();

    QPainterPath path;
    path.moveTo(minX, minY);
    path.quadTo(minX + t, minY, minX + t, minY + t);
    path.lineTo(minX + t, maxY - r);
    path.quadTo(minX + t, maxY, minX + t + r, maxY);
    path.lineTo(maxX - t - r, maxY);
    path.quadTo(maxX - t, maxY, maxX - t, maxY - r);
    path.lineTo(maxX - t, minY + t);
    path.quadTo(maxX - t, minY, maxX, minY);
    path.closeSubpath();
    return path;
}

NotchShape NotchShape::interpolated(const NotchShape& from, const NotchShape& to, double progress) {
    return {from.topRadius + (to.topRadius - from.topRadius) * progress,
            from.bottomRadius + (to.bottomRadius - from.bottomRadius) * progress};
}

NotchPanel::NotchPanel(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("tallyo"));
    setFixedSize(panelWidth, panelHeight);
    makeAccessoryWindow(*this, WindowLevel::notch);
    // Never the active window (it takes the keyboard only to type), where Qt
    // would show no tooltip of the notch, the panel or a banner.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Clear until its view draws the notch, which then tells its outline.
    setDrawnRegion(*this, QRegion());
    // Installed on the application because a click on a child widget is delivered to that child,
    // not to the panel.
    qApp->installEventFilter(this);
    // A compositor of a Wayland session sends the pointer to the whole
    // window: the window is cut to what it draws instead.
    setCutToDrawn(DesktopSession::current().wayland);
}

void NotchPanel::setCutToDrawn(bool cut) {
    if (cut_.setEnabled(cut))
        applyCut();
}

void NotchPanel::setDrawnBounds(const QRect& bounds) {
    if (cut_.setDrawn(bounds))
        applyCut();
}

void NotchPanel::applyCut() {
    cut_.apply(*this, content_);
}

void NotchPanel::setContentView(QWidget* view) {
    // Setting the same view again must stop here, as the delete below would destroy the very view
    // being installed.
    if (view == content_)
        return;
    delete content_;
    content_ = view;
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(cut_.contentGeometry());
    view->show();
}

void NotchPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(cut_.contentGeometry());
}

// A screen 1920 wide at x 0 gives x = 960 - 720 = 240. One only 1280 wide gives -80, so the panel
// reaches 80 past each side and stays centred.
QRect NotchPanel::frameFor(const QRectF& screenFrame) {
    return QRect(qRound(screenFrame.center().x() - panelWidth / 2.0), qRound(screenFrame.top()), panelWidth,
                 panelHeight);
}

void NotchPanel::place(const QRectF& screenFrame) {
    const QRect frame = frameFor(screenFrame);
    cut_.setOrigin(frame.topLeft());
    move(cut_.windowPosition());
    update();
}

void NotchPanel::setInputRegion(const QRegion& region) {
    // The native region counts from the shown part's corner: with that part starting at x 400,
    // panel x 500 is window x 100. The work is skipped only if setInput() returns false and the
    // native window already holds this region.
    if (!cut_.setInput(region) && ::inputRegion(*this) == region.translated(-cut_.shown().topLeft()))
        return;
    applyCut();
}

QRegion NotchPanel::inputRegion() const {
    return cut_.input();
}

bool NotchPanel::acceptsKeyboard() const {
    return ::acceptsKeyboard(*this);
}

bool NotchPanel::isTextField(const QWidget* widget) {
    if (!widget)
        return false;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           widget->testAttribute(Qt::WA_InputMethodEnabled);
}

QWidget* NotchPanel::textFieldAt(QWidget* widget) const {
    // A click into a text edit lands on its viewport.
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (isTextField(w))
            return w;
    }
    return nullptr;
}

void NotchPanel::beginTextInput(QWidget* field) {
    ::takeKeyboard(*this);
    if (field && isAncestorOf(field))
        field->setFocus(Qt::MouseFocusReason);
}

void NotchPanel::takeKeyboard() {
    ::takeKeyboard(*this);
    // The panel itself holds the focus, so activation puts it in no field.
    setFocus(Qt::OtherFocusReason);
}

void NotchPanel::endTextInput() {
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    ::returnKeyboard(*this);
}

bool NotchPanel::isTypingInTextField() const {
    return acceptsKeyboard() && isActiveWindow() && isTextField(focusWidget());
}

bool NotchPanel::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        if (acceptsKeyboard())
            endTextInput();
        Q_EMIT resignedKey();
    }
    return QWidget::event(event);
}

// The filter sees clicks in every window of the program, hence the ancestor test. It only prepares
// the keyboard and passes the event on, so the clicked field still gets its press and can place
// its cursor.
bool NotchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isAncestorOf(widget)) {
            if (QWidget* field = textFieldAt(widget); field && field->isEnabled())
                beginTextInput(field);
        }
    }
    return QWidget::eventFilter(watched, event);
}
