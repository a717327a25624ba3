#pragma once

#include "platform/LoginItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Starting at login through an XDG autostart entry: "tallyo.desktop" in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset), whose Exec line
// names the running program: "tallyo" when that name on PATH is this program,
// else its absolute path. The entries we write are marked as ours; another
// program's entry by that name, or a link there, is never rewritten or removed.
class XdgAutostartLoginItem final : public LoginItem {
public:
    // The program to start; nothing means the running executable, by the
    // name launchCommand gives it.
    explicit XdgAutostartLoginItem(std::optional<QString> program = std::nullopt);

    bool registerItem() override;
    bool unregisterItem() override;
    Status status() const override;
    bool repairItem() override;

    // "tallyo" when PATH finds that name and it is `executable`, else
    // `executable` itself.
    static QString launchCommand(const QString& executable);
    // The file a launcher would run for an Exec program: a bare name is
    // looked up on PATH; empty when nothing is found.
    static QString resolvedProgram(const QString& program);

    // The entry's path, from the environment at the moment of the call.
    QString entryPath() const;
    QString program() const;

    // The Exec value that runs exactly this program with no arguments, quoted
    // and escaped the way desktop launchers read Exec lines.
    static QString execValue(const QString& program);
    // The arguments of an Exec value (quotes and escapes undone); nothing when
    // it is malformed.
    static std::optional<QStringList> execArguments(const QString& value);
    // The whole entry that starts `program` at login, marked as ours, with a
    // TryExec so that it starts nothing once the program is gone.
    static QByteArray entryText(const QString& program);
    // The program an entry starts at login; nothing when the entry is
    // switched off or its Exec line is missing or malformed.
    static std::optional<QString> entryProgram(const QByteArray& entry);

private:
    std::optional<QString> program_;
};
