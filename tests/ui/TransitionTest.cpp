/*
 * Checks how views slide, fade or grow in and out by means of snapshots. An arriving view is
 * hidden by a graphics effect until its transition ends, and a leaving one is drawn by a snapshot
 * that outlives it. The running transitions are counted globally, so a test has to leave none
 * behind. These tests run on real time and the event loop.
 */
#include "ui/Transition.h"

#include "support/WidgetTesting.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A white square that counts the clicks it takes.
class Square : public QWidget {
public:
    using QWidget::QWidget;
    int clicks = 0;

protected:
    // Fills the whole rectangle, so one pixel at its centre tells whether the view or its snapshot
    // is drawn.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

// A visible parent with the square in its middle, covering the point (100, 100) that the tests
// probe. The parent owns the square; a test may delete it earlier, which also takes it out of the
// parent's children.
struct Stage {
    QWidget parent;
    Square* view = nullptr;
    Stage() {
        parent.resize(200, 200);
        view = new Square(&parent);
        view->setGeometry(50, 50, 100, 100);
        parent.show();
    }
    // Runs before the members are destroyed, so transitions end while the parent still exists and
    // the global count doesn't carry over into the next test.
    ~Stage() { transitions::finishAll(); }
};

QImage grabbed(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    // DrawChildren alone leaves out the parent's own background, so the image stays black where no
    // child draws.
    w.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(Transition, AnArrivingViewIsHeldInvisibleUntilItsSnapshotIsInPlace) {
    Stage stage;
    transitions::arrive(stage.view, ViewTransition::slide(Qt::LeftEdge));
    EXPECT_EQ(transitions::running(), 1);
    ASSERT_NE(stage.view->graphicsEffect(), nullptr);
    // The view itself still counts as shown for everything that asks.
    EXPECT_TRUE(stage.view->isVisible());
    ASSERT_TRUE(widgettest::spinUntil([] { return transitions::running() == 0; }));
    EXPECT_EQ(stage.view->graphicsEffect(), nullptr);
    EXPECT_EQ(grabbed(stage.parent).pixelColor(100, 100), QColor(Qt::white));
}

TEST(Transition, ALeavingViewIsDrawnByItsSnapshotAfterItIsGone) {
    Stage stage;
    // Long and linear, so the fade has hardly begun when the image is taken and the pixel is still
    // white.
    transitions::leave(stage.view, ViewTransition::fade(2000, QEasingCurve::Linear));
    delete stage.view;
    // At the start of the fade the snapshot stands where the view stood.
    EXPECT_EQ(grabbed(stage.parent).pixelColor(100, 100), QColor(Qt::white));
    transitions::finishAll();
    // Lets work posted by the ending transition run before the count and the picture are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_EQ(grabbed(stage.parent).pixelColor(100, 100), QColor(Qt::black));
}

TEST(Transition, AViewDeletedWhileArrivingEndsItsTransition) {
    Stage stage;
    transitions::arrive(stage.view, ViewTransition::grow(0.9));
    // Deleted before the event loop has run, so the arrival has to notice that its view is gone.
    delete stage.view;
    QCoreApplication::processEvents();
    EXPECT_EQ(transitions::running(), 0);
}

TEST(Transition, ClicksGoThroughTheSnapshotToTheView) {
    Stage stage;
    transitions::arrive(stage.view, ViewTransition::blurReplace());
    QWidget* hit = stage.parent.childAt(100, 100);
    // The lookup at the centre must find the view itself; a snapshot that took mouse events would
    // be returned instead.
    ASSERT_EQ(hit, stage.view);
    widgettest::click(*stage.view);
    EXPECT_EQ(stage.view->clicks, 1);
}

TEST(Transition, NothingPlaysForAViewThatCannotBeSeen) {
    QWidget parent;
    parent.resize(200, 200);
    auto* view = new Square(&parent);
    view->setGeometry(0, 0, 50, 50);
    // The parent was never shown.
    transitions::arrive(view, ViewTransition::slide(Qt::TopEdge));
    // Neither direction may start or put an effect on the view, since nobody could see it play.
    transitions::leave(view, ViewTransition::slide(Qt::TopEdge));
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_EQ(view->graphicsEffect(), nullptr);
}

TEST(Transition, AViewLeavingWhileItArrivesLeavesFromWhereItIs) {
    Stage stage;
    transitions::arrive(stage.view, ViewTransition::slide(Qt::LeftEdge));
    transitions::leave(stage.view, ViewTransition::fade(2000, QEasingCurve::Linear));
    // The arrival ended (the view is drawn again) and only the leaving runs.
    EXPECT_EQ(stage.view->graphicsEffect(), nullptr);
    QCoreApplication::processEvents();
    // Counting after the events have run shows that the ended arrival isn't still counted beside
    // the leaving.
    EXPECT_EQ(transitions::running(), 1);
}

TEST(Transition, ADelayedArrivalHoldsTheViewUntilItsDelayHasPassed) {
    Stage stage;
    ViewTransition delayed = ViewTransition::grow(0.94, Qt::AlignTop);
    delayed.delayMs = 300;
    transitions::arrive(stage.view, delayed);
    // The condition is never true, so this just lets 150 ms pass, half of the delay. The view must
    // be held back during the delay too, or it would flash up before its arrival.
    widgettest::spinUntil([] { return false; }, 150);
    EXPECT_EQ(transitions::running(), 1);
    EXPECT_NE(stage.view->graphicsEffect(), nullptr);
    ASSERT_TRUE(widgettest::spinUntil([] { return transitions::running() == 0; }));
    EXPECT_EQ(stage.view->graphicsEffect(), nullptr);
}
