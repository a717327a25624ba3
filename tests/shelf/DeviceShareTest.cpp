#include "platform/DeviceShare.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A kdeconnect-cli on PATH that logs its arguments one a line and answers
// the device list from a file.
struct FakeCli {
    // The directory must be declared before the PATH override, whose initialiser uses its path.
    // The system directories stay on PATH because the script calls cat.
    TempDir dir;
    ScopedEnv path{"PATH", (dir.path() + ":/usr/bin:/bin").toUtf8()};
    explicit FakeCli(const QByteArray& devices, int shareExit = 0) {
        dir.write("devices", devices);
        const QString script =
            dir.write("kdeconnect-cli",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + dir.path().toUtf8() +
                          "/args\"; done\necho --- >> \"" + dir.path().toUtf8() +
                          "/args\"\ncase \"$1\" in --list-available) cat \"" + dir.path().toUtf8() +
                          "/devices\";; --share) exit " + QByteArray::number(shareExit) + ";; esac\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // One argument per line, with "---" closing each call, so a value that had been split on
    // spaces would show up as several entries.
    QStringList args() const { return QString::fromUtf8(dir.read("args")).split('\n', Qt::SkipEmptyParts); }
};

// Waits up to 10 seconds for a callback to fill the value. On a timeout it records a failure and
// returns a default value, so the caller never dereferences an empty optional.
template <typename T> T waitFor(std::optional<T>& value) {
    QElapsedTimer t;
    t.start();
    while (!value && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(value);
    return value.value_or(T{});
}

} // namespace

TEST(DeviceShare, ListsReachableDevices) {
    FakeCli cli("abc123 Pixel 8\n\ndef456 Work laptop \nlonely\n");
    ASSERT_TRUE(DeviceShare::system().installed());
    std::optional<QList<DeviceShare::Device>> devices;
    DeviceShare::system().devices([&](QList<DeviceShare::Device> list) { devices = list; });
    // The id ends at the first space and the rest is the name, so "Pixel 8" stays whole. Blank
    // lines are skipped, trailing spaces are trimmed, and a line with only an id uses it as the
    // name.
    EXPECT_EQ(waitFor(devices), (QList<DeviceShare::Device>{
                                    {"abc123", "Pixel 8"}, {"def456", "Work laptop"}, {"lonely", "lonely"}}));
    EXPECT_EQ(cli.args(), (QStringList{"--list-available", "--id-name-only", "---"}));
}

TEST(DeviceShare, SendsAFileAsArgumentsAndReportsFailure) {
    FakeCli cli("", 0);
    // The name holds spaces, a semicolon and a tilde, which a shell would split or expand. It must
    // arrive as a single unchanged argument.
    const QString file = cli.dir.write("-a file; rm -rf ~.txt", "x");
    std::optional<bool> sent;
    DeviceShare::system().send(file, "abc123", [&](bool ok) { sent = ok; });
    EXPECT_TRUE(waitFor(sent));
    EXPECT_EQ(cli.args(), (QStringList{"--share", file, "--device", "abc123", "---"}));

    FakeCli failing("", 1);
    std::optional<bool> failed;
    DeviceShare::system().send(file, "abc123", [&](bool ok) { failed = ok; });
    EXPECT_FALSE(waitFor(failed));
    // An id that would read as an option is never passed.
    std::optional<bool> refused;
    DeviceShare::system().send(file, "--help", [&](bool ok) { refused = ok; });
    EXPECT_FALSE(waitFor(refused));
}

TEST(DeviceShare, WithoutKdeConnectNothingIsSent) {
    TempDir empty;
    ScopedEnv path("PATH", empty.path().toUtf8());
    EXPECT_FALSE(DeviceShare::system().installed());
    std::optional<QList<DeviceShare::Device>> devices;
    DeviceShare::system().devices([&](QList<DeviceShare::Device> list) { devices = list; });
    // The callback still has to run, with an empty list, or a caller waiting for devices would
    // wait forever.
    EXPECT_TRUE(waitFor(devices).isEmpty());
}
