#include "shelf/ShelfStore.h"

ShelfStore::ShelfStore(QObject* parent) : QObject(parent) {}

void ShelfStore::setItems(const QList<ShelfItem>& items) {
    if (items_ == items)
        return;
    items_ = items;
    Q_EMIT itemsChanged();
    Q_EMIT changed();
}

void ShelfStore::setJustAdded(bool justAdded) {
    if (justAdded_ == justAdded)
        return;
    justAdded_ = justAdded;
    Q_EMIT justAddedChanged();
    Q_EMIT changed();
}
