#include "mascot/FakeTicker.h"
#include "mascot/JorvDirector.h"
#include "mascot/JorvSprite.h"
#include "support/EventCounter.h"
#include "support/FakeFramePresenter.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QSet>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the sprite's own paint draws, without any window background.
QImage painted(JorvSprite& sprite) {
    const qreal ratio = sprite.devicePixelRatioF();
    QImage image(QSize(int(std::ceil(sprite.width() * ratio)), int(std::ceil(sprite.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    sprite.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

class JorvSpritePresent : public ::testing::Test {
protected:
    JorvSpritePresent() : ticker(std::make_shared<FakeTicker::State>()) {}

    // A sprite typing at 10 frames a second, shown and settled, its paints counted from here.
    std::unique_ptr<JorvSprite> shownSprite(QWidget* parent, QSize size) {
        auto sprite = std::make_unique<JorvSprite>(clock, std::make_unique<FakeTicker>(ticker), parent);
        sprite->setFramePresenter(presenter);
        sprite->resize(size);
        sprite->setMood(JorvMood::typing);
        sprite->installEventFilter(&counter);
        if (parent)
            parent->show();
        sprite->show();
        settle();
        counter.seen = 0;
        presenter.puts.clear();
        return sprite;
    }

    void nextFrame() {
        clock.advance(0.1);
        ticker->fire();
        settle();
    }

    ManualClock clock;
    std::shared_ptr<FakeTicker::State> ticker;
    FakeFramePresenter presenter;
    EventCounter counter{QEvent::Paint};
};

// A shown top-level sprite puts each new frame through the presenter instead
// of repainting; an expose then paints that same frame.
TEST_F(JorvSpritePresent, ATopLevelSpritePutsItsFramesAndPaintsThemOnExpose) {
    const std::unique_ptr<JorvSprite> sprite = shownSprite(nullptr, QSize(41, 31));
    ASSERT_TRUE(ticker->active);
    for (int i = 1; i <= 3; ++i) {
        nextFrame();
        ASSERT_EQ(presenter.puts.size(), i);
        const FakeFramePresenter::Put& put = presenter.puts.last();
        EXPECT_EQ(put.widget, sprite.get());
        EXPECT_EQ(put.at, QPoint(0, 0));
        EXPECT_EQ(put.image, sprite->frameImage());
        EXPECT_EQ(counter.seen, 0);
    }
    EXPECT_NE(presenter.puts[0].image, presenter.puts[1].image);

    // A frame with the pixels of the last is neither put nor painted.
    ticker->fire();
    settle();
    EXPECT_EQ(presenter.puts.size(), 3);

    sprite->repaint();
    EXPECT_EQ(counter.seen, 1);
    EXPECT_EQ(painted(*sprite), presenter.puts.last().image);
}

// The sprite that fills its own window (the mascot's window) puts frames at
// the window's origin; one that shares a window with more, one the display
// refuses, and one drawn through an effect repaint as before.
TEST_F(JorvSpritePresent, RepaintsWhereFramesCannotBePut) {
    {
        JorvWindow window;
        window.resize(41, 31);
        auto sprite = shownSprite(&window, QSize(41, 31));
        window.setSprite(sprite.get());
        settle();
        counter.seen = 0;
        nextFrame();
        ASSERT_EQ(presenter.puts.size(), 1);
        EXPECT_EQ(presenter.puts[0].at, QPoint(0, 0));
        EXPECT_EQ(presenter.puts[0].image, sprite->frameImage());
        EXPECT_EQ(counter.seen, 0);
        sprite.reset();
    }
    struct Case {
        const char* name;
        bool inAPanel;
        bool refused;
        bool effect;
    };
    for (const Case& c : {Case{"in a panel", true, false, false}, Case{"refused", false, true, false},
                          Case{"through an effect", false, false, true}}) {
        SCOPED_TRACE(c.name);
        QWidget panel;
        panel.resize(300, 120);
        presenter.refuse = c.refused;
        auto sprite = shownSprite(c.inAPanel ? &panel : nullptr, QSize(41, 31));
        if (c.inAPanel)
            sprite->move(200, 40);
        if (c.effect) {
            auto* effect = new QGraphicsOpacityEffect(sprite.get());
            effect->setOpacity(0.5);
            sprite->setGraphicsEffect(effect);
        }
        settle();
        counter.seen = 0;
        nextFrame();
        EXPECT_TRUE(presenter.puts.isEmpty());
        EXPECT_EQ(counter.seen, 1);
        if (!c.effect) {
            EXPECT_EQ(painted(*sprite), sprite->frameImage());
        }
        sprite.reset();
    }
}

// Where the display composes, a resting cat's frames are composed there from
// its part images, each sent once, and show exactly what the cat draws.
// Where it cannot, a sleeping or peeking cat comes back to the frames it
// showed: each goes to the display once and is shown from there again; a
// typing cat keeps none. A cat not drawn lets all it kept go.
TEST_F(JorvSpritePresent, ACatSendsEachPartOrEachFrameOnce) {
    const std::unique_ptr<JorvSprite> sprite = shownSprite(nullptr, QSize(41, 31));
    const struct {
        JorvMood mood;
        bool composes;
        bool framesKept;
    } cases[] = {
        {JorvMood::sleeping, true, false}, {JorvMood::peeking, true, false}, {JorvMood::typing, true, false},
        {JorvMood::sleeping, false, true}, {JorvMood::peeking, false, true}, {JorvMood::typing, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.mood)) + (c.composes ? ", composed" : ", as pixels"));
        presenter.canCompose = c.composes;
        sprite->setFramePresenter(presenter);
        sprite->setMood(c.mood);
        settle();
        counter.seen = 0;
        const int rate = sprite->frameRate();
        const int sentBefore = presenter.keptEver;
        const int showsBefore = presenter.shows;
        const int composedBefore = presenter.composed;
        QSet<QByteArray> distinct; // of one size
        QSet<quint64> parts;
        int frames = 0;
        // Two minutes of frames.
        for (int i = 0; i < 120 * rate; ++i) {
            const qsizetype before = presenter.puts.size();
            clock.advance(1.0 / rate);
            ticker->fire();
            settle();
            if (presenter.puts.size() == before)
                continue; // the same pixels as the last frame
            ASSERT_EQ(presenter.puts.size(), before + 1) << "frame " << i;
            ++frames;
            const QImage& shown = presenter.puts.last().image;
            ASSERT_EQ(shown, sprite->frameImage()) << "frame " << i;
            distinct.insert(
                QByteArray(reinterpret_cast<const char*>(shown.constBits()), shown.sizeInBytes()));
            for (const JorvCharacter::PartImage& part : sprite->frameComposition().parts)
                parts.insert(part.id);
        }
        EXPECT_EQ(counter.seen, 0);
        EXPECT_GT(frames, 0);
        if (c.composes) {
            EXPECT_EQ(presenter.composed - composedBefore, frames) << "every frame is composed";
            EXPECT_EQ(presenter.keptEver - sentBefore, int(parts.size())) << "each part is sent once";
            EXPECT_EQ(sprite->keptParts(), parts.size());
            EXPECT_LT(parts.size() * 2, frames) << "frames share their parts";
            EXPECT_EQ(sprite->keptFrames(), 0);
        } else if (c.framesKept) {
            EXPECT_EQ(presenter.shows - showsBefore, frames) << "every frame is shown from one kept";
            EXPECT_EQ(presenter.keptEver - sentBefore, int(distinct.size()))
                << "each different frame is sent once";
            EXPECT_LT(distinct.size() * 2, frames) << "the cat comes back to its frames";
            EXPECT_EQ(sprite->keptFrames(), distinct.size());
            EXPECT_EQ(sprite->keptParts(), 0);
        } else {
            EXPECT_EQ(presenter.keptEver, sentBefore);
            EXPECT_TRUE(presenter.kept.isEmpty());
        }
    }

    for (const bool composes : {true, false}) {
        presenter.canCompose = composes;
        sprite->setFramePresenter(presenter);
        sprite->setMood(JorvMood::typing);
        sprite->setMood(JorvMood::sleeping);
        nextFrame();
        ASSERT_FALSE(presenter.kept.isEmpty());
        sprite->hide();
        EXPECT_TRUE(presenter.kept.isEmpty()) << "nothing kept for a cat not drawn";
        sprite->show();
        settle();
    }
}

// Parts let go of (the cat hidden, another presenter) go to the display
// again when the same frames come back, and the frames stay composed.
TEST_F(JorvSpritePresent, PartsLetGoAreSentAgainWhenTheirFramesComeBack) {
    const std::unique_ptr<JorvSprite> sprite = shownSprite(nullptr, QSize(41, 31));
    sprite->setMood(JorvMood::sleeping);
    const struct {
        const char* name;
        std::function<void()> letGo;
    } cases[] = {
        {"hidden and shown again",
         [&] {
             sprite->hide();
             sprite->show();
             settle();
         }},
        {"the presenter set again", [&] { sprite->setFramePresenter(presenter); }},
    };
    for (int i = 0; i < 3; ++i)
        nextFrame();
    ASSERT_GT(presenter.composed, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.letGo();
        const int composed = presenter.composed;
        const qsizetype puts = presenter.puts.size();
        for (int i = 0; i < 8; ++i) {
            clock.advance(0.25);
            ticker->fire();
            settle();
        }
        ASSERT_GT(presenter.puts.size(), puts);
        EXPECT_EQ(presenter.composed - composed, presenter.puts.size() - puts) << "every frame composed";
        for (const FramePresenter::Layer& layer : presenter.lastLayers)
            EXPECT_TRUE(presenter.kept.contains(layer.image));
        EXPECT_EQ(presenter.puts.last().image, sprite->frameImage());
    }
}

} // namespace
