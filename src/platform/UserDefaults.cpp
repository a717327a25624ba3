/*
 * Reads a flag through object(), converting any stored type with QVariant::toBool().
 */
#include "platform/UserDefaults.h"

bool UserDefaults::boolValue(const QString& key) const {
    const std::optional<QVariant> value = object(key);
    return value && value->toBool();
}
