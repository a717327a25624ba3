/*
 * Tests the panel of search examples both as data and as a widget. The topics are static and can
 * be read without a guide, while each guide gets a callback that receives the phrase of a clicked
 * example. The widget tests give the guide a width of 556 and show it before they click, hover or
 * measure. Hover effects are animated, so those checks run the event loop until the fade is done.
 */
#include "capture_bar/FileSearchGuide.h"

#include "support/QtPrinters.h"
#include "support/WidgetTesting.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Keeps the order of examples(), which the tests rely on when they compare lists.
QStringList exampleTexts(const FileSearchGuide& guide) {
    QStringList out;
    for (const GuideExample* e : guide.examples())
        out.append(e->text());
    return out;
}

TEST(FileSearchGuide, HoldsTheFixedTopicsAndWholeQueries) {
    QStringList titles;
    for (const auto& topic : FileSearchGuide::topics())
        titles.append(topic.title);
    EXPECT_EQ(titles, (QStringList{"Where", "What", "When", "Size", "Inside", "Name"}));
    EXPECT_EQ(FileSearchGuide::topics()[1].syntax, "kind:video  .mov") << "two spaces kept";
    EXPECT_EQ(FileSearchGuide::topics()[3].syntax, ">100mb  <1mb");
    EXPECT_EQ(FileSearchGuide::topics()[4].syntax, "\"exact words\"");
    // Eleven characters and two quotes, so nothing was added or lost around the phrase.
    EXPECT_EQ(FileSearchGuide::topics()[4].syntax.size(), 13);

    FileSearchGuide guide([](const QString&) {});
    // The topics' own examples come first, in topic order: two each for the first four and one
    // each for Inside and Name. The three whole queries follow.
    EXPECT_EQ(exampleTexts(guide),
              (QStringList{"on desktop", "in downloads", "screenshots", "pngs", "yesterday", "last 3 days",
                           "over 100mb", "under 1mb", "containing invoice", "called budget",
                           "pdfs from last week", "screenshots on desktop today", "videos over 500mb"}));
}

TEST(FileSearchGuide, EveryExamplePicksItsOwnPhrase) {
    QStringList picked;
    FileSearchGuide guide([&](const QString& phrase) { picked.append(phrase); });
    guide.resize(556, guide.sizeHint().height());
    guide.show();
    for (GuideExample* example : guide.examples())
        widgettest::click(*example);
    // Clicked in list order, so equal lists mean that each click reported its own phrase exactly
    // once.
    EXPECT_EQ(picked, exampleTexts(guide));
}

TEST(FileSearchGuide, ProminentExamplesAreTallerAndBrighterAndAllHover) {
    FileSearchGuide guide([](const QString&) {});
    guide.resize(556, guide.sizeHint().height());
    guide.show();
    // The first example belongs to a topic and the last is a whole query, which makes them one of
    // each style.
    GuideExample* plain = guide.examples().front();
    GuideExample* prominent = guide.examples().back();
    EXPECT_EQ(plain->height(), 20);
    EXPECT_EQ(prominent->height(), 24);
    EXPECT_GT(prominent->fillColor().alphaF(), plain->fillColor().alphaF());
    for (GuideExample* e : {plain, prominent}) {
        EXPECT_EQ(e->arrowOpacity(), 0.0);
        // Measured before the pointer enters. The width grows at once, while the arrow fades in
        // afterwards and has to be waited for.
        const int restWidth = e->width();
        widgettest::enter(*e);
        EXPECT_GT(e->width(), restWidth) << "room for the arrow";
        EXPECT_TRUE(widgettest::spinUntil([&] { return e->arrowOpacity() > 0.99; }));
        EXPECT_NEAR(e->labelColor().alphaF(), 0.95, 0.01);
        EXPECT_NEAR(e->fillColor().alphaF(), 0.14, 0.01);
        widgettest::leave(*e);
        EXPECT_TRUE(widgettest::spinUntil([&] { return e->arrowOpacity() < 0.01; }));
    }
}

TEST(FileSearchGuide, CardsAreTallEnoughAndFitTheWidth) {
    FileSearchGuide guide([](const QString&) {});
    guide.resize(556, guide.sizeHint().height());
    guide.show();
    // Lets pending layout work finish, so the geometry read below is final.
    QCoreApplication::processEvents();
    for (const GuideExample* e : guide.examples()) {
        // Only the plain examples sit in a card; the parent of a prominent one would be the wrong
        // widget to measure.
        if (e->prominent())
            continue;
        const QWidget* card = e->parentWidget();
        EXPECT_GE(card->height(), 104) << card->accessibleName().toStdString();
        EXPECT_LE(card->geometry().right(), guide.width()) << "cards fit the guide's width";
    }
    EXPECT_LE(guide.minimumSizeHint().width(), 556) << "fits the bar's card";
    widgettest::render(guide, "capture_bar", "file-search-guide");
}

} // namespace
