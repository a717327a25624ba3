#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Answers gnome-keyring's own prompt (gcr-prompter, on the test's display)
// after `seconds`, as the user at the display would, with xdotool commands.
// For tests run by tests/support/with-secret-service.sh --fresh.
class KeyringPromptAnswer {
public:
    KeyringPromptAnswer(int seconds, const QString& keys) {
        process_.start(QStringLiteral("bash"),
                       {QStringLiteral("-c"),
                        QStringLiteral("sleep %1; xdotool search --sync --onlyvisible --class gcr-prompter "
                                       ">/dev/null && %2")
                            .arg(seconds)
                            .arg(keys)});
    }
    ~KeyringPromptAnswer() {
        if (!process_.waitForFinished(20000))
            process_.kill();
    }
    KeyringPromptAnswer(const KeyringPromptAnswer&) = delete;
    KeyringPromptAnswer& operator=(const KeyringPromptAnswer&) = delete;

    bool started() { return process_.waitForStarted(); }

    // The new keyring's password, typed twice, then Continue.
    static QString newPassword() {
        return QStringLiteral("xdotool type --delay 30 'pw-one' && xdotool key Tab && "
                              "xdotool type --delay 30 'pw-one' && xdotool key Return");
    }
    static QString cancel() { return QStringLiteral("xdotool key Escape"); }

    static bool freshKeyring() { return qEnvironmentVariable("TALLYO_TEST_FRESH_KEYRING") == u"1"; }

private:
    QProcess process_;
};
