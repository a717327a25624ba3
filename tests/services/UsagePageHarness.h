#pragma once

#include "model/Store.h"
#include "services/UsageTracker.h"
#include "services/UsageView.h"
#include "support/FakeBattery.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeWorkspace.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <memory>

// The Usage page over a store and a usage tracker that share a manual clock
// (Monday 2 March 2026, 10:00 in Berlin), installed applications with icons,
// and a battery the test sets. The tracker is filled through its ticks.
struct UsagePageHarness : StoreEnvironment {
    std::unique_ptr<Store> store = std::make_unique<Store>(services());
    FakeWorkspace workspace;
    FakeDesktopEntries entries;
    FakeBattery battery;
    std::unique_ptr<UsageTracker> tracker;

    UsagePageHarness() {
        entries.entries = {
            {"org.mozilla.firefox", "Firefox", icon("firefox", QColor(0xFF, 0x8A, 0x3D)), "firefox", ""},
            {"org.gnome.TextEditor", "Text Editor", icon("editor", QColor(0x4D, 0xA3, 0xFF)),
             "gnome-text-editor", ""},
            {"org.gnome.Terminal", "Terminal", icon("terminal", QColor(0x55, 0x55, 0x5F)), "gnome-terminal",
             ""},
            {"org.gnome.Nautilus", "Files", icon("files", QColor(0x6E, 0xC6, 0x7A)), "org.gnome.Nautilus",
             ""},
        };
        tracker = std::make_unique<UsageTracker>(dir.path(), clock, workspace, entries);
    }

    // A small square icon file in the data folder; its path.
    QString icon(const QString& name, const QColor& color) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
        }
        const QString path = dir.file(name + ".png");
        image.save(path);
        return path;
    }

    // `seconds` of use of the application with that window class, in the
    // tracker's steps of at most 15 s, ending now.
    void use(const QString& windowClass, double seconds) {
        workspace.front = RunningApp{4242, windowClass};
        while (seconds > 0) {
            const double step = std::min(seconds, UsageTracker::maxStep);
            clock.advance(step);
            tracker->tick(0);
            seconds -= step;
        }
    }

    // The clock set to `moment` with one idle tick, so the tracker's next
    // step is measured from there.
    void jumpTo(const QDateTime& moment) {
        clock.set(moment);
        tracker->tick(UsageTracker::idleLimit);
    }

    // A local wall-clock moment.
    QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) const {
        return Calendar::current().moment(QDate(y, m, d), QTime(h, mi, s));
    }
    QDateTime dayStart(int y, int m, int d) const { return Calendar::current().startOfDay(QDate(y, m, d)); }

    // A task with one finished time entry.
    void track(const QDateTime& start, double seconds) {
        JorvTask task = JorvTask::make(QStringLiteral("Work"), store->today(), clock.now());
        task.entries.append(TimeEntry::make(start, start.addMSecs(qint64(seconds * 1000))));
        QList<JorvTask> tasks = store->tasks();
        tasks.append(task);
        store->setTasks(tasks);
    }

    BatteryReading reading(double percent = 80) const {
        BatteryReading r;
        r.percentage = percent;
        return r;
    }

    // Layout requests travel up one level per round of the event loop.
    static void settle() {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<UsageView> makePage(QSize size = QSize(674, 378)) {
        auto page = std::make_unique<UsageView>(*tracker, *store, battery, clock);
        page->resize(size);
        page->show();
        settle();
        return page;
    }
};
