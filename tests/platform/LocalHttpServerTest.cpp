/*
 * Tests the local HTTP server with a real network client over its URL. A plain handler answers
 * with a whole response, while a stream handler may claim a request first and keep its stream to
 * write to later. Everything runs through the event loop, so each wait has to spin it until the
 * client has seen the effect.
 */
#include "support/LocalHttpServer.h"
#include "support/WidgetTesting.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

// The server the web-service tests play their services with.
namespace {

using widgettest::spinUntil;

// Takes ownership of the reply and spins for up to 5 seconds. A timeout is not reported here; the
// caller's checks then see an unfinished reply.
std::unique_ptr<QNetworkReply> finished(QNetworkReply* reply) {
    spinUntil([reply] { return reply->isFinished(); }, 5000);
    return std::unique_ptr<QNetworkReply>(reply);
}

TEST(LocalHttpServer, AnswersRequestsAndKeepsThem) {
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    server.setHandler([](const HttpRequest& request) {
        if (request.path == "/busy")
            return HttpResponse{503, {{"Retry-After", "2"}}, "later"};
        // For the POST below, body "abc" and q=x give {"got":"abcx"}, so one comparison covers
        // both body and query.
        return HttpResponse::json("{\"got\":\"" + request.body + request.query.queryItemValue("q").toUtf8() + "\"}");
    });
    QNetworkAccessManager network;
    QNetworkRequest post(server.url("/echo?q=x"));
    post.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    post.setRawHeader("X-Key", "k1");
    auto reply = finished(network.post(post, QByteArray("abc")));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), "{\"got\":\"abcx\"}");
    auto busy = finished(network.get(QNetworkRequest(server.url("/busy"))));
    EXPECT_EQ(busy->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    EXPECT_EQ(busy->rawHeader("Retry-After"), "2");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].method, "POST");
    // Sent as X-Key and looked up as X-KEY: header names match whatever their case.
    EXPECT_EQ(server.requests()[0].header("X-KEY"), "k1");
}

TEST(LocalHttpServer, StreamsAndDrops) {
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    HttpStream* open = nullptr;
    server.setStreamHandler([&](const HttpRequest& request, HttpStream* stream) {
        // Returning false leaves the request to the plain handler, as happens to /other below.
        if (request.path != "/stream")
            return false;
        stream->begin(200, {{"Content-Type", "application/x-ndjson"}});
        open = stream;
        return true;
    });
    // The status is 200, yet with the last field true the client must get an error instead of an
    // answer.
    server.setHandler([](const HttpRequest&) { return HttpResponse{200, {}, {}, 0, true}; });
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(server.url("/stream")));
    ASSERT_TRUE(spinUntil([&] { return open != nullptr; }, 5000));
    open->write("{\"a\":1}\n");
    // The data must arrive while the response is still open, not only once it ends.
    ASSERT_TRUE(spinUntil([&] { return reply->bytesAvailable() > 0; }, 5000));
    EXPECT_EQ(reply->readAll(), "{\"a\":1}\n");
    open->drop();
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }, 5000));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    delete reply;

    auto dropped = finished(network.get(QNetworkRequest(server.url("/other"))));
    EXPECT_NE(dropped->error(), QNetworkReply::NoError);
}

} // namespace
