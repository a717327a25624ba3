#include "platform/linux/HttpLanguageModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

// The address is the user's: a server there that redirects would have the
// transcript posted to wherever it names, so no redirect is followed.
void stayAtTheAddress(QNetworkRequest& request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
}

bool redirected(int status) {
    return status >= 300 && status < 400;
}

} // namespace

HttpLanguageModel::HttpLanguageModel(std::function<QUrl()> address, std::function<QString()> model,
                                     QObject* parent)
    : LanguageModel(parent), address_(std::move(address)), model_(std::move(model)) {}

QUrl HttpLanguageModel::endpoint(const QString& path) const {
    QUrl url = address_();
    QString base = url.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

void HttpLanguageModel::checkAvailability(std::function<void(Availability)> done) {
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(endpoint(QStringLiteral("/v1/models")));
    request.setTransferTimeout(3000);
    stayAtTheAddress(request);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && !redirected(status)) {
            done(Availability::available);
        } else if (status == 503) {
            done(Availability::notReady); // the server is still loading its model
        } else if (status == 0) {
            done(Availability::notEnabled); // nothing answers at the address
        } else {
            done(Availability::unavailable);
        }
    });
}

void HttpLanguageModel::respond(const QString& instructions, const QString& prompt,
                                const std::optional<QJsonObject>& schema, Done done) {
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QJsonArray messages{QJsonObject{{"role", "system"}, {"content", instructions}}};
    QJsonObject body{{"stream", false}};
    if (const QString model = model_(); !model.isEmpty())
        body.insert("model", model);
    if (schema) {
        // The schema goes into the conversation too, as the model is asked to
        // follow it, and into the response format that enforces it.
        messages.append(QJsonObject{
            {"role", "system"},
            {"content", QString(QStringLiteral("Answer with one JSON object of this schema:\n") +
                                QString::fromUtf8(QJsonDocument(*schema).toJson(QJsonDocument::Compact)))}});
        body.insert("response_format",
                    QJsonObject{{"type", "json_schema"},
                                {"json_schema",
                                 QJsonObject{{"name", "answer"}, {"strict", true}, {"schema", *schema}}}});
    }
    messages.append(QJsonObject{{"role", "user"}, {"content", prompt}});
    body.insert("messages", messages);
    QNetworkRequest request(endpoint(QStringLiteral("/v1/chat/completions")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(300000);
    stayAtTheAddress(request);
    QNetworkReply* reply = network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    const bool structured = schema.has_value();
    // A reply is read whole before it is parsed: one that grows past any
    // answer's size is cut off rather than held in memory.
    auto tooLong = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLong](qint64 received, qint64 total) {
        if (!*tooLong && (received > maxReplyBytes || total > maxReplyBytes)) {
            *tooLong = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, structured, tooLong, done = std::move(done)] {
        reply->deleteLater();
        Answer answer;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLong) {
            answer.error = QStringLiteral("The local model server's answer was too long");
            done(answer);
            return;
        }
        if (redirected(status)) {
            answer.error =
                QStringLiteral("The local model server sent it to another address, which isn't followed");
            done(answer);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            answer.error =
                status == 0
                    ? QStringLiteral("The local model server isn't answering")
                    : QString(QStringLiteral("The local model server answered ") + QString::number(status));
            done(answer);
            return;
        }
        done(readAnswer(reply->readAll(), structured));
    });
}

LanguageModel::Answer HttpLanguageModel::readAnswer(const QByteArray& bytes, bool structured) {
    Answer answer;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QJsonArray choices = object.value("choices").toArray();
    const QJsonValue content =
        choices.isEmpty() ? QJsonValue()
                          : choices.first().toObject().value("message").toObject().value("content");
    if (!content.isString()) {
        answer.error = QStringLiteral("The model's answer could not be read");
        return answer;
    }
    answer.text = content.toString();
    if (structured) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(answer.text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            answer.error = QStringLiteral("The model's answer could not be read");
            return answer;
        }
        answer.object = document.object();
    }
    answer.ok = true;
    return answer;
}

std::unique_ptr<LanguageModel> LanguageModel::overHttp(std::function<QUrl()> address,
                                                       std::function<QString()> model) {
    return std::make_unique<HttpLanguageModel>(std::move(address), std::move(model));
}
