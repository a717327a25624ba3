#include "meetings/MeetingStore.h"
#include "model/AppData.h"
#include "model/FeatureFile.h"
#include "model/Json.h"
#include "model/Store.h"
#include "shelf/ShelfStore.h"
#include "support/ProgramHome.h"
#include "support/RailTools.h"
#include "support/TempDir.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

// systemd's user manager as far as the startup list asks it: the unit files
// and their states.
struct ListedUnit {
    QString path;
    QString state;
};
Q_DECLARE_METATYPE(ListedUnit)

QDBusArgument& operator<<(QDBusArgument& argument, const ListedUnit& unit) {
    argument.beginStructure();
    argument << unit.path << unit.state;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ListedUnit& unit) {
    argument.beginStructure();
    argument >> unit.path >> unit.state;
    argument.endStructure();
    return argument;
}

class UserManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    QList<ListedUnit> units;
    int listed = 0;
public Q_SLOTS:
    QList<ListedUnit> ListUnitFiles() {
        ++listed;
        return units;
    }
};

#include "X11UnreadableFilesTest.moc"

// Xlib's macros after every other header.
#include "support/X11Client.h"

namespace {

// A file the program reads, planted as a FIFO nobody writes or as a sparse
// file one byte past the bound its reader keeps to. Paths are in the test's
// home; the data folder is data/.
struct Planted {
    const char* name;
    const char* path;
    qint64 bound;
    // Where, beside `path`, the program may have moved it aside (a pattern
    // of names in the same folder); empty when it stays in place.
    const char* keptAs = "";
    // Read only once the panel is open (its symbols drawn), or from Apps >
    // Startup, where `path` is a login item or a unit.
    enum class Opens { nothing, panel, startup };
    Opens opens = Opens::nothing;
    bool unit = false;
};

using Opens = Planted::Opens;

constexpr qint64 entryBound = qint64(1) << 20;

const Planted planted[] = {
    {"DataFile", "data/jorv.json", Store::maxDataFileBytes, "jorv-unreadable-*.json"},
    {"ShelfList", "data/shelf.json", ShelfStore::maxIndexBytes, "shelf.damaged*.json"},
    {"Usage", "data/usage.json", FeatureFile::maxBytes, "usage-unreadable-*.json"},
    {"Messaging", "data/n2n.json", FeatureFile::maxBytes, "n2n-unreadable-*.json"},
    {"AppActivity", "data/activity.json", FeatureFile::maxBytes, "activity-unreadable-*.json"},
    {"PinnedClips", "data/pinned-clips.json", FeatureFile::maxBytes, "pinned-clips-unreadable-*.json"},
    {"Scratchpad", "data/scratchpad.rtf", FeatureFile::maxBytes, "scratchpad-unreadable-*.rtf"},
    {"Meeting", "data/Meetings/6F9619FF-8B86-D011-B42D-00C04FC964FF.json", MeetingStore::maxFileBytes},
    // Outside fontconfig's folders, whose scans are the font library's own.
    {"IconFont", ".local/share/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
     qint64(32) << 20, "", Opens::panel},
    {"LoginItem", "config/autostart/planted.desktop", entryBound, "", Opens::startup},
    {"UserUnit", "config/systemd/user/planted.service", entryBound, "", Opens::startup, true},
};

struct Case {
    Planted file;
    bool fifo;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.file.path << (c.fifo ? " as a FIFO" : " past its bound");
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.file.name) + (info.param.fifo ? "AsAFifo" : "PastItsBound");
}

// The built program on the fixture's Xvfb in a home of its own, with only
// Today and Disk on the rail, and one of its files planted: its window maps,
// `--action` answers, SIGTERM ends it within 3 s, and what was planted is
// still there, in its place or kept beside it.
class RunTallyoUnreadable : public ::testing::TestWithParam<Case>, protected ProgramHome {
protected:
    void SetUp() override {
        if (binary.isEmpty() || !hasTestDisplay())
            GTEST_SKIP() << "needs TALLYO_BINARY and the Xvfb of tests/support/xvfb.sh";
        ASSERT_NO_FATAL_FAILURE(makeFolders());
    }
    void TearDown() override { stop(); }

    QString target() const { return dir.file(QString::fromLatin1(GetParam().file.path)); }

    void plant() {
        const Case& c = GetParam();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target()).path()));
        if (!c.fifo) {
            QFile f(target());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(marker);
            ASSERT_TRUE(f.resize(c.file.bound + 1));
            return;
        }
        // A login item links to its FIFO, as a sync tool's entry may.
        const bool linked = c.file.opens == Opens::startup && !c.file.unit;
        const QString fifo = linked ? dir.file("elsewhere/entry") : target();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).path()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();
        if (fifo != target()) {
            ASSERT_TRUE(QFile::link(fifo, target()));
        }
    }

    // A private bus for the session, where the test plays the user manager
    // that lists the planted unit.
    void serveUserManager() {
        startBus();
        qDBusRegisterMetaType<ListedUnit>();
        qDBusRegisterMetaType<QList<ListedUnit>>();
        peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(busAddress, QStringLiteral("systemd")));
        ASSERT_TRUE(peer->isConnected());
        manager.units = {{target(), QStringLiteral("enabled")}};
        ASSERT_TRUE(peer->registerObject(QStringLiteral("/org/freedesktop/systemd1"), &manager,
                                         QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(peer->registerService(QStringLiteral("org.freedesktop.systemd1")));
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = ProgramHome::environment();
        if (!busAddress.isEmpty())
            env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        return env;
    }

    void start() {
        if (QString::fromLatin1(GetParam().file.path) != u"data/jorv.json") {
            ASSERT_NO_FATAL_FAILURE(writeRail(NotchModel::Tab::disk));
        }
        ASSERT_NO_FATAL_FAILURE(ProgramHome::start(environment()));
    }

    bool windowMapped() const { return X11Client().showsWindowOf(program.processId()); }

    // Opens the panel on Disk and, for `Opens::startup`, Apps > Startup,
    // which lists the entries and units off the main thread.
    void openPanel(Opens what) {
        X11Client x;
        waitUntil([] { return false; }, 1500);
        x.moveTo(960, 10);
        waitUntil([] { return false; }, 1500);
        x.click(960, 10);
        waitUntil([] { return false; }, 2000);
        x.click(firstToolBelowDivider.x(), firstToolBelowDivider.y());
        waitUntil([] { return false; }, 2000);
        if (what == Opens::panel)
            return;
        x.click(973, 49); // Apps
        waitUntil([] { return false; }, 2000);
        x.click(startupTab.x(), startupTab.y());
        waitUntil([&] { return !GetParam().file.unit || manager.listed > 0; }, 8000);
        waitUntil([] { return false; }, 2000);
    }

    // `tallyo --action toggle-timer` is handed to the running copy.
    int runAction() {
        QProcess action;
        action.setProcessEnvironment(environment());
        action.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        action.start(binary, {QStringLiteral("--action"), QStringLiteral("toggle-timer")});
        if (!action.waitForFinished(10000)) {
            action.kill();
            action.waitForFinished(5000);
            return -1;
        }
        return action.exitStatus() == QProcess::NormalExit ? action.exitCode() : -1;
    }

    // What was planted, at its place or kept beside it: still a FIFO, or the
    // same size with its first bytes.
    void expectKept() {
        const Case& c = GetParam();
        const QFileInfo at(target());
        QStringList candidates{target()};
        if (*c.file.keptAs)
            for (const QString& name : at.dir().entryList({QString::fromLatin1(c.file.keptAs)},
                                                          QDir::Files | QDir::System | QDir::Hidden))
                candidates << at.dir().filePath(name);
        bool found = false;
        for (const QString& path : candidates) {
            struct stat info {};
            if (::stat(QFile::encodeName(path).constData(), &info) != 0)
                continue;
            if (c.fifo) {
                found = found || S_ISFIFO(info.st_mode);
                continue;
            }
            if (!S_ISREG(info.st_mode) || info.st_size != c.file.bound + 1)
                continue;
            QFile f(path);
            found = found || (f.open(QIODevice::ReadOnly) && f.read(marker.size()) == marker);
        }
        EXPECT_TRUE(found) << "the planted file was lost; saw " << candidates.join(u' ').toStdString();
        if (c.file.opens == Opens::startup && !c.file.unit && c.fifo) {
            EXPECT_TRUE(at.isSymLink()) << "the login item still links to its FIFO";
        }
    }

    static constexpr QPoint startupTab{1243, 49}; // Apps > Startup
    static inline const QByteArray marker = "{\"planted\": 1";
    UserManager manager;
    std::unique_ptr<QDBusConnection> peer;
};

TEST_P(RunTallyoUnreadable, NeitherHoldsTheProgramNorIsLost) {
    const auto disconnect = qScopeGuard([this] {
        if (peer)
            QDBusConnection::disconnectFromBus(QStringLiteral("systemd"));
    });
    ASSERT_NO_FATAL_FAILURE(plant());
    if (GetParam().file.unit) {
        ASSERT_NO_FATAL_FAILURE(serveUserManager());
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitUntil([this] { return windowMapped(); }, 20000)) << "no window";
    if (GetParam().file.opens != Opens::nothing) {
        openPanel(GetParam().file.opens);
        if (GetParam().file.unit) {
            ASSERT_GT(manager.listed, 0) << "Apps > Startup never listed the units";
        }
    }
    ASSERT_EQ(program.state(), QProcess::Running);
    EXPECT_EQ(runAction(), 0) << "--action did not answer";

    QElapsedTimer quitting;
    quitting.start();
    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(3000);
    ASSERT_TRUE(ended) << "still running 3 s after SIGTERM";
    EXPECT_LT(quitting.elapsed(), 3000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    expectKept();
    // The data file, where it was not the planted one, is saved as ever.
    if (QString::fromLatin1(GetParam().file.path) != u"data/jorv.json") {
        QFile data(dir.file("data/jorv.json"));
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        EXPECT_FALSE(data.readAll().isEmpty());
    }
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Planted& p : planted)
        for (const bool fifo : {true, false})
            all.push_back({p, fifo});
    return all;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, RunTallyoUnreadable, ::testing::ValuesIn(cases()), caseName);

} // namespace
