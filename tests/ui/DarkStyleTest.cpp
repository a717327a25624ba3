#include "ui/Controls.h"
#include "ui/Theme.h"

#include "support/WidgetTesting.h"

#include <QDateTimeEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

// Dark enough to sit on the panel, with text light enough to read.
void expectDarkWithLightText(const QImage& image, const char* what) {
    ASSERT_FALSE(image.isNull()) << what;
    EXPECT_LT(meanBrightness(image), 0.35) << what;
    EXPECT_GT(pixelsBrighterThan(image, 0.7), 20) << what;
}

} // namespace

// The test main sets the application's style as the program does; a menu of
// a widget deep inside a page gets it without a style sheet of its own.
TEST(DarkStyle, MenusAreDarkAndKeepTheirHeadingsWhole) {
    QWidget page;
    QWidget inner(&page);
    QMenu menu(&inner);
    addMenuHeading(&menu, QStringLiteral("Stop this computer from sleeping"));
    menu.addAction(QStringLiteral("✓ Off"));
    menu.addAction(QStringLiteral("For 30 minutes"));
    menu.addSeparator();
    menu.addMenu(QStringLiteral("Category"))->addAction(QStringLiteral("Work"));
    EXPECT_EQ(clippedMenuItem(menu), QString());
    expectDarkWithLightText(renderMenu(menu, "menus", "dark-style-menu"), "menu");
}

TEST(DarkStyle, ASectionSeparatorClipsItsTitleAndAHeadingDoesNot) {
    // What the heading replaces: the style draws a section in a separator's
    // height, cutting its text.
    QMenu sections;
    sections.addSection(QStringLiteral("Stop this computer from sleeping"));
    sections.addAction(QStringLiteral("Off"));
    EXPECT_EQ(clippedMenuItem(sections), QStringLiteral("Stop this computer from sleeping"));

    QMenu headed;
    QAction* heading = addMenuHeading(&headed, QStringLiteral("Stop this computer from sleeping"));
    headed.addAction(QStringLiteral("Off"));
    EXPECT_FALSE(heading->isEnabled());
    EXPECT_EQ(clippedMenuItem(headed), QString());
}

TEST(DarkStyle, ToolTipsAreDarkWithLightText) {
    QWidget owner;
    owner.resize(100, 30);
    owner.show();
    const QImage tip =
        renderToolTip(owner, QStringLiteral("More tools below"), "menus", "dark-style-tooltip");
    expectDarkWithLightText(tip, "tool tip");
}

TEST(DarkStyle, FieldsAndScrollBarsAreDark) {
    QDateTimeEdit date(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    date.resize(date.sizeHint());
    const QImage field = saved(date.grab().toImage(), "menus", "dark-style-date-field");
    expectDarkWithLightText(field, "date field");

    QSpinBox spin;
    spin.setValue(25);
    spin.resize(spin.sizeHint());
    expectDarkWithLightText(saved(spin.grab().toImage(), "menus", "dark-style-spin-field"), "spin field");

    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.resize(8, 120);
    const QImage scroll = saved(bar.grab().toImage(), "menus", "dark-style-scroll-bar");
    EXPECT_LT(meanBrightness(scroll), 0.35);
}
