// The Debian package made from this build: its files, its dependencies and
// maintainer scripts, and the program unpacked from it, run under Xvfb in a
// private home with no way back into the build folder.

#include "model/AppData.h"
#include "model/Json.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <csignal>
#include <memory>

#include "support/X11Client.h"

namespace {

struct Output {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Output run(const QString& program, const QStringList& arguments, int timeoutMs = 600000) {
    QProcess process;
    process.start(program, arguments);
    Output output;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        output.err = "timed out";
        return output;
    }
    output.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.out = process.readAllStandardOutput();
    output.err = process.readAllStandardError();
    return output;
}

// The package is made once for the suite, from the build this test belongs to.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        config = qEnvironmentVariable("TALLYO_CPACK_CONFIG");
        if (config.isEmpty())
            return;
        dir = std::make_unique<TempDir>();
        const Output made = run(qEnvironmentVariable("TALLYO_CPACK", QStringLiteral("cpack")),
                                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"), config,
                                 QStringLiteral("-B"), dir->file(QStringLiteral("out"))});
        made_ = made;
        const QStringList debs =
            QDir(dir->file(QStringLiteral("out"))).entryList({QStringLiteral("*.deb")}, QDir::Files);
        if (debs.size() == 1)
            deb = dir->file(QStringLiteral("out/") + debs.first());
    }
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override {
        if (config.isEmpty())
            GTEST_SKIP() << "needs TALLYO_CPACK_CONFIG";
        ASSERT_EQ(made_.code, 0) << made_.out.toStdString() << made_.err.toStdString();
        ASSERT_FALSE(deb.isEmpty()) << "one package made";
    }

    static QString field(const QString& name) {
        return QString::fromUtf8(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, name}).out).trimmed();
    }

    static inline QString config;
    static inline std::unique_ptr<TempDir> dir;
    static inline Output made_;
    static inline QString deb;
};

TEST_F(Package, IsNamedAfterItsVersionAndArchitecture) {
    EXPECT_EQ(QFileInfo(deb).fileName(),
              QStringLiteral("tallyo_%1_%2.deb").arg(field(QStringLiteral("Version")), field("Architecture")));
    EXPECT_EQ(field(QStringLiteral("Package")), QStringLiteral("tallyo"));
    EXPECT_EQ(field(QStringLiteral("Architecture")), QStringLiteral("amd64"));
}

TEST_F(Package, HoldsTheInstalledLayoutAndNothingElse) {
    const Output listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    ASSERT_EQ(listing.code, 0);
    QSet<QString> files;
    QString programMode;
    for (const QString& line : QString::fromUtf8(listing.out).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList columns = line.split(QRegularExpression(QStringLiteral("\\s+")));
        ASSERT_GE(columns.size(), 6) << line.toStdString();
        if (columns[0].startsWith(u'd'))
            continue;
        const QString path = columns[5].mid(1); // "./usr/..." as "/usr/..."
        files.insert(path);
        if (path == QStringLiteral("/usr/bin/tallyo"))
            programMode = columns[0];
    }
    QSet<QString> expected{
        "/usr/bin/tallyo",
        "/usr/lib/tallyo/libtallyo_desktop.so",
        "/usr/lib/tallyo/libtallyo_desktop_apps.so",
        "/usr/lib/tallyo/libtallyo_desktop_image.so",
        "/usr/lib/tallyo/libtallyo_desktop_media.so",
        "/usr/share/tallyo/info.json",
        "/usr/share/applications/tallyo.desktop",
        "/usr/share/mime/packages/tallyo-n2n-invite.xml",
        "/usr/share/metainfo/app.tallyo.tallyo.metainfo.xml",
        "/usr/share/icons/hicolor/scalable/apps/tallyo.svg",
    };
    for (const char* sound : {"rain", "wind", "waves", "fire", "cafe", "train", "clock", "keyboard", "thunder",
                              "crickets"})
        expected.insert(QStringLiteral("/usr/share/tallyo/Backdrop/%1.wav").arg(QLatin1String(sound)));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        expected.insert(QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/tallyo.png").arg(size));
    EXPECT_EQ(files, expected);
    EXPECT_EQ(programMode, QStringLiteral("-rwxr-xr-x"));
}

TEST_F(Package, DependsOnItsLibrariesAndTheServicesItCalls) {
    const QStringList depends = field(QStringLiteral("Depends")).split(QStringLiteral(", "));
    auto has = [&depends](const QString& name) {
        return std::any_of(depends.begin(), depends.end(), [&name](const QString& d) {
            return d == name || d.startsWith(name + QStringLiteral(" ("));
        });
    };
    // Found by dpkg-shlibdeps in what the program and its libraries link.
    for (const char* library : {"libc6", "libqt6core6", "libqt6widgets6", "libx11-6", "libsecret-1-0",
                                "libecal-2.0-2", "libpulse0", "libgstreamer1.0-0", "libvips42", "libpocketsphinx3",
                                "libflatpak0"})
        EXPECT_TRUE(has(QString::fromLatin1(library))) << library;
    // Called at run time, never linked.
    for (const char* service : {"gnome-keyring | keepassxc", "sound-theme-freedesktop", "pulseaudio-utils",
                                "gstreamer1.0-plugins-good", "gstreamer1.0-pulseaudio", "pocketsphinx-en-us",
                                "fonts-inter", "fonts-material-design-icons-iconfont"})
        EXPECT_TRUE(depends.contains(QString::fromLatin1(service))) << service;
}

// The maintainer scripts refresh the desktop, icon and MIME caches and do
// nothing else.
TEST_F(Package, MaintainerScriptsOnlyRefreshTheCaches) {
    const QString control = dir->file(QStringLiteral("control"));
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), deb, control}).code, 0);
    const QStringList scripts = QDir(control).entryList(QDir::Files);
    EXPECT_EQ(QSet<QString>(scripts.begin(), scripts.end()),
              (QSet<QString>{"control", "md5sums", "postinst", "postrm"}));
    const QRegularExpression allowed(QStringLiteral(
        R"(^(#.*|set -e|exit 0|fi|if .*; then|if command -v (update-desktop-database|gtk-update-icon-cache|update-mime-database) >/dev/null 2>&1; then|update-desktop-database -q /usr/share/applications \|\| true|gtk-update-icon-cache -q -t -f /usr/share/icons/hicolor \|\| true|update-mime-database /usr/share/mime \|\| true)$)"));
    for (const QString& script : {QStringLiteral("postinst"), QStringLiteral("postrm")}) {
        SCOPED_TRACE(script.toStdString());
        QFile file(control + u'/' + script);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
            EXPECT_TRUE(allowed.match(line.trimmed()).hasMatch()) << line.toStdString();
        for (const char* refresh : {"update-desktop-database -q", "gtk-update-icon-cache -q", "update-mime-database "})
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [refresh](const QString& l) { return l.trimmed().startsWith(refresh); }))
                << refresh;
        EXPECT_TRUE(QFileInfo(file).isExecutable());
    }
}

// The program's viewable top-level windows.
std::vector<Window> windowsOf(X11Client& x, qint64 pid) {
    std::vector<Window> found;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x.display, x.root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            const auto pids = x.longs(children[i], "_NET_WM_PID", XA_CARDINAL);
            XWindowAttributes attributes;
            if (!pids.empty() && qint64(pids.front()) == pid &&
                XGetWindowAttributes(x.display, children[i], &attributes) && attributes.map_state == IsViewable)
                found.push_back(children[i]);
        }
        if (children)
            XFree(children);
    }
    return found;
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

TEST_F(Package, TheUnpackedProgramRunsWithNothingFromTheBuildFolder) {
    if (!hasTestDisplay())
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    X11Client x;
    ASSERT_TRUE(x.display);

    // Unpacked into a root of its own, as a relocated prefix.
    const QString root = dir->file(QStringLiteral("root"));
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).code, 0);
    const QString program = root + QStringLiteral("/usr/bin/tallyo");
    ASSERT_TRUE(QFileInfo(program).isExecutable());

    // A private home whose data file is past the onboarding.
    const QString home = dir->file(QStringLiteral("home"));
    const QString dataFile = home + QStringLiteral("/.local/share/Jorv/jorv.json");
    AppData data;
    data.settings.onboarded = true;
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dataFile).absolutePath()));
        QFile f(dataFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));
    }
    const QString runtime = dir->file(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "JORV_DATA",
                             "QT_QPA_PLATFORM", "LD_LIBRARY_PATH"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Started from elsewhere, so nothing is found by the working folder.
    QProcess tallyo;
    tallyo.setProcessEnvironment(env);
    tallyo.setWorkingDirectory(home);
    tallyo.setProcessChannelMode(QProcess::ForwardedChannels);
    tallyo.start(program, {});
    ASSERT_TRUE(tallyo.waitForStarted(10000));
    const qint64 pid = tallyo.processId();
    auto stop = qScopeGuard([&tallyo] {
        if (tallyo.state() != QProcess::NotRunning) {
            tallyo.kill();
            tallyo.waitForFinished(5000);
        }
    });

    // The notch shows: its panel spans the top of the screen.
    auto panel = [&] {
        for (const Window w : windowsOf(x, pid)) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(x.display, w, &attributes) && attributes.width == 1440)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(panel, 60000)) << "the notch's panel";
    // Once it is up, the data file has been loaded and written back.
    waitUntil([] { return false; }, 2000);

    // A task added through the quick-capture bar, opened by its hot key.
    const size_t before = windowsOf(x, pid).size();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+space")}));
    ASSERT_TRUE(waitUntil([&] { return windowsOf(x, pid).size() > before; }, 20000)) << "the capture bar";
    waitUntil([] { return false; }, 1000);
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                         QStringLiteral("Pack the boxes")}));
    waitUntil([] { return false; }, 500);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    waitUntil([] { return false; }, 1500);

    // What the program mapped: its own libraries from the unpacked root,
    // nothing from the build or source folder.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    maps.close();
    EXPECT_TRUE(mapped.contains(QFile::encodeName(root + QStringLiteral("/usr/lib/tallyo/libtallyo_desktop.so"))))
        << "the desktop library from the package";
    for (const QString& folder :
         {qEnvironmentVariable("TALLYO_BUILD_DIR"), qEnvironmentVariable("TALLYO_SOURCE_DIR")}) {
        ASSERT_FALSE(folder.isEmpty());
        const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
        for (const QByteArray& line : mapped.split('\n'))
            EXPECT_FALSE(line.contains(prefix)) << line.toStdString();
    }

    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(tallyo.waitForFinished(30000));
    EXPECT_EQ(tallyo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tallyo.exitCode(), 0);

    QFile f(dataFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const AppData saved = fromJson<AppData>(json::decodeDocument(f.readAll()));
    EXPECT_TRUE(std::any_of(saved.tasks.begin(), saved.tasks.end(),
                            [](const JorvTask& task) { return task.title == QStringLiteral("Pack the boxes"); }))
        << "the captured task was saved";
    // The settings live in their own folder of the private home.
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.config/tallyo/tallyo.conf")));
}

} // namespace
