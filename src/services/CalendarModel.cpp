#include "services/CalendarModel.h"

#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "ui/Colors.h"
#include "ui/Theme.h"

#include <QGuiApplication>
#include <QHash>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <memory>

QString CalEvent::occurrenceId(const QString& eventId, const QDateTime& start) {
    const QString identifier =
        eventId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : eventId;
    // Shortest round-trip text in plain notation; a whole number ends in ".0".
    char buffer[64];
    const double seconds = double(start.toMSecsSinceEpoch()) / 1000.0;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString number = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!number.contains(QLatin1Char('.')))
        number += QStringLiteral(".0");
    return identifier + QLatin1Char('-') + number;
}

CalendarAccessNotice& CalendarAccessNotice::shared() {
    static CalendarAccessNotice notice;
    return notice;
}

CalendarModel::CalendarModel(Calendars& calendars, const Clock& clock, QObject* parent)
    : QObject(parent), calendars_(calendars), clock_(clock), access_(currentAccess(calendars)) {
    connect(&calendars_, &Calendars::changed, this, [this] { refresh(); });
    connect(&calendars_, &Calendars::probed, this, &CalendarModel::rederiveAccess);
    connect(&calendars_, &Calendars::fetched, this, &CalendarModel::loaded);
    connect(&calendars_, &Calendars::fetchFailed, this, [this](quint64 request) {
        if (request == latest_)
            latest_ = 0;
    });
    connect(&CalendarAccessNotice::shared(), &CalendarAccessNotice::posted, this,
            &CalendarModel::rederiveAccess);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationDidBecomeActive();
        });
    }
    // The store answers asynchronously; until then access stays as it was.
    if (access_ == Access::unknown)
        calendars_.probe();
}

CalendarModel::Access CalendarModel::currentAccess(const Calendars& calendars) {
    switch (calendars.access()) {
    case Calendars::Access::granted:
        return Access::granted;
    case Calendars::Access::denied:
        return Access::denied;
    case Calendars::Access::unknown:
        break;
    }
    return Access::unknown;
}

void CalendarModel::requestFullAccess(Calendars& calendars, std::function<void(bool)> done) {
    // There is no permission to grant: the request asks the store whether it
    // answers now (starting it where the bus can).
    // Only the next answer belongs to this request.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(&calendars, &Calendars::probed, &calendars, [connection, &calendars, done = std::move(done)] {
            QObject::disconnect(*connection);
            const bool granted = calendars.access() == Calendars::Access::granted;
            CalendarAccessNotice::shared().post();
            if (done)
                done(granted);
        });
    calendars.probe();
}

void CalendarModel::openPrivacySettings(Calendars& calendars) {
    calendars.openSettings();
}

QColor CalendarModel::systemBlue() {
    return Theme::accent;
}

void CalendarModel::requestAccess() {
    requestFullAccess(calendars_);
}

void CalendarModel::refresh(std::optional<bool> weekly) {
    if (weekly)
        weekly_ = *weekly;
    if (access_ != Access::granted)
        return;
    const Calendar cal = Calendar::current();
    const QDateTime now = clock_.now();
    const QDate today = cal.date(now);
    latest_ = calendars_.fetch(cal.startOfDay(today), cal.startOfDay(today.addDays(weekly_ ? 7 : 1)));
}

void CalendarModel::applicationDidBecomeActive() {
    calendars_.probe();
}

void CalendarModel::rederiveAccess() {
    const Access now = currentAccess(calendars_);
    if (now != access_) {
        access_ = now;
        Q_EMIT accessChanged();
    }
    refresh();
}

void CalendarModel::loaded(quint64 request, const CalendarSnapshot& snapshot) {
    // An older load that finished late must not overwrite a newer one.
    if (request != latest_)
        return;
    latest_ = 0;
    if (access_ != Access::granted)
        return;
    QHash<QString, QColor> colors;
    for (const CalendarInfo& calendar : snapshot.calendars) {
        if (!calendar.colorHex.isEmpty())
            colors.insert(calendar.id, colorFromHex(calendar.colorHex));
    }
    QList<CalendarOccurrence> occurrences = snapshot.occurrences;
    std::stable_sort(
        occurrences.begin(), occurrences.end(),
        [](const CalendarOccurrence& a, const CalendarOccurrence& b) { return a.start < b.start; });
    QList<CalEvent> events;
    events.reserve(occurrences.size());
    for (const CalendarOccurrence& o : std::as_const(occurrences)) {
        events.append(CalEvent{
            .id = CalEvent::occurrenceId(o.eventId, o.start),
            .title = o.title.value_or(QStringLiteral("Untitled")),
            .start = o.start,
            .end = o.end,
            .allDay = o.allDay,
            .color = colors.value(o.calendarId, systemBlue()),
        });
    }
    if (events == events_)
        return;
    events_ = std::move(events);
    Q_EMIT eventsChanged();
}
