#pragma once

#include "platform/LanguageModel.h"

#include <QUrl>

// A local model server's chat endpoint (llama.cpp's server, Ollama): a
// JSON-schema response format for structured answers.
class HttpLanguageModel final : public LanguageModel {
    Q_OBJECT
public:
    // Read at each request, so a changed setting applies at once.
    HttpLanguageModel(std::function<QUrl()> address, std::function<QString()> model,
                      QObject* parent = nullptr);

    // Far above any summary or correction: a longer reply is given up.
    static constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;
    // The availability check's whole time, headers included.
    static constexpr int availabilityDeadlineMs = 5000;
    // How long one answer may take, from the request to its last byte.
    void setAnswerDeadline(int ms) { answerDeadlineMs_ = ms; }

    void checkAvailability(std::function<void(Availability)> done) override;
    void respond(const QString& instructions, const QString& prompt, const std::optional<QJsonObject>& schema,
                 Done done) override;

    // A chat completion's reply body: its message's content, and with
    // `structured` that content read as one JSON object.
    static Answer readAnswer(const QByteArray& bytes, bool structured);

private:
    QUrl endpoint(const QString& path) const;

    std::function<QUrl()> address_;
    std::function<QString()> model_;
    int answerDeadlineMs_ = answerDeadlineSeconds * 1000;
};
