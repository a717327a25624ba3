/*
 * Edits a moment as the date, and optionally the time, that the clocks in a calendar's zone show.
 * setMoment converts the moment to that form and takes the pattern from the calendar's locale;
 * moment converts back through the same stored calendar, so it has a result only after the first
 * setMoment. Changes made by setMoment run under applying_, which leaves momentEdited to the
 * user's own edits.
 */
#include "tasks/DateTimeField.h"

#include "ui/LocalePattern.h"
#include "ui/Symbols.h"

namespace {

// Two-digit years make the year part ambiguous to type; seconds are never
// edited here.
QString editablePattern(const QString& pattern) {
    // A pattern such as d/M/yy becomes d/M/yyyy. Working on tokens keeps a letter y in literal
    // text from being taken for a year.
    QList<PatternToken> tokens = tokenizePattern(withoutSeconds(pattern));
    for (PatternToken& t : tokens)
        if (t.field && t.letter == u'y')
            t.text = QStringLiteral("yyyy");
    return joinPattern(tokens);
}

} // namespace

DateTimeField::DateTimeField(QWidget* parent) : QDateTimeEdit(parent) {
    // The value is the wall clock of the calendar's zone; UTC holds it
    // without any daylight-saving gaps of its own.
    setTimeSpec(Qt::UTC);
    setCalendarPopup(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
    setKeyboardTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(22);
    setFont(Symbols::systemFont(12, QFont::Medium));
    setStyleSheet(QStringLiteral("QDateTimeEdit { background: rgba(255,255,255,0.08); border: none;"
                                 " border-radius: 6px; padding: 0px 6px; color: rgba(255,255,255,0.9);"
                                 " selection-background-color: rgba(255,255,255,0.25);"
                                 " selection-color: white; }"));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!applying_ && calendar_)
            Q_EMIT momentEdited(moment());
    });
}

QString DateTimeField::datePattern(const QLocale& locale) {
    return editablePattern(locale.dateFormat(QLocale::ShortFormat));
}

QString DateTimeField::dateTimePattern(const QLocale& locale) {
    return datePattern(locale) + u' ' + editablePattern(locale.timeFormat(QLocale::ShortFormat));
}

void DateTimeField::setMoment(const QDateTime& moment, bool withTime, const Calendar& calendar) {
    const bool sameCalendar =
        calendar_ && calendar_->timeZone() == calendar.timeZone() && calendar_->locale() == calendar.locale();
    if (sameCalendar && withTime == withTime_ && this->moment() == moment)
        return;
    // setDisplayFormat and setDateTime can both emit dateTimeChanged, which the handler would
    // otherwise report as an edit by the user.
    applying_ = true;
    if (!sameCalendar || withTime != withTime_) {
        calendar_ = calendar;
        withTime_ = withTime;
        setDisplayFormat(withTime ? dateTimePattern(calendar.locale()) : datePattern(calendar.locale()));
        updateGeometry();
    }
    // In a zone four hours behind UTC, 14:00 UTC is held as 10:00 labelled UTC; moment() hands
    // that 10:00 to the calendar and gets 14:00 UTC back.
    const QDateTime local = calendar.local(moment);
    setDateTime(QDateTime(local.date(), local.time(), Qt::UTC));
    applying_ = false;
}

QDateTime DateTimeField::moment() const {
    if (!calendar_)
        return {};
    // Without its time parts the field keeps the time of day it was given.
    const QDateTime wall = dateTime();
    return calendar_->moment(wall.date(), wall.time());
}
