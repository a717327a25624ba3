#include "settings/CategoryEditor.h"

#include "model/Store.h"
#include "settings/SettingsRows.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class ColorDot : public PressButton {
public:
    ColorDot(std::function<void()> action, QWidget* parent = nullptr)
        : PressButton(std::move(action), parent) {
        setFixedSize(12, 12);
        setToolTip(QStringLiteral("Change colour"));
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        pressStyle().apply(p, r);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(r);
    }

private:
    QColor color_;
};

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
        connect(name_, &QLineEdit::textEdited, this,
                [&editor, id](const QString& text) { editor.rename(id, text); });
    }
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

QString CategoryEditor::nextColor(const QString& hex) {
    const QStringList& palette = TaskCategory::palette();
    const qsizetype i = palette.indexOf(hex);
    return palette[(i + 1) % palette.size()];
}

CategoryEditor::CategoryEditor(Store& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* rowsHost = new QWidget(this);
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    layout->addWidget(rowsHost);

    auto* add = new QWidget(this);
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

    connect(&store_, &Store::categoriesChanged, this, &CategoryEditor::rebuild);
    rebuild();
}

void CategoryEditor::rebuild() {
    const QList<TaskCategory> categories = store_.categories();
    QList<QUuid> ids;
    for (const TaskCategory& c : categories)
        ids.append(c.id);
    // Renaming keeps the rows (and the field being typed in); only a change
    // of the list itself makes them anew.
    if (ids != shown_) {
        shown_ = ids;
        // The row whose button asked for the change is still in its click.
        while (QLayoutItem* item = rows_->takeAt(0)) {
            item->widget()->hide();
            item->widget()->deleteLater();
            delete item;
        }
        for (const QUuid& id : ids)
            rows_->addWidget(new CategoryRow(*this, id));
        rows_->parentWidget()->setVisible(!ids.isEmpty());
    }
    for (int i = 0; i < rows_->count(); ++i)
        static_cast<CategoryRow*>(rows_->itemAt(i)->widget())->show(categories[i]);
}

QWidget* CategoryEditor::row(const QUuid& id) const {
    const qsizetype i = shown_.indexOf(id);
    return i < 0 ? nullptr : rows_->itemAt(int(i))->widget();
}

int CategoryEditor::rowCount() const {
    return rows_->count();
}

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
    categories.append(TaskCategory::make(name, palette[categories.size() % palette.size()]));
    store_.setCategories(std::move(categories));
    newName_->clear();
}
