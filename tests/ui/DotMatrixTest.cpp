#include "ui/DotMatrix.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The bitmap as text: "X" lit, "." unlit, rows joined by "|".
QString picture(const QList<QList<bool>>& rows) {
    QStringList lines;
    for (const QList<bool>& row : rows) {
        QString line;
        for (const bool lit : row)
            line += lit ? u'X' : u'.';
        lines << line;
    }
    return lines.join(u'|');
}

// One glyph's picture as the bitmap draws it: a blank row above and below,
// one spacing column, then the 8 blank columns after the text.
QString framed(const QStringList& glyph) {
    QStringList rows;
    const qsizetype width = glyph.first().size() + 1 + 8;
    rows << QString(width, u'.');
    for (const QString& row : glyph)
        rows << QString(row).replace(u' ', u'.') + QString(9, u'.');
    rows << QString(width, u'.');
    return rows.join(u'|');
}

TEST(DotMatrixFont, HoldsTheSixtyOneGlyphs) {
    const auto& font = DotMatrix::font();
    EXPECT_EQ(font.size(), 61);
    QString missing;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (!font.contains(char32_t(c)))
            missing += QLatin1Char(c);
    for (char c = '0'; c <= '9'; ++c)
        if (!font.contains(char32_t(c)))
            missing += QLatin1Char(c);
    for (const QChar c : QString::fromUtf8(" !?.,:;'\"-+/()&@#%*<>=_$\xE2\x99\xA5"))
        if (!font.contains(char32_t(c.unicode())))
            missing += c;
    EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
    for (auto it = font.begin(); it != font.end(); ++it) {
        ASSERT_EQ(it->size(), 7) << uint(it.key());
        const qsizetype width = it->first().size();
        EXPECT_GE(width, 1);
        EXPECT_LE(width, 5);
        for (const QString& row : *it)
            EXPECT_EQ(row.size(), width) << uint(it.key());
    }
}

// A few glyphs drawn out in full, so a slipped row or column shows.
TEST(DotMatrixFont, DrawsGlyphsRowByRow) {
    struct Case {
        QString text;
        QStringList rows;
    };
    const QList<Case> cases = {
        {"A", {" XXX ", "X   X", "X   X", "XXXXX", "X   X", "X   X", "X   X"}},
        {"Q", {" XXX ", "X   X", "X   X", "X   X", "X X X", "X  X ", " XX X"}},
        {"4", {"   X ", "  XX ", " X X ", "X  X ", "XXXXX", "   X ", "   X "}},
        {"1", {" X ", "XX ", " X ", " X ", " X ", " X ", "XXX"}},
        {";", {"  ", " X", "  ", "  ", " X", " X", "X "}},
        {"%", {"XX   ", "XX  X", "   X ", "  X  ", " X   ", "X  XX", "   XX"}},
        {QString::fromUtf8("\xE2\x99\xA5"), {"     ", " X X ", "XXXXX", "XXXXX", " XXX ", "  X  ", "     "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture(DotMatrix::bitmap(c.text)), framed(c.rows)) << c.text.toStdString();
}

// What a character without a glyph of its own is drawn as.
TEST(DotMatrixFont, FallsBackToCapitalsBaseLettersAndTheQuestionMark) {
    struct Case {
        const char* text;
        const char* drawnAs;
    };
    const QList<Case> cases = {
        {"hi", "HI"},
        {"\xC3\xA9t\xC3\xA9", "ETE"}, // é
        {"\xC3\x85", "A"},            // Å
        {"\xE2\x82\xAC", "?"},        // the euro sign
        {"\xE2\x80\x98", "?"},        // a left single quotation mark is not replaced
        {"a\xE2\x80\x94"
         "b",
         "A-B"}, // em dash
        {"a\xE2\x80\x93"
         "b",
         "A-B"},                     // en dash
        {"it\xE2\x80\x99s", "IT'S"}, // right single quotation mark
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "\"Q\""},
        {"stra\xC3\x9F"
         "e",
         "STRASSE"},               // full upper-casing
        {"e\xCC\x81", "E"},        // e and a combining acute: one character
        {"\xF0\x9F\x8E\x89", "?"}, // outside the BMP: one character
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture(DotMatrix::bitmap(QString::fromUtf8(c.text))),
                  picture(DotMatrix::bitmap(QString::fromUtf8(c.drawnAs))))
            << c.text;
}

TEST(DotMatrixFont, SpacesTheTextAndTrimsIt) {
    EXPECT_TRUE(DotMatrix::bitmap({}).isEmpty());
    EXPECT_TRUE(DotMatrix::bitmap(QStringLiteral(" \n\t ")).isEmpty());
    const auto i = DotMatrix::bitmap(QStringLiteral("I"));
    ASSERT_EQ(i.size(), 9);
    EXPECT_EQ(i.first().size(), 3 + 1 + 8);
    EXPECT_EQ(DotMatrix::bitmap(QStringLiteral("HI")).first().size(), 6 + 4 + 8);
    EXPECT_EQ(DotMatrix::bitmap(QStringLiteral("  HI \n")).first().size(), 18);
    // A space is three blank columns and its spacing.
    EXPECT_EQ(DotMatrix::bitmap(QStringLiteral("I I")).first().size(), 4 + 4 + 4 + 8);
    for (const bool lit : i.first())
        EXPECT_FALSE(lit);
    for (const bool lit : i.last())
        EXPECT_FALSE(lit);
}

TEST(DotMatrixColours, NamesAndSpeeds) {
    EXPECT_EQ(DotMatrix::ledColor(QStringLiteral("red")), QColor::fromRgbF(1.0f, 0.27f, 0.23f));
    EXPECT_EQ(DotMatrix::ledColor(QStringLiteral("white")), QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    const QColor amber = QColor::fromRgbF(1.0f, 0.69f, 0.1f);
    for (const char* name : {"amber", "Red", "purple", ""})
        EXPECT_EQ(DotMatrix::ledColor(QString::fromLatin1(name)), amber) << name;
    EXPECT_EQ(DotMatrix::speedOf(-1), 22);
    EXPECT_EQ(DotMatrix::speedOf(0), 22);
    EXPECT_EQ(DotMatrix::speedOf(1), 40);
    EXPECT_EQ(DotMatrix::speedOf(2), 70);
    EXPECT_EQ(DotMatrix::speedOf(5), 70);
}

// The scroll: one dot column per step, each held for pitch / speed, from just
// beyond the right edge until the text has left at the left.
TEST(DotMatrixView, StepsOneColumnAtTheSpeedsRate) {
    DotMatrixView view;
    view.resize(460, 22);
    view.display(QStringLiteral("HI"), QStringLiteral("amber"), 1);
    EXPECT_NEAR(view.pitch(), 22.0 / 9, 1e-9);
    EXPECT_EQ(view.columns(), 189);
    EXPECT_EQ(view.stepsPerCycle(), 208);
    EXPECT_NEAR(view.stepSeconds(), 22.0 / 9 / 40, 1e-9);
    EXPECT_NEAR(view.textX(), 189 * 22.0 / 9, 1e-9);
    view.advance();
    EXPECT_NEAR(view.textX(), 188 * 22.0 / 9, 1e-9);
    for (int i = 1; i < 207; ++i)
        view.advance();
    EXPECT_NEAR(view.textX(), -18 * 22.0 / 9, 1e-9); // the last blank column has left
    view.advance();
    EXPECT_EQ(view.step(), 0); // and the next cycle starts at once

    // A speed of 0 or below counts as 1 point a second.
    view.setSpeed(0);
    EXPECT_NEAR(view.stepSeconds(), 22.0 / 9, 1e-9);
}

TEST(DotMatrixView, RestartsOnlyForAChangeThatShows) {
    DotMatrixView view;
    view.resize(300, 30);
    view.show();
    view.display(QStringLiteral("ON AIR"), QStringLiteral("red"), 1);
    view.advance();
    view.advance();
    view.display(QStringLiteral("ON AIR"), QStringLiteral("red"), 1); // the page republishing
    EXPECT_EQ(view.step(), 2);
    view.setText(QStringLiteral("ON AIR"));
    EXPECT_EQ(view.step(), 2);
    view.setLedColor(view.ledColor()); // every colour assignment restarts
    EXPECT_EQ(view.step(), 0);
    view.advance();
    view.resize(200, 30);
    EXPECT_EQ(view.step(), 0);
    EXPECT_NEAR(view.pitch(), 30.0 / 9, 1e-9);
    // Blank text: the grid alone, nothing moves.
    view.setText(QStringLiteral("   "));
    view.advance();
    EXPECT_EQ(view.step(), 0);
}

TEST(DotMatrixView, TimesItsStepsOnlyWhileShown) {
    QWidget window;
    window.resize(400, 40);
    auto* view = new DotMatrixView(&window);
    view->setGeometry(0, 0, 400, 22);
    view->display(QStringLiteral("HELLO"), QStringLiteral("green"), 2);
    EXPECT_FALSE(view->running());
    window.show();
    EXPECT_TRUE(view->running());
    view->hide();
    EXPECT_FALSE(view->running());
    view->show();
    view->setText({});
    EXPECT_FALSE(view->running()) << "nothing to scroll";
}

} // namespace
