/*
 * Lists paired, reachable devices and shares a file with one by running kdeconnect-cli once per
 * request. Each request starts its own QProcess, which deletes itself when it ends, and the answer
 * arrives through the callback. When the client is missing or the arguments are refused the
 * callback runs before the method returns; otherwise it runs later from the event loop, so callers
 * must cope with both. No state is kept between calls.
 */
#include "platform/DeviceShare.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {

// KDE Connect's command-line client, found on PATH at each call so an install
// or removal while the program runs is seen.
class KdeConnectShare final : public DeviceShare {
public:
    bool installed() override { return !program().isEmpty(); }

    void devices(std::function<void(QList<Device>)> done) override {
        const QString cli = program();
        if (cli.isEmpty()) {
            done({});
            return;
        }
        auto* process = new QProcess();
        // Handles every run that started, crashed ones included: a crash or a non-zero exit code
        // gives an empty list, the same answer as no devices.
        QObject::connect(process, &QProcess::finished, process,
                         [process, done](int code, QProcess::ExitStatus status) {
                             QList<Device> list;
                             if (status == QProcess::NormalExit && code == 0)
                                 list = parse(process->readAllStandardOutput());
                             process->deleteLater();
                             done(list);
                         });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, done](QProcess::ProcessError e) {
                             // A crash raises this signal and finished as well, so answering here
                             // too would call done twice. Only a failed start has no finished
                             // signal to follow.
                             if (e != QProcess::FailedToStart)
                                 return;
                             process->deleteLater();
                             done({});
                         });
        process->start(cli, {QStringLiteral("--list-available"), QStringLiteral("--id-name-only")});
    }

    void send(const QString& path, const QString& deviceId, std::function<void(bool)> done) override {
        const QString cli = program();
        // An id is one word; anything else would be read as more arguments.
        if (cli.isEmpty() || deviceId.isEmpty() || deviceId.startsWith(u'-') || deviceId.contains(u' ')) {
            done(false);
            return;
        }
        auto* process = new QProcess();
        // Success is the client's own exit code 0.
        QObject::connect(process, &QProcess::finished, process,
                         [process, done](int code, QProcess::ExitStatus status) {
                             process->deleteLater();
                             done(status == QProcess::NormalExit && code == 0);
                         });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, done](QProcess::ProcessError e) {
                             if (e != QProcess::FailedToStart)
                                 return;
                             process->deleteLater();
                             done(false);
                         });
        // Absolute, so a file named "-x" is never taken for an option.
        process->start(cli, {QStringLiteral("--share"), QFileInfo(path).absoluteFilePath(),
                             QStringLiteral("--device"), deviceId});
    }

    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("kdeconnect-cli")); }

    // One device a line: its id, a space, its name.
    static QList<Device> parse(const QByteArray& output) {
        QList<Device> list;
        for (const QString& raw : QString::fromUtf8(output).split(u'\n')) {
            // Trimming turns the piece after the last newline into an empty id, which is skipped
            // below.
            const QString line = raw.trimmed();
            const qsizetype space = line.indexOf(u' ');
            const QString id = space < 0 ? line : line.left(space);
            if (id.isEmpty())
                continue;
            // "a1b2 My Phone" gives id "a1b2" and name "My Phone", since only the first space
            // splits. A lone "a1b2" serves as its own name.
            const QString name = space < 0 ? id : line.mid(space + 1).trimmed();
            list.append({id, name.isEmpty() ? id : name});
        }
        return list;
    }
};

} // namespace

DeviceShare& DeviceShare::system() {
    static KdeConnectShare share;
    return share;
}
