#include "BotHarness.h"
#include "platform/Camera.h"
#include "remote/CaptureNotice.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "support/X11Client.h"

namespace {

using widgettest::spinUntil;

bool onTestDisplay() {
    return hasTestDisplay() && QGuiApplication::platformName() == u"xcb";
}

// A /snap from the owner's chat, answered with a photo from GStreamer's test
// source and its caption, while the notice is on screen.
TEST(X11RemoteSnap, TheOwnersSnapIsAnsweredWithAPhotoFromTheTestCamera) {
    if (!onTestDisplay())
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    CaptureNotice notice;
    BotHarness h(Camera::withSource(QStringLiteral("videotestsrc")));
    h.location.allowed = false;
    h.storeToken();
    h.allowChat(42, "Owner");
    h.allowChat(-1001234, "Family");
    h.consent(true);
    ASSERT_TRUE(spinUntil([&] { return h.server.sent.size() == 2; })); // the greetings
    h.server.sent.clear();
    TelegramBot bot(TelegramBot::Services{
        .store = h.store,
        .api = h.api,
        .clock = h.env.clock,
        .showNotice = [&] { notice.show(); },
        .camera = [&] { return h.camera.get(); },
        .location = [&] { return &h.location; },
        .locale = QLocale(QLocale::English, QLocale::UnitedKingdom),
    });
    h.bot.reset();
    bot.start(false);
    // (Xlib defines Status as a macro.)
    ASSERT_TRUE(spinUntil([&] { return bot.isLinked() && bot.status().text == u"@tallyo_test_bot"; }));

    h.server.queueMessage(-1001234, "/snap", "Cousin");
    h.server.queueMessage(42, "/snap", "Owner");
    ASSERT_TRUE(spinUntil([&] { return h.server.sent.size() == 3; }, 20000));
    EXPECT_EQ(h.server.sent[0].chatID, "-1001234");
    EXPECT_EQ(h.server.sent[0].text,
              "🔒 /snap, /arm and /disarm work only from the owner's private chat with this bot.");
    EXPECT_EQ(h.server.sent[1].text, "📸 Capturing… (the computer shows a visible notice while this happens)");
    const BotServer::Sent photo = h.server.sent[2];
    EXPECT_EQ(photo.method, "sendPhoto");
    EXPECT_EQ(photo.chatID, "42");
    EXPECT_TRUE(photo.photo.startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(photo.photo, "JPEG").size(), QSize(320, 240));
    EXPECT_TRUE(photo.text.startsWith("🔒 tallyo anti-theft — Mon 2 Mar, 10:00\n\nIP: 203.0.113.7\nNear: Lyon"))
        << photo.text.toStdString();
    EXPECT_TRUE(notice.isShown());
    EXPECT_TRUE(spinUntil([&] { return bot.lastEvent() == u"Sent an anti-theft snapshot"; }));
}

// The notice is an override-redirect window that takes neither the pointer
// nor the keyboard.
TEST(X11RemoteNotice, AboveEverythingAndDeafToInput) {
    if (!onTestDisplay())
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    CaptureNotice notice;
    notice.show();
    ASSERT_TRUE(waitUntil([&] { return notice.window()->windowHandle() && notice.window()->isVisible(); }));
    X11Client x;
    ASSERT_NE(x.display, nullptr);
    const Window id = Window(notice.window()->winId());
    XWindowAttributes attributes{};
    ASSERT_TRUE(waitUntil([&] {
        XSync(x.display, False);
        return XGetWindowAttributes(x.display, id, &attributes) && attributes.map_state == IsViewable;
    }));
    EXPECT_TRUE(attributes.override_redirect);
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(x.display, &focused, &revert);
    EXPECT_NE(focused, id);
    EXPECT_FALSE(QGuiApplication::focusWindow() == notice.window()->windowHandle());
}

} // namespace
