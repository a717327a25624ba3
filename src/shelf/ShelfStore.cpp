#include "shelf/ShelfStore.h"

#include <QFileInfo>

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

void ShelfStore::add(const QString& path, bool owned) {
    const QString clean = QFileInfo(path).absoluteFilePath();
    for (const ShelfItem& item : items_)
        if (item.path == clean)
            return;
    QList<ShelfItem> items = items_;
    items.append({clean, owned});
    setItems(items);
}
