/*
 * The constructor wires triggered to run(), which does nothing when the closure is empty.
 */
#include "mascot/ActionItem.h"

ActionItem::ActionItem(const QString& title, std::function<void()> handler, QObject* parent)
    : QAction(title, parent), handler_(std::move(handler)) {
    connect(this, &QAction::triggered, this, &ActionItem::run);
}

void ActionItem::run() {
    if (handler_)
        handler_();
}
