// The Debian packages made from this build: their files, dependencies and
// maintainer scripts, what lintian and a simulated install on a plain GNOME
// desktop say of them, and the program unpacked from them, run under Xvfb in
// a private home with no way back into the build folder.

#include "model/AppData.h"
#include "model/Json.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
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

// The packages are made once for the suite, from the build this test belongs to.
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
        const QDir out(dir->file(QStringLiteral("out")));
        const QStringList programs = out.entryList({QStringLiteral("tallyo_*.deb")}, QDir::Files);
        const QStringList images = out.entryList({QStringLiteral("tallyo-image-tools_*.deb")}, QDir::Files);
        debCount = int(out.entryList({QStringLiteral("*.deb")}, QDir::Files).size());
        if (programs.size() == 1)
            deb = out.filePath(programs.first());
        if (images.size() == 1)
            imageDeb = out.filePath(images.first());
    }
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override {
        if (config.isEmpty())
            GTEST_SKIP() << "needs TALLYO_CPACK_CONFIG";
        ASSERT_EQ(made_.code, 0) << made_.out.toStdString() << made_.err.toStdString();
        ASSERT_FALSE(deb.isEmpty()) << "the program's package made";
        ASSERT_FALSE(imageDeb.isEmpty()) << "the image tools' package made";
        ASSERT_EQ(debCount, 2);
    }

    static QString field(const QString& name, const QString& package = deb) {
        return QString::fromUtf8(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, name}).out)
            .simplified();
    }
    // A relation field's entries ("a (>= 1), b | c" as "a (>= 1)", "b | c").
    static QStringList relations(const QString& name, const QString& package = deb) {
        return field(name, package).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    }
    static bool names(const QStringList& relations, const QString& name) {
        return std::any_of(relations.begin(), relations.end(), [&name](const QString& d) {
            return d == name || d.startsWith(name + QStringLiteral(" ("));
        });
    }
    // The files a package holds (not its folders) as installed paths, with
    // their modes.
    static QMap<QString, QString> contents(const QString& package) {
        const Output listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), package});
        QMap<QString, QString> files;
        for (const QString& line : QString::fromUtf8(listing.out).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList columns = line.split(QRegularExpression(QStringLiteral("\\s+")));
            if (columns.size() < 6 || columns[0].startsWith(u'd'))
                continue;
            files.insert(columns[5].mid(1), columns[0]); // "./usr/..." as "/usr/..."
        }
        return files;
    }
    // Both packages unpacked into `root`, as a relocated prefix.
    static bool unpack(const QString& root) {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).code == 0 &&
               run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), imageDeb, root}).code == 0;
    }

    static inline QString config;
    static inline std::unique_ptr<TempDir> dir;
    static inline Output made_;
    static inline QString deb;
    static inline QString imageDeb;
    static inline int debCount = 0;
};

TEST_F(Package, EachPackageDescribesItselfInItsOwnFirstLine) {
    EXPECT_TRUE(field(QStringLiteral("Description")).startsWith(QStringLiteral("notch of tools at the top of the screen tallyo lives")));
    EXPECT_TRUE(field(QStringLiteral("Description"), imageDeb).startsWith(QStringLiteral("image tools of tallyo's shelf The shelf's")));
}

TEST_F(Package, IsNamedAfterItsVersionAndArchitecture) {
    EXPECT_EQ(QFileInfo(deb).fileName(),
              QStringLiteral("tallyo_%1_%2.deb").arg(field(QStringLiteral("Version")), field("Architecture")));
    EXPECT_EQ(field(QStringLiteral("Package")), QStringLiteral("tallyo"));
    EXPECT_EQ(field(QStringLiteral("Architecture")), QStringLiteral("amd64"));
    EXPECT_EQ(QFileInfo(imageDeb).fileName(), QStringLiteral("tallyo-image-tools_%1_amd64.deb").arg(field("Version")));
}

TEST_F(Package, HoldsTheInstalledLayoutAndNothingElse) {
    const QMap<QString, QString> files = contents(deb);
    const QString id = QStringLiteral("app.tallyo.tallyo");
    QSet<QString> expected{
        "/usr/bin/tallyo",
        "/usr/" TALLYO_LIBDIR "/libtallyo_desktop.so",
        "/usr/" TALLYO_LIBDIR "/libtallyo_desktop_apps.so",
        "/usr/" TALLYO_LIBDIR "/libtallyo_desktop_media.so",
        "/usr/share/tallyo/info.json",
        "/usr/share/tallyo/screenshots/notch.png",
        "/usr/share/tallyo/screenshots/panel.png",
        "/usr/share/applications/" + id + ".desktop",
        "/usr/share/mime/packages/tallyo-n2n-invite.xml",
        "/usr/share/metainfo/" + id + ".metainfo.xml",
        "/usr/share/icons/hicolor/scalable/apps/" + id + ".svg",
        "/usr/share/doc/tallyo/copyright",
        "/usr/share/doc/tallyo/changelog.gz",
    };
    for (const char* sound : {"rain", "wind", "waves", "fire", "cafe", "train", "clock", "keyboard", "thunder",
                              "crickets"})
        expected.insert(QStringLiteral("/usr/share/tallyo/Backdrop/%1.wav").arg(QLatin1String(sound)));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        expected.insert(QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id));
    const QStringList listed = files.keys();
    std::printf("tallyo's files:\n  %s\n", qPrintable(listed.join(QStringLiteral("\n  "))));
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), expected);
    EXPECT_EQ(files.value(QStringLiteral("/usr/bin/tallyo")), QStringLiteral("-rwxr-xr-x"));

    // The image tools' library, with its own copyright and changelog.
    const QStringList image = contents(imageDeb).keys();
    EXPECT_EQ(QSet<QString>(image.begin(), image.end()),
              (QSet<QString>{"/usr/" TALLYO_LIBDIR "/libtallyo_desktop_image.so",
                             "/usr/share/doc/tallyo-image-tools/copyright",
                             "/usr/share/doc/tallyo-image-tools/changelog.gz"}));
    EXPECT_EQ(field(QStringLiteral("Version"), imageDeb), field(QStringLiteral("Version")));
}

// The documentation Debian asks for: the terms, machine-readable, and a
// changelog whose newest entry is this version.
TEST_F(Package, StatesItsTermsAndItsVersionsChanges) {
    const QString root = dir->file(QStringLiteral("docs"));
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).code, 0);
    const QString version = field(QStringLiteral("Version"));
    QFile copyright(root + QStringLiteral("/usr/share/doc/tallyo/copyright"));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    const QString terms = QString::fromUtf8(copyright.readAll());
    EXPECT_TRUE(
        terms.startsWith(QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    EXPECT_TRUE(terms.contains(
        QStringLiteral("Files: *\nCopyright: 2026 The tallyo developers\nLicense: LicenseRef-proprietary\n")));
    EXPECT_TRUE(terms.contains(QStringLiteral("All rights reserved")));
    // The metadata says the same of the program, and knows this release.
    QFile metainfo(root + QStringLiteral("/usr/share/metainfo/app.tallyo.tallyo.metainfo.xml"));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QByteArray meta = metainfo.readAll();
    EXPECT_TRUE(meta.contains("<project_license>LicenseRef-proprietary</project_license>"));
    EXPECT_TRUE(meta.contains(QStringLiteral("<release version=\"%1\"").arg(version).toUtf8()));

    const Output changelog = run(QStringLiteral("gzip"),
                                 {QStringLiteral("-dc"), root + QStringLiteral("/usr/share/doc/tallyo/changelog.gz")});
    ASSERT_EQ(changelog.code, 0);
    EXPECT_TRUE(
        changelog.out.startsWith(QStringLiteral("tallyo (%1) unstable; urgency=medium\n").arg(version).toUtf8()))
        << changelog.out.left(200).constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\n -- .+ <.+@.+>  \\w{3}, \\d{2} \\w{3} \\d{4} [\\d:]{8} [+-]\\d{4}\n"))
                    .match(QString::fromUtf8(changelog.out))
                    .hasMatch())
        << "a trailer line as dpkg-parsechangelog reads it";
    // This version's entry says what the metadata's release says.
    const QRegularExpressionMatch release =
        QRegularExpression(QStringLiteral("<release version=\"%1\"[^>]*>(.*?)</release>")
                               .arg(QRegularExpression::escape(version)),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(QString::fromUtf8(meta));
    ASSERT_TRUE(release.hasMatch());
    const QString entry =
        QString::fromUtf8(changelog.out).section(QStringLiteral("\n -- "), 0, 0).simplified();
    QRegularExpressionMatchIterator items =
        QRegularExpression(QStringLiteral("<(?:p|li)>([^<]*)</(?:p|li)>")).globalMatch(release.captured(1));
    ASSERT_TRUE(items.hasNext());
    while (items.hasNext()) {
        const QString item = items.next().captured(1).simplified();
        EXPECT_TRUE(entry.contains(QStringLiteral("* ") + item)) << item.toStdString() << "\nin\n"
                                                                 << entry.toStdString();
    }
    // Compressed with xz.
    for (const QString& package : {deb, imageDeb}) {
        const Output members = run(QStringLiteral("ar"), {QStringLiteral("t"), package});
        EXPECT_TRUE(members.out.contains("data.tar.xz")) << members.out.constData();
    }
}

// Lintian, Debian's own check, finds no error in either package (its
// warnings are printed for whoever reads the log).
TEST_F(Package, LintianFindsNoError) {
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        GTEST_SKIP() << "needs lintian (scripts/install-deps --test installs it)";
    const Output lintian = run(QStringLiteral("lintian"), {QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
                                                           QStringLiteral("--allow-root"), deb, imageDeb});
    const QString report = QString::fromUtf8(lintian.out + lintian.err);
    std::printf("lintian:\n%s", qPrintable(report));
    ASSERT_NE(lintian.code, -1) << "lintian ran";
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_FALSE(line.startsWith(QStringLiteral("E: "))) << line.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("hardening-no-bindnow"))) << "linked with -z now";
}

TEST_F(Package, DependsOnItsLibrariesAndTheServicesItCalls) {
    const QStringList depends = relations(QStringLiteral("Depends"));
    // Found by dpkg-shlibdeps in what the program and its libraries link.
    for (const char* library : {"libc6", "libqt6core6", "libqt6widgets6", "libx11-6", "libsecret-1-0",
                                "libecal-2.0-2", "libpulse0", "libgstreamer1.0-0", "libpocketsphinx3", "libflatpak0"})
        EXPECT_TRUE(names(depends, QString::fromLatin1(library))) << library;
    // Called at run time, never linked.
    for (const char* service :
         {"gnome-keyring | keepassxc", "sound-theme-freedesktop", "gstreamer1.0-plugins-good",
          "gstreamer1.0-pulseaudio", "fonts-inter", "fonts-material-design-icons-iconfont",
          // Qt's SVG icon engine, a plugin: GNOME's own applications have SVG icons only.
          "libqt6svg6"})
        EXPECT_TRUE(depends.contains(QString::fromLatin1(service))) << service;

    // What serves one feature, which says so where it is missing, is not
    // forced in; the heavy image tools are a package of their own.
    const QStringList recommends = relations(QStringLiteral("Recommends"));
    const QStringList suggests = relations(QStringLiteral("Suggests"));
    for (const char* optional : {"gstreamer1.0-plugins-bad", "gstreamer1.0-plugins-ugly", "gstreamer1.0-libav",
                                 "gstreamer1.0-pipewire", "pocketsphinx-en-us", "evolution-data-server"}) {
        EXPECT_FALSE(names(depends, QString::fromLatin1(optional))) << optional;
        EXPECT_TRUE(names(recommends, QString::fromLatin1(optional))) << optional;
    }
    for (const char* optional : {"kdeconnect", "flatpak", "tallyo-image-tools"}) {
        EXPECT_FALSE(names(depends, QString::fromLatin1(optional))) << optional;
        EXPECT_FALSE(names(recommends, QString::fromLatin1(optional))) << optional;
        EXPECT_TRUE(names(suggests, QString::fromLatin1(optional))) << optional;
    }
    for (const char* heavy : {"libvips42", "libopencv-core406", "libopencv-imgproc406", "libopencv-contrib406"})
        EXPECT_FALSE(names(depends, QString::fromLatin1(heavy))) << heavy;
    const QStringList image = relations(QStringLiteral("Depends"), imageDeb);
    for (const char* library : {"libvips42", "libopencv-core406", "libopencv-imgproc406", "libwebp7"})
        EXPECT_TRUE(names(image, QString::fromLatin1(library))) << library;
    EXPECT_FALSE(names(image, QStringLiteral("libopencv-contrib406")));
    EXPECT_TRUE(image.contains(QStringLiteral("tallyo (= %1)").arg(field(QStringLiteral("Version")))));
}

// Every library the program opens by name on first use (not linked, so
// dpkg-shlibdeps does not see it) comes from a package it depends on.
TEST_F(Package, DependsOnTheLibrariesItOpensItself) {
    const QString root = dir->file(QStringLiteral("opened"));
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).code, 0);
    QFile program(root + QStringLiteral("/usr/bin/tallyo"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    // Where the dynamic linker finds each library, and later the package that holds it.
    QHash<QString, QString> found;
    const Output cache = run(QStringLiteral("/sbin/ldconfig"), {QStringLiteral("-p")});
    for (const QString& line : QString::fromUtf8(cache.out).split(u'\n')) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^\\s+(\\S+) \\(libc6,x86-64\\) => (\\S+)$")).match(line);
        if (m.hasMatch() && !found.contains(m.captured(1)))
            found.insert(m.captured(1), m.captured(2));
    }
    // Each "lib*.so.N" the program holds as text (the linker may have merged
    // it into the end of a longer string, and a name may hold dots and "lib"
    // itself, as "libglib-2.0.so.0" does): the longest tail starting at a
    // "lib" that the dynamic linker knows, else the shortest.
    const QByteArray bytes = program.readAll();
    QSet<QString> sonames;
    for (qsizetype at = bytes.indexOf(".so."); at >= 0; at = bytes.indexOf(".so.", at + 4)) {
        qsizetype start = at;
        while (start > 0 && (std::isalnum(uchar(bytes[start - 1])) || bytes[start - 1] == '_' ||
                             bytes[start - 1] == '-' || bytes[start - 1] == '+' || bytes[start - 1] == '.'))
            --start;
        qsizetype end = at + 4;
        while (end < bytes.size() && std::isdigit(uchar(bytes[end])))
            ++end;
        if (end == at + 4 || end >= bytes.size() || bytes[end] != '\0')
            continue;
        const QByteArray name = bytes.mid(start, end - start);
        QString chosen;
        for (qsizetype lib = name.indexOf("lib"); lib >= 0; lib = name.indexOf("lib", lib + 1)) {
            const QString tail = QString::fromLatin1(name.mid(lib));
            if (found.contains(tail)) {
                chosen = tail;
                break;
            }
            chosen = tail;
        }
        if (!chosen.isEmpty())
            sonames.insert(chosen);
    }
    const Output linked = run(QStringLiteral("readelf"), {QStringLiteral("-d"), program.fileName()});
    for (const QString& name : QSet<QString>(sonames)) {
        if (linked.out.contains(QByteArray("[" + name.toLatin1() + "]")))
            sonames.remove(name);
    }
    for (const char* opened : {"libcrypto.so.3", "libpam.so.0", "libXtst.so.6", "libXrandr.so.2", "libXi.so.6",
                               "libXss.so.1", "libgio-2.0.so.0"})
        EXPECT_TRUE(sonames.contains(QString::fromLatin1(opened))) << opened << " is opened by name";
    const QStringList depends = relations(QStringLiteral("Depends"));
    for (const QString& name : sonames) {
        ASSERT_TRUE(found.contains(name)) << name.toStdString() << " is installed here";
        // The link or the file itself, where the package put it (/lib is
        // /usr/lib on a merged system, and dpkg knows one of the two).
        const QString link = found.value(name);
        const QString file = QFileInfo(link).canonicalFilePath();
        Output owner;
        const QString unmerged = file.startsWith(QStringLiteral("/usr/")) ? file.mid(4) : file;
        for (const QString& path : QStringList{link, file, unmerged, QStringLiteral("/usr") + link}) {
            owner = run(QStringLiteral("dpkg"), {QStringLiteral("-S"), path});
            if (owner.code == 0)
                break;
        }
        ASSERT_EQ(owner.code, 0) << link.toStdString() << " belongs to a package";
        const QString package = QString::fromUtf8(owner.out).section(u':', 0, 0).trimmed();
        EXPECT_TRUE(names(depends, package)) << name.toStdString() << " comes from " << package.toStdString();
    }
}

// The default install (apt's, with Recommends) on a plain Debian 12 GNOME
// desktop, simulated against that desktop's package list.
TEST_F(Package, AddsLittleToAPlainGnomeDesktop) {
    // The sanitizer runtimes of a test build count as there: a release build
    // needs none.
    QStringList assumed;
    for (const char* runtime : {"libasan8", "libubsan1"})
        if (names(relations(QStringLiteral("Depends")), QString::fromLatin1(runtime)))
            assumed << QString::fromLatin1(runtime);
    const Output simulated =
        run(QStringLiteral("bash"),
            QStringList{QStringLiteral(TALLYO_TEST_DATA_DIR "/package/simulate-install.sh"), deb,
                        dir->file(QStringLiteral("simulation"))} +
                assumed);
    if (simulated.code == 3)
        GTEST_SKIP() << simulated.err.constData();
    ASSERT_EQ(simulated.code, 0) << simulated.err.constData();
    std::printf("%s", simulated.out.constData());
    const QRegularExpressionMatch figure =
        QRegularExpression(QStringLiteral("^added (\\d+) packages (\\d+) kB$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(simulated.out));
    ASSERT_TRUE(figure.hasMatch()) << simulated.out.constData();
    const int packages = figure.captured(1).toInt();
    const qint64 bytes = figure.captured(2).toLongLong() * 1024;
    // tallyo's own size is that of this build (a test build's is many times
    // a release's), so only what it brings in is held to the goal.
    std::printf("the default install adds %d packages, %.1f MB, besides tallyo itself (%.1f MB in this build)\n",
                packages, bytes / 1e6, field(QStringLiteral("Installed-Size")).toDouble() * 1024 / 1e6);
    EXPECT_GT(packages, 0) << "the simulation saw the package's dependencies";
    EXPECT_LT(packages, 40);
    EXPECT_LT(bytes, 60'000'000);
    for (const char* heavy : {"\nkdeconnect\n", "\nlibopencv-contrib406\n", "\nlibvips42\n"})
        EXPECT_FALSE(simulated.out.contains(heavy)) << heavy;
    EXPECT_TRUE(simulated.out.contains("\nlibqt6svg6\n")) << "such a desktop has no SVG icon engine of Qt";
}

// Neither package has maintainer scripts: dpkg's triggers bring the desktop,
// icon and MIME caches up to date, and the private libraries need no ldconfig.
TEST_F(Package, HasNoMaintainerScripts) {
    for (const QString& package : {deb, imageDeb}) {
        SCOPED_TRACE(package.toStdString());
        const QString control = dir->file(QFileInfo(package).completeBaseName());
        ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), package, control}).code, 0);
        const QStringList files = QDir(control).entryList(QDir::Files);
        EXPECT_EQ(QSet<QString>(files.begin(), files.end()), (QSet<QString>{"control", "md5sums"}));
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

// A private home (in `folder`) whose data file is past the onboarding, and
// the environment of a program started in it.
QProcessEnvironment privateHome(const QString& folder) {
    const QString home = folder + QStringLiteral("/home");
    const QString dataFile = home + QStringLiteral("/.local/share/Jorv/jorv.json");
    AppData data;
    data.settings.onboarded = true;
    QDir().mkpath(QFileInfo(dataFile).absolutePath());
    QFile f(dataFile);
    if (f.open(QIODevice::WriteOnly))
        f.write(json::encodeDocument(toJson(data)));
    const QString runtime = folder + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "JORV_DATA",
                             "QT_QPA_PLATFORM", "LD_LIBRARY_PATH"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

// The notch's panel (it spans the top of the screen) is up.
bool panelShown(X11Client& x, qint64 pid) {
    for (const Window w : windowsOf(x, pid)) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x.display, w, &attributes) && attributes.width == 1440)
            return true;
    }
    return false;
}

QByteArray mapsOf(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

TEST_F(Package, TheUnpackedProgramRunsWithNothingFromTheBuildFolder) {
    if (!hasTestDisplay())
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    X11Client x;
    ASSERT_TRUE(x.display);

    // Unpacked into a root of its own, as a relocated prefix.
    const QString root = dir->file(QStringLiteral("root"));
    ASSERT_TRUE(unpack(root));
    const QString program = root + QStringLiteral("/usr/bin/tallyo");
    ASSERT_TRUE(QFileInfo(program).isExecutable());

    const QProcessEnvironment env = privateHome(dir->file(QStringLiteral("running")));
    const QString home = env.value(QStringLiteral("HOME"));
    const QString dataFile = home + QStringLiteral("/.local/share/Jorv/jorv.json");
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

    ASSERT_TRUE(waitUntil([&] { return panelShown(x, pid); }, 60000)) << "the notch's panel";
    // Once it is up, the data file has been loaded and written back.
    waitUntil([] { return false; }, 2000);

    // A task added through the quick-capture bar, opened by its hot key.
    // The hot keys are taken after the first frame: under load a press can
    // come before, so it is pressed again while no bar shows.
    const size_t before = windowsOf(x, pid).size();
    bool shown = false;
    for (int press = 0; press < 4 && !shown; ++press) {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+space")}));
        shown = waitUntil([&] { return windowsOf(x, pid).size() > before; }, 6000);
    }
    ASSERT_TRUE(shown) << "the capture bar";
    waitUntil([] { return false; }, 1000);
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                         QStringLiteral("Pack the boxes")}));
    waitUntil([] { return false; }, 500);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    waitUntil([] { return false; }, 1500);

    // What the program mapped: its own libraries from the unpacked root,
    // nothing from the build or source folder.
    const QByteArray mapped = mapsOf(pid);
    ASSERT_FALSE(mapped.isEmpty());
    EXPECT_TRUE(mapped.contains(
        QFile::encodeName(root + QStringLiteral("/usr/" TALLYO_LIBDIR "/libtallyo_desktop.so"))))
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

// The file of a library as another build of it: the same but for its build
// id, as an upgrade's would be.
bool makeOtherBuild(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    // The GNU build id note: name size 4, id size 20, type 3, "GNU".
    static const QByteArray header("\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU\0", 16);
    const qsizetype at = bytes.indexOf(header);
    if (at < 0)
        return false;
    bytes[at + 16] = char(bytes[at + 16] ^ 0x5a);
    // Put in place as dpkg does: a new file renamed over the old one.
    QFile next(path + QStringLiteral(".dpkg-new"));
    if (!next.open(QIODevice::WriteOnly) || next.write(bytes) != bytes.size())
        return false;
    next.close();
    QFile::setPermissions(next.fileName(), QFile::permissions(path));
    return std::rename(qPrintable(next.fileName()), qPrintable(path)) == 0;
}

// An upgrade replaces the libraries under the running program: the desktop
// library it then loads first is refused, since it is of another build, and
// the user is told to restart.
TEST_F(Package, ARunningProgramRefusesALibraryOfAnotherBuild) {
    if (!hasTestDisplay())
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    X11Client x;
    ASSERT_TRUE(x.display);
    const QString root = dir->file(QStringLiteral("upgraded"));
    ASSERT_TRUE(unpack(root));
    const QString program = root + QStringLiteral("/usr/bin/tallyo");
    const QString media = root + QStringLiteral("/usr/" TALLYO_LIBDIR "/libtallyo_desktop_media.so");

    const QProcessEnvironment env = privateHome(dir->file(QStringLiteral("upgrading")));
    QProcess tallyo;
    tallyo.setProcessEnvironment(env);
    tallyo.setWorkingDirectory(env.value(QStringLiteral("HOME")));
    tallyo.setProcessChannelMode(QProcess::MergedChannels);
    tallyo.start(program, {});
    ASSERT_TRUE(tallyo.waitForStarted(10000));
    const qint64 pid = tallyo.processId();
    auto stop = qScopeGuard([&tallyo] {
        if (tallyo.state() != QProcess::NotRunning) {
            tallyo.kill();
            tallyo.waitForFinished(5000);
        }
    });
    ASSERT_TRUE(waitUntil([&] { return panelShown(x, pid); }, 60000)) << "the notch's panel";
    waitUntil([] { return false; }, 2000);
    // The libraries of its own build load: the desktop services are up.
    EXPECT_TRUE(mapsOf(pid).contains(
        QFile::encodeName(root + QStringLiteral("/usr/" TALLYO_LIBDIR "/libtallyo_desktop.so"))));
    ASSERT_FALSE(mapsOf(pid).contains("libtallyo_desktop_media.so")) << "the media library is not loaded yet";
    QByteArray said = tallyo.readAll();
    EXPECT_FALSE(said.contains("tallyo was updated")) << said.constData();

    // The upgrade: the media library is now another build's.
    ASSERT_TRUE(makeOtherBuild(media));
    QProcess command;
    command.setProcessEnvironment(env);
    command.start(program, {QStringLiteral("--action"), QStringLiteral("transcribe")});
    ASSERT_TRUE(command.waitForFinished(20000));
    EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().constData();

    EXPECT_TRUE(waitUntil(
        [&] {
            said += tallyo.readAll();
            return said.contains("tallyo was updated \xc2\xb7 restart it to use this");
        },
        30000))
        << said.constData();
    EXPECT_FALSE(mapsOf(pid).contains("libtallyo_desktop_media.so")) << "nothing of the other build was loaded";
    EXPECT_EQ(tallyo.state(), QProcess::Running) << "and the program runs on";
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(tallyo.waitForFinished(30000));
    EXPECT_EQ(tallyo.exitCode(), 0);
}

} // namespace
