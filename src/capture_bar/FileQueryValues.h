#pragma once

#include <QString>

#include <optional>

// The number readers that the file query's values share.
namespace FileQueryValues {

// A signed decimal integer: an optional sign and digits only.
std::optional<qint64> readInteger(const QString& text);
// Ordinary floating-point text ("5", "1.5", ".5", "2e3"); never infinite or
// not a number, whatever the text spells.
std::optional<double> readNumber(const QString& text);

} // namespace FileQueryValues
