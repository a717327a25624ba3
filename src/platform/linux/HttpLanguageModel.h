#pragma once

#include "platform/LanguageModel.h"

#include <QNetworkAccessManager>
#include <QUrl>

// A local model server's chat endpoint (llama.cpp's server, Ollama): a
// JSON-schema response format for structured answers.
class HttpLanguageModel final : public LanguageModel {
    Q_OBJECT
public:
    // Read at each request, so a changed setting applies at once.
    HttpLanguageModel(std::function<QUrl()> address, std::function<QString()> model,
                      QObject* parent = nullptr);

    void checkAvailability(std::function<void(Availability)> done) override;
    void respond(const QString& instructions, const QString& prompt, const std::optional<QJsonObject>& schema,
                 Done done) override;

private:
    QUrl endpoint(const QString& path) const;

    std::function<QUrl()> address_;
    std::function<QString()> model_;
    QNetworkAccessManager* network_ = nullptr;
};
