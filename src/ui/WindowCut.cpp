/*
 * Works out which part of a whole frame a native window covers and fits the window, its content
 * and its input region to that. The setters store state and report whether apply() is due.
 */
#include "ui/WindowCut.h"

#include "platform/AccessoryWindow.h"

#include <QWidget>

bool WindowCut::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return false;
    enabled_ = enabled;
    return true;
}

bool WindowCut::setOrigin(QPoint origin) {
    if (origin_ == origin)
        return false;
    origin_ = origin;
    return true;
}

// Uncut, the window covers the whole frame whatever is drawn, so a change here needs no apply().
bool WindowCut::setDrawn(const QRect& drawn) {
    if (drawn_ == drawn)
        return false;
    drawn_ = drawn;
    return enabled_;
}

bool WindowCut::setInput(const QRegion& input) {
    if (input_ == input)
        return false;
    input_ = input;
    return true;
}

QRect WindowCut::wanted() const {
    const QRect whole(QPoint(), whole_);
    if (!enabled_)
        return whole;
    const QRect cut = drawn_.united(input_.boundingRect()).intersected(whole);
    // Nothing drawn: a pixel at the top centre, out of the way.
    return cut.isEmpty() ? QRect(whole_.width() / 2, 0, 1, 1) : cut;
}

void WindowCut::apply(QWidget& window, QWidget* content) {
    const QRect cut = wanted();
    // Lowers the minimum that setFixedSize() leaves behind, which would keep the window from
    // shrinking to the cut.
    if (enabled_)
        window.setMinimumSize(1, 1);
    if (cut != shown_) {
        shown_ = cut;
        if (!enabled_)
            window.setFixedSize(whole_);
        window.setGeometry(QRect(origin_ + cut.topLeft(), cut.size()));
        if (content)
            content->setGeometry(contentGeometry());
    }
    setInputRegion(window, input_.translated(-shown_.topLeft()));
}
