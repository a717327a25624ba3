#include "BotHarness.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;
using Fix = Location::Fix;
using IPInfo = TelegramAPI::IPInfo;

const QString noFixNote = QStringLiteral(
    "(No GPS fix — location is the ISP's, which can be far off. Allow Location for this computer in Settings › "
    "Privacy.)");

TEST(SnapshotText, LocationReports) {
    QNetworkAccessManager network;
    TelegramAPI api(network, {QUrl("https://api.example"), QUrl("https://ip.example"), "maps.example.org"});
    const IPInfo full{"203.0.113.7", "Lyon, Auvergne-Rhône-Alpes, France", QStringLiteral("AS3215 Orange"), 45.75, 4.85};
    const struct {
        const char* name;
        std::optional<Fix> fix;
        std::optional<IPInfo> ip;
        QStringList lines;
    } cases[] = {
        {"fix and IP", Fix{48.8584, 2.2945, 35.8}, full,
         {"📍 Location (GPS): 48.8584, 2.2945  (±35m)", "Map: https://maps.example.org/maps?q=48.8584,2.2945",
          "IP: 203.0.113.7", "IP region: Lyon, Auvergne-Rhône-Alpes, France", "Network: AS3215 Orange"}},
        {"IP only", std::nullopt, full,
         {"IP: 203.0.113.7", "Near: Lyon, Auvergne-Rhône-Alpes, France", "Network: AS3215 Orange",
          "Map (approx, from IP): https://maps.example.org/maps?q=45.75,4.85", noFixNote}},
        {"IP without coordinates", std::nullopt, IPInfo{"203.0.113.7", "", std::nullopt, 45.75, std::nullopt},
         {"IP: 203.0.113.7", noFixNote}},
        {"nothing", std::nullopt, std::nullopt, {noFixNote}},
        {"fix only, whole and small numbers", Fix{52, -5e-05, 4.9}, std::nullopt,
         {"📍 Location (GPS): 52.0, -5e-05  (±4m)", "Map: https://maps.example.org/maps?q=52.0,-5e-05"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TelegramBot::locationReport(c.fix, c.ip, api), c.lines.join('\n'));
    }
}

TEST(SnapshotText, CaptionTimeInTheUsersZone) {
    ScopedCalendar berlin("Europe/Berlin", "en_GB");
    const QDateTime moment(QDate(2025, 3, 4), QTime(13, 5), Qt::UTC);
    EXPECT_EQ(TelegramBot::captionTime(moment, QLocale(QLocale::English, QLocale::UnitedKingdom)), "Tue 4 Mar, 14:05");
}

// A camera whose frames the test hands over one by one.
std::unique_ptr<FakeCamera> stillCamera() {
    auto camera = std::make_unique<FakeCamera>();
    camera->image = QImage(64, 48, QImage::Format_RGB32);
    camera->image.fill(Qt::darkCyan);
    camera->deliversAtOnce = false;
    return camera;
}

struct Armed : BotHarness {
    explicit Armed(std::unique_ptr<Camera> camera = stillCamera()) : BotHarness(std::move(camera)) {
        storeToken();
        allowChat(42);
        consent(true);
        spinUntil([&] { return server.sent.size() == 1; });
        server.sent.clear();
    }
    // Camera streams released late go before their camera.
    ~Armed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A /snap from the owner, with `frames` handed over once the camera is
    // open; what was sent.
    QList<BotServer::Sent> snapWith(int frames) {
        const qsizetype before = server.sent.size();
        const auto update = TelegramAPI::PollOutcome::fromBody(
                                QJsonDocument(QJsonObject{{"ok", true}, {"result", QJsonArray{server.message(42, "/snap")}}})
                                    .toJson())
                                .updates.value(0);
        bool done = false;
        bot->handle(update, QString::fromLatin1(BotServer::token), [&] { done = true; });
        if (auto* fake = static_cast<FakeCamera*>(camera.get())) {
            spinUntil([&] { return fake->latest != nullptr || done; });
            for (int i = 0; i < frames && fake->openStreams > 0; ++i)
                fake->latest->deliver();
        }
        spinUntil([&] { return done; }, 20000);
        return server.sent.mid(before);
    }
};

TEST(Snapshot, APhotoWithItsCaption) {
    Armed h;
    h.location.answer = Fix{48.8584, 2.2945, 12};
    const auto sent = h.snapWith(8);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], (BotServer::Sent{"sendMessage", "42",
                                        "📸 Capturing… (the computer shows a visible notice while this happens)", {}}));
    EXPECT_EQ(sent[1].method, "sendPhoto");
    EXPECT_EQ(sent[1].chatID, "42");
    EXPECT_EQ(sent[1].text, "🔒 tallyo anti-theft — Mon 2 Mar, 10:00\n\n"
                            "📍 Location (GPS): 48.8584, 2.2945  (±12m)\n"
                            "Map: https://maps.example.org/maps?q=48.8584,2.2945\n"
                            "IP: 203.0.113.7\n"
                            "IP region: Lyon, Auvergne-Rhône-Alpes, France\n"
                            "Network: AS3215 Orange");
    EXPECT_TRUE(sent[1].photo.startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(sent[1].photo, "JPEG").size(), QSize(64, 48));
    EXPECT_EQ(h.bot->lastEvent(), "Sent an anti-theft snapshot");
    EXPECT_EQ(h.notices, 1);
    EXPECT_EQ(h.toasts, QStringList{"📸 Remote anti-theft capture in progress"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(static_cast<FakeCamera*>(h.camera.get())->openStreams, 0);
}

TEST(Snapshot, Fallbacks) {
    const QString captionStart = QStringLiteral("🔒 tallyo anti-theft — ");
    const struct {
        const char* name;
        bool camera;
        bool photoAccepted;
        bool messagesAccepted;
        const char* startsWith;
        const char* endsWith;
        const char* event;
    } cases[] = {
        {"no camera", false, true, true, "Couldn't use the camera (permission or no camera). Location:\n🔒 tallyo",
         "Allow Location for this computer in Settings › Privacy.)", "Sent location (camera unavailable)"},
        {"upload refused", true, false, true, "Location:\n🔒 tallyo anti-theft — ", "\n\n(Couldn't upload the photo.)",
         "Sent an anti-theft snapshot"},
        {"upload and fallback refused", true, false, false, "Location:\n", "(Couldn't upload the photo.)",
         "Couldn't send the anti-theft snapshot"},
        {"no camera, fallback refused", false, true, false, "Couldn't use the camera", "Privacy.)",
         "Couldn't send the anti-theft snapshot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Armed h(c.camera ? stillCamera() : nullptr);
        h.location.allowed = false;
        h.server.photoAccepted = c.photoAccepted;
        h.server.messagesAccepted = c.messagesAccepted;
        const auto sent = h.snapWith(8);
        ASSERT_FALSE(sent.isEmpty());
        const BotServer::Sent last = sent.last();
        EXPECT_EQ(last.method, "sendMessage");
        EXPECT_TRUE(last.text.startsWith(QString::fromUtf8(c.startsWith))) << last.text.toStdString();
        EXPECT_TRUE(last.text.endsWith(QString::fromUtf8(c.endsWith))) << last.text.toStdString();
        EXPECT_TRUE(last.text.contains(captionStart));
        EXPECT_EQ(h.bot->lastEvent(), QString::fromUtf8(c.event));
        EXPECT_EQ(h.location.requests, 0);
    }
}

TEST(Snapshot, TheEighthFrameIsThePictureAndTooFewFramesGiveNone) {
    const struct {
        int frames;
        bool photo;
    } cases[] = {{5, false}, {7, false}, {8, true}, {12, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        auto camera = stillCamera();
        FakeCamera* fake = camera.get();
        std::optional<QByteArray> jpeg;
        fake->grabOne(QString(), 300, Camera::FrameRule{.frame = 8, .quality = 75}, [&](QByteArray b) { jpeg = b; });
        ASSERT_NE(fake->latest, nullptr);
        for (int i = 0; i < c.frames && !jpeg; ++i) {
            fake->latest->deliver();
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(spinUntil([&] { return jpeg.has_value(); }));
        EXPECT_EQ(!jpeg->isEmpty(), c.photo);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(fake->openStreams, 0); // the camera is released either way
    }
}

// A stream whose eighth frame is empty.
class GappyStream final : public CameraStream {
public:
    QImage latestFrame() const override { return n == 8 ? QImage() : image; }
    void next() {
        ++n;
        Q_EMIT frameReady();
    }
    int n = 0;
    QImage image;
};

class GappyCamera final : public Camera {
public:
    QList<CameraDevice> devices() override { return {{"g", "Gappy"}}; }
    std::unique_ptr<CameraStream> open(const QString&) override {
        auto s = std::make_unique<GappyStream>();
        s->image = QImage(10, 10, QImage::Format_RGB32);
        s->image.fill(Qt::white);
        stream = s.get();
        return s;
    }
    GappyStream* stream = nullptr;
};

TEST(Snapshot, AnEmptyEighthFrameGivesWayToTheNinth) {
    GappyCamera camera;
    std::optional<QByteArray> jpeg;
    int framesAtResult = 0;
    camera.grabOne(QString(), 2000, Camera::FrameRule{.frame = 8, .quality = 75}, [&](QByteArray b) {
        jpeg = b;
        framesAtResult = camera.stream->n;
    });
    for (int i = 0; i < 10 && !jpeg; ++i)
        camera.stream->next();
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_FALSE(jpeg->isEmpty());
    EXPECT_EQ(framesAtResult, 9);
}

class LocationWaiters : public ::testing::Test {
protected:
    FakeLocation location;
    QList<std::optional<Fix>> answers;
    Location::Done record() {
        return [this](std::optional<Fix> f) { answers.append(f); };
    }
};

TEST_F(LocationWaiters, OneAnswerForEveryoneWaiting) {
    location.fetch(10, record());
    location.fetch(10, record());
    EXPECT_EQ(location.requests, 2);
    location.deliver(Fix{1, 2, 3});
    location.deliver(Fix{4, 5, 6}); // nobody waits any more
    EXPECT_EQ(answers, (QList<std::optional<Fix>>{Fix{1, 2, 3}, Fix{1, 2, 3}}));
}

TEST_F(LocationWaiters, TheFirstTimeOutAnswersAllAndALatePositionIsDropped) {
    location.fetch(0.2, record());
    location.fetch(0.6, record());
    ASSERT_TRUE(spinUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, (QList<std::optional<Fix>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(location.waiting(), 0);
    location.deliver(Fix{1, 2, 3});
    spinUntil([] { return false; }, 600);
    EXPECT_EQ(answers.size(), 2);
}

TEST_F(LocationWaiters, NotAllowedAnswersNothingAtOnceWithoutAsking) {
    location.allowed = false;
    location.fetch(10, record());
    ASSERT_TRUE(spinUntil([&] { return !answers.isEmpty(); }, 100));
    EXPECT_EQ(answers.value(0), std::nullopt);
    EXPECT_EQ(location.requests, 0);
    EXPECT_EQ(location.authorizationRequests, 0);
}

} // namespace
