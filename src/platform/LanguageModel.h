#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// A language model that answers on this computer, with structured output.
class LanguageModel : public QObject {
    Q_OBJECT
public:
    enum class Availability { available, notEnabled, notReady, unavailable };
    struct Answer {
        bool ok = false;
        QString text;       // the plain answer
        QJsonObject object; // the structured answer, when a schema was given
        QString error;      // why it failed
    };
    using Done = std::function<void(const Answer&)>;
    // One answer that takes longer than this is given up (a model on this
    // computer writes a summary well within it).
    static constexpr int answerDeadlineSeconds = 600;

    using QObject::QObject;
    ~LanguageModel() override = default;

    // Answered later, on the calling thread.
    virtual void checkAvailability(std::function<void(Availability)> done) = 0;
    // One fresh conversation: the instructions, then the prompt; with a
    // schema the answer is an object of that schema.
    virtual void respond(const QString& instructions, const QString& prompt,
                         const std::optional<QJsonObject>& schema, Done done) = 0;

    // A local model server's HTTP API at `address` (read at each request).
    static std::unique_ptr<LanguageModel> overHttp(std::function<QUrl()> address,
                                                   std::function<QString()> model);
};
