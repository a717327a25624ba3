#include "ui/Controls.h"
#include "ui/Theme.h"

#include "support/WidgetTesting.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTimeEdit>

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

// A spin or time field's steps are light chevrons on the dark ground: the
// style's own dark arrows left two black squares there.
TEST(DarkStyle, SpinFieldsShowLightStepArrows) {
    QTimeEdit time(QTime(6, 25));
    time.setDisplayFormat(QStringLiteral("HH:mm"));
    QSpinBox spin;
    spin.setValue(25);
    for (QAbstractSpinBox* field : std::initializer_list<QAbstractSpinBox*>{&time, &spin}) {
        SCOPED_TRACE(field->metaObject()->className());
        field->resize(std::max(field->sizeHint().width(), 90), field->sizeHint().height());
        field->show();
        QApplication::processEvents();
        QStyleOptionSpinBox option;
        option.initFrom(field);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.buttonSymbols = field->buttonSymbols();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up =
            field->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, field);
        const QRect down =
            field->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, field);
        const QImage image = saved(field->grab().toImage(), "menus", "dark-style-spin-arrows");
        const qreal ratio = image.devicePixelRatio();
        for (const QRect& button : {up, down}) {
            ASSERT_FALSE(button.isEmpty());
            const QImage part = image.copy(QRect((QRectF(button).topLeft() * ratio).toPoint(),
                                                 (QSizeF(button.size()) * ratio).toSize()));
            EXPECT_GT(pixelsBrighterThan(part, 0.6), 2) << "no light arrow in the step button";
            EXPECT_LT(meanBrightness(part), 0.4);
        }
        field->hide();
    }
}

namespace {

// A card-coloured ground with `child` laid over all of it, drawn at 2x.
QImage onGround(QWidget& child, const QColor& ground, const char* name) {
    QWidget card;
    card.setAutoFillBackground(true);
    QPalette palette = card.palette();
    palette.setColor(QPalette::Window, ground);
    card.setPalette(palette);
    card.resize(160, 60);
    child.setParent(&card);
    child.setGeometry(card.rect());
    card.show();
    QApplication::processEvents();
    const QImage image = render(card, "menus", name);
    child.setParent(nullptr);
    return image;
}

} // namespace

// What Qt draws inside a page's own ground draws none of its own: a plain
// scroll area's content (setWidget() would fill it with the window colour)
// and a frameless field, which would show a box of another shade inside its
// pill.
TEST(DarkStyle, ScrollContentAndFieldsShowTheGroundTheyLieOn) {
    const QColor ground(0x33, 0x55, 0x77);
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setWidget(new QWidget);
    EXPECT_EQ(onGround(area, ground, "scroll-content-on-card").pixelColor(160, 60), ground);

    QLineEdit field;
    field.setFrame(false);
    EXPECT_EQ(onGround(field, ground, "field-on-card").pixelColor(160, 60), ground);

    // A framed field (a dialog's) and an item view keep their grounds.
    QLineEdit framed;
    EXPECT_NE(onGround(framed, ground, "framed-field-on-card").pixelColor(160, 60), ground);
    QListWidget list;
    list.setFrameShape(QFrame::NoFrame);
    EXPECT_NE(onGround(list, ground, "list-on-card").pixelColor(160, 60), ground);
}

// A slider is a thin track, filled in the accent or its own colour up to a
// round light knob: no square grey handle.
TEST(DarkStyle, SlidersHaveARoundLightKnobOnAThinTrack) {
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    Theme::setSliderFill(slider, Theme::green);
    slider.resize(200, 20);
    const QImage image = render(slider, "menus", "slider");
    const double scale = image.devicePixelRatio();
    const auto at = [&](double x, double y) { return image.pixelColor(int(x * scale), int(y * scale)); };
    const double mid = slider.height() / 2.0;
    // The filled part of the track in the highlight, the rest dim.
    EXPECT_EQ(at(30, mid), Theme::green);
    EXPECT_LT(at(170, mid).lightnessF(), 0.3);
    // Above and below the track, away from the knob: nothing drawn.
    EXPECT_EQ(at(30, mid - 5), QColor(Qt::black));
    // The knob: light at its centre, round (its corner box is clear).
    double knob = -1;
    for (int x = 0; x < slider.width() && knob < 0; ++x)
        if (at(x, mid - 5).lightnessF() > 0.9)
            knob = x + 5;
    ASSERT_GT(knob, 0);
    EXPECT_GT(at(knob, mid).lightnessF(), 0.9);
    EXPECT_EQ(at(knob - 6.5, mid - 6.5), QColor(Qt::black));
}
