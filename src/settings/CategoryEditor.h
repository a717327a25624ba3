#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class PlainField;
class QVBoxLayout;
class Store;

// The task categories: one row per category (its colour dot, which cycles
// through the palette, its name, a remove cross), then a field that adds one.
// Keeps nothing but the new name's text.
class CategoryEditor : public QWidget {
    Q_OBJECT
public:
    explicit CategoryEditor(Store& store, QWidget* parent = nullptr);

    // The actions of the rows, by category id (a copy: the row may go).
    void cycleColor(QUuid id);
    void rename(QUuid id, const QString& name);
    void remove(QUuid id);
    // Adds the field's text as a category when it is not blank.
    void submit();

    PlainField* newNameField() const { return newName_; }
    // The row of a category, or none.
    QWidget* row(const QUuid& id) const;
    int rowCount() const;

    // The palette entry after `hex`, or the first for a colour outside it.
    static QString nextColor(const QString& hex);

private:
    void rebuild();

    Store& store_;
    QVBoxLayout* rows_;
    PlainField* newName_;
    QList<QUuid> shown_;
};
