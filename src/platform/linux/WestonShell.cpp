/*
 * Works out where weston's panel sits from weston's command line and the text of its
 * configuration. configArgument() names the file and panelPosition() parses the text; neither
 * opens a file, so the caller does the reading in between. In both, a later setting replaces an
 * earlier one.
 */
#include "platform/linux/WestonShell.h"

namespace westonshell {

std::optional<QString> configArgument(const QStringList& arguments) {
    std::optional<QString> config;
    // The separate form steps the index past its value, so that a file name is not taken for an
    // option. The joined form -c/etc/w.ini gives /etc/w.ini, and a trailing -c without a value
    // changes nothing.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1StringView("--no-config"))
            config = QString();
        else if (argument.startsWith(QLatin1StringView("--config=")))
            config = argument.mid(9);
        else if ((argument == QLatin1StringView("-c") || argument == QLatin1StringView("--config")) &&
                 i + 1 < arguments.size())
            config = arguments[++i];
        else if (argument.startsWith(QLatin1StringView("-c")) && argument.size() > 2 && !argument.startsWith(u"--"))
            config = argument.mid(2);
    }
    return config;
}

QString panelPosition(const QByteArray& ini, const QString& shellArgument) {
    QString section;
    QString position = QStringLiteral("top");
    QString shell = shellArgument;
    for (const QByteArray& raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // A shell named on the command line wins: [core] shell counts only when shellArgument is
        // empty.
        if (section == QLatin1StringView("shell") && key == QLatin1StringView("panel-position"))
            position = value;
        else if (section == QLatin1StringView("core") && key == QLatin1StringView("shell") && shellArgument.isEmpty())
            shell = value;
    }
    // Only the desktop shell has the panel; the kiosk and fullscreen shells
    // have none.
    if (!shell.isEmpty() && shell != QLatin1StringView("desktop-shell.so") &&
        shell != QLatin1StringView("desktop"))
        return QStringLiteral("none");
    return position;
}

} // namespace westonshell
