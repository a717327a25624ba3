/*
 * Opens the program's smaller windows one by one and checks how each looks as a compositor is
 * missing, starts and stops again. Every case supplies a function that opens its window and names
 * a point to probe and the look expected there. The loop renders the window, compares the picture
 * with the region the window is cut to, and reads the alpha at the probe. The objects behind the
 * windows are held in a list for the length of one case, since the loop gets no more than a plain
 * pointer to the window.
 */
#include "capture_bar/QuickCaptureController.h"
#include "capture_bar/QuickCaptureView.h"
#include "platform/AccessoryWindow.h"
#include "platform/linux/PamOwnerAuthentication.h"
#include "remote/AntiTheftConsentSheet.h"
#include "remote/CaptureNotice.h"
#include "settings/OnboardingView.h"
#include "studio/CameraBubble.h"
#include "studio/CountdownOverlay.h"
#include "studio/RingLight.h"
#include "studio/SourcePicker.h"
#include "support/DrawnRegionCheck.h"
#include "support/FakeCamera.h"
#include "support/FakeCompositorPresence.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeOpener.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreens.h"
#include "support/FakeWorkspace.h"
#include "support/WidgetTesting.h"
#include "ui/Theme.h"
#include "ui/WindowCard.h"

#include "capture_bar/CaptureFixture.h"
#include "settings/SettingsTesting.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Our top-level windows other than the notch and the mascot, each opened as
// the program opens it, where nothing composites them and then where a
// compositor does.
class UncompositedWindows : public CaptureTest {
protected:
    // Draws the window's own background as well as its children, onto a transparent image, after
    // pending events have run. What stays at alpha 0 was therefore painted by neither.
    static QImage rendered(QWidget& window) {
        QApplication::processEvents();
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return image;
    }


    FakeScreens screens;
    FakeWorkspace workspace;
    FakeKeyPoster keys;
    FakeOpener opener;
    FakePasteboard pasteboard;
    FakeCamera camera;
    SettingsHarness settings;
};

// Where a translucent look shows: glass turns opaque without a compositor,
// a dimming layer or a shadow beside what is drawn goes.
enum class Look { none, glass, halo };

// The window is borrowed: its owner sits in the test's keep list. The probe is in the window's own
// coordinates and is not read when the look is none.
struct Opened {
    QWidget* window = nullptr;
    QPoint probe;
    Look look = Look::none;
};

TEST_F(UncompositedWindows, EachIsCutToWhatItDrawsAndOpaqueInsideAndFollowsACompositor) {
    ScreenInfo main;
    main.name = QStringLiteral("main");
    main.frame = QRectF(0, 0, 1920, 1080);
    main.visibleFrame = QRectF(0, 27, 1920, 1053);
    screens.change({main});
    workspace.pointer = QPointF(300, 300);
    camera.image = QImage(320, 240, QImage::Format_RGB32);
    camera.image.fill(QColor(0xC0, 0x90, 0x70));
    const CaptureSource::Target screen{QRectF(0, 0, 1280, 800), QRectF(0, 30, 1280, 770), 1, std::nullopt};
    CaptureSource::Target window = screen;
    window.rect = QRectF(200, 150, 700, 450);
    // Owns whatever a case opens, whatever its type: a shared_ptr<void> still destroys the object
    // as the type it was made with. Without it the controller would go as the case's function
    // returns, and the window pointer would dangle.
    std::vector<std::shared_ptr<void>> keep;

    struct Case {
        const char* name;
        std::function<Opened()> open;
    };
    // These functions capture by reference and run later, in the loop, after the compositor has
    // been set as missing. Opening a window while the table is built would miss that state.
    const Case cases[] = {
        {"the quick-capture bar",
         [&] {
             auto bar = std::make_shared<QuickCaptureController>(
                 *store, sources, files,
                 QuickCaptureController::Services{screens, workspace, keys, opener, pasteboard, clock,
                                                  nullptr});
             keep.push_back(bar);
             bar->show(QString());
             // The condition never holds, so this is a plain wait of 300 ms with the event loop
             // running. The card's geometry is read after it.
             widgettest::spinUntil([] { return false; }, 300);
             const QRect card = bar->view()->geometry();
             // Six pixels in from the card's left edge, at half its height.
             return Opened{bar->panel(), QPoint(card.left() + 6, card.center().y()), Look::glass};
         }},
        {"the onboarding card",
         [&] {
             auto onboarding =
                 std::make_shared<OnboardingController>(*settings.permissions, settings.links());
             keep.push_back(onboarding);
             onboarding->show(*settings.store, nullptr);
             return Opened{onboarding->window(), QPoint(44, 330), Look::glass};
         }},
        {"the source picker",
         [&] {
             SourcePickerModel::Sources pickerSources;
             pickerSources.workspace = &workspace;
             auto picker = std::make_shared<SourcePicker>(*store, pickerSources);
             keep.push_back(picker);
             picker->show([](CaptureSource) {});
             // Below its card, in the shadow.
             QWidget* panel = picker->panel();
             // Half the bottom margin up from the panel's lower edge: with a margin of 40 the
             // probe would lie 20 pixels above that edge, outside the card.
             return Opened{panel,
                           QPoint(panel->width() / 2, panel->height() - WindowCard::margins().bottom() / 2),
                           Look::halo};
         }},
        {"the anti-theft consent sheet",
         [&] {
             auto sheet = std::make_shared<AntiTheftConsentSheet>([](bool) {});
             keep.push_back(sheet);
             sheet->show();
             // The sheet is itself the top-level window, so the pointer given out is the one the
             // keep list owns.
             return Opened{sheet.get(),
                           QPoint(sheet->width() / 2, sheet->height() - WindowCard::margins().bottom() / 2),
                           Look::halo};
         }},
        {"the owner prompt",
         [&] {
             auto prompt = std::make_shared<OwnerPromptWindow>(QStringLiteral("open Text Editor"));
             keep.push_back(prompt);
             // Dressed as the program dresses it.
             WindowCard::dress(*prompt, Theme::sheetGround);
             // The size has to be settled before the probe is worked out from the prompt's width
             // and height.
             prompt->adjustSize();
             prompt->show();
             return Opened{prompt.get(),
                           QPoint(prompt->width() / 2, prompt->height() - WindowCard::margins().bottom() / 2),
                           Look::halo};
         }},
        {"the camera bubble",
         [&] {
             auto bubble = std::make_shared<CameraBubble>(&camera);
             keep.push_back(bubble);
             bubble->show(QString(), screen, 210);
             // The top of its rim, half of it beyond the black.
             return Opened{bubble->panel(), QPoint(105, 1), Look::glass};
         }},
        {"the ring light",
         [&] {
             auto light = std::make_shared<RingLight>();
             keep.push_back(light);
             light->show(false, QRectF(0, 0, 1920, 1080), QSizeF(640, 400));
             // No pixel is probed here; the light is checked by its drawn region alone.
             return Opened{light->panel(), QPoint(), Look::none};
         }},
        {"the countdown over a screen",
         [&] {
             auto overlay = std::make_shared<CountdownOverlay>();
             keep.push_back(overlay);
             overlay->show(screen, false, [] {});
             // Near the top left corner, where the dimming lies: alpha 0 without a compositor,
             // above 0 with one.
             return Opened{overlay->panel(), QPoint(20, 20), Look::halo};
         }},
        {"the countdown over a window",
         [&] {
             auto overlay = std::make_shared<CountdownOverlay>();
             keep.push_back(overlay);
             overlay->show(window, true, [] {});
             return Opened{overlay->panel(), QPoint(20, 20), Look::halo};
         }},
        {"the capture notice",
         [&] {
             auto notice = std::make_shared<CaptureNotice>();
             keep.push_back(notice);
             notice->show();
             return Opened{notice->window(), QPoint(6, CaptureNoticeCard::height / 2), Look::glass};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new presence for each case, because the case before ended its own run by starting and
        // stopping a compositor.
        FakeCompositorPresence presence(false);
        const Opened opened = c.open();
        ASSERT_TRUE(opened.window);
        QWidget& top = *opened.window;
        ASSERT_TRUE(top.isWindow());
        QImage image = rendered(top);
        // Events run for another 50 ms before the region is read, so a cut made on a later turn of
        // the loop is counted.
        widgettest::spinUntil([] { return false; }, 50);
        // A window that reports no region counts as uncut, and the whole of its rectangle is then
        // held to the same check.
        const QRegion drawn = drawnRegion(top).value_or(QRegion(top.rect()));
        EXPECT_FALSE(drawn.isEmpty());
        expectDrawnRegionHolds(image, drawn);
        if (opened.look != Look::none) {
            EXPECT_EQ(qAlpha(image.pixel(opened.probe)), opened.look == Look::glass ? 255 : 0);
        }

        // A compositor starts: the translucent look comes back.
        presence.set(true);
        image = rendered(top);
        if (opened.look == Look::glass) {
            EXPECT_LT(qAlpha(image.pixel(opened.probe)), 255);
        } else if (opened.look == Look::halo) {
            EXPECT_GT(qAlpha(image.pixel(opened.probe)), 0);
        }

        // It stops: cut and opaque again, whatever the window drew meanwhile.
        presence.set(false);
        image = rendered(top);
        // The region is read again and not reused, since the window may have been cut differently
        // while the compositor ran.
        expectDrawnRegionHolds(image, drawnRegion(top).value_or(QRegion(top.rect())));
        // Destroys this case's window while its presence still exists and before the next case
        // opens one; the window pointer is dead from here on.
        keep.clear();
    }
}

} // namespace
