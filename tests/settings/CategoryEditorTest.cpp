/*
 * Checks CategoryEditor together with the Store it edits: input goes through the real fields and
 * buttons, and the result is read from the store's categories and from the editor's rows. Rows are
 * looked up by category id, so a test can tell whether a change kept a row's widget or built
 * another. The last test steps the animations with a manual driver and compares positions and
 * drawn colours along the way.
 */
#include "settings/CategoryEditor.h"

#include "SettingsTesting.h"
#include "support/ManualAnimationDriver.h"
#include "ui/Colors.h"
#include "ui/Transition.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLayout>
#include <QVBoxLayout>

namespace {

// The order matters: a new category takes the colour at its index modulo 8, and the colour button
// steps through the same sequence.
const QStringList palette{"#4DABF7", "#69DB7C", "#FFA94D", "#F783AC",
                          "#9775FA", "#38D9A9", "#FFD43B", "#FF6B6B"};

// Keeps the store's order and any duplicates, so a comparison checks both.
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
    // Return in the field takes the same path as submit().
    widgettest::key(editor.newNameField(), Qt::Key_Return);
    ASSERT_EQ(h.store->categories().size(), 1);
    EXPECT_EQ(h.store->categories()[0].name, "Deep work");
    EXPECT_EQ(h.store->categories()[0].colorHex, "#4DABF7");
    EXPECT_TRUE(editor.newNameField()->text().isEmpty());

    // The colour follows the count: the ninth wraps to the first colour, and
    // a name in use makes a second category.
    for (int i = 1; i < 9; ++i) {
        // The loop adds eight more categories. The last, at index 8, takes colour 8 % 8 = 0 and
        // reuses the name of the first, so only the id tells the two apart.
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
    // The first case is a plain step and the second wraps from the last colour to the first. Lower
    // case wraps too, while a colour outside the palette or an empty one starts at the first.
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
        // Created after setCategories, so it counts only what the click writes, which must be a
        // single change.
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
    // With the old name selected, the first letter typed replaces it and the rest are added
    // behind, each one written to the store.
    field->selectAll();
    widgettest::type(field, QStringLiteral("Work"));
    EXPECT_EQ(names(*h.store), QStringList({"Work", "Work"})) << "two categories may share a name";
    // A row rebuilt on a store change would take the focus and the cursor away in the middle of a
    // word.
    EXPECT_EQ(editor.row(b.id), row) << "typing keeps the row and its field";
    field->selectAll();
    widgettest::key(field, Qt::Key_Backspace);
    // A category that exists may be renamed to nothing, whereas a blank name for a new one is not
    // accepted.
    EXPECT_EQ(names(*h.store), QStringList({"Work", ""}));
}

TEST(CategoryEditor, TheRowsFollowTheStoresOrder) {
    SettingsHarness h;
    const TaskCategory a = TaskCategory::make("A", "#4DABF7");
    const TaskCategory b = TaskCategory::make("B", "#69DB7C");
    const TaskCategory c = TaskCategory::make("C", "#FFA94D");
    h.store->setCategories({a, b, c});
    CategoryEditor editor(*h.store);
    // The same three categories in another order, so rows have to move rather than be made or
    // removed.
    h.store->setCategories({c, a, b});
    QStringList shown;
    for (int i = 0; i < editor.rowCount(); ++i)
        shown << nameFieldOf(editor.row(h.store->categories()[i].id))->text();
    EXPECT_EQ(shown, QStringList({"C", "A", "B"}));
    // The loop above finds rows by id and proves only their text; the layout shows where they
    // really stand.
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
        // Tasks 0 to 2 belong to the category about to be removed and task 3 to the one that
        // stays.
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
        // Only the reference to the removed category is cleared; the tasks, their titles and their
        // time entries stay, and task 3 keeps its category.
        EXPECT_EQ(t.categoryID, i < 3 ? std::nullopt : std::optional<QUuid>(kept.id));
    }
}

// The colour of a dot's centre as `editor` draws it now.
QColor dotCentre(CategoryEditor& editor, QWidget* dot, const QString& name) {
    const QImage image = motiontest::frame(editor, name);
    // The frame holds two pixels for each widget unit, so the mapped point is doubled.
    const QPoint centre = dot->mapTo(&editor, dot->rect().center()) * 2;
    return image.pixelColor(centre);
}

// The three channel differences are summed: 4 + 4 + 3 = 11 still counts as near, 4 + 4 + 4 = 12
// does not. The blue and green compared below differ by 28 + 48 + 123 = 199, so they cannot be
// confused.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 12;
}

// A new colour eases in over the old on springQuick; a new category fades
// in and a removed one out while the rows below slide, on springSnappy.
TEST(CategoryEditor, ColoursAdditionsAndRemovalsMove) {
    // Declared first, so it is in place before anything animates and outlives the widgets.
    ManualAnimationDriver driver;
    SettingsHarness h;
    const TaskCategory a = TaskCategory::make("Work", "#4DABF7");
    const TaskCategory b = TaskCategory::make("Home", "#69DB7C");
    h.store->setCategories({a, b});
    // In a card it takes its own height, whatever the rows.
    QWidget card;
    auto* column = new QVBoxLayout(&card);
    auto* editorPtr = new CategoryEditor(*h.store, &card);
    CategoryEditor& editor = *editorPtr;
    column->addWidget(editorPtr);
    // The stretch takes the spare height, so the editor's rows are not pulled apart to fill the
    // card.
    column->addStretch(1);
    card.resize(320, 200);
    card.show();
    driver.advance(0);
    // Rows present from the start appear without moving, so whatever runs later comes from the
    // test's own actions.
    EXPECT_EQ(transitions::running(), 0);

    auto* dot = editor.row(a.id)->findChild<PressButton*>();
    widgettest::click(*dot);
    QVariantAnimation* colour = motionframes::named(*dot, "dotColour");
    ASSERT_TRUE(motionframes::running(colour));
    motionframes::at(colour, 0);
    EXPECT_TRUE(near(dotCentre(editor, dot, "category-colour-start"), colorFromHex("#4DABF7")));
    // At 60 ms the dot must match neither end, which shows a blend rather than a late jump.
    motionframes::at(colour, 60);
    const QColor middle = dotCentre(editor, dot, "category-colour-middle");
    EXPECT_FALSE(near(middle, colorFromHex("#4DABF7")));
    EXPECT_FALSE(near(middle, colorFromHex("#69DB7C")));
    motionframes::at(colour, colour->duration());
    EXPECT_TRUE(near(dotCentre(editor, dot, "category-colour-end"), colorFromHex("#69DB7C")));
    motionframes::expectSpring(colour, springQuick(), 0, 1);
    // Stepping with at() leaves the animation held, so it has to be resumed before the driver can
    // carry it to its end.
    colour->resume();
    // settleDuration is in seconds. The extra 20 ms make up for the fraction lost in the
    // conversion to int and bring the animation past its end.
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_FALSE(motionframes::running(colour));

    // Kept to compare later: adding or removing another category must leave these very widgets in
    // place.
    QWidget* first = editor.row(a.id);
    QWidget* second = editor.row(b.id);
    editor.newNameField()->setText(QStringLiteral("Errands"));
    editor.submit();
    ASSERT_EQ(editor.rowCount(), 3);
    EXPECT_EQ(editor.row(a.id), first) << "the rows that stay are the same rows";
    EXPECT_EQ(editor.row(b.id), second);
    EXPECT_EQ(transitions::running(), 2) << "the new row fades in as the new-category row moves down";
    QList<QVariantAnimation*> moving = motiontest::running(editor, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    motiontest::frames(card, moving, QStringLiteral("category-add"));
    for (QVariantAnimation* m : moving)
        m->resume();
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    EXPECT_EQ(transitions::running(), 0);

    // A removed row fades where it stood as its place closes: the rows
    // below and the field rise through it.
    QWidget* field = editor.newNameField()->parentWidget();
    const int fieldAt = field->y();
    // The top of the bottom row before the removal. When one row has gone, everything below has
    // risen by a row and the new-category row should stand here.
    const int lastAt = editor.row(editor.rowCount() == 3 ? h.store->categories()[2].id : b.id)->y();
    widgettest::click(*first->findChild<RemoveButton*>());
    // The row leaves the count at once, although it can still be seen fading.
    ASSERT_EQ(editor.rowCount(), 2);
    EXPECT_EQ(editor.row(b.id), second);
    EXPECT_EQ(transitions::running(), 1) << "the removed row fades out";
    QVariantAnimation* closing = motionframes::named(editor, "rowGapClose");
    ASSERT_TRUE(motionframes::running(closing));
    EXPECT_EQ(field->y(), fieldAt) << "the place stays open at first";
    moving = motiontest::running(card, springSnappy());
    // The two are the fade of the removed row and the closing of its gap.
    ASSERT_EQ(moving.size(), 2);
    motiontest::frames(card, moving, QStringLiteral("category-remove"));
    motionframes::at(closing, 60);
    // Part of the way through, the field has left its old place but not yet reached the last
    // row's.
    EXPECT_LT(field->y(), fieldAt);
    EXPECT_GT(field->y(), lastAt);
    for (QVariantAnimation* m : moving)
        m->resume();
    driver.advance(int(springSnappy().settleDuration() * 1000) + 20);
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_FALSE(motionframes::running(closing));
    // Layout requests are posted events, so they are delivered here before the final position is
    // read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(field->y(), lastAt) << "closed, the field stands where the last row stood";

    // Hidden, the editor must still take the new category and make its row, only without starting
    // a transition.
    card.hide();
    editor.newNameField()->setText(QStringLiteral("Unseen"));
    editor.submit();
    EXPECT_EQ(editor.rowCount(), 3);
    EXPECT_EQ(transitions::running(), 0) << "out of sight nothing moves";
}

} // namespace
