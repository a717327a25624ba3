/*
 * Connects to Evolution Data Server's built-in personal calendar on construction and writes events
 * and a colour into it with blocking calls. Construction can stop half way, so a test checks
 * ready() first and finds the reason in message(). The registry, source and client are references
 * held until destruction.
 */
#pragma once

#include <QString>

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <gtest/gtest.h>

#include <string>

// A test's own writer of the built-in personal calendar of the calendar
// store the test runs against (tests/support/with-evolution-data-server.sh),
// through the library directly.
class PersonalCalendar {
public:
    PersonalCalendar() {
        GError* error = nullptr;
        // Each step needs the one before it, and a failure returns early with the later pointers
        // still null, which is what ready() and the destructor go by.
        registry_ = e_source_registry_new_sync(nullptr, &error);
        if (!registry_) {
            message_ = error ? error->message : "no registry";
            g_clear_error(&error);
            return;
        }
        source_ = e_source_registry_ref_builtin_calendar(registry_);
        // The largest guint32 tells the library not to wait for the backend to finish connecting.
        EClient* client =
            e_cal_client_connect_sync(source_, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error);
        if (!client) {
            message_ = error ? error->message : "no client";
            g_clear_error(&error);
            return;
        }
        client_ = E_CAL_CLIENT(client);
        // The sample events name Europe/London by TZID without carrying a VTIMEZONE of their own,
        // so the calendar is given the zone first.
        e_cal_client_add_timezone_sync(client_, i_cal_timezone_get_builtin_timezone("Europe/London"), nullptr,
                                       nullptr);
    }
    ~PersonalCalendar() {
        if (client_)
            g_object_unref(client_);
        if (source_)
            g_object_unref(source_);
        if (registry_)
            g_object_unref(registry_);
    }
    PersonalCalendar(const PersonalCalendar&) = delete;
    PersonalCalendar& operator=(const PersonalCalendar&) = delete;

    bool ready() const { return client_ != nullptr; }
    const std::string& message() const { return message_; }
    QString id() const { return QString::fromUtf8(e_source_get_uid(source_)); }

    // Adds one VEVENT given by its lines.
    bool add(const QString& lines) {
        // Takes the inner lines without a final line break, since the closing CRLF is added here;
        // iCalendar separates lines by CRLF.
        const QByteArray text = ("BEGIN:VEVENT\r\n" + lines + "\r\nEND:VEVENT\r\n").toUtf8();
        ICalComponent* component = i_cal_component_new_from_string(text.constData());
        if (!component)
            return false;
        GError* error = nullptr;
        gchar* uid = nullptr;
        // The component stays ours after the call, and the uid handed back is a new string, so
        // both are released below whether or not the call succeeded.
        const bool ok = e_cal_client_create_object_sync(client_, component, E_CAL_OPERATION_FLAG_NONE, &uid,
                                                        nullptr, &error);
        if (!ok)
            ADD_FAILURE() << (error ? error->message : "create failed");
        g_clear_error(&error);
        g_free(uid);
        g_object_unref(component);
        return ok;
    }

    // Wednesday 10 June 2026 in London: a meeting at 09:30, an all-day
    // holiday, and a weekly review at 14:00 that began two weeks before.
    bool addSampleDay() {
        // The && stops at the first event that cannot be added. DTEND is exclusive, so the holiday
        // ending on 11 June covers the 10th alone, and the weekly rule from 27 May gives 3 June
        // and then 10 June.
        return add("UID:standup\r\nSUMMARY:Standup\r\n"
                   "DTSTART;TZID=Europe/London:20260610T093000\r\nDTEND;TZID=Europe/"
                   "London:20260610T100000") &&
               add("UID:holiday\r\nSUMMARY:Holiday\r\n"
                   "DTSTART;VALUE=DATE:20260610\r\nDTEND;VALUE=DATE:20260611") &&
               add("UID:review\r\nSUMMARY:Weekly review\r\nRRULE:FREQ=WEEKLY\r\n"
                   "DTSTART;TZID=Europe/London:20260527T140000\r\nDTEND;TZID=Europe/London:20260527T150000");
    }

    bool setColor(const char* color) {
        auto* selectable = E_SOURCE_SELECTABLE(e_source_get_extension(source_, E_SOURCE_EXTENSION_CALENDAR));
        // Changes only the local source object; the write below is what stores it.
        e_source_selectable_set_color(selectable, color);
        return e_source_write_sync(source_, nullptr, nullptr);
    }

private:
    ESourceRegistry* registry_ = nullptr;
    ESource* source_ = nullptr;
    ECalClient* client_ = nullptr;
    std::string message_;
};
