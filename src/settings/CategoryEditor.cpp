/*
 * Shows the store's categories as editable rows and adds new ones from a field below them. Each
 * edit writes a changed copy of the whole list to the Store, and the rows follow only when
 * categoriesChanged calls rebuild. With the same ids in the same order, rebuild just refreshes the
 * rows; otherwise it lays them out anew, and in a removal on screen spacers hold the lost places
 * while `collapse_` closes them. `shown_` and `rowList_` run in parallel, index by index, and have
 * to change together.
 */
#include "settings/CategoryEditor.h"

#include "model/Store.h"
#include "settings/SettingsRows.h"
#include "ui/Colors.h"
#include "ui/Motion.h"
#include "ui/Paint.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A new colour eases in over the old one on springQuick.
class ColorDot : public PressButton {
public:
    ColorDot(std::function<void()> action, QWidget* parent = nullptr)
        : PressButton(std::move(action), parent), change_(new SpringValue(this, springQuick(), 1.0)) {
        change_->animation()->setObjectName(QStringLiteral("dotColour"));
        setFixedSize(12, 12);
        setToolTip(QStringLiteral("Change colour"));
    }
    // The first colour appears at once, with the spring already at 1. Later ones start from
    // shown(), the colour on screen, so a change halfway through a blend does not jump. `from_`
    // has to be taken before jump() resets the value shown() reads.
    void setColor(const QColor& color) {
        if (color == to_)
            return;
        const bool first = !to_.isValid();
        from_ = first ? color : shown();
        to_ = color;
        change_->jump(first ? 1.0 : 0.0);
        change_->setTarget(1.0);
    }
    QColor shown() const {
        return mixColor(from_, to_, std::clamp(change_->value(), 0.0, 1.0));
    }
    const SpringValue& change() const { return *change_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        pressStyle().apply(p, r);
        p.setPen(Qt::NoPen);
        p.setBrush(shown());
        p.drawEllipse(r);
    }

private:
    SpringValue* change_;
    QColor from_;
    QColor to_;
};

// The row's actions hold its category's id and not its position, so they still reach the right
// category after the list has changed around them.
class CategoryRow : public QWidget {
public:
    CategoryRow(CategoryEditor& editor, const QUuid& id, QWidget* parent = nullptr)
        : QWidget(parent), id_(id) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        dot_ = new ColorDot([&editor, id] { editor.cycleColor(id); }, this);
        name_ = new PlainField(QString(), 12, this);
        remove_ = new RemoveButton([&editor, id] { editor.remove(id); }, this);
        layout->addWidget(dot_);
        layout->addWidget(name_, 1);
        layout->addWidget(remove_);
        // textEdited comes from typing and not from setText, so show() can fill the field without
        // writing the name back to the store.
        connect(name_, &QLineEdit::textEdited, this,
                [&editor, id](const QString& text) { editor.rename(id, text); });
    }
    // The field is left alone when its text already matches: setText would move the cursor to the
    // end, which would disturb typing in the middle of a name, as each keystroke comes back here
    // through the store.
    void show(const TaskCategory& category) {
        dot_->setColor(colorFromHex(category.colorHex));
        if (name_->text() != category.name)
            name_->setText(category.name);
    }

    QUuid id_;
    ColorDot* dot_;
    PlainField* name_;
    RemoveButton* remove_;
};

} // namespace

// indexOf gives -1 for a colour outside the palette, and -1 + 1 = 0 picks the first. In a palette
// of 8, the last one (7) wraps to 8 % 8 = 0. The palette must not be empty.
QString CategoryEditor::nextColor(const QString& hex) {
    const QStringList& palette = TaskCategory::palette();
    const qsizetype i = palette.indexOf(hex);
    return palette[(i + 1) % palette.size()];
}

CategoryEditor::CategoryEditor(Store& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The rows have a host of their own so that it can be hidden when there are none, along with
    // the spacing it takes in the outer layout.
    auto* rowsHost = new QWidget(this);
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    layout->addWidget(rowsHost);

    auto* add = new QWidget(this);
    addRow_ = add;
    auto* addLayout = new QHBoxLayout(add);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->setSpacing(8);
    auto* plus = new QLabel(add);
    plus->setFixedWidth(12);
    plus->setPixmap(
        Symbols::pixmap(QStringLiteral("plus"), 10, QFont::Bold, whiteAt(0.4), devicePixelRatioF()));
    plus->setAlignment(Qt::AlignCenter);
    newName_ = new PlainField(QStringLiteral("New category"), 12, add);
    addLayout->addWidget(plus);
    addLayout->addWidget(newName_, 1);
    layout->addWidget(add);
    connect(newName_, &QLineEdit::returnPressed, this, &CategoryEditor::submit);

    collapse_ = new SpringValue(this, springSnappy(), 0.0);
    collapse_->animation()->setObjectName(QStringLiteral("rowGapClose"));
    connect(collapse_, &SpringValue::changed, this, &CategoryEditor::closeGaps);
    connect(collapse_, &SpringValue::settled, this, &CategoryEditor::dropGaps);
    connect(&store_, &Store::categoriesChanged, this, &CategoryEditor::rebuild);
    // Comes last, because rebuild() uses `collapse_`, `rows_` and `addRow_`.
    rebuild();
}

void CategoryEditor::rebuild() {
    const QList<TaskCategory> categories = store_.categories();
    QList<QUuid> ids;
    for (const TaskCategory& c : categories)
        ids.append(c.id);
    // Renaming keeps the rows (and the field being typed in); only a change
    // of the list itself places them anew.
    if (ids == shown_) {
        showCategories(categories);
        return;
    }
    // `gaps_` has to be empty before the loop below, which deletes the layout's items, spacers
    // included; an entry left over would point to a deleted spacer. Deleting a widget's layout
    // item leaves the widget itself alive for reuse.
    collapse_->finish();
    const bool animated = isVisible();
    while (QLayoutItem* item = rows_->takeAt(0))
        delete item;
    QHash<QUuid, QWidget*> old;
    for (qsizetype i = 0; i < shown_.size(); ++i)
        old.insert(shown_[i], rowList_[i]);
    // Fewer rows, those that stay in their order: a removal, whose gap closes.
    bool removal = ids.size() < shown_.size();
    // Looks for each new id further along the old list. From A B C to A C, A is found at 0 and C
    // at 2, so this is a removal. From A B C to C A, C is found at 2 and nothing is left for A, so
    // the rows are placed by the general loop.
    for (qsizetype i = 0, at = 0; removal && i < ids.size(); ++i) {
        while (at < shown_.size() && shown_[at] != ids[i])
            ++at;
        removal = at++ < shown_.size();
    }
    QList<QWidget*> moving(rowList_.begin(), rowList_.end());
    moving << addRow_;
    // Read before the rows are placed again, so that slideMoved can tell where each widget came
    // from.
    const QHash<QWidget*, QPoint> before = motion::placesOf(moving);
    QList<QWidget*> arriving;
    QList<QWidget*> rows;
    qsizetype kept = 0;
    for (qsizetype i = 0; removal && i < shown_.size(); ++i) {
        QWidget* r = rowList_[i];
        if (kept < ids.size() && ids[kept] == shown_[i]) {
            rows_->addWidget(r);
            rows << r;
            ++kept;
        } else if (animated) {
            // Its place closes on springSnappy as it fades.
            const int h = r->height() + (ids.isEmpty() ? 0 : rows_->spacing());
            // A box layout puts no spacing around a spacer, so `h` carries it: a row 24 high with
            // spacing 6 leaves a gap of 30. When the list becomes empty, the spacing is left out.
            auto* gap = new QSpacerItem(0, h, QSizePolicy::Minimum, QSizePolicy::Fixed);
            rows_->addItem(gap);
            gaps_.append({gap, h});
        }
    }
    for (qsizetype i = 0; !removal && i < ids.size(); ++i) {
        QWidget* r = old.value(ids[i]);
        if (!r) {
            r = new CategoryRow(*this, ids[i]);
            arriving << r;
        }
        rows_->addWidget(r);
        // A layout passes over hidden widgets, so a new row is shown before settleLayouts
        // measures.
        r->setVisible(true);
        rows << r;
    }
    for (QWidget* r : rowList_) {
        if (rows.contains(r))
            continue;
        if (animated)
            transitions::leave(r, ViewTransition{});
        // The row whose button asked for the change is still in its click.
        r->hide();
        r->deleteLater();
    }
    rowList_ = rows;
    shown_ = ids;
    // The host stays visible while the last row's gap closes; dropGaps hides it afterwards.
    rows_->parentWidget()->setVisible(!ids.isEmpty() || !gaps_.isEmpty());
    showCategories(categories);
    if (!animated)
        return;
    motion::settleLayouts(this);
    motion::settleLayouts(rows_->parentWidget());
    if (!gaps_.isEmpty()) {
        // The shrinking spacers already carry the lower widgets upwards, so slideMoved is left
        // out, as it would move them a second time.
        collapse_->jump(1.0);
        collapse_->setTarget(0.0);
        return;
    }
    // A new row fades in as those below it (the new-category row) move down.
    for (QWidget* r : arriving)
        transitions::arrive(r, ViewTransition{});
    motion::slideMoved(moving, before);
}

// Runs on each step of the spring: at `share` 0.5 a gap of 30 is 15 high. A spring that swings
// below 0 is held at 0.
void CategoryEditor::closeGaps(double share) {
    for (const auto& [gap, height] : gaps_)
        gap->changeSize(0, int(std::lround(std::max(0.0, share) * height)), QSizePolicy::Minimum,
                        QSizePolicy::Fixed);
    // changeSize does not tell the layout that a spacer has changed, so its cached sizes have to
    // be discarded.
    rows_->invalidate();
    // The rows' host, then the editor and what holds it, take the new height
    // in this frame.
    for (QWidget* w = rows_->parentWidget(); w; w = w->parentWidget()) {
        // Goes from the inside out, so that each outer layout measures a child that is already up
        // to date, and stops at the window.
        if (w->layout())
            w->layout()->activate();
        if (w->isWindow())
            break;
    }
}

// removeItem takes a spacer out of the layout without deleting it, so it is deleted here.
void CategoryEditor::dropGaps() {
    for (const auto& [gap, height] : gaps_) {
        rows_->removeItem(gap);
        delete gap;
    }
    gaps_.clear();
    rows_->parentWidget()->setVisible(!shown_.isEmpty());
    rows_->invalidate();
}

// Pairs rows and categories by index, so it may run only once `rowList_` matches the list in
// length and order.
void CategoryEditor::showCategories(const QList<TaskCategory>& categories) {
    for (qsizetype i = 0; i < rowList_.size(); ++i)
        static_cast<CategoryRow*>(rowList_[i])->show(categories[i]);
}

QWidget* CategoryEditor::row(const QUuid& id) const {
    const qsizetype i = shown_.indexOf(id);
    return i < 0 ? nullptr : rowList_[i];
}

int CategoryEditor::rowCount() const {
    return int(rowList_.size());
}

// The return right after setCategories matters: the list has been moved from while the loop still
// walks it. An unknown id changes nothing.
void CategoryEditor::cycleColor(QUuid id) {
    QList<TaskCategory> categories = store_.categories();
    for (TaskCategory& c : categories) {
        if (c.id == id) {
            c.colorHex = nextColor(c.colorHex);
            store_.setCategories(std::move(categories));
            return;
        }
    }
}

// Stores the name as typed. Trimming here would drop the space between two words as it is typed,
// because show() would put the trimmed name back into the field.
void CategoryEditor::rename(QUuid id, const QString& name) {
    QList<TaskCategory> categories = store_.categories();
    for (TaskCategory& c : categories) {
        if (c.id == id) {
            c.name = name;
            store_.setCategories(std::move(categories));
            return;
        }
    }
}

void CategoryEditor::remove(QUuid id) {
    QList<TaskCategory> categories = store_.categories();
    categories.removeIf([&](const TaskCategory& c) { return c.id == id; });
    store_.setCategories(std::move(categories));
    // The tasks stay, uncategorised.
    for (const JorvTask& task : store_.tasks()) {
        if (task.categoryID == id && store_.index(task.id))
            store_.clearCategory(task.id);
    }
}

void CategoryEditor::submit() {
    const QString name = trimmedBlanks(newName_->text());
    if (name.isEmpty())
        return;
    QList<TaskCategory> categories = store_.categories();
    const QStringList& palette = TaskCategory::palette();
    // The count before the append picks the colour: with 9 categories and a palette of 8, the new
    // one gets entry 9 % 8 = 1.
    categories.append(TaskCategory::make(name, palette[categories.size() % palette.size()]));
    // Emptied first, so the field moves down already empty.
    newName_->clear();
    store_.setCategories(std::move(categories));
}
