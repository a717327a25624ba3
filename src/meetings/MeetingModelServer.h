#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class UserDefaults;

// The local model server that writes meeting notes, titles and action items
// and proofreads transcripts: any server speaking the chat-completions API
// of llama.cpp's server. Its address and model are user defaults, read at
// each request, so a change applies to the next one.
class MeetingModelServer : public QObject {
    Q_OBJECT
public:
    static QString addressKey() { return QStringLiteral("meetingModelServer"); }
    static QString modelKey() { return QStringLiteral("meetingModel"); }
    static QString defaultAddress() { return QStringLiteral("http://127.0.0.1:8080"); }

    // The stored address when it is one, else the default.
    static QUrl addressIn(const UserDefaults& defaults);
    // The model to ask for; empty: the server's own.
    static QString modelIn(const UserDefaults& defaults);
    // `text` as an address: http or https with a host; none otherwise.
    static std::optional<QUrl> parse(const QString& text);

    explicit MeetingModelServer(UserDefaults& defaults, QObject* parent = nullptr);
    QUrl address() const { return addressIn(defaults_); }
    // Stores `text` (trimmed) as the address; empty goes back to the default.
    // False, and nothing stored, when it is not an address.
    bool setAddress(const QString& text);
    // The address names another computer, which the transcripts then go to.
    bool remote() const;

Q_SIGNALS:
    void changed();

private:
    UserDefaults& defaults_;
};
