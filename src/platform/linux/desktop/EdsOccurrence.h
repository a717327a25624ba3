#pragma once

#include "platform/Calendars.h"

#include <QString>

typedef struct _ICalComponent ICalComponent;
typedef struct _ICalTime ICalTime;
typedef struct _ICalTimezone ICalTimezone;
class Calendar;

// What the calendar store hands over, read into ours: an event's occurrence
// and a calendar's colour.
namespace eds {

// A calendar's colour as "#rrggbb": EDS keeps what the writing program gave,
// "#rrggbb" from Evolution, "rgb(r,g,b)" or "rgba(...)" from GNOME Calendar.
QString normalizedColor(const char* text);

// One occurrence of `component` from `start` to `end` (none: no length).
// Floating times are in `zone`, all-day ones start at `calendar`'s midnight.
CalendarOccurrence occurrence(ICalComponent* component, ICalTime* start, ICalTime* end, const Calendar& calendar,
                              ICalTimezone* zone, const QString& calendarId);

} // namespace eds
