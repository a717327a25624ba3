/*
 * Checks the size of the thumbnails Studio makes from a grab, and how its reveal calls for snaps
 * and recordings reach the file manager. The reveal test puts a fake manager on the session bus,
 * served by its own thread, and catches folder opens through a URL handler. It compares what the
 * two recorded while the service name is held, then gives the name up and reveals again.
 */
#include "studio/QuickSnapView.h"
#include "studio/RecordView.h"
#include "studio/ScreenRecorder.h"
#include "studio/Studio.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreens.h"
#include "support/FakeWorkspace.h"
#include "support/ScopedEnv.h"
#include "support/StoreEnvironment.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(StudioThumbnail, AtMost960OnTheLongerSideASmallerGrabKeepsItsSize) {
    // The longer side comes down to 960 and the other follows in proportion: 982 * 960 / 1512 is
    // about 623.49, expected as 623, and 1200 to 960 takes 800 to 640.
    const struct {
        QSize grab;
        QSize thumbnail;
    } cases[] = {
        {{1512, 982}, {960, 623}},  // a display, wider than tall
        {{800, 1200}, {640, 960}},  // a tall window
        {{960, 540}, {960, 540}},   // just the limit
        {{640, 480}, {640, 480}},   // a small window is not blown up
        {{120, 40}, {120, 40}},
    };
    for (const auto& c : cases) {
        QImage shot(c.grab, QImage::Format_RGB32);
        shot.fill(Qt::darkCyan);
        EXPECT_EQ(Studio::thumbnailFrom(shot).size(), c.thumbnail) << c.grab.width() << "x" << c.grab.height();
    }
    EXPECT_TRUE(Studio::thumbnailFrom(QImage()).isNull());
}

// The desktop's file manager on the session bus, answering from a thread of
// its own (the reveal waits for its answer).
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown() {
        // The test's thread reads the list while ShowItems may append from the manager's thread.
        QMutexLocker lock(&mutex_);
        return shown_;
    }
public Q_SLOTS:
    // The two parameters must match the D-Bus method's string list and string, or a call finds no
    // slot to run.
    void ShowItems(const QStringList& uris, const QString&) {
        QMutexLocker lock(&mutex_);
        shown_ << uris;
    }

private:
    QMutex mutex_;
    QStringList shown_;
};

// Folders opened instead (QDesktopServices' fallback), caught before any
// program starts.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by slot name for file URLs in the whole process, so the destructor must
    // take it out again before this object is gone.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

TEST(StudioFiles, ShowInFileManagerSelectsTheSnapOrTheRecording) {
    if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
        GTEST_SKIP() << "needs the private session bus of the studio_dbus test";
    QThread thread;
    thread.start();
    auto peer = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fileManager")));
    ASSERT_TRUE(peer->isConnected());
    FakeFileManager manager;
    // Qt delivers the bus calls in the object's thread, so the move comes before the registration
    // that lets calls in.
    manager.moveToThread(&thread);
    ASSERT_TRUE(peer->registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                     QDBusConnection::ExportAllSlots));
    // The name is claimed after the object is in place, so nobody who finds the service meets a
    // missing path.
    ASSERT_TRUE(peer->registerService(QStringLiteral("org.freedesktop.FileManager1")));
    OpenedUrls opened;

    TempDir home;
    // Both variables are set before the store and Studio are built, so a path taken from them
    // stays in the temporary folder.
    ScopedEnv homeEnv("HOME", home.path().toUtf8());
    ScopedEnv configEnv("XDG_CONFIG_HOME", home.file("config").toUtf8());
    StoreEnvironment env;
    Store store(env.services());
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeScreens screens;
    ScreenRecorder recorder;
    Studio studio(recorder, {store, env.clock, env.sounds, pasteboard, workspace, screens, nullptr,
                             [](const QString&) {}, [] { return true; }});
    const QString snap = home.file("Pictures/tallyo Snaps/Snap 1.jpg");
    const QString recording = home.file("Videos/tallyo/Recording 1.mp4");
    studio.snapCalls().reveal(snap);
    studio.recordCalls([](const QString&) {}, [] {}, [] { return QString(); }).reveal(recording);

    // Comparing whole lists also shows that each reveal sent one item, in call order.
    EXPECT_EQ(manager.shown(), (QStringList{QUrl::fromLocalFile(snap).toString(),
                                            QUrl::fromLocalFile(recording).toString()}));
    EXPECT_TRUE(opened.urls.isEmpty()) << "no bare folder opened as well";

    // Without a file manager on the bus the folder opens.
    peer->unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    studio.snapCalls().reveal(snap);
    // The snap's parent folder is expected, and just once: the two reveals before it added nothing
    // here.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(home.file("Pictures/tallyo Snaps"))});

    peer->unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
    QThread* main = QThread::currentThread();
    // An object can only be moved away by the thread it lives in, so the move runs there. The call
    // blocks until it is done, because the manager is a local that is destroyed in this thread
    // after its own has ended.
    QMetaObject::invokeMethod(&manager, [&] { manager.moveToThread(main); }, Qt::BlockingQueuedConnection);
    thread.quit();
    // Destroying a QThread that still runs aborts the process.
    thread.wait();
}

} // namespace

#include "StudioFilesTest.moc"
