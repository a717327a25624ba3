#include "app/App.h"

#include "platform/Bundle.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "ui/Theme.h"

namespace {

const QString migratedKey = QStringLiteral("migratedFromJorv");
const QString earlierDomain = QStringLiteral("app.jorv.mac");
const QString migratingIdentifier = QStringLiteral("app.tallyo.mac");

} // namespace

bool handlesUnregisterArgument(const QStringList& arguments, LoginItem& loginItem) {
    if (!arguments.contains(QLatin1String(unregisterLoginItemArgument)))
        return false;
    loginItem.unregisterItem();
    return true;
}

void migrateDefaultsFromJorv() {
    migrateDefaultsFromJorv(UserDefaults::standard(), Bundle::identifier());
}

void migrateDefaultsFromJorv(UserDefaults& defaults, const std::optional<QString>& bundleIdentifier) {
    // A development build under another identifier never migrates.
    if (!bundleIdentifier || *bundleIdentifier != migratingIdentifier)
        return;
    if (defaults.boolValue(migratedKey))
        return;
    const QVariantMap old = defaults.persistentDomain(earlierDomain);
    for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
        if (!defaults.object(it.key()))
            defaults.setObject(it.key(), it.value());
    }
    // Also with no earlier domain: the copy runs at most once.
    defaults.setBool(migratedKey, true);
}

void applyAppearance(QApplication& app) {
    Theme::applyDarkStyle(app);
}
