#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One parked file.
struct ShelfItem {
    QString path;
    bool owned = false; // the shelf made this file and deletes it with the item
    bool operator==(const ShelfItem&) const = default;
};

// The shelf as the notch reads it. Inert: the shelf engine parks items and
// raises justAdded; until then it is empty.
class ShelfStore : public QObject {
    Q_OBJECT
public:
    explicit ShelfStore(QObject* parent = nullptr);

    QList<ShelfItem> items() const { return items_; }
    void setItems(const QList<ShelfItem>& items);
    // Parks a file unless the same file is already on the shelf.
    void add(const QString& path, bool owned);
    bool justAdded() const { return justAdded_; }
    void setJustAdded(bool justAdded);

Q_SIGNALS:
    void itemsChanged();
    void justAddedChanged();
    void changed();

private:
    QList<ShelfItem> items_;
    bool justAdded_ = false;
};
