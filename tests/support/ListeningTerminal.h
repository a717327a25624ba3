#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// A terminal (foot, a Wayland client) that appends each line typed into it
// to a file, so a test can tell which keys reached a Wayland window.
class ListeningTerminal {
public:
    explicit ListeningTerminal(const QString& received) : received_(received) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start("foot", {"--title=terminal", "sh", "-c",
                                QStringLiteral("while read l; do echo \"$l\" >> '%1'; done").arg(received)});
    }
    ~ListeningTerminal() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    ListeningTerminal(const ListeningTerminal&) = delete;
    ListeningTerminal& operator=(const ListeningTerminal&) = delete;

    bool started() { return process_.waitForStarted(5000); }
    qint64 processId() const { return process_.processId(); }

    // The lines it heard, in order.
    QStringList heard() const {
        QFile f(received_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

private:
    QString received_;
    QProcess process_;
};
