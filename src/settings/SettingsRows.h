#pragma once

#include "ui/SettingsRows.h"

#include <QString>

// `text` without the spaces and tabs at either end; line breaks stay. The
// rule of the typed names (categories, the user's).
QString trimmedBlanks(const QString& text);
