/*
 * Tells tests whether a rail button can be seen whole, and finds the button of a tab. Rectangles
 * are compared in the rail's own coordinates, so the button, the viewport and the arrows are each
 * mapped there first.
 */
#pragma once

#include "app/TabButton.h"
#include "app/TabRail.h"

#include <QRect>
#include <QScrollArea>

// Whether `button` shows whole inside the rail's scrolling part and clear of
// the pills of the arrows that show.
inline bool railButtonInSight(TabRail& rail, const TabButton* button) {
    auto* area = rail.findChild<QScrollArea*>();
    if (!area || !button)
        return false;
    const QRect at(button->mapTo(&rail, QPoint(0, 0)), button->size());
    const QRect sight = area->viewport()->rect().translated(area->viewport()->mapTo(&rail, QPoint(0, 0)));
    if (!sight.contains(at))
        return false;
    for (const bool up : {true, false}) {
        const RailArrow* arrow = rail.arrow(up);
        // toAlignedRect() rounds outwards, so a pill covering part of a pixel counts as covering
        // it.
        const QRect pill = arrow->pillRect().translated(arrow->pos()).toAlignedRect();
        if (rail.arrowShown(up) && pill.intersects(at))
            return false;
    }
    return true;
}

inline TabButton* railButtonFor(const TabRail& rail, NotchModel::Tab tab) {
    for (TabButton* b : rail.buttons())
        if (b->tab() == tab)
            return b;
    return nullptr;
}
