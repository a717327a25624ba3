#include "settings/CategoryEditor.h"

#include "SettingsTesting.h"

#include <gtest/gtest.h>

#include <QLayout>

namespace {

const QStringList palette{"#4DABF7", "#69DB7C", "#FFA94D", "#F783AC",
                          "#9775FA", "#38D9A9", "#FFD43B", "#FF6B6B"};

QStringList names(const Store& store) {
    QStringList list;
    for (const TaskCategory& c : store.categories())
        list << c.name;
    return list;
}

QLineEdit* nameFieldOf(QWidget* row) {
    return row->findChild<QLineEdit*>();
}

TEST(CategoryEditor, AddingTrimsBlanksTakesTheNextColourAndClearsTheField) {
    SettingsHarness h;
    h.store->setCategories({});
    CategoryEditor editor(*h.store);
    EXPECT_EQ(editor.rowCount(), 0) << "an empty list shows only the new-category row";

    editor.newNameField()->setText(QStringLiteral(" \t "));
    editor.submit();
    EXPECT_TRUE(h.store->categories().isEmpty());
    EXPECT_EQ(editor.newNameField()->text(), " \t ") << "a blank name stays in the field";

    editor.newNameField()->setText(QStringLiteral("  Deep work  "));
    widgettest::key(editor.newNameField(), Qt::Key_Return);
    ASSERT_EQ(h.store->categories().size(), 1);
    EXPECT_EQ(h.store->categories()[0].name, "Deep work");
    EXPECT_EQ(h.store->categories()[0].colorHex, "#4DABF7");
    EXPECT_TRUE(editor.newNameField()->text().isEmpty());

    // The colour follows the count: the ninth wraps to the first colour, and
    // a name in use makes a second category.
    for (int i = 1; i < 9; ++i) {
        editor.newNameField()->setText(i == 8 ? QStringLiteral("Deep work") : QStringLiteral("C%1").arg(i));
        editor.submit();
    }
    ASSERT_EQ(h.store->categories().size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(h.store->categories()[i].colorHex, palette[i % 8]);
    EXPECT_EQ(h.store->categories()[8].name, "Deep work");
    EXPECT_NE(h.store->categories()[8].id, h.store->categories()[0].id);
    EXPECT_EQ(editor.rowCount(), 9);
}

TEST(CategoryEditor, TheColourButtonCyclesThroughThePalette) {
    struct Case {
        const char* from;
        const char* to;
    };
    const QList<Case> cases{{"#4DABF7", "#69DB7C"},
                            {"#FF6B6B", "#4DABF7"},
                            {"#ff6b6b", "#4DABF7"},
                            {"#123456", "#4DABF7"},
                            {"", "#4DABF7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SettingsHarness h;
        const TaskCategory cat = TaskCategory::make("Work", QString::fromUtf8(c.from));
        h.store->setCategories({cat});
        CategoryEditor editor(*h.store);
        SignalCount writes(h.store.get(), &Store::categoriesChanged);
        auto* dot = editor.row(cat.id)->findChild<PressButton*>();
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->toolTip(), "Change colour");
        widgettest::click(*dot);
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(h.store->categories()[0].colorHex, QString::fromUtf8(c.to));
    }
}

TEST(CategoryEditor, RenamingWritesEveryKeystrokeAndKeepsTheRow) {
    SettingsHarness h;
    const TaskCategory a = TaskCategory::make("Work", "#4DABF7");
    const TaskCategory b = TaskCategory::make("Home", "#69DB7C");
    h.store->setCategories({a, b});
    CategoryEditor editor(*h.store);
    QWidget* row = editor.row(b.id);
    QLineEdit* field = nameFieldOf(row);
    field->setFocus();
    field->selectAll();
    widgettest::type(field, QStringLiteral("Work"));
    EXPECT_EQ(names(*h.store), QStringList({"Work", "Work"})) << "two categories may share a name";
    EXPECT_EQ(editor.row(b.id), row) << "typing keeps the row and its field";
    field->selectAll();
    widgettest::key(field, Qt::Key_Backspace);
    EXPECT_EQ(names(*h.store), QStringList({"Work", ""}));
}

TEST(CategoryEditor, TheRowsFollowTheStoresOrder) {
    SettingsHarness h;
    const TaskCategory a = TaskCategory::make("A", "#4DABF7");
    const TaskCategory b = TaskCategory::make("B", "#69DB7C");
    const TaskCategory c = TaskCategory::make("C", "#FFA94D");
    h.store->setCategories({a, b, c});
    CategoryEditor editor(*h.store);
    h.store->setCategories({c, a, b});
    QStringList shown;
    for (int i = 0; i < editor.rowCount(); ++i)
        shown << nameFieldOf(editor.row(h.store->categories()[i].id))->text();
    EXPECT_EQ(shown, QStringList({"C", "A", "B"}));
    auto* layout = editor.row(c.id)->parentWidget()->layout();
    EXPECT_EQ(layout->itemAt(0)->widget(), editor.row(c.id));
    EXPECT_EQ(layout->itemAt(2)->widget(), editor.row(b.id));
}

TEST(CategoryEditor, RemovingKeepsItsTasksUncategorised) {
    SettingsHarness h;
    const TaskCategory gone = TaskCategory::make("Gone", "#4DABF7");
    const TaskCategory kept = TaskCategory::make("Kept", "#69DB7C");
    h.store->setCategories({gone, kept});
    const QDateTime now = h.env.clock.now();
    QList<JorvTask> tasks;
    for (int i = 0; i < 4; ++i) {
        JorvTask t = JorvTask::make(QStringLiteral("Task %1").arg(i), now, now);
        t.categoryID = i < 3 ? gone.id : kept.id;
        t.entries = {TimeEntry::make(now.addSecs(-600), now.addSecs(-60))};
        tasks.append(t);
    }
    h.store->setTasks(tasks);
    CategoryEditor editor(*h.store);
    widgettest::click(*editor.row(gone.id)->findChild<RemoveButton*>());

    EXPECT_EQ(names(*h.store), QStringList({"Kept"}));
    EXPECT_EQ(editor.rowCount(), 1);
    ASSERT_EQ(h.store->tasks().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const JorvTask t = h.store->tasks()[i];
        EXPECT_EQ(t.title, tasks[i].title);
        EXPECT_EQ(t.entries, tasks[i].entries);
        EXPECT_EQ(t.categoryID, i < 3 ? std::nullopt : std::optional<QUuid>(kept.id));
    }
}

} // namespace
