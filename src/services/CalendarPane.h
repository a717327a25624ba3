#pragma once

#include "services/CalendarModel.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class Chip;
class Clock;
class QAbstractButton;
class QLabel;
class SectionLabel;
class QScrollArea;
class QVBoxLayout;
class Store;

// A read-only agenda card: today's events with a mark at the current time,
// or the next seven days by day, as the Day/Week switch (a setting) says;
// without calendar access, the way to it. Loads only while shown.
class CalendarPane : public QWidget {
    Q_OBJECT
public:
    CalendarPane(CalendarModel& calendar, Store& store, const Clock& clock, QWidget* parent = nullptr);

    enum class Content { connect, openSettings, nothing, events };
    Content content() const;

    QString title() const; // "Today" or "Next 7 days"
    QString dateText() const;
    QString emptyText() const;
    QString promptMessage() const;
    QString promptButton() const;
    Chip* promptChip() const { return chip_; }
    QAbstractButton* dayButton() const { return day_; }
    QAbstractButton* weekButton() const { return week_; }

    // What the list shows, top to bottom: a day title, the now marker or an
    // event (with whether it is over).
    struct Line {
        enum class Kind { dayTitle, nowMarker, event };
        Kind kind;
        QString text;  // the day title, the marker's time, or the event's time column
        QString title; // events only
        QColor color;  // events only: the calendar's
        bool over = false;
        bool operator==(const Line&) const = default;
    };
    QList<Line> lines() const;

    static QString dayTitle(const QDate& day, const QDate& today, const QLocale& locale);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setWeekly(bool weekly);
    void settingsChanged();
    void rebuild();
    bool weekly() const;

    CalendarModel& calendar_;
    Store& store_;
    const Clock& clock_;
    bool shownWeekly_ = false;

    SectionLabel* title_ = nullptr;
    QLabel* date_ = nullptr;
    QAbstractButton* day_ = nullptr;
    QAbstractButton* week_ = nullptr;
    QWidget* prompt_ = nullptr;
    QLabel* message_ = nullptr;
    Chip* chip_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QList<Line> lines_;
};
