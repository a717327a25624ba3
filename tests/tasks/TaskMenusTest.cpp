/*
 * Renders task menus and task rows and judges them by their pixels: menus have to be dark with
 * light, unclipped text, and emoji in a title have to come out in colour. The tests get the menus
 * straight from buildMenu and buildCategoryMenu, without a click. The fixture's helpers then turn
 * an image into checks or a count.
 */
#include "tasks/DetailControls.h"
#include "tasks/DetailFields.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TaskRow.h"
#include "ui/Theme.h"

#include "DetailHarness.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace widgettest;

namespace {

class TaskMenus : public ::testing::Test, protected DetailHarness {
protected:
    static void expectReadable(QMenu& menu, const QString& name) {
        EXPECT_EQ(clippedMenuItem(menu), QString()) << name.toStdString();
        const QImage image = renderMenu(menu, "menus", name);
        // Dark on the whole, yet with more than 40 bright pixels: the first check alone would also
        // pass for a black image without any text.
        EXPECT_LT(meanBrightness(image), 0.35) << name.toStdString();
        EXPECT_GT(pixelsBrighterThan(image, 0.7), 40) << name.toStdString();
    }

    // Pixels of strong colour: the colour emoji font's, where a missing
    // glyph would be a white box.
    static int colourfulPixels(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // White and grey have no saturation and near-black has too little value, so plain
                // text drops out; pure red, with both at 1, counts.
                if (c.hsvSaturationF() > 0.5 && c.valueF() > 0.4)
                    ++n;
            }
        return n;
    }
};

} // namespace

TEST_F(TaskMenus, TheRowsContextMenuAndItsSubmenus) {
    const QUuid id = addTask(QStringLiteral("Write report"));
    TaskRow row(*store, clock, navigation(), task(id));
    row.resize(420, row.sizeHint().height());
    row.show();
    std::unique_ptr<QMenu> menu(row.buildMenu(&row));
    expectReadable(*menu, "task-row-menu");
    // The Category submenu, for one, is drawn under the name task-row-menu-category.
    for (QAction* a : menu->actions())
        if (a->menu())
            expectReadable(*a->menu(), "task-row-menu-" + a->text().toLower());
}

TEST_F(TaskMenus, TheCategoryPopUpMenu) {
    const QUuid id = addTask(QStringLiteral("Sort"));
    DetailContent* page = open(id);
    ASSERT_TRUE(page);
    std::unique_ptr<QMenu> menu(page->fields()->buildCategoryMenu(page->fields()));
    expectReadable(*menu, "category-menu");
}

TEST_F(TaskMenus, EmojiInATitleDrawInColour) {
    const QUuid plain = addTask(QStringLiteral("Plan the week"));
    const QUuid emoji = addTask(QStringLiteral("Plan the week 🗓️🎉"));
    TaskRow plainRow(*store, clock, navigation(), task(plain));
    TaskRow emojiRow(*store, clock, navigation(), task(emoji));
    for (TaskRow* row : {&plainRow, &emojiRow}) {
        row->resize(420, row->sizeHint().height());
        row->show();
    }
    // The two titles differ only in the emoji, so whatever else is colourful counts in both rows
    // and cancels out.
    const int without = colourfulPixels(render(plainRow, "menus", "task-row-plain-title"));
    const int with = colourfulPixels(render(emojiRow, "menus", "task-row-emoji-title"));
    EXPECT_GT(with, without + 50);
}
