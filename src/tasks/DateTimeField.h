#pragma once

#include "platform/Calendar.h"

#include <QDateTimeEdit>

#include <optional>

// A compact date field with one editable part per component (day, month,
// year, and hour and minute when it carries a time), in the order of the
// user's locale, and no calendar pop-up. The arrow keys and the wheel step
// the part under the cursor, digits type into it, Tab moves to the next part.
//
// It edits wall-clock values of its calendar's zone: a moment is shown as
// that zone's date and time, and an edit is read back through the calendar,
// so a time skipped by a daylight-saving jump becomes the next one that exists.
class DateTimeField : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateTimeField(QWidget* parent = nullptr);

    // Shows `moment` with hour and minute when `withTime`. Changes nothing
    // (cursor, part, undo) when it shows that already.
    void setMoment(const QDateTime& moment, bool withTime, const Calendar& calendar);
    // The shown value as a moment (UTC); invalid before setMoment.
    QDateTime moment() const;
    bool showsTime() const { return withTime_; }

    // The locale's short date, with a four-digit year; and with its short time.
    static QString datePattern(const QLocale& locale);
    static QString dateTimePattern(const QLocale& locale);

Q_SIGNALS:
    // The user changed the value.
    void momentEdited(const QDateTime& moment);

private:
    std::optional<Calendar> calendar_;
    bool withTime_ = false;
    bool applying_ = false;
};
