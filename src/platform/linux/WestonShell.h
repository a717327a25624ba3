#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What weston's desktop shell does with the top of the screen, from weston's
// own configuration (weston.ini), read as weston reads it.
namespace westonshell {

// The height weston 10's shell gives its panel, in pixels.
constexpr int panelHeight = 32;

// The configuration file weston's command line names: the path of
// --config=FILE, -c FILE or --config FILE, empty for --no-config, nothing when
// it names none (weston then looks in the usual places).
std::optional<QString> configArgument(const QStringList& arguments);

// Where the panel of weston's desktop shell sits by `ini`'s [shell]
// panel-position ("top", "bottom", "left", "right"; top when unset), or
// "none" when the configuration asks for no panel or for another shell
// ([core] shell=, or `shellArgument` from --shell=).
QString panelPosition(const QByteArray& ini, const QString& shellArgument = {});

} // namespace westonshell
