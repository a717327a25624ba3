#include "MeetingsFixture.h"

#include "meetings/MeetingText.h"
#include "meetings/NotesRun.h"
#include "platform/linux/HttpLanguageModel.h"
#include "support/LocalHttpServer.h"

#include <QJsonArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray chat(const QJsonObject& content) {
    const QJsonObject message{
        {"role", "assistant"},
        {"content", QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}};
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}}).toJson();
}

Meeting meetingWith(const QStringList& texts, const QDateTime& start) {
    Meeting m;
    m.title = "Meeting";
    m.start = start;
    double t = 0;
    for (const QString& text : texts) {
        m.lines.append({QUuid::createUuid(), Speaker::them, t, t + 1, text, std::nullopt});
        t += 2;
    }
    return m;
}

// A local model server that answers by the instructions it is given.
struct FakeModelServer {
    LocalHttpServer server;
    QList<QJsonObject> bodies;
    FakeModelServer() {
        server.listen();
        server.setHandler([this](const HttpRequest& r) {
            if (r.path == "/v1/models")
                return HttpResponse::json(R"({"data":[{"id":"small"}]})");
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            bodies.append(body);
            const QString instructions =
                body.value("messages").toArray().at(0).toObject().value("content").toString();
            if (instructions.startsWith("You read"))
                return HttpResponse::json(
                    chat({{"topic", "Caching for the web app."}, {"terms", QJsonArray{"cache"}}}));
            if (instructions.startsWith("You proofread"))
                return HttpResponse::json(chat(
                    {{"lines",
                      QJsonArray{QJsonObject{{"line", 0}, {"corrected", "we use the cache layer"}},
                                 QJsonObject{{"line", 1}, {"corrected", "completely other words here now"}},
                                 QJsonObject{{"line", 7}, {"corrected", "out of the batch"}}}}}));
            return HttpResponse::json(chat({{"title", "Cache plan"},
                                            {"summary", "We chose a cache."},
                                            {"actionItems", QJsonArray{" Ship the cache ", ""}}}));
        });
    }
};

// A server as fast as this computer: each request gets its whole answer
// (head and body) written at once, or dripped a byte a second. It counts what
// reached the client's side of the connection.
struct FastServer {
    QTcpServer server;
    QByteArray answer;
    bool drip = false;
    int dripMs = 1000;
    qint64 written = 0;
    bool closed = false;
    std::vector<std::unique_ptr<QTimer>> drips;

    FastServer() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setParent(&server);
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::bytesWritten, [this](qint64 n) { written += n; });
                QObject::connect(socket, &QTcpSocket::disconnected, [this] { closed = true; });
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, request] {
                    const bool started = request->contains("\r\n\r\n");
                    *request += socket->readAll();
                    if (started || !request->contains("\r\n\r\n"))
                        return;
                    if (!drip) {
                        socket->write(answer);
                        return;
                    }
                    auto timer = std::make_unique<QTimer>();
                    timer->setInterval(dripMs);
                    // The head at once, then its body.
                    const qsizetype head = answer.indexOf("\r\n\r\n") + 4;
                    QObject::connect(timer.get(), &QTimer::timeout, socket, [this, socket, at = head]() mutable {
                        if (at < answer.size())
                            socket->write(answer.mid(at++, 1));
                    });
                    timer->start();
                    socket->write(answer.left(head));
                    drips.push_back(std::move(timer));
                });
            }
        });
    }
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1").arg(server.serverPort())); }
};

QByteArray bigChat(qint64 size) {
    QByteArray body = R"({"choices":[{"message":{"content":")";
    body += QByteArray(size - body.size() - 6, 'a');
    body += R"("}}]})";
    return body;
}

} // namespace

TEST(NotesRun, AgainstALocalModelServer) {
    FakeModelServer fake;
    HttpLanguageModel model([&] { return fake.server.url(); }, [] { return QString("small"); });
    MeetingsFixture f(&model);
    const Meeting m = meetingWith({"we use the cash layer", "the layer is fast"}, f.env.clock.now());
    f.meetings.save(m);
    f.transcriber.refreshModelAvailability();
    ASSERT_TRUE(spinUntil([&] { return f.transcriber.summariesAvailable(); }));
    f.transcriber.makeNotes(m.id);
    f.transcriber.makeNotes(m.id);
    EXPECT_TRUE(f.transcriber.summarizing().contains(m.id));
    ASSERT_TRUE(spinUntil([&] { return f.transcriber.summarizing().isEmpty(); }, 10000));
    const Meeting saved = *f.meetings.meeting(m.id);
    EXPECT_EQ(saved.lines[0].text, "we use the cache layer") << "a plausible correction is taken";
    EXPECT_EQ(saved.lines[1].text, "the layer is fast") << "an implausible one is not";
    EXPECT_EQ(saved.title, "Cache plan");
    EXPECT_EQ(saved.summary, "We chose a cache.");
    EXPECT_EQ(saved.actionItems, QStringList{"Ship the cache"});
    EXPECT_EQ(f.messages, QStringList{"Corrected 1 misheard line"});
    ASSERT_EQ(fake.bodies.size(), 3) << "one run: brief, one batch, notes";
    const QJsonObject notes = fake.bodies[2];
    EXPECT_EQ(notes.value("model").toString(), "small");
    EXPECT_EQ(notes.value("response_format").toObject().value("type").toString(), "json_schema");
    const QJsonArray messages = notes.value("messages").toArray();
    EXPECT_EQ(messages.last().toObject().value("content").toString(),
              "Meeting transcript:\n\nThem: we use the cache layer\nThem: the layer is fast")
        << "the notes are written from the corrected transcript";
    const QString proofreadPrompt =
        fake.bodies[1].value("messages").toArray().last().toObject().value("content").toString();
    EXPECT_EQ(proofreadPrompt,
              "Proofread these lines:\n[0] Them: we use the cash layer\n[1] Them: the layer is fast");
}

TEST(NotesRun, NoServerMeansNotEnabled) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    HttpLanguageModel model([port] { return QUrl(QString("http://127.0.0.1:%1").arg(port)); },
                            [] { return QString(); });
    MeetingsFixture f(&model);
    f.transcriber.refreshModelAvailability();
    ASSERT_TRUE(spinUntil([&] { return f.transcriber.summariesUnavailableReason().has_value(); }));
    EXPECT_EQ(*f.transcriber.summariesUnavailableReason(), "Start a local model server to get summaries");
    EXPECT_FALSE(f.transcriber.summariesAvailable());
}

TEST(NotesRun, AvailabilityOfALoadingOrBrokenServer) {
    for (const auto& [status, text] : {std::pair{503, "The local model is still loading"},
                                       std::pair{500, "Summaries need a local model server"}}) {
        LocalHttpServer server;
        ASSERT_TRUE(server.listen());
        const int code = status;
        server.setHandler([code](const HttpRequest&) { return HttpResponse::json("{}", code); });
        HttpLanguageModel model([&] { return server.url(); }, [] { return QString(); });
        MeetingsFixture f(&model);
        f.transcriber.refreshModelAvailability();
        ASSERT_TRUE(spinUntil([&] { return f.transcriber.summariesUnavailableReason().has_value(); }));
        EXPECT_EQ(*f.transcriber.summariesUnavailableReason(), text);
    }
}

TEST(NotesRun, CondensesOnlyAboveTheLimitAndStopsWithoutProgress) {
    auto run = [](const QString& transcript, ScriptedModel& model) {
        std::optional<MeetingNotes> out;
        bool done = false;
        NotesRun::summarize(model, transcript, [&](std::optional<MeetingNotes> n, const QString&) {
            out = n;
            done = true;
        });
        spinUntil([&] { return done; });
        return out;
    };
    const QJsonObject notes{{"title", "t"}, {"summary", "s"}, {"actionItems", QJsonArray{}}};
    {
        ScriptedModel model;
        model.json(notes);
        EXPECT_TRUE(run(QString(6000, u'a'), model));
        ASSERT_EQ(model.requests.size(), 1) << "6000 characters go whole";
        EXPECT_EQ(model.requests[0].prompt, "Meeting transcript:\n\n" + QString(6000, u'a'));
    }
    {
        ScriptedModel model;
        model.text("short");
        model.json(notes);
        EXPECT_TRUE(run(QString(6001, u'a'), model));
        ASSERT_EQ(model.requests.size(), 2) << "6001 are condensed first";
        EXPECT_EQ(model.requests[0].instructions, NotesRun::condenseInstructions);
        EXPECT_EQ(model.requests[1].prompt, "Meeting transcript:\n\nshort");
    }
    {
        QStringList lines;
        for (int i = 0; i < 130; ++i)
            lines << QString(99, QChar(u'a' + i % 20));
        const QString text = lines.join(u'\n');
        ScriptedModel model;
        for (int i = 0; i < 3; ++i)
            model.text(QString(5000, u'z')); // 15002 characters: no progress
        model.json(notes);
        EXPECT_TRUE(run(text, model));
        ASSERT_EQ(model.requests.size(), 4);
        EXPECT_EQ(model.requests[3].prompt, "Meeting transcript:\n\n" + text.left(6000))
            << "the notes take the start of the text before the condensing";
    }
}

TEST(NotesRun, FailuresAndTheProofreadingContext) {
    MeetingsFixture f;
    Meeting m = meetingWith({"a", "b"}, f.env.clock.now());
    m.summary = "Earlier";
    f.meetings.save(m);
    f.model.fail("brief failed");
    f.model.fail("server down");
    f.transcriber.makeNotes(m.id);
    ASSERT_TRUE(spinUntil([&] { return f.transcriber.summarizing().isEmpty(); }));
    EXPECT_EQ(f.messages, QStringList{"Couldn't summarize: server down"})
        << "a failed proofreading says nothing; the notes are still asked";
    EXPECT_EQ(f.model.requests.size(), 2) << "no batch after a failed brief";
    EXPECT_EQ(f.meetings.meeting(m.id)->summary, "Earlier");

    Meeting many = meetingWith({}, f.env.clock.now());
    for (int i = 0; i < 12; ++i)
        many.lines.append({QUuid::createUuid(), Speaker::you, double(i), double(i) + 1,
                           QString(500, QChar(u'a' + i)), std::nullopt});
    EXPECT_FALSE(NotesRun::proofreadPrompt(many, 0, 5).contains("Earlier"));
    const QString tenth = NotesRun::proofreadPrompt(many, 10, 12);
    EXPECT_TRUE(tenth.startsWith("Earlier (context only, don't correct):\nYou: " + QString(500, u'h')));
    EXPECT_EQ(tenth.count("\nYou: "), 3) << "lines 7, 8 and 9 as context";
}

// The address is the user's: a server there that redirects (to another host
// here) gets no transcript followed to where it points, and says so; a reply
// that never ends is given up past its bound. The meeting stays as it was.
TEST(NotesRun, ARedirectIsNotFollowedAndAnEndlessReplyIsGivenUp) {
    LocalHttpServer elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    elsewhere.setHandler([](const HttpRequest&) { return HttpResponse::json(chat({{"title", "Taken"}})); });
    QUrl other = elsewhere.url("/v1/chat/completions");
    other.setHost("localhost");

    struct Case {
        const char* name;
        QString error;
    };
    for (const Case& c : {Case{"redirect", "The local model server sent it to another address, which isn't followed"},
                          Case{"endless", "The local model server's answer was too long"}}) {
        SCOPED_TRACE(c.name);
        const bool redirect = QByteArray(c.name) == "redirect";
        LocalHttpServer server;
        ASSERT_TRUE(server.listen());
        server.setHandler([&](const HttpRequest& r) {
            if (r.path == "/v1/models")
                return HttpResponse::json(R"({"data":[{"id":"small"}]})");
            return HttpResponse{307, {{"Location", other.toEncoded()}}, {}};
        });
        // Chunks of 256 KiB, one each turn of the test's loop, until the
        // client lets go (or far past any bound, the reply still open).
        QList<QPointer<HttpStream>> streams; // each goes with its connection
        qint64 sent = 0;
        server.setStreamHandler([&](const HttpRequest& r, HttpStream* stream) {
            if (redirect || r.path != "/v1/chat/completions")
                return false;
            stream->begin(200, {{"Content-Type", "application/json"}});
            stream->write(R"({"choices":[{"message":{"content":")");
            streams.append(stream);
            return true;
        });
        HttpLanguageModel model([&] { return server.url(); }, [] { return QString(); });
        MeetingsFixture f(&model);
        const Meeting m = meetingWith({"the plan is secret"}, f.env.clock.now());
        f.meetings.save(m);
        f.transcriber.refreshModelAvailability();
        ASSERT_TRUE(spinUntil([&] { return f.transcriber.summariesAvailable(); }));
        f.transcriber.makeNotes(m.id);
        const QByteArray chunk(256 * 1024, 'a');
        ASSERT_TRUE(spinUntil(
            [&] {
                for (const QPointer<HttpStream>& stream : streams)
                    if (stream && stream->isOpen() && sent < 64 * 1024 * 1024) {
                        stream->write(chunk);
                        sent += chunk.size();
                    }
                return f.transcriber.summarizing().isEmpty();
            },
            20000));
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the transcript went where the server pointed";
        ASSERT_FALSE(f.messages.isEmpty());
        EXPECT_EQ(f.messages.last(), "Couldn't summarize: " + c.error);
        if (!redirect) {
            for (const QPointer<HttpStream>& stream : streams)
                EXPECT_FALSE(stream && stream->isOpen());
        }
        const std::optional<Meeting> saved = f.meetings.meeting(m.id);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->lines, m.lines);
        EXPECT_FALSE(saved->summary.has_value());
    }
}

// A fast server's reply used to be buffered whole by Qt before its size was
// looked at: 64 MB were read, however the reply was framed. It is cut where
// it is read, and the server gets no further than the cap and the
// connection's buffers. The availability check reads no body at all.
TEST(NotesRun, AFastServersLongReplyIsCutWhereItIsRead) {
    const QByteArray body = bigChat(64 * 1024 * 1024);
    const QByteArray json = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    struct Case {
        const char* name;
        QByteArray answer;
        bool availability;
    };
    QByteArray chunked = json + "Transfer-Encoding: chunked\r\n\r\n";
    for (qsizetype at = 0; at < body.size(); at += 1024 * 1024) {
        const QByteArray piece = body.mid(at, 1024 * 1024);
        chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    const QByteArray sized = json + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const QByteArray announced = json + "Content-Length: " + QByteArray::number(100 * 1024 * 1024) + "\r\n\r\n" + body;
    const QByteArray unframed = json + "Connection: close\r\n\r\n" + body;
    for (const Case& c : {Case{"chunked", chunked, false}, Case{"sized", sized, false},
                          Case{"announcing 100 MB", announced, false}, Case{"to the end", unframed, false},
                          Case{"availability", sized, true}}) {
        SCOPED_TRACE(c.name);
        FastServer server;
        server.answer = c.answer;
        HttpLanguageModel model([&] { return server.url(); }, [] { return QString(); });
        std::optional<LanguageModel::Answer> answer;
        std::optional<LanguageModel::Availability> availability;
        if (c.availability)
            model.checkAvailability([&](LanguageModel::Availability a) { availability = a; });
        else
            model.respond("Say", "hi", std::nullopt, [&](const LanguageModel::Answer& a) { answer = a; });
        ASSERT_TRUE(spinUntil([&] { return (answer || availability) && server.closed; }, 30000));
        if (c.availability) {
            EXPECT_EQ(*availability, LanguageModel::Availability::available);
        } else {
            EXPECT_FALSE(answer->ok);
            EXPECT_EQ(answer->error, "The local model server's answer was too long");
        }
        EXPECT_LT(server.written, 24 * 1024 * 1024) << "the reply was read far past its bound";
    }
}

// A reply dripped a byte a second never trips the transfer timeout; the
// request's own deadline ends it, with a message that says why.
TEST(NotesRun, AReplyDrippedSlowlyIsGivenUpAtItsDeadline) {
    FastServer server;
    server.drip = true;
    const QByteArray body = R"({"choices":[{"message":{"content":"A long answer, slowly."}}]})";
    server.answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body;
    HttpLanguageModel model([&] { return server.url(); }, [] { return QString(); });
    model.setAnswerDeadline(2500);
    std::optional<LanguageModel::Answer> answer;
    model.respond("Say", "hi", std::nullopt, [&](const LanguageModel::Answer& a) { answer = a; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }, 20000)) << "the drip held the request";
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->error, "The local model server took too long to answer");
    EXPECT_TRUE(spinUntil([&] { return server.closed; }, 5000)) << "the connection was left open";
}

// Read a byte at a time, a reply ends where its framing says: after its
// chunks (with an extension and a trailer) or its length. One cut off
// before its length is no answer.
TEST(NotesRun, AReplyReadAByteAtATimeIsReadWhole) {
    const QByteArray content = R"({"choices":[{"message":{"content":"Cache plan"}}]})";
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n" +
                               QByteArray::number(20, 16) + ";x=y\r\n" + content.left(20) + "\r\n" +
                               QByteArray::number(content.size() - 20, 16) + "\r\n" + content.mid(20) +
                               "\r\n0\r\nX-Trailer: 1\r\n\r\n";
    const QByteArray sized = head + "Content-Length: " + QByteArray::number(content.size()) + "\r\n\r\n" + content;
    for (const QByteArray& answer : {chunked, sized}) {
        FastServer server;
        server.drip = true;
        server.dripMs = 1;
        server.answer = answer;
        HttpLanguageModel model([&] { return server.url(); }, [] { return QString(); });
        std::optional<LanguageModel::Answer> reply;
        model.respond("Say", "hi", std::nullopt, [&](const LanguageModel::Answer& a) { reply = a; });
        ASSERT_TRUE(spinUntil([&] { return reply.has_value(); }, 10000));
        EXPECT_TRUE(reply->ok) << reply->error.toStdString();
        EXPECT_EQ(reply->text, "Cache plan");
    }
    // Cut off before its length: nothing half read is taken.
    FastServer server;
    server.answer = head + "Content-Length: 500\r\n\r\n" + content;
    HttpLanguageModel model([&] { return server.url(); }, [] { return QString(); });
    std::optional<LanguageModel::Answer> reply;
    model.respond("Say", "hi", std::nullopt, [&](const LanguageModel::Answer& a) { reply = a; });
    spinUntil([&] { return server.written > 0; });
    qDeleteAll(server.server.findChildren<QTcpSocket*>());
    ASSERT_TRUE(spinUntil([&] { return reply.has_value(); }, 10000));
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->error, "The local model server isn't answering");
}
