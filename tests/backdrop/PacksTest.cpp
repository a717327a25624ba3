/*
 * Runs a pack library against a local HTTP server and a temporary folder, so that downloads,
 * digests and files on disk are real. A test describes sounds with sound(), which also puts their
 * bytes on the server, and groups them with pack(). The pack then goes straight to install(), or
 * into a manifest that fetch() reads. Both helpers turn the event loop until the library has
 * answered, since the answers arrive asynchronously. What the server was asked for collects in one
 * shared list, which lets tests tell a refusal before the download from one after it.
 */
#include "backdrop/BackdropPacks.h"
#include "platform/Digest.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace {

// A pack library on 127.0.0.1: a manifest and sound files by path.
struct Packs : ::testing::Test {
    TempDir dir;
    LocalHttpServer server;
    QHash<QByteArray, HttpResponse> routes;
    QList<QByteArray> requested;
    // Declared last, so it is destroyed first, while the server and folder it was given still
    // exist.
    std::unique_ptr<BackdropPacks> packs;

    Packs() {
        EXPECT_TRUE(server.listen());
        // The path is noted before the lookup, so a request answered with 404 counts too. Routes
        // are looked up per request: a test may add, replace or remove them at any point.
        server.setHandler([this](const HttpRequest& r) {
            requested << r.path;
            return routes.value(r.path, HttpResponse{404, {}, "missing"});
        });
        packs = std::make_unique<BackdropPacks>(dir.file("packs"), server.url());
    }

    // Registers the body as a route as a side effect, then describes it truthfully: the digest and
    // byte count come from the same body. Tests that need a false entry alter the returned value.
    // A second call with the same id and extension replaces the served bytes, which is how an
    // update is simulated.
    BackdropPackSound sound(const QString& id, const QByteArray& body, const QString& ext = "wav") {
        const QByteArray path = "/files/" + id.toUtf8() + "." + ext.toUtf8();
        routes.insert(path, HttpResponse{200, {}, body});
        return BackdropPackSound{id, id.toUpper(), "drop", server.url(QString::fromUtf8(path)).toString(),
                                 QString::fromLatin1(Sha256::hexOf(body)), body.size()};
    }
    BackdropPack pack(const QString& id, int version, QList<BackdropPackSound> sounds) {
        return BackdropPack{id, "Pack " + id, "leaf", "Sounds of " + id, version, std::nullopt, sounds};
    }
    // The optional tells "no answer yet" from "refused". A timeout after 10 s returns false as
    // well, but also records a test failure, so it can't pass for a refusal.
    bool install(const BackdropPack& p) {
        std::optional<bool> result;
        packs->install(p, [&](bool ok) { result = ok; });
        EXPECT_TRUE(widgettest::spinUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(false);
    }
    void serveManifest(const QList<BackdropPack>& list, int status = 200) {
        QJsonArray array;
        for (const BackdropPack& p : list)
            array.append(p.toJson());
        routes.insert("/backdrop/manifest.json",
                      HttpResponse::json(QJsonDocument(QJsonObject{{"packs", array}}).toJson(), status));
    }
    // True means only that the fetch ended, be it loaded or failed, so callers check listing()
    // themselves. This relies on fetchManifest() switching to loading before it returns; otherwise
    // the wait would end at once on the earlier state.
    bool fetch() {
        packs->fetchManifest();
        return widgettest::spinUntil([&] { return packs->listing() != BackdropPacks::Listing::loading; }, 10000);
    }
    // A file that can't be opened reads as empty, so compare with non-empty text to prove that it
    // exists.
    QByteArray installedFile(const QString& pack, const QString& file) {
        QFile f(dir.file("packs/" + pack + "/" + file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Packs, AGoodPackInstallsAndItsSoundsBecomeLayers) {
    const BackdropPack p = pack("forest", 1, {sound("birds", "tweet"), sound("brook", "gurgle", "mp3")});
    QList<double> fractions;
    // The entry for a pack exists only while it installs; changes signalled outside that time add
    // no fraction.
    QObject::connect(packs.get(), &BackdropPacks::changed, [&] {
        if (packs->progress().contains("forest"))
            fractions << packs->progress().value("forest");
    });
    ASSERT_TRUE(install(p));
    EXPECT_EQ(packs->installed(), QList<BackdropPack>{p});
    EXPECT_TRUE(packs->progress().isEmpty());
    EXPECT_EQ(installedFile("forest", "birds.wav"), "tweet");
    EXPECT_EQ(installedFile("forest", "brook.mp3"), "gurgle");
    ASSERT_EQ(packs->layers().size(), 2);
    EXPECT_EQ(packs->layers()[0].id, "birds");
    EXPECT_EQ(packs->layers()[0].group, BackdropGroup::packs);
    EXPECT_EQ(packs->layers()[0].tint, QColor("#B197FC"));
    EXPECT_EQ(packs->layers()[1].file, dir.file("packs/forest/brook.mp3"));
    // Progress is counted in bytes over the whole pack, not in files: "tweet" is 5 and "gurgle" 6,
    // so the steps are 0, 5/11 and 11/11.
    EXPECT_EQ(fractions, (QList<double>{0, 5.0 / 11, 1.0}));
    EXPECT_FALSE(QFileInfo::exists(dir.file("packs/.forest-partial")));

    // Read back from disk by a new library.
    BackdropPacks again(dir.file("packs"), server.url());
    EXPECT_EQ(again.installed(), QList<BackdropPack>{p});
    EXPECT_EQ(again.layers().size(), 2);
}

TEST_F(Packs, ABadDigestLeavesTheOldPackInPlace) {
    const BackdropPack v1 = pack("forest", 1, {sound("birds", "tweet")});
    ASSERT_TRUE(install(v1));
    // The server now offers the new bytes and the declared size fits them, so the digest is the
    // one thing wrong with version 2.
    BackdropPackSound changed = sound("birds", "louder tweet");
    changed.sha256 = QString::fromLatin1(Sha256::hexOf("something else"));
    EXPECT_FALSE(install(pack("forest", 2, {changed})));
    EXPECT_EQ(packs->installed(), QList<BackdropPack>{v1});
    EXPECT_EQ(installedFile("forest", "birds.wav"), "tweet");
    EXPECT_FALSE(QFileInfo::exists(dir.file("packs/.forest-partial")));
    EXPECT_TRUE(packs->progress().isEmpty());
}

TEST_F(Packs, AnUpdateReplacesTheOldVersionWhole) {
    ASSERT_TRUE(install(pack("forest", 1, {sound("birds", "tweet"), sound("owl", "hoot")})));
    BackdropPackSound upper = sound("birds", "TWEET");
    // Digests are compared without regard to case: the same hex digits in capitals must still
    // match.
    upper.sha256 = upper.sha256.toUpper();
    // Version 2 no longer has the owl. Its file must go too, which a copy of new files over the
    // old folder would not achieve.
    const BackdropPack v2 = pack("forest", 2, {upper});
    ASSERT_TRUE(install(v2));
    EXPECT_EQ(packs->installed(), QList<BackdropPack>{v2});
    EXPECT_EQ(installedFile("forest", "birds.wav"), "TWEET");
    EXPECT_FALSE(QFileInfo::exists(dir.file("packs/forest/owl.wav")));
    BackdropPack v3 = v2;
    v3.version = 3;
    BackdropPack v1 = v2;
    v1.version = 1;
    // With version 2 on disk, versions 1 and 2 count as installed and 3 does not: an older offer
    // is no reason to install again.
    EXPECT_FALSE(packs->isInstalled(v3));
    EXPECT_TRUE(packs->isInstalled(v2));
    EXPECT_TRUE(packs->isInstalled(v1));
}

TEST_F(Packs, RefusedInstallsDownloadNothingOrKeepNothing) {
    BackdropPackSound plain = sound("birds", "tweet");
    plain.url.replace("127.0.0.1", "localhost.invalid");
    BackdropPackSound ogg = sound("ogg", "vorbis", "ogg");
    BackdropPackSound big = sound("big", "more than declared");
    // The body has 18 bytes and its digest is right, so only the declared size of 4 can fail.
    big.bytes = 4;
    BackdropPackSound missing = sound("gone", "x");
    routes.remove("/files/gone.wav");
    const struct {
        const char* why;
        BackdropPack pack;
        // Whether the server should see a request. Faults visible in the description are refused
        // before the download; a wrong size or status shows only during it.
        bool downloads;
    } cases[] = {
        {"plain http off this machine", pack("a", 1, {plain}), false},
        {"unsupported extension", pack("b", 1, {ogg}), false},
        {"larger than declared", pack("c", 1, {big}), true},
        {"status 404", pack("d", 1, {missing}), true},
        {"a built-in sound's id", pack("e", 1, {sound("rain", "drops")}), false},
        {"a sound id twice", pack("f", 1, {sound("twin", "1"), sound("twin", "1")}), false},
    };
    for (const auto& c : cases) {
        // The list grows across installs, so without this a case would see the requests of the one
        // before.
        requested.clear();
        EXPECT_FALSE(install(c.pack)) << c.why;
        EXPECT_EQ(!requested.isEmpty(), c.downloads) << c.why;
        // Neither the final folder nor the partial one may remain, even after a download that had
        // begun.
        EXPECT_FALSE(QFileInfo::exists(dir.file("packs/" + c.pack.id))) << c.why;
        EXPECT_FALSE(QFileInfo::exists(dir.file("packs/." + c.pack.id + "-partial"))) << c.why;
    }
    EXPECT_TRUE(packs->installed().isEmpty());
    EXPECT_TRUE(packs->progress().isEmpty());
}

// Sound ids must be unique across installed packs, not just within one. An update of the same pack
// may reuse its own ids, as the tests above do.
TEST_F(Packs, ASoundIdOfAnotherInstalledPackIsRefused) {
    ASSERT_TRUE(install(pack("forest", 1, {sound("birds", "tweet")})));
    EXPECT_FALSE(install(pack("garden", 1, {sound("birds", "chirp")})));
    EXPECT_EQ(packs->installed().size(), 1);
    EXPECT_EQ(installedFile("forest", "birds.wav"), "tweet");
}

TEST_F(Packs, ASecondInstallOfTheSamePackIsRefusedWhileTheFirstRuns) {
    routes.insert("/files/slow.wav", HttpResponse{200, {}, "slow", 300});
    const BackdropPack p = pack("slow", 1,
                                {BackdropPackSound{"slow", "Slow", "s", server.url("/files/slow.wav").toString(),
                                                   QString::fromLatin1(Sha256::hexOf("slow")), 4}});
    std::optional<bool> first;
    packs->install(p, [&](bool ok) { first = ok; });
    std::optional<bool> second;
    packs->install(p, [&](bool ok) { second = ok; });
    // Checked without turning the event loop: the refusal is reported before install() returns,
    // while the first install is still open. That one then finishes undisturbed.
    EXPECT_EQ(second, false);
    ASSERT_TRUE(widgettest::spinUntil([&] { return first.has_value(); }, 10000));
    EXPECT_TRUE(*first);
}

TEST_F(Packs, UnsafeNamesNeverReachTheList) {
    // The sound id is derived from the pack id, so that the packs don't clash over sounds and the
    // pack's name decides.
    auto withId = [&](const QString& id) { return pack(id, 1, {sound("s" + QString::number(qHash(id)), "x")}); };
    QList<BackdropPack> offered;
    // The first five are empty, start with a dot or contain a slash. The last three show what
    // stays allowed: an underscore, a letter beyond ASCII, and a dot inside the name.
    for (const QString id : {"", ".hidden", "../x", "a/b", "..", "rain_2", "For\u00eat-1", "mix.2"})
        offered << withId(id);
    // This pack's own name is fine, yet it is expected to be dropped whole, its good sound
    // included, because of the second entry.
    offered << pack("fine", 1, {sound("ok", "x"), BackdropPackSound{"../escape", "E", "e", "https://x/e.wav", "", 1}});
    serveManifest(offered);
    ASSERT_TRUE(fetch());
    EXPECT_EQ(packs->listing(), BackdropPacks::Listing::loaded);
    QStringList ids;
    for (const BackdropPack& p : packs->available())
        ids << p.id;
    EXPECT_EQ(ids, (QStringList{"rain_2", "For\u00eat-1", "mix.2"}));
}

TEST_F(Packs, AFailedFetchKeepsWhatWasListed) {
    serveManifest({pack("forest", 1, {sound("birds", "tweet")})});
    ASSERT_TRUE(fetch());
    ASSERT_EQ(packs->available().size(), 1);
    const struct {
        // The first body is a valid empty manifest: were its status 500 ignored, the list would be
        // emptied. The others have status 200 but are not JSON, or lack "packs".
        HttpResponse answer;
    } cases[] = {{HttpResponse::json("{\"packs\": []}", 500)},
                 {HttpResponse{200, {{"Content-Type", "text/html"}}, "<html>hello</html>"}},
                 {HttpResponse::json("{\"other\": []}")}};
    for (const auto& c : cases) {
        routes.insert("/backdrop/manifest.json", c.answer);
        ASSERT_TRUE(fetch());
        EXPECT_EQ(packs->listing(), BackdropPacks::Listing::failed);
        EXPECT_EQ(packs->available().size(), 1);
    }
}

TEST_F(Packs, OneFetchAtATime) {
    routes.insert("/backdrop/manifest.json", HttpResponse{200, {}, "{\"packs\": []}", 200});
    packs->fetchManifest();
    packs->fetchManifest();
    ASSERT_TRUE(widgettest::spinUntil([&] { return packs->listing() == BackdropPacks::Listing::loaded; }, 10000));
    EXPECT_EQ(requested.count("/backdrop/manifest.json"), 1);
}

// The pack list and the layer list are separate: a layer needs its file on disk, the pack does
// not. So a damaged pack can still be removed.
TEST_F(Packs, APackWithAMissingFileStaysInstalledWithoutThatLayer) {
    ASSERT_TRUE(install(pack("forest", 1, {sound("birds", "tweet"), sound("owl", "hoot")})));
    QFile::remove(dir.file("packs/forest/owl.wav"));
    BackdropPacks again(dir.file("packs"), server.url());
    EXPECT_EQ(again.installed().size(), 1);
    ASSERT_EQ(again.layers().size(), 1);
    EXPECT_EQ(again.layers()[0].id, "birds");
    again.remove(again.installed()[0]);
    EXPECT_TRUE(again.installed().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("packs/forest")));
}

TEST(Digest, Sha256OfKnownTexts) {
    EXPECT_EQ(Sha256::hexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Adding "a" and then "bc" must give the digest of "abc": where the pieces are cut makes no
    // difference.
    Sha256 pieces;
    pieces.add("a");
    pieces.add("bc");
    EXPECT_EQ(pieces.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
