#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

#include <utility>

class PlainField;
class QSpacerItem;
class QVBoxLayout;
class SpringValue;
class Store;
struct TaskCategory;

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
    void showCategories(const QList<TaskCategory>& categories);
    // A removed row's place, `share` of its height still open.
    void closeGaps(double share);
    void dropGaps();

    Store& store_;
    QVBoxLayout* rows_;
    QWidget* addRow_;
    PlainField* newName_;
    QList<QUuid> shown_;
    QList<QWidget*> rowList_;
    QList<std::pair<QSpacerItem*, int>> gaps_;
    SpringValue* collapse_;
};
