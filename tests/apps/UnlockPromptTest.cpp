/*
 * Checks the animation maths and redraw state of the owner-check glyph, then the prompt view and
 * the card that show a LockPrompt. The first two tests call static functions of time and need no
 * widget. The others build real widgets, and where an animation has to advance they run the event
 * loop through waitUntil. The card test sets its prompts on a LockPrompts object and reads them
 * back from the card's view.
 */
#include "apps/UnlockPromptView.h"
#include "support/WidgetTesting.h"
#include "ui/OwnerCheckGlyph.h"

#include <QLabel>

#include <gtest/gtest.h>

// Xlib's macros come last.
#include "support/X11Client.h"

#include <cmath>

namespace {

TEST(OwnerCheckGlyph, TheScanFillsOverOnePointTwoSecondsAndHolds) {
    // The cases imply a cycle of 1.6 s: 1.2 s of filling, then 0.4 s held at 1. So 1.6 starts
    // again at 0, and 2.2 is 0.6 s into the second pass, 0.6 / 1.2 = 0.5.
    struct Case {
        double seconds;
        double progress;
    } cases[] = {{0, 0}, {0.6, 0.5}, {1.2, 1}, {1.5, 1}, {1.6, 0}, {2.2, 0.5}};
    for (const Case& c : cases)
        EXPECT_NEAR(OwnerCheckGlyph::scanProgress(c.seconds), c.progress, 1e-9) << c.seconds;
}

TEST(OwnerCheckGlyph, AShakeSwingsAndComesToRestAtWholeSteps) {
    EXPECT_NEAR(OwnerCheckGlyph::shakeOffset(0, 7), 0, 1e-9);
    EXPECT_NEAR(OwnerCheckGlyph::shakeOffset(1, 7), 0, 1e-9);
    // A quarter swing in: the largest sideways shift, shrinking as it settles.
    const double early = std::abs(OwnerCheckGlyph::shakeOffset(1.0 / 12, 7));
    // The argument is 1 - 3/12 = 0.75. With a quarter swing taking 1/12, that is two and a quarter
    // swings in, the same point of a swing as the early sample, so only the settling differs.
    const double late = std::abs(OwnerCheckGlyph::shakeOffset(1 - 1.0 / 12 * 3, 7));
    EXPECT_GT(early, late);
    EXPECT_LE(early, 7.0);
}

TEST(OwnerCheckGlyph, OnlyAShownScanningGlyphRedrawsEveryFrame) {
    OwnerCheckGlyph glyph;
    glyph.resize(50, 50);
    EXPECT_FALSE(glyph.animating()) << "hidden costs nothing";
    glyph.show();
    EXPECT_TRUE(glyph.animating());
    glyph.setPhase(OwnerCheckPhase::success);
    EXPECT_FALSE(glyph.animating());
    glyph.setPhase(OwnerCheckPhase::failure);
    EXPECT_TRUE(waitUntil([&] { return glyph.shakes() == 1.0; }));
    // Passing through scanning makes the next failure a new change of phase; shakes() then runs on
    // from 1.0 to 2.0 instead of starting over.
    glyph.setPhase(OwnerCheckPhase::scanning);
    glyph.setPhase(OwnerCheckPhase::failure);
    EXPECT_TRUE(waitUntil([&] { return glyph.shakes() == 2.0; }));
}

TEST(UnlockPromptView, ShowsTheIconOnlyWhenTheAppIsFoundAndKeepsOneLine) {
    UnlockPromptView view;
    view.resize(240, 140);
    view.iconFor = [](const QString& id) {
        if (id != QLatin1String("editor"))
            return QIcon();
        QPixmap pixmap(14, 14);
        pixmap.fill(Qt::cyan);
        return QIcon(pixmap);
    };
    view.setPrompt({QStringLiteral("editor"), QStringLiteral("Editor"),
                    QStringLiteral("Password or fingerprint to open"), LockPrompt::Phase::scanning});
    EXPECT_TRUE(view.showsIcon());
    // Sixty wide letters cannot fit into 240 pixels, so the label's own text has to end in an
    // ellipsis (U+2026).
    view.setPrompt({QStringLiteral("gone"), QString(60, u'W'), QStringLiteral("Stays locked"),
                    LockPrompt::Phase::failure});
    EXPECT_FALSE(view.showsIcon());
    EXPECT_TRUE(view.titleLabel()->text().endsWith(QChar(0x2026)))
        << "a long title is cut, the card does not grow";
    EXPECT_EQ(view.subtitleLabel()->palette().color(QPalette::WindowText).rgb(),
              OwnerCheckGlyph::color(LockPrompt::Phase::failure).rgb());
}

TEST(UnlockPromptCard, Renders) {
    LockPrompts prompts;
    UnlockPromptCard card(prompts);
    card.view()->iconFor = [](const QString&) { return QIcon(); };
    card.resize(card.sizeHint());
    const struct {
        LockPrompt::Phase phase;
        const char* subtitle;
        const char* name;
    } phases[] = {{LockPrompt::Phase::scanning, "Password or fingerprint to open", "unlock-prompt-scanning"},
                  {LockPrompt::Phase::success, "Unlocked", "unlock-prompt-success"},
                  {LockPrompt::Phase::failure, "Stays locked", "unlock-prompt-failure"}};
    for (const auto& p : phases) {
        prompts.setLockPrompt(LockPrompt{QStringLiteral("editor"), QStringLiteral("Text Editor"),
                                         QString::fromLatin1(p.subtitle), p.phase});
        EXPECT_EQ(card.view()->prompt().phase, p.phase);
        // The condition never holds, so this just runs the event loop for 400 ms and lets the
        // phase's animation move on before the picture is taken. The false it returns is expected.
        waitUntil([] { return false; }, 400);
        const QImage image = widgettest::render(card, QStringLiteral("apps"), QString::fromLatin1(p.name));
        EXPECT_FALSE(image.isNull());
    }
}

} // namespace
