#include "platform/TerminalLauncher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

class ScriptTerminal final : public TerminalLauncher {
public:
    bool openScript(const QString& path) override {
        // Each terminal's own way to run one program; the path is one
        // argument, never part of a shell line.
        const QList<QPair<QString, QStringList>> terminals{
            {QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e"), path}},
            {QStringLiteral("gnome-terminal"), {QStringLiteral("--"), path}},
            {QStringLiteral("konsole"), {QStringLiteral("-e"), path}},
            {QStringLiteral("xterm"), {QStringLiteral("-e"), path}},
        };
        for (const auto& [name, arguments] : terminals) {
            const QString program = QStandardPaths::findExecutable(name);
            if (program.isEmpty())
                continue;
            // The terminal lives as long as the user keeps it open: it is
            // started on its own, not waited for.
            if (QProcess::startDetached(program, arguments))
                return true;
        }
        return false;
    }
};

} // namespace

TerminalLauncher& TerminalLauncher::system() {
    static ScriptTerminal terminal;
    return terminal;
}
