#include "platform/Calendars.h"

bool CalendarOccurrence::overlaps(const QDateTime& windowStart, const QDateTime& windowEnd) const {
    if (start >= windowEnd)
        return false;
    return end > windowStart || (end == start && start >= windowStart);
}
