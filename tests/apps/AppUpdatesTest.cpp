/*
 * Checks how the apps model finds, lists and installs updates, using fake Flatpak and package
 * sources, a canned feed and a manual clock. Feeds are parsed into version pairs and the highest
 * build is compared with the installed app. In the fixture a test hands the model its apps with
 * applyScan, sets what the sources answer and runs check, which waits until the model has
 * finished. Opening an update then runs the upgrade, which removes the row or, on failure, copies
 * a command and leaves the row.
 */
#include "apps/AppsModel.h"
#include "apps/AppsPages.h"
#include "support/FakeAppSources.h"
#include "support/FakeTrash.h"
#include "support/ListNotices.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// Xlib's macros come last.
#include "support/X11Client.h"

namespace {

using Item = AppsModel::FeedItem;

TEST(Appcast, ReadsVersionsFromElementsAndEnclosures) {
    const QByteArray feed = R"(<?xml version="1.0"?>
<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
  <item><title>Old</title><enclosure url="x" sparkle:version="120" sparkle:shortVersionString="1.2"/></item>
  <item><sparkle:version> 130 </sparkle:version><enclosure sparkle:version="999"/>
        <sparkle:shortVersionString>1.3</sparkle:shortVersionString></item>
  <item><title>No version</title></item>
  <item><sparkle:shortVersionString>1.4</sparkle:shortVersionString></item>
  <item><sparkle:version>150</sparkle:version></item
)";
    // The spaces around 130 are trimmed. An item with only a short version uses it for both
    // fields, and one with neither is skipped. The item with 150 is cut off inside its closing
    // tag, so it never becomes complete.
    EXPECT_EQ(AppsModel::parseAppcast(feed), (QList<Item>{{"120", "1.2"}, {"130", "1.3"}, {"1.4", "1.4"}}))
        << "the element overrides the enclosure; a broken tail keeps what was complete";
}

TEST(Appcast, TheHighestBuildDecidesAgainstTheInstalledOne) {
    InstalledApp app;
    app.path = QStringLiteral("/apps/tool");
    app.name = QStringLiteral("Tool");
    app.version = QStringLiteral("1.9");
    // With no installed build the display version is compared, part by part as numbers: 1.10 beats
    // 1.9 although it sorts lower as text. With build 200 only the build counts, so 199 offers
    // nothing despite its "3.0". An item without a display version shows its build, "201".
    struct Case {
        const char* build;
        QList<Item> items;
        const char* available; // "" for none
    } cases[] = {
        {"", {{"1.10", "1.10"}, {"1.8", "1.8"}}, "1.10"},
        {"", {{"1.9", "1.9"}}, ""},
        {"200", {{"201", "2.0"}, {"150", "1.5"}}, "2.0"},
        {"200", {{"199", "3.0"}}, ""}, // a bigger display version with an older build
        {"200", {{"201", ""}}, "201"},
    };
    for (const Case& c : cases) {
        app.build = QString::fromLatin1(c.build);
        const auto update = AppsModel::feedUpdate(app, c.items);
        EXPECT_EQ(update ? update->available.toStdString() : std::string(), c.available) << c.build;
    }
}

class UpdatesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppsModel::Services s{AppSources{dir.path(), {}, {}, &flatpaks, &packages}, trash, clock};
        // Answers for one host with version 2.0 and gives empty data for any other, so an app
        // listed at 2.0 must have come from its feed.
        s.fetchFeed = [](const QUrl& url) -> QByteArray {
            if (url.host() == QLatin1String("feeds.example"))
                return "<rss><channel><item><sparkle:version>200</sparkle:version>"
                       "<sparkle:shortVersionString>2.0</sparkle:shortVersionString></item></channel></rss>";
            return {};
        };
        s.copyText = [this](const QString& text) { copied = text; };
        model = std::make_unique<AppsModel>(s, dir.path());
        model->setNotices(notices);
    }
    static InstalledApp app(const char* name, InstalledApp::Origin origin) {
        InstalledApp a;
        a.path = QStringLiteral("/apps/") + QLatin1String(name);
        a.name = QString::fromLatin1(name);
        // The id keeps the case of the name: "paint" gives org.example.paint and "Paint" gives
        // org.example.Paint. The Flatpak answers below have to use the same spelling to match.
        a.bundleID = QStringLiteral("org.example.") + a.name;
        a.origin = origin;
        a.version = QStringLiteral("1.0");
        return a;
    }
    // The check finishes later, so the results may be read only after checkingUpdates() has turned
    // false.
    void check() {
        model->checkUpdates();
        ASSERT_TRUE(waitUntil([&] { return !model->checkingUpdates(); }));
    }

    TempDir dir;
    FakeFlatpaks flatpaks;
    FakePackages packages;
    FakeTrash trash;
    ManualClock clock;
    // Declared after the sources, the trash and the clock that it uses, so it is destroyed before
    // them.
    std::unique_ptr<AppsModel> model;
    QStringList messages;
    ListNotices notices{messages};
    QString copied;
};

TEST_F(UpdatesFixture, EachAppAsksOneSourceAndTheListIsSortedByName) {
    InstalledApp zed = app("Zed", InstalledApp::Origin::package);
    zed.package = QStringLiteral("zed");
    zed.feedURL = QUrl(QStringLiteral("https://feeds.example/zed.xml")); // a package's feed is never asked
    InstalledApp paint = app("paint", InstalledApp::Origin::flatpak);
    paint.appStore = true;
    paint.feedURL = QUrl(QStringLiteral("https://feeds.example/paint.xml"));
    InstalledApp alpha = app("alpha", InstalledApp::Origin::appImage);
    alpha.feedURL = QUrl(QStringLiteral("https://feeds.example/alpha.xml"));
    InstalledApp plain = app("Plain", InstalledApp::Origin::appImage);
    plain.feedURL = QUrl(QStringLiteral("http://feeds.example/plain.xml")); // only HTTPS feeds
    model->applyScan({zed, paint, alpha, plain});
    packages.available = QList<PackageUpdate>{{QStringLiteral("zed"), QStringLiteral("1.0"),
                                               QStringLiteral("1.1"), QStringLiteral("zed;1.1;amd64;main")}};
    flatpaks.available = {{QStringLiteral("org.example.paint"), true, {}}};
    check();
    QStringList names;
    for (const AppUpdate& u : model->updates())
        names << u.name + u'=' + u.available;
    // Sorting ignores case; otherwise Zed would come first. The feed would have given paint and
    // Zed 2.0, so "New build", shown for a Flatpak update without a version, and 1.1 prove that
    // their own sources were asked. Plain is missing because its feed was not fetched.
    EXPECT_EQ(names.join(u',').toStdString(), "alpha=2.0,paint=New build,Zed=1.1");
    EXPECT_EQ(model->updatesChecked(), clock.now());
}

// A source that did not answer was not asked: its apps are not up to date,
// and what the others found still shows.
TEST_F(UpdatesFixture, AnUnansweredSourceIsSaidAndNeverCountedAsNone) {
    InstalledApp zed = app("Zed", InstalledApp::Origin::package);
    zed.package = QStringLiteral("zed");
    InstalledApp paint = app("paint", InstalledApp::Origin::flatpak);
    model->applyScan({zed, paint});
    // No value means that the source did not answer, whereas the empty list further down means
    // that it answered with nothing newer.
    packages.available = std::nullopt;
    check();
    EXPECT_TRUE(model->updates().isEmpty());
    ASSERT_TRUE(model->updatesProblem());
    EXPECT_EQ(AppUpdatesView::summaryText(0, model->updatesProblem()).toStdString(),
              "Couldn't check for updates \u00B7 PackageKit didn't answer");

    // One source now answers while the other still does not. The problem stays on record, but the
    // summary gives the count, since there is something to show.
    flatpaks.available = {{QStringLiteral("org.example.paint"), true, {}}};
    check();
    EXPECT_EQ(model->updates().size(), 1);
    EXPECT_TRUE(model->updatesProblem());
    EXPECT_EQ(AppUpdatesView::summaryText(1, model->updatesProblem()), QStringLiteral("1 update waiting"));

    // Answering again, nothing newer reads as up to date.
    packages.available = QList<PackageUpdate>{};
    flatpaks.available = {};
    check();
    EXPECT_FALSE(model->updatesProblem());
    EXPECT_EQ(AppUpdatesView::summaryText(0, model->updatesProblem()),
              QStringLiteral("Everything's up to date"));
}

TEST_F(UpdatesFixture, AFailedUpgradeCopiesTheCommandAndASucceededOneRemovesTheRow) {
    InstalledApp paint = app("Paint", InstalledApp::Origin::flatpak);
    model->applyScan({paint});
    flatpaks.available = {{QStringLiteral("org.example.Paint"), true, QStringLiteral("2.0")}};
    check();
    ASSERT_EQ(model->updates().size(), 1);
    flatpaks.succeeds = false;
    // A copy, because the model's own list loses this row once the upgrade succeeds.
    const AppUpdate update = model->updates().first();
    model->openUpdate(update);
    model->openUpdate(update); // a second press while it runs does nothing
    ASSERT_TRUE(waitUntil([&] { return model->upgrading().isEmpty(); }));
    // Two presses led to one call of the source, which is what keeps an upgrade from running twice
    // at once.
    EXPECT_EQ(flatpaks.updated.size(), 1);
    EXPECT_EQ(copied, QStringLiteral("flatpak update --user org.example.Paint"));
    EXPECT_EQ(messages.last(),
              QStringLiteral("Couldn't update Paint here \u00B7 command copied for Terminal"));
    // The row stays after a failure, so the same update can be opened again, as happens next.
    EXPECT_EQ(model->updates().size(), 1);

    flatpaks.succeeds = true;
    model->openUpdate(update);
    ASSERT_TRUE(waitUntil([&] { return model->upgrading().isEmpty(); }));
    EXPECT_TRUE(model->updates().isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Paint updated to 2.0"));
}

} // namespace
