/*
 * Switches the process-wide zone and locale on construction and puts TZ and the default locale
 * back on destruction.
 */
#include "support/ScopedCalendar.h"

#include <ctime>
#include <stdexcept>

ScopedCalendar::ScopedCalendar(const QByteArray& zoneId, const QString& localeName)
    : oldTz_(qgetenv("TZ")), hadTz_(qEnvironmentVariableIsSet("TZ")), oldLocale_(QLocale()) {
    QTimeZone zone(zoneId);
    // Checked before anything global changes, because a constructor that throws gets no destructor
    // call to undo it.
    if (!zone.isValid())
        throw std::runtime_error("unknown time zone " + zoneId.toStdString());
    qputenv("TZ", zoneId);
    tzset();
    QLocale locale(localeName);
    QLocale::setDefault(locale);
    Calendar::setCurrentOverride(Calendar(zone, locale));
}

ScopedCalendar::~ScopedCalendar() {
    Calendar::setCurrentOverride(std::nullopt);
    QLocale::setDefault(oldLocale_);
    // A TZ that was unset must not come back as an empty one.
    if (hadTz_)
        qputenv("TZ", oldTz_);
    else
        qunsetenv("TZ");
    tzset();
}
