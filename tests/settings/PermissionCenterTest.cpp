/*
 * Checks how the permission registry turns readings of the machine into one status for each
 * permission, and what a request does from each status. Most tests use fakes for the probes, the
 * calendar store and the user defaults: they set the readings, build the center, and then look,
 * refresh or request. A later change to a reading shows after a refresh, which is also what tells
 * the views. Separate tests cover the relaunch record and the real probes, which are compared with
 * what Qt reports or with a private sound server.
 */
#include "platform/PermissionCenter.h"
#include "settings/PermissionViews.h"

#include "SettingsTesting.h"
#include "support/FakeCalendars.h"
#include "support/FakePermissionProbes.h"
#include "support/FakeUserDefaults.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QProcess>

namespace {

using Kind = PermissionStatus::Kind;
using Device = PermissionProbes::Device;

// The center is declared last and so destroyed first, before the readings, calendars and defaults
// it works on. The probes get a pointer to readings, so a test can change them after make() and
// refresh.
struct Registry {
    FakePermissionProbes::Readings readings;
    FakeCalendars calendars;
    FakeUserDefaults defaults;
    std::unique_ptr<PermissionCenter> center;

    // Called once the starting readings and flags are set.
    void make() {
        center = std::make_unique<PermissionCenter>(std::make_unique<FakePermissionProbes>(&readings),
                                                    calendars, defaults);
    }
    Kind kind(Permission p) const { return center->statusOf(p).kind; }
};

TEST(PermissionCenter, TheFirstLookFillsEveryEntryFromTheMachine) {
    Registry r;
    r.make();
    // Nothing is probed to start: the devices and services are asked when a
    // view first looks, and once.
    EXPECT_EQ(r.readings.cameraReads, 0);
    // This call is itself the first look: it fills the whole table, and the camera's read count
    // goes from 0 to 1.
    EXPECT_EQ(r.center->status().size(), allPermissions().size());
    EXPECT_EQ(r.readings.cameraReads, 1);
    EXPECT_EQ(r.kind(Permission::calendar), Kind::notAsked); // the store has not answered yet
    EXPECT_EQ(r.kind(Permission::microphone), Kind::granted);
    EXPECT_EQ(r.kind(Permission::camera), Kind::granted);
    EXPECT_EQ(r.kind(Permission::screen), Kind::granted);
    EXPECT_EQ(r.kind(Permission::accessibility), Kind::granted);
    EXPECT_EQ(r.kind(Permission::media), Kind::granted);
    EXPECT_EQ(r.kind(Permission::location), Kind::granted);
    EXPECT_EQ(r.kind(Permission::claude), Kind::unavailable); // no ~/.claude
}

// Each reading of the machine and the status it gives.
TEST(PermissionCenter, EachReadingGivesItsStatus) {
    // The setter runs before the center is built, so the first look already finds the changed
    // reading.
    struct Case {
        const char* what;
        std::function<void(Registry&)> set;
        Permission permission;
        Kind expected;
        bool hint; // a denied entry says what to do
    };
    // The same reading can mean different things: without a device the camera is unavailable and
    // its entry can be left out, while a microphone reading of none means no sound server and
    // counts as denied. Screen capture is the one denied case without a hint.
    const QList<Case> cases{
        {"no camera", [](Registry& r) { r.readings.camera = Device::none; }, Permission::camera,
         Kind::unavailable, false},
        {"camera not openable", [](Registry& r) { r.readings.camera = Device::notAllowed; },
         Permission::camera, Kind::denied, true},
        {"no input source", [](Registry& r) { r.readings.microphone = Device::notAllowed; },
         Permission::microphone, Kind::denied, true},
        {"no sound server", [](Registry& r) { r.readings.microphone = Device::none; }, Permission::microphone,
         Kind::denied, true},
        {"no XTEST", [](Registry& r) { r.readings.keyPosting = false; }, Permission::accessibility,
         Kind::denied, true},
        {"no GeoClue", [](Registry& r) { r.readings.locationService = false; }, Permission::location,
         Kind::denied, true},
        {"no session bus", [](Registry& r) { r.readings.sessionBus = false; }, Permission::media,
         Kind::denied, true},
        {"claude installed, not linked", [](Registry& r) { r.readings.claudeInstalled = true; },
         Permission::claude, Kind::notAsked, false},
        {"calendar store answers", [](Registry& r) { r.calendars.current = Calendars::Access::granted; },
         Permission::calendar, Kind::granted, false},
        {"calendar store silent", [](Registry& r) { r.calendars.current = Calendars::Access::denied; },
         Permission::calendar, Kind::denied, true},
        {"no capture, never asked", [](Registry& r) { r.readings.screenCapture = false; }, Permission::screen,
         Kind::notAsked, false},
        {"no capture after asking",
         [](Registry& r) {
             r.readings.screenCapture = false;
             // The flag alone separates this case from the one before it: the same missing capture
             // reads as not asked without it and as denied with it.
             r.defaults.setBool(PermissionCenter::askedScreenRecordingKey, true);
         },
         Permission::screen, Kind::denied, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Registry r;
        c.set(r);
        r.make();
        EXPECT_EQ(r.kind(c.permission), c.expected);
        // Checked both ways: a case without a hint must have an empty text, not just any text.
        EXPECT_EQ(!r.center->statusOf(c.permission).text.isEmpty(), c.hint);
    }
}

// Two readings change but one signal comes, so a listener sees the new table complete and not
// entry by entry.
TEST(PermissionCenter, ARefreshPublishesTheWholeTableOnceAndFollowsTheMachine) {
    Registry r;
    r.make();
    SignalCount changed(r.center.get(), &PermissionCenter::statusChanged);
    r.readings.camera = Device::notAllowed;
    r.readings.keyPosting = false;
    r.center->refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(r.kind(Permission::camera), Kind::denied);
    EXPECT_EQ(r.kind(Permission::accessibility), Kind::denied);
}

TEST(PermissionCenter, LinkingClaudeWritesTheLinkAndGrantsAtOnce) {
    Registry r;
    r.readings.claudeInstalled = true;
    r.make();
    int linked = 0;
    // The result holds a sentence for the user, or nothing when there is none to show. The
    // callback has run by the time request() returns, which gives the caller its chance to save
    // the link.
    EXPECT_FALSE(r.center->request(Permission::claude, [&] { ++linked; }));
    EXPECT_EQ(linked, 1);
    EXPECT_TRUE(r.center->claudeLinked());
    EXPECT_EQ(r.kind(Permission::claude), Kind::granted);
    // Granted: a second request does nothing.
    r.center->request(Permission::claude, [&] { ++linked; });
    EXPECT_EQ(linked, 1);
    // The views' refresh carries the saved link.
    r.center->refresh(false);
    EXPECT_EQ(r.kind(Permission::claude), Kind::notAsked);
}

TEST(PermissionCenter, RequestsWithoutADialogAnswerWithWhatToDo) {
    Registry r;
    r.readings.camera = Device::notAllowed;
    r.readings.locationService = false;
    r.make();
    const auto camera = r.center->request(Permission::camera);
    ASSERT_TRUE(camera);
    // The answer is the text the entry already shows, so both places tell the user the same.
    EXPECT_EQ(*camera, r.center->statusOf(Permission::camera).text);
    EXPECT_TRUE(r.center->request(Permission::location));
    // Granted and unavailable entries have nothing to say.
    EXPECT_FALSE(r.center->request(Permission::microphone));
    // No Claude Code is installed in these readings, so the entry is unavailable and the request
    // ends there.
    EXPECT_FALSE(r.center->request(Permission::claude));
}

// The same request does different things by status: while not asked it probes the store, and once
// denied it opens the settings.
TEST(PermissionCenter, TheCalendarAsksTheStoreAndOpensItsSettingsOnceRefused) {
    Registry r;
    r.make();
    ASSERT_EQ(r.kind(Permission::calendar), Kind::notAsked);
    EXPECT_FALSE(r.center->request(Permission::calendar));
    EXPECT_EQ(r.calendars.probes, 1);
    // The store's answer refreshes the table by itself.
    r.calendars.answerProbes(Calendars::Access::denied);
    EXPECT_EQ(r.kind(Permission::calendar), Kind::denied);
    EXPECT_FALSE(r.center->request(Permission::calendar));
    EXPECT_EQ(r.calendars.settingsOpened, 1);
}

TEST(PermissionCenter, AskingForScreenCaptureThatIsNotThereSetsTheFlagAndTurnsDenied) {
    Registry r;
    r.readings.screenCapture = false;
    r.make();
    // The request leaves the flag in the defaults. Without it the missing capture would go on
    // reading as not asked.
    r.center->request(Permission::screen);
    EXPECT_TRUE(r.defaults.boolValue(PermissionCenter::askedScreenRecordingKey));
    EXPECT_EQ(r.kind(Permission::screen), Kind::denied);
    EXPECT_FALSE(r.center->screenRecordingGranted());
}

TEST(PermissionCenter, TextsAndLooksOfEveryPermission) {
    QStringList raws;
    for (const Permission p : allPermissions()) {
        raws << permissionRaw(p);
        const PermissionInfo& info = permissionInfo(p);
        EXPECT_FALSE(info.title.isEmpty());
        EXPECT_FALSE(info.usedBy.isEmpty());
        EXPECT_FALSE(info.purpose.contains(QStringLiteral("Mac"))) << info.purpose.toStdString();
    }
    // The list follows allPermissions(), so this fixes the order as well as the spelling of the
    // raw names.
    EXPECT_EQ(raws, QStringList({"calendar", "microphone", "camera", "screen", "accessibility", "media",
                                 "location", "claude"}));
    EXPECT_EQ(permissionInfo(Permission::screen).shortTitle, "Screen & audio");
    EXPECT_EQ(permissionTint(Permission::claude), QColor(0xD9, 0x77, 0x57));
}

// The relaunch starts the program's own executable with its arguments, as
// an argument list, never a shell line.
TEST(Relaunch, RecordsTheOwnExecutableAndItsArguments) {
    relaunch::request();
    const auto pending = relaunch::pending();
    // Cancelled before the first assertion, because a failed ASSERT leaves the test at once and
    // would keep the relaunch pending for the rest of the process.
    relaunch::cancel();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->first, QCoreApplication::applicationFilePath());
    // The first argument is the program's own name, which the executable path already gives: from
    // "tallyo --x" just "--x" is kept.
    EXPECT_EQ(pending->second, QCoreApplication::arguments().mid(1));
    EXPECT_FALSE(relaunch::requested());
    EXPECT_FALSE(relaunch::runPending()) << "nothing left to start";
}

// The machine's own readings, whatever it has; printed for the record.
TEST(PermissionProbesOnThisMachine, ReadWhatThisComputerHas) {
    const std::unique_ptr<PermissionProbes> probes = PermissionProbes::system();
    const auto name = [](Device d) {
        return d == Device::usable ? "usable" : d == Device::notAllowed ? "not allowed" : "none";
    };
    const Device camera = probes->camera();
    const Device microphone = probes->microphone();
    std::printf("camera: %s, microphone: %s, XTEST: %d, GeoClue: %d, session bus: %d, Claude Code: %d\n",
                name(camera), name(microphone), int(probes->keyPosting()), int(probes->locationService()),
                int(probes->sessionBus()), int(probes->claudeInstalled()));
    // Expected on any machine the tests run on, unlike the readings that are compared with the
    // system.
    EXPECT_TRUE(probes->screenCapture());
    EXPECT_EQ(probes->sessionBus(), QDBusConnection::sessionBus().isConnected());
    EXPECT_EQ(probes->claudeInstalled(), QDir::home().exists(QStringLiteral(".claude")));
    // Device nodes are listed only with QDir::System. The check goes one way: no video node means
    // no camera, but a node alone does not prove a usable one.
    if (QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty()) {
        EXPECT_EQ(camera, Device::none);
    }
    // Reading twice gives the same answers.
    EXPECT_EQ(probes->microphone(), microphone);
    EXPECT_EQ(probes->camera(), camera);
}

} // namespace

namespace {

// Against the private sound server of tests/support/with-pulseaudio.sh, which
// starts with one null output and no input.
TEST(PulseMicrophone, OnlyAnInputSourceCountsAsAMicrophone) {
    // Loads a module into the sound server, so it runs only where the script has set the variable
    // to 1.
    if (qEnvironmentVariable("TALLYO_TEST_PULSE") != u"1")
        GTEST_SKIP() << "needs tests/support/with-pulseaudio.sh";
    const std::unique_ptr<PermissionProbes> probes = PermissionProbes::system();
    EXPECT_EQ(probes->microphone(), Device::notAllowed) << "an output's monitor is no microphone";

    ASSERT_EQ(QProcess::execute(QStringLiteral("pactl"),
                                {QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                                 QStringLiteral("source_name=tallyo_mic")}),
              0);
    // The same probes object gives the new answer, so the reading is taken afresh and not kept
    // from the first call.
    EXPECT_EQ(probes->microphone(), Device::usable);

    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/tallyo-no-pulse");
    // EXPECT, not ASSERT: the line after it has to put the server's address back even when the
    // reading is wrong.
    EXPECT_EQ(probes->microphone(), Device::none) << "no sound server answers";
    qputenv("PULSE_SERVER", server);
}

} // namespace
