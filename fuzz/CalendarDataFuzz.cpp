#include "FuzzSupport.h"

#include "platform/Calendar.h"
#include "platform/linux/desktop/EdsOccurrence.h"

#include <QTimeZone>

#include <libecal/libecal.h>

namespace {

struct Collect {
    const Calendar* calendar;
    ICalTimezone* zone;
    int count = 0;
};

// Every occurrence the store would hand over, read as ours: it ends no
// earlier than it starts, and a timed one is a real moment.
gboolean addInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data, GCancellable*,
                     GError**) {
    auto& c = *static_cast<Collect*>(data);
    const CalendarOccurrence o = eds::occurrence(component, start, end, *c.calendar, c.zone, QStringLiteral("cal"));
    FUZZ_CHECK(!(o.end < o.start));
    if (!o.allDay)
        FUZZ_CHECK(o.start.isValid());
    FUZZ_CHECK(o.eventId.isEmpty() || o.eventId.startsWith(QStringLiteral("cal/")));
    // A rule that repeats every second is not walked to its end here.
    return ++c.count < 500;
}

} // namespace

// An event as a calendar program stored it (iCalendar text), expanded over a
// week the way the store expands it for the notch's agenda; the first line
// is also read as a calendar's colour.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    eds::normalizedColor(text.left(text.indexOf('\n')).constData());
    ICalComponent* parsed = i_cal_component_new_from_string(text.constData());
    if (!parsed)
        return 0;
    static const Calendar calendar(QTimeZone("Europe/Berlin"), QLocale::c());
    ICalTimezone* zone = i_cal_timezone_get_builtin_timezone("Europe/Berlin");
    ICalTime* from = i_cal_time_new_from_timet_with_zone(1766880000, FALSE, i_cal_timezone_get_utc_timezone());
    ICalTime* to = i_cal_time_new_from_timet_with_zone(1766880000 + 7 * 86400, FALSE, i_cal_timezone_get_utc_timezone());
    const auto expand = [&](ICalComponent* event) {
        Collect collect{&calendar, zone};
        e_cal_recur_generate_instances_sync(event, from, to, addInstance, &collect, nullptr, nullptr, zone, nullptr,
                                            nullptr);
    };
    if (i_cal_component_isa(parsed) == I_CAL_VEVENT_COMPONENT) {
        expand(parsed);
    } else {
        for (ICalComponent* event = i_cal_component_get_first_component(parsed, I_CAL_VEVENT_COMPONENT); event;
             event = i_cal_component_get_next_component(parsed, I_CAL_VEVENT_COMPONENT)) {
            expand(event);
            g_object_unref(event);
        }
    }
    g_object_unref(from);
    g_object_unref(to);
    g_object_unref(parsed);
    return 0;
}
