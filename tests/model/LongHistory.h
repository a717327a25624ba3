#pragma once

#include "model/AppData.h"
#include "platform/Calendar.h"

#include <QRandomGenerator>

// A made-up history of `years` years up to `now`: 2,000 tasks a year with ten
// time entries each, six categories, comments, due dates and estimates here
// and there, titles and notes with quotes, line breaks and non-ASCII text,
// the last weeks open and everything older done. Five years come to 10,000
// tasks, 100,000 entries and about 24 MB of data file.
inline AppData longHistory(int years, const QDateTime& now, const Calendar& calendar,
                           quint32 seed = 20260302) {
    QRandomGenerator random(seed);
    AppData data;
    for (int c = 0; c < 6; ++c)
        data.categories.append(
            TaskCategory::make(QStringLiteral("Category %1").arg(c), TaskCategory::palette().at(c)));
    const QDate last = calendar.date(now);
    const QDate first = last.addYears(-years);
    const qint64 days = first.daysTo(last);
    const qint64 taskCount = qint64(years) * 2000;
    static const QString titles[] = {
        QStringLiteral("Task number %1 of the long history"),
        QStringLiteral("Review «draft» %1 — with \"quotes\""),
        QStringLiteral("Écrire le rapport n°%1 ☕"),
        QStringLiteral("会議の準備 %1 😀"),
    };
    for (qint64 i = 0; i < taskCount; ++i) {
        const QDate date = first.addDays(i * days / taskCount);
        const QDateTime day = calendar.startOfDay(date);
        JorvTask t = JorvTask::make(titles[i % 4].arg(i), day, day.addSecs(8 * 3600 + random.bounded(3600)));
        if (random.bounded(6) != 0)
            t.categoryID = data.categories.at(int(random.bounded(6))).id;
        t.priority = Priority(random.bounded(4));
        if (i % 7 == 0)
            t.details = QStringLiteral("Notes on %1:\n\t- first\n\t- second \\ third").arg(i);
        if (i % 11 == 0)
            t.comments.append(TaskComment::make(QStringLiteral("Looked at it"), day.addSecs(10 * 3600)));
        if (i % 13 == 0) {
            t.dueDate = day.addDays(2).addSecs(17 * 3600);
            t.dueHasTime = i % 2 == 0;
        }
        if (i % 5 == 0)
            t.estimate = i % 10 == 0 ? 1800.0 : 1234.5 + double(i % 100) / 8;
        QDateTime at = day.addSecs(9 * 3600);
        for (int e = 0; e < 10; ++e) {
            const int minutes = 5 + int(random.bounded(40));
            t.entries.append(TimeEntry::make(at, at.addSecs(minutes * 60 + int(random.bounded(60)))));
            at = at.addSecs((minutes + 3) * 60);
        }
        // The last weeks hold the open work; everything older is done.
        if (date.daysTo(last) > 14 || i % 3 != 0)
            t.completedAt = at;
        data.tasks.append(t);
    }
    // A few open tasks planned for the coming days.
    for (int i = 0; i < 20; ++i)
        data.tasks.append(JorvTask::make(QStringLiteral("Upcoming %1").arg(i),
                                         calendar.startOfDay(last.addDays(1 + i % 7)), now));
    data.lastSeen = now;
    return data;
}
