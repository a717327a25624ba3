#include "app/CollapsedNotchView.h"
#include "app/NotchFeatures.h"
#include "app/NotchModel.h"
#include "app/NotchRootView.h"
#include "app/NotchTool.h"
#include "ui/Transition.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "support/FakeFramePresenter.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

namespace {

// How many different images `images` holds.
qsizetype distinct(const QList<QImage>& images) {
    QList<QImage> seen;
    for (const QImage& image : images)
        if (!seen.contains(image))
            seen.append(image);
    return seen.size();
}

// Records the regions a widget is asked to paint.
class Painted : public QObject {
public:
    explicit Painted(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// The collapsed notch on its surface in a translucent panel, as the program
// shows it, with a running task: the left wing's dot pulses.
class PulseFramesTest : public ::testing::Test {
protected:
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    NotchFeatures features;
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};
    FakeFramePresenter presenter;
    QWidget panel;
    NotchRootView* root = nullptr;
    CollapsedNotchView* view = nullptr;

    PulseFramesTest() {
        panel.setAttribute(Qt::WA_TranslucentBackground);
        panel.resize(600, 200);
        root = new NotchRootView(*store, model, features, h.clock, &panel, presenter);
        root->resize(panel.size());
        view = root->collapsedView();
        const QUuid task = StoreHarness::addTask(*store, QStringLiteral("Draft"));
        store->start(task);
        panel.show();
        settle();
    }

    // Lets the notch's spring and the views' transitions end.
    void settle() {
        transitions::finishAll();
        ASSERT_TRUE(spinUntil([&] { return !view->surfaceMoving(); }));
        transitions::finishAll();
        QApplication::processEvents();
    }

    // The strip each pulse step changes, in the panel's pixels.
    QRect strip() const {
        return QRect(view->mapTo(&panel, view->pulseRect().topLeft()), view->pulseRect().size());
    }

    // What the panel's backing store holds there now: the pixels its
    // ordinary paint drew.
    QImage shown() const {
        const QRect r = strip();
        return panel.screen()
            ->grabWindow(panel.winId(), r.x(), r.y(), r.width(), r.height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // The offscreen backing store has no alpha: what it holds is the
    // translucent panel's pixels on black.
    static QImage onBlack(const QImage& frame) {
        QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        p.drawImage(0, 0, frame);
        p.end();
        return image;
    }

    // One pulse step repainted the ordinary way; returns the strip as painted.
    QImage repaintedStep() {
        view->pulseTick();
        QApplication::processEvents();
        return shown();
    }
};

TEST_F(PulseFramesTest, EachStepGoesOutAsTheFrameTheStripsOwnPaintGives) {
    ASSERT_TRUE(view->pulseClockRunning());
    // The ordinary repaint first, on a window that takes no frames: what
    // each step must look like.
    presenter.refuse = true;
    QList<QImage> painted;
    QList<double> levels;
    for (int i = 0; i < 8; ++i) {
        Painted spy(view);
        painted.append(repaintedStep());
        levels.append(view->pulseLevel());
        EXPECT_TRUE(view->pulseRect().contains(spy.region.boundingRect())) << "refused: the strip repaints";
        EXPECT_FALSE(spy.region.isEmpty());
    }
    EXPECT_TRUE(presenter.puts.isEmpty());
    // Steps k and 8 - k have one brightness: five of the eight differ.
    EXPECT_EQ(distinct(painted), 5) << "the dot's brightness changes over a pulse";

    // Shown anew, the window takes frames: the same steps go out as puts, and
    // none is a repaint.
    presenter.refuse = false;
    panel.hide();
    panel.show();
    settle();
    const QRect at = strip();
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << "cycle " << cycle << " step " << i);
            Painted spy(view);
            const qsizetype before = presenter.puts.size();
            view->pulseTick();
            QApplication::processEvents();
            ASSERT_EQ(presenter.puts.size(), before + 1);
            const FakeFramePresenter::Put& put = presenter.puts.last();
            EXPECT_EQ(put.widget->window(), &panel);
            EXPECT_EQ(put.at, at.topLeft());
            EXPECT_EQ(put.image.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(view->pulseLevel(), levels[i]);
            EXPECT_EQ(onBlack(put.image), painted[i]);
            if (cycle > 0) {
                EXPECT_TRUE(spy.region.isEmpty()) << "the frames were rendered once";
            }
        }
    }

    // An expose repaints the step the last frame showed.
    view->repaint(view->pulseRect());
    EXPECT_EQ(shown(), onBlack(presenter.puts.last().image));
}

TEST_F(PulseFramesTest, TheStripRepaintsWhenTheNotchIsNotCollapsedAndStill) {
    const struct {
        const char* name;
        std::function<void()> on;
        std::function<void()> off;
    } cases[] = {
        // A toast grows the notch on its spring and its banner arrives.
        {"a toast arriving", [&] { model.toast(QStringLiteral("Saved")); },
         [&] {
             h.clock.advance(3);
             model.expireToast();
             settle();
         }},
        {"the panel open", [&] { model.expand(NotchModel::Tab::today); },
         [&] {
             model.collapse();
             settle();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.puts.clear();
        c.on();
        QApplication::processEvents();
        Painted spy(view);
        const double level = view->pulseLevel();
        view->pulseTick();
        QApplication::processEvents();
        EXPECT_TRUE(presenter.puts.isEmpty());
        EXPECT_NE(view->pulseLevel(), level) << "the pulse goes on";
        if (view->isVisible()) {
            EXPECT_FALSE(spy.region.isEmpty()) << "it repaints instead";
        }
        c.off();
    }
}

} // namespace
