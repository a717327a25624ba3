#pragma once

#include "model/ClipItem.h"
#include "model/CustomReminder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QObject;

// The live state and operations of the other features that the bar lists and
// performs, filled by the application. An unset function reads as nothing,
// off or idle, and an unset operation does nothing.
struct CaptureSources {
    enum class Recorder { countdown, idle, recording, paused, saving };
    enum class Transcriber { preparing, idle, live, finishing };

    // A saved login; its password never reaches the bar.
    struct Login {
        QUuid id;
        QString title;
        QString website;
        QString username;
        std::optional<QDateTime> lastFilledAt;
        bool operator==(const Login&) const = default;
    };

    struct Message {
        enum class Kind { join, here, leave, reset, rekey, chat, notch, react, part, room, sync };
        Kind kind = Kind::chat;
        QString from;
        QString name;
        QString text;
    };

    struct Topic {
        QString id;
        QString name;
        int members = 0;
        QList<Message> messages;
        int unread = 0;
        std::optional<bool> removed;
    };

    // The clipboard history: the clippings matching a query in the history's
    // order (all for the empty query), and how many there are.
    std::function<QList<ClipItem>(const QString& query)> clips;
    std::function<qsizetype()> clipCount;
    // Puts the clipping on the clipboard and moves it to the top.
    std::function<bool(const ClipItem&)> copyClip;
    std::function<void(const QUuid&)> togglePin;

    std::function<Recorder()> recorder;
    std::function<Transcriber()> transcriber;
    std::function<void()> toggleRecording;
    std::function<void()> toggleTranscription;

    std::function<bool()> vaultHasFile;
    std::function<bool()> vaultUnlocked;
    std::function<QList<Login>()> logins;
    // Unlocks, then runs the continuation.
    std::function<void(std::function<void()>)> unlockVault;
    // Types the user name, a Tab and the password into the window `target`.
    std::function<void(const Login&, std::optional<quint64> target)> fill;

    std::function<bool()> messagingOn;
    std::function<QList<Topic>()> topics;
    std::function<QString()> myID;
    std::function<void(const QString& text, bool notch, const QString& topic)> send;

    // Saves a reminder the bar made.
    std::function<void(const CustomReminder&)> saveReminder;
    std::function<void()> showAffirmation;
    // Opens the notch on the tab with that raw name.
    std::function<void(const QString& tab)> openTab;
    std::function<void(const QString& text)> toast;

    // Where web searches go; "/search?q=" is appended.
    QString webSearchBase = QStringLiteral("https://www.google.com");

    // Connects `changed` to every change of the models above, for the
    // receiver's lifetime.
    std::function<void(QObject* receiver, const std::function<void()>& changed)> watch;
};
