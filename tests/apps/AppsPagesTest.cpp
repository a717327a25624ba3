/*
 * Tests the widgets of the Apps pages on a real AppsModel fed by fakes: the installed list with
 * its detail, the updates, the startup items and the top bar. PagesFixture fills the model and
 * supplies plain page hooks, so a confirmation lands in a field instead of a dialog. A test brings
 * the model into a state, builds a view on it, sizes it and reads its labels, geometry and
 * buttons. Update checks and startup loading run in the background, so tests wait for the model's
 * flag before they read results. Several tests also render the view under a fixed name.
 */
#include "apps/AppsPages.h"
#include "support/FakeAppSources.h"
#include "support/FakeTrash.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/ManualAnimationDriver.h"
#include "support/WidgetTesting.h"
#include "ui/Motion.h"
#include "ui/SymbolView.h"
#include "ui/ToggleSwitch.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <mutex>

// Xlib's macros come last.
#include "support/X11Client.h"

namespace {

// Decimal units, with one decimal for megabytes: 910'400'000 gives "910.4 MB". Kilobytes come from
// an integer division and are cut, not rounded, so 1'999 gives "1 KB".
QString sizeText(qint64 bytes) {
    if (bytes >= 1'000'000)
        return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
    if (bytes >= 1000)
        return QString::number(bytes / 1000) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

// Collects the labels at every depth below the widget, hidden ones included, in the order Qt finds
// them.
QStringList texts(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>())
        out << l->text();
    return out;
}

// Owns the model, its fakes and the hooks. The installed apps are handed to the model directly,
// while updates and startup items come through the fakes.
class PagesFixture : public ::testing::Test {
protected:
    // The activity file is written before the model is created on the same directory, so the
    // history is in place from the start.
    void SetUp() override {
        AppsModel::Services s{AppSources{dir.path(), {}, {}, &flatpaks, &packages}, trash, clock};
        s.userUnits = &units;
        s.autostartHome = dir.path() + QStringLiteral("/autostart");
        // A day of Blender: busy in the morning, a memory peak an hour ago.
        AppActivity::Days days;
        const qint64 now = clock.now().toSecsSinceEpoch();
        for (int hour = 0; hour < 24; ++hour) {
            // Steps back an hour at a time from the fixed clock and turns the moment into a slot
            // number by integer division.
            const qint64 slot = (now - hour * 3600) / AppActivity::slotSeconds;
            // The key has to equal the path app("Blender") builds, or the history belongs to no
            // app. The first value is a repeatable pattern between 0 and 300: hour 1 gives 37 % 11
            // = 4, times 30 = 120, and hour 2 gives 74 % 11 = 8, so 240. Hour 1 alone carries the
            // high second value.
            days[QStringLiteral("/opt/apps/Blender.AppImage")][slot] = {
                double((hour * 37) % 11) * 30, (hour == 1 ? 2'100'000'000 : 600'000'000), 40'000'000,
                9'000'000};
        }
        dir.write(QStringLiteral("activity.json"), AppActivity::encode(days));
        model = std::make_unique<AppsModel>(s, dir.path());
        hooks.formatBytes = &sizeText;
        hooks.abbreviatePath = [](const QString& p) { return p; };
        // Stores the question and the action without running it, so a click on the uninstall
        // button removes nothing in these tests.
        hooks.confirm = [this](const QString& title, const QString& detail, const QString&, const QColor&,
                               std::function<void()> action) {
            confirmed = title + u'|' + detail;
            pending = std::move(action);
        };
        // The parent owns the button. The button is also the context of the connection, so the
        // copied action goes away together with it.
        hooks.actionButton = [](const QString& title, const QString&, const QColor&, bool,
                                std::function<void()> action, QWidget* parent) -> QAbstractButton* {
            auto* b = new QPushButton(title, parent);
            QObject::connect(b, &QPushButton::clicked, b, [action] { action(); });
            return b;
        };
        // Formats in UTC, so the expected times do not depend on the time zone of the machine.
        hooks.clock = [](const QDateTime& t) { return t.toUTC().toString(QStringLiteral("HH:mm")); };
    }
    // Produces an already measured AppImage. Identifier and path derive from the name, which lets
    // tests match it with update results such as org.example.Paint and with the activity history.
    static InstalledApp app(const char* name, qint64 size, QList<Leftover> leftovers = {},
                            const char* version = "1.0") {
        InstalledApp a;
        a.path = QStringLiteral("/opt/apps/") + QLatin1String(name) + QStringLiteral(".AppImage");
        a.name = QString::fromLatin1(name);
        a.bundleID = QStringLiteral("org.example.") + a.name;
        a.version = QString::fromLatin1(version);
        a.origin = InstalledApp::Origin::appImage;
        a.executable = a.path;
        a.bundleSize = size;
        a.leftovers = std::move(leftovers);
        return a;
    }
    // Passes one list through both steps, the scan and then the footprints. The model ends up
    // ordered by total size: Blender with 910.4 MB, Krita with about 310 MB, Obsidian with 240 MB.
    void fill() {
        const QList<InstalledApp> apps{
            app("Blender", 812'000'000,
                {{QStringLiteral("/home/me/.config/blender"), QStringLiteral("Settings"), 2'400'000},
                 {QStringLiteral("/home/me/.cache/blender"), QStringLiteral("Caches"), 96'000'000}},
                "4.1.1"),
            app("Obsidian", 240'000'000, {}, "1.5.3"),
            app("Krita", 310'000'000,
                {{QStringLiteral("/home/me/.local/share/krita"), QStringLiteral("Data"), 14'000}}, "5.2"),
        };
        model->applyScan(apps);
        model->applyFootprints(apps);
    }

    TempDir dir;
    FakeFlatpaks flatpaks;
    FakePackages packages;
    FakeTrash trash;
    FakeServiceUnits units;
    // Stands still at 09:41 UTC, the time the updates page is expected to show for its last check.
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 41), Qt::UTC)};
    std::unique_ptr<AppsModel> model;
    AppsPageHooks hooks;
    QString confirmed;
    // The action held back by the confirm hook; calling it would be the user's yes.
    std::function<void()> pending;
};

// The unit is chosen before rounding: 59.6 is under a minute, stays in seconds and reads "60s",
// while 60 turns into "1m". Half a second rounds up to "1s". Whole hours drop the minutes, and
// 5400 seconds give "1h 30m".
TEST(ActivityText, CpuTimeReadsInSecondsUnderAMinute) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "0s"},  {0.5, "1s"},  {59.4, "59s"},   {59.6, "60s"},
                 {60, "1m"}, {3600, "1h"}, {5400, "1h 30m"}};
    for (const Case& c : cases)
        EXPECT_EQ(ActivityBlock::cpuText(c.seconds).toStdString(), c.text) << c.seconds;
}

// Zero has a sentence of its own, so callers need no special case for an empty list.
TEST(UpdatesText, CountsInTheSingularAndPlural) {
    EXPECT_EQ(AppUpdatesView::summaryText(0), QStringLiteral("Everything's up to date"));
    EXPECT_EQ(AppUpdatesView::summaryText(1), QStringLiteral("1 update waiting"));
    EXPECT_EQ(AppUpdatesView::summaryText(3), QStringLiteral("3 updates waiting"));
}

TEST_F(PagesFixture, TheInstalledListFiltersAndTheDetailConfirmsTheUninstall) {
    fill();
    InstalledAppsView view(*model, hooks);
    view.resize(640, 400);
    EXPECT_EQ(view.rowCount(), 3);
    // The blanks are trimmed and case is ignored, which leaves Krita alone.
    view.searchField()->setText(QStringLiteral("  kri "));
    EXPECT_EQ(view.rowCount(), 1);
    view.searchField()->clear();
    // Selects Blender, the largest app and the one whose leftovers the confirmation below counts.
    model->setSelectedID(model->apps().first().path);
    widgettest::render(view, QStringLiteral("apps"), QStringLiteral("apps-installed-detail"));

    auto* detail = view.findChild<AppDetail*>();
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->uninstallButton(), nullptr);
    EXPECT_TRUE(detail->uninstallButton()->isEnabled());
    // Goes through the confirm hook, which records the title and the detail joined by a bar.
    detail->uninstallButton()->click();
    // The size covers the app and both leftovers: 812 + 2.4 + 96 = 910.4 MB.
    EXPECT_EQ(confirmed.toStdString(), "Uninstall Blender?|Blender will be quit, then the app and 2 "
                                       "leftovers (910.4 MB) move to the Trash. You can "
                                       "put them back until it's emptied.");
    // Not yet measured: nothing to confirm yet.
    InstalledApp unmeasured = app("New", 0);
    // A missing size differs from a size of 0: only the missing one means that measuring is still
    // to come and keeps the button disabled.
    unmeasured.bundleSize.reset();
    AppDetail fresh(*model, unmeasured, hooks);
    EXPECT_FALSE(fresh.uninstallButton()->isEnabled());
    EXPECT_TRUE(texts(fresh).contains(QStringLiteral("Measuring…")));
    InstalledApp system = app("Core", 5);
    system.locked = true;
    AppDetail locked(*model, system, hooks);
    // A locked app gets no button at all, so code using uninstallButton() has to expect null.
    EXPECT_EQ(locked.uninstallButton(), nullptr);
}

// Covers the animated change between sections and the pulse during a check. Time is moved by hand
// through the driver, so every frame is repeatable.
TEST_F(PagesFixture, SectionsBlurReplaceAndTheSymbolPulsesWhileACheckRuns) {
    ManualAnimationDriver driver;
    fill();
    InstalledApp paint = app("Paint", 5);
    paint.origin = InstalledApp::Origin::flatpak;
    // Replaces the filled list with a single Flatpak, the app the update below is meant for.
    model->applyScan({paint});
    AppsView view(*model, hooks);
    view.resize(640, 320);
    view.show();
    // The load and its queued events are finished first, so that the transitions counted below
    // come from the change of section alone.
    ASSERT_TRUE(waitUntil([&] { return !model->loading(); }));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    // Installed gives way to Updates: one leaves upwards, the other comes from below.
    driver.restart();
    model->setSection(AppsModel::Section::updates);
    // One transition for the section that leaves and one for the section that arrives.
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(0);
    const QList<QVariantAnimation*> moving = motiontest::running(view, springSnappy());
    ASSERT_EQ(moving.size(), 2);
    motiontest::frames(view, moving, "apps-section-blur-replace");
    // Both follow the same spring from 0 to 1; only what they do with that value differs.
    for (QVariantAnimation* a : moving)
        motionframes::expectSpring(a, springSnappy(), 0, 1);
    // Ends the transitions at once, so the pulse is examined on a view that no longer moves.
    transitions::finishAll();

    // While a check runs (held here at the Flatpak source) the symbol pulses.
    flatpaks.available = {{QStringLiteral("org.example.Paint"), true, QStringLiteral("2.0")}};
    // The worker needs this mutex to read the fake, so the check cannot finish while the test
    // holds it. The update was put in place before the lock was taken.
    std::unique_lock<std::mutex> hold(flatpaks.mutex);
    driver.restart();
    model->checkUpdates();
    ASSERT_TRUE(model->checkingUpdates());
    driver.advance(0);
    auto* symbol = view.findChild<SymbolView*>(QStringLiteral("updatesSymbol"));
    ASSERT_TRUE(symbol);
    ASSERT_TRUE(symbol->pulsing());
    QVariantAnimation* pulse = motionframes::named(*symbol, "symbolPulse");
    // The last sample is taken a millisecond before the period ends, since the full period could
    // already count as the start of the next round.
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {Pulse::periodMs / 2, "middle"},
                                     {Pulse::periodMs - 1, "end"}}) {
        motionframes::at(pulse, ms);
        // Compares the opacity with the expected curve at that moment; the tolerance allows for
        // floating point rounding only.
        EXPECT_NEAR(symbol->pulse()->opacity(), motiontest::pulseOpacity(ms, Pulse::periodMs, Pulse::low), 1e-6);
        motiontest::frame(view, QStringLiteral("apps-checking-pulse-") + moment);
    }
    // Lets the pulse run again after it was held at single moments, so that the end of the check
    // has a running animation to stop.
    pulse->resume();
    // Has to come before the wait below: with the mutex still held the check could not end.
    hold.unlock();
    ASSERT_TRUE(waitUntil([&] { return !model->checkingUpdates(); }));
    QCoreApplication::processEvents();
    // Looks at every symbol in the view, not only the one that pulsed, so a pulse left behind on
    // another one is caught too.
    for (const SymbolView* s : view.findChildren<SymbolView*>())
        EXPECT_FALSE(s->pulsing()) << s->symbol().toStdString();

    // Hidden, a change of section just happens.
    view.hide();
    model->setSection(AppsModel::Section::installed);
    // There is nobody to see an animation in a hidden view, so the new section is in place at once
    // and no transition starts.
    EXPECT_EQ(transitions::running(), 0);
}

TEST_F(PagesFixture, TheTopBarBadgeAppearsOnlyAfterACheckWithResults) {
    AppsTopBarAccessory bar(*model);
    // No check has run yet, so there is no count to show.
    EXPECT_FALSE(bar.badgeCount(AppsModel::Section::updates));
    fill();
    flatpaks.available = {};
    InstalledApp paint = app("Paint", 5);
    paint.origin = InstalledApp::Origin::flatpak;
    model->applyScan({paint});
    // The identifier has to match the one app("Paint") builds, otherwise the update would belong
    // to no installed app.
    flatpaks.available = {{QStringLiteral("org.example.Paint"), true, QStringLiteral("2.0")}};
    model->checkUpdates();
    ASSERT_TRUE(waitUntil([&] { return !model->checkingUpdates(); }));
    EXPECT_EQ(bar.badgeCount(AppsModel::Section::updates), 1);
    EXPECT_FALSE(bar.badgeCount(AppsModel::Section::installed));
    // The bar keeps no section of its own here: switching through it changes the model.
    bar.switchTo(AppsModel::Section::updates);
    EXPECT_EQ(model->section(), AppsModel::Section::updates);
    bar.resize(bar.sizeHint());
    widgettest::render(bar, QStringLiteral("apps"), QStringLiteral("apps-top-bar"));

    // Built after the check has ended, so it must show a result that was there before it.
    AppUpdatesView updates(*model, hooks);
    updates.resize(640, 300);
    EXPECT_TRUE(texts(updates).contains(QStringLiteral("1 update waiting")));
    EXPECT_TRUE(texts(updates).contains(QStringLiteral("Checked 09:41")));
    widgettest::render(updates, QStringLiteral("apps"), QStringLiteral("apps-updates"));
}

// Before any check nothing is said to wait, and the explanation shows in full.
TEST_F(PagesFixture, TheFirstUpdatesPageOffersTheCheck) {
    AppUpdatesView updates(*model, hooks);
    updates.resize(640, 300);
    // Showing the page and running the event loop lays it out, so the heights read below are real
    // ones.
    updates.show();
    QCoreApplication::processEvents();
    for (const QString& text : texts(updates))
        EXPECT_FALSE(text.contains(QStringLiteral("waiting"))) << text.toStdString();
    const QLabel* explanation = nullptr;
    // The label is recognised by its opening words; changing that text means changing the tests
    // that look for it.
    for (const QLabel* l : updates.findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("tallyo asks")))
            explanation = l;
    ASSERT_TRUE(explanation);
    EXPECT_TRUE(explanation->text().endsWith(QStringLiteral("Only app names and versions are sent.")));
    // heightForWidth gives the height the wrapped text needs at the present width; a smaller label
    // would cut off lines.
    EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width()))
        << "every line of the explanation is shown";
    // Makes sure that the text really wraps here, since a single line would satisfy the check
    // above too easily.
    EXPECT_GE(explanation->height(), 3 * explanation->fontMetrics().lineSpacing());
    EXPECT_LE(explanation->width(), 380);
    widgettest::render(updates, QStringLiteral("apps"), QStringLiteral("apps-updates-first"));

    // A check that finds nothing says so; still nothing waits.
    flatpaks.available = {};
    // Runs with the page already open, so this also shows that an existing view follows the model.
    model->checkUpdates();
    ASSERT_TRUE(waitUntil([&] { return !model->checkingUpdates(); }));
    EXPECT_TRUE(texts(updates).contains(QStringLiteral("Everything's up to date")));
    for (const QString& text : texts(updates))
        EXPECT_FALSE(text.contains(QStringLiteral("waiting"))) << text.toStdString();
}

// The first page's button follows its explanation closely, whatever width
// the page was first laid out at: a child is laid out at a narrow default
// width before its section sizes it, and the explanation used to keep the
// height of the many lines it had there, with the button far below.
TEST_F(PagesFixture, TheFirstUpdatesPageKeepsItsButtonUnderItsText) {
    // The first width is wide and the others are narrow, and in each round the page ends at the
    // same size. The result must not depend on where it started.
    for (const int firstWidth : {650, 100, 40}) {
        SCOPED_TRACE(firstWidth);
        AppUpdatesView updates(*model, hooks);
        updates.resize(firstWidth, 300);
        updates.show();
        QCoreApplication::processEvents();
        updates.resize(650, 370);
        QCoreApplication::processEvents();
        const QLabel* explanation = nullptr;
        for (const QLabel* l : updates.findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("tallyo asks")))
                explanation = l;
        const QPushButton* check = updates.findChild<QPushButton*>();
        ASSERT_TRUE(explanation && check);
        // Its lines at the width it has, measured apart from the label.
        const int lines = explanation->fontMetrics()
                              .boundingRect(QRect(0, 0, explanation->width(), 10000),
                                            Qt::TextWordWrap | Qt::AlignHCenter, explanation->text())
                              .height();
        EXPECT_GE(explanation->height(), lines) << "every line of the explanation is shown";
        // Measured from the end of the text, not from the bottom of the label, so a label that
        // stayed too tall shows up as a wide gap. With the text at 100, 60 high, and the button at
        // 172, the gap is 172 - (100 + 60) = 12.
        const int gap = check->mapTo(&updates, QPoint(0, 0)).y() -
                        (explanation->mapTo(&updates, QPoint(0, 0)).y() + lines);
        // A few pixels of overlap are tolerated, because the measured text height includes blank
        // space around the glyphs.
        EXPECT_GE(gap, -4) << "the button covers the text";
        EXPECT_LE(gap, 24) << "the button stands far below the text";
    }
}

// Rows of apps without an icon of their own show the generic one.
TEST_F(PagesFixture, AnUpdateRowWithoutAnIconShowsTheGenericOne) {
    InstalledApp paint = app("Paint", 5);
    paint.origin = InstalledApp::Origin::flatpak;
    model->applyScan({paint});
    flatpaks.available = {{QStringLiteral("org.example.Paint"), true, QStringLiteral("2.0")}};
    model->checkUpdates();
    ASSERT_TRUE(waitUntil([&] { return !model->checkingUpdates(); }));
    // A hook that is not set and a hook that returns a null icon are separate paths and must end
    // in the same picture.
    for (const bool withHook : {false, true}) {
        SCOPED_TRACE(withHook ? "the hook finds no icon" : "no hook");
        // A copy, so the changed hook does not stay in the fixture for the next round.
        AppsPageHooks h = hooks;
        if (withHook)
            h.iconOf = [](const QString&) { return QIcon(); };
        AppUpdatesView updates(*model, h);
        updates.resize(640, 300);
        const QList<QLabel*> icons = updates.findChildren<QLabel*>(QStringLiteral("appIcon"));
        ASSERT_EQ(icons.size(), 1);
        const QImage image = icons.first()->pixmap().toImage();
        ASSERT_FALSE(image.isNull());
        // A pixmap can be valid and still fully transparent, so one pixel with some opacity is
        // needed as proof that something was drawn.
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(painted);
        // Rendered in one round only, because both would write under the same name.
        if (!withHook)
            widgettest::render(updates, QStringLiteral("apps"), QStringLiteral("apps-updates-generic-icon"));
    }
}

// Versions come from the package database and PackageKit: a direction
// override and a line break show as one plain line, and a long one is
// elided within its room.
TEST_F(PagesFixture, AnUpdatesVersionsShowAsOneElidedPlainLine) {
    InstalledApp zed = app("Zed", 5);
    zed.origin = InstalledApp::Origin::package;
    zed.package = QStringLiteral("zed");
    // Far wider than the column can be, so it has to be elided.
    const QString digits(20000, u'9');
    zed.version = digits;
    model->applyScan({zed});
    // A direction override, a line break, an isolate and a direction mark around plain text. The
    // break becomes a space and the others vanish, which leaves "1.2 3".
    const QString reversed = QStringLiteral("\u202E1.2\n3\u2066\u200F");
    packages.available = QList<PackageUpdate>{{QStringLiteral("zed"), digits, reversed,
                                               QStringLiteral("zed;1.2;amd64;main")}};
    model->checkUpdates();
    ASSERT_TRUE(waitUntil([&] { return !model->checkingUpdates(); }));
    // The update is listed although 1.2 is lower than the installed run of nines: what the package
    // source offers is not compared again.
    ASSERT_EQ(model->updates().size(), 1);
    AppUpdatesView updates(*model, hooks);
    updates.resize(640, 300);
    updates.show();
    QCoreApplication::processEvents();
    const QLabel* available = nullptr;
    const QLabel* installed = nullptr;
    // Finds the two labels by how their text begins, since one has lost characters and the other
    // its end.
    for (const QLabel* l : updates.findChildren<QLabel*>()) {
        if (l->text().startsWith(QStringLiteral("1.2")))
            available = l;
        if (l->text().startsWith(QStringLiteral("999")))
            installed = l;
    }
    ASSERT_TRUE(available && installed) << texts(updates).join(u'|').toStdString();
    EXPECT_EQ(available->text(), QStringLiteral("1.2 3"));
    for (const QLabel* l : {available, installed}) {
        // Control and format characters are invisible but can reorder or break a line, so none may
        // reach a label.
        for (const QChar c : l->text())
            EXPECT_TRUE(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
                << "U+" << QString::number(c.unicode(), 16).toStdString();
        // The text itself must fit the column; the label may be up to 4 pixels wider.
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), AppUpdatesView::versionWidth);
        EXPECT_LE(l->width(), AppUpdatesView::versionWidth + 4);
    }
    EXPECT_TRUE(installed->text().endsWith(QChar(0x2026))) << "elided";
    widgettest::render(updates, QStringLiteral("apps"), QStringLiteral("apps-updates-raw-versions"));
}

// A login item's name is the entry's own: a megabyte of it, or a line
// break, a tab and a direction override, show as one plain elided line, the
// same rule as an update's version, and every row's switch stays in view.
TEST_F(PagesFixture, StartupNamesShowAsOneElidedPlainLine) {
    QDir().mkpath(dir.path() + QStringLiteral("/autostart"));
    // Writes one autostart entry into the directory the model reads as the user's own. A failed
    // open ends only this lambda, and the count of loaded items below would then stop the test.
    const auto entry = [&](const char* file, const QByteArray& name) {
        QFile f(dir.path() + QStringLiteral("/autostart/") + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + file + "\n");
    };
    entry("long.desktop", QByteArray(1'000'000, 'W'));
    // The doubled backslashes put the escapes \n and \t into the file, which the desktop entry
    // format decodes into a break and a tab. A real line break would end the Name key right there.
    entry("mixed.desktop", QStringLiteral("One\\nTwo\\tThree \u202Edesrever\u2066").toUtf8());
    // An ordinary name, to show that the rule leaves harmless text unchanged.
    entry("plain.desktop", "Plain");
    model->loadStartup();
    ASSERT_TRUE(waitUntil([&] { return !model->loadingStartup(); }));
    ASSERT_EQ(model->startup().size(), 3);
    StartupView view(*model, hooks);
    view.resize(640, 360);
    view.show();
    QCoreApplication::processEvents();

    int names = 0;
    // Keeps only the labels that show one of the three names; headings and other texts of the page
    // are skipped.
    for (const QLabel* l : view.findChildren<QLabel*>()) {
        const QString text = l->text();
        if (!text.startsWith(u'W') && !text.startsWith(QStringLiteral("One")) && text != u"Plain")
            continue;
        ++names;
        for (const QChar c : text)
            EXPECT_TRUE(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format &&
                        c != QChar::LineSeparator)
                << "U+" << QString::number(c.unicode(), 16).toStdString();
        // Applying the rule to text that already follows it changes nothing, so equality shows
        // that the name went through it.
        EXPECT_EQ(text, AppUpdatesView::versionText(text)) << "the versions' rule";
        EXPECT_LE(l->fontMetrics().horizontalAdvance(text), StartupView::nameWidth);
        if (text.startsWith(u'W')) {
            EXPECT_TRUE(text.endsWith(QChar(0x2026))) << "elided";
        }
    }
    // Without this count the loop would also pass if no name were found. The message is cut to 400
    // characters because a name can be a megabyte long.
    EXPECT_EQ(names, 3) << texts(view).join(u'|').left(400).toStdString();
    const QList<ToggleSwitch*> switches = view.findChildren<ToggleSwitch*>();
    ASSERT_EQ(switches.size(), 3);
    for (const ToggleSwitch* s : switches) {
        const QRect at(s->mapTo(&view, QPoint(0, 0)), s->size());
        // QRect::right() is the last column inside the rectangle, so it has to stay below the
        // width: in a view 640 wide the limit is 639.
        EXPECT_TRUE(at.left() >= 0 && at.right() < view.width()) << "a switch out of view at x " << at.x();
    }
    widgettest::render(view, QStringLiteral("apps"), QStringLiteral("apps-startup-raw-names"));
}

// Two user units are loaded and one of them is enabled, so their section reads "1 on". The other
// two sections are empty and say "None" instead of a count.
TEST_F(PagesFixture, StartupSectionsCountWhatIsOn) {
    units.units = QList<UnitFile>{
        {QStringLiteral("backup.service"), dir.path() + QStringLiteral("/u/backup.service"),
         QStringLiteral("enabled")},
        {QStringLiteral("org.example.indexer.service"),
         QStringLiteral("/usr/lib/systemd/user/org.example.indexer.service"), QStringLiteral("disabled")},
    };
    model->loadStartup();
    ASSERT_TRUE(waitUntil([&] { return !model->loadingStartup(); }));
    StartupView view(*model, hooks);
    view.resize(640, 360);
    // The view is built after loading has finished, so its texts can be read without running the
    // event loop.
    const QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("Background agents")));
    EXPECT_EQ(shown.count(QStringLiteral("None")), 2) << "no login items, no daemons";
    EXPECT_TRUE(shown.contains(QStringLiteral("1 on")));
    EXPECT_TRUE(shown.contains(QStringLiteral("All users")));
    widgettest::render(view, QStringLiteral("apps"), QStringLiteral("apps-startup"));
}

} // namespace
