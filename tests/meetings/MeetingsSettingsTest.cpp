#include "MeetingsFixture.h"

#include "meetings/MeetingModelServer.h"
#include "meetings/MeetingsSettings.h"
#include "meetings/MeetingsTool.h"
#include "platform/linux/HttpLanguageModel.h"
#include "support/FakeUserDefaults.h"
#include "support/LocalHttpServer.h"
#include "support/ToolCards.h"

#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;

TEST(MeetingModelServer, ReadsAndStoresOnlyAddresses) {
    FakeUserDefaults defaults;
    MeetingModelServer server(defaults);
    EXPECT_EQ(server.address(), QUrl("http://127.0.0.1:8080")) << "nothing stored: the default";
    EXPECT_FALSE(server.remote());
    struct Case {
        const char* text;
        bool taken;
        const char* address; // after it
        bool remote;
    } cases[] = {
        {"http://127.0.0.1:11434", true, "http://127.0.0.1:11434", false},
        {"  http://localhost:9000/  ", true, "http://localhost:9000/", false},
        {"https://models.example.net/api", true, "https://models.example.net/api", true},
        {"ftp://127.0.0.1:21", false, "https://models.example.net/api", true},
        {"127.0.0.1:8080", false, "https://models.example.net/api", true},
        {"http://user:secret@127.0.0.1:8080", false, "https://models.example.net/api", true},
        {"http:///v1", false, "https://models.example.net/api", true},
        {"", true, "http://127.0.0.1:8080", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server.setAddress(c.text), c.taken) << c.text;
        EXPECT_EQ(server.address(), QUrl(c.address)) << c.text;
        EXPECT_EQ(server.remote(), c.remote) << c.text;
    }
    EXPECT_FALSE(defaults.values.contains("meetingModelServer")) << "the default is not written down";
    // A hand-edited default that is no address reads as the default.
    defaults.values.insert("meetingModelServer", "not a url");
    EXPECT_EQ(MeetingModelServer::addressIn(defaults), QUrl("http://127.0.0.1:8080"));
}

// The card over the tool's models, its transcriber asking the server that
// the defaults name.
struct CardRig : MeetingsFixture {
    FakeUserDefaults defaults;
    MeetingModelServer server{defaults};
    HttpLanguageModel http{[this] { return MeetingModelServer::addressIn(defaults); },
                           [this] { return MeetingModelServer::modelIn(defaults); }};
    ToolModels models;
    CardRig() : MeetingsFixture(&http) {
        models.lend(&server);
        models.lend(&transcriber);
    }
    std::unique_ptr<QWidget> card() {
        const NotchToolContext context{*store, models, env.clock};
        return toolCard(meetingsTool(), SettingsPane::general, context);
    }
};

QString statusOf(const QWidget& card) {
    const QLabel* status = card.findChild<QLabel*>("modelServerStatus");
    return status && !status->isHidden() ? status->text() : QString();
}

void enter(QLineEdit* field, const QString& text) {
    field->setText(text);
    Q_EMIT field->editingFinished();
}

TEST(MeetingsSettings, TheModelServersAddressIsEditedAndAskedAgainstARealServer) {
    LocalHttpServer fake;
    ASSERT_TRUE(fake.listen());
    QList<QByteArray> paths;
    fake.setHandler([&](const HttpRequest& r) {
        paths << r.path;
        return HttpResponse::json(R"({"data":[{"id":"small"}]})");
    });
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString dead = QString("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    CardRig rig;
    rig.defaults.values.insert("meetingModelServer", dead);
    std::unique_ptr<QWidget> card = rig.card();
    ASSERT_TRUE(card);
    card->resize(460, card->sizeHint().height());
    card->show();
    auto* field = card->findChild<QLineEdit*>("modelServer");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), dead);
    // Nothing answers there: the card says what to start.
    ASSERT_TRUE(spinUntil([&] { return statusOf(*card) == "Start a local model server to get summaries"; }));
    widgettest::render(*card, "meetings", "settings-model-server-none");

    // The address of a server that answers: stored, asked, and it answers.
    enter(field, fake.url().toString());
    EXPECT_EQ(rig.defaults.values.value("meetingModelServer").toString(), fake.url().toString());
    ASSERT_TRUE(spinUntil([&] { return statusOf(*card) == "The server answers."; }));
    EXPECT_TRUE(paths.contains("/v1/models"));
    EXPECT_TRUE(rig.transcriber.summariesAvailable());
    card->resize(460, card->sizeHint().height());
    widgettest::render(*card, "meetings", "settings-model-server");

    // Not an address: kept out, said so, the last one stays.
    enter(field, "somewhere");
    EXPECT_EQ(statusOf(*card), "Not an address: write it as http://host:port.");
    EXPECT_EQ(rig.defaults.values.value("meetingModelServer").toString(), fake.url().toString());

    // Emptied: back to the default, which is not written down.
    enter(field, "");
    EXPECT_EQ(field->text(), "http://127.0.0.1:8080");
    EXPECT_FALSE(rig.defaults.values.contains("meetingModelServer"));
}

TEST(MeetingsSettings, WithoutTheServerThereIsNoCard) {
    MeetingsFixture f;
    ToolModels models;
    const NotchToolContext context{*f.store, models, f.env.clock};
    EXPECT_FALSE(toolCard(meetingsTool(), SettingsPane::general, context));
}

} // namespace
