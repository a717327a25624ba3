#pragma once

#include "model/Store.h"
#include "support/StoreEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

// A store on a temporary data file, a manual clock (Monday 2 March 2026,
// 10:00 in Berlin) and fake services.
class StoreTest : public ::testing::Test, protected StoreEnvironment {
protected:
    QStringList events;
    int attention = 0;
    std::unique_ptr<Store> store;

    Store& open() {
        store.reset();
        store = std::make_unique<Store>(services());
        store->setOnEvent([this](const QString& text) { events << text; });
        store->setOnNeedsAttention([this] { ++attention; });
        return *store;
    }

    // Writes a document to the data file and opens a store on it.
    Store& openWith(const AppData& data) {
        writeDocument(dataPath(), data);
        return open();
    }

    static void writeDocument(const QString& path, const AppData& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));
    }

    AppData readDocument() const { return readDocument(dataPath()); }
    static AppData readDocument(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot open " + path.toStdString());
        return fromJson<AppData>(json::decodeDocument(f.readAll()));
    }

    // Local wall-clock time on a day of March 2026 in Berlin, in UTC.
    static QDateTime at(int day, int hour, int minute = 0, int second = 0) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), QTimeZone("Europe/Berlin"))
            .toUTC();
    }
    static QDateTime dayStart(int day) { return at(day, 0); }

    JorvTask makeTask(const QString& title, const QDateTime& day, const QDateTime& created) const {
        return JorvTask::make(title, day, created);
    }
    JorvTask makeTask(const QString& title) const { return makeTask(title, dayStart(2), at(2, 8)); }

    // Adds tasks to the open store and returns their ids.
    QUuid add(const JorvTask& t) {
        QList<JorvTask> list = store->tasks();
        list.append(t);
        store->setTasks(list);
        return t.id;
    }

    qsizetype openEntries() const {
        qsizetype n = 0;
        for (const JorvTask& t : store->tasks())
            for (const TimeEntry& e : t.entries)
                n += e.isRunning() ? 1 : 0;
        return n;
    }

    static void processEventsFor(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            store->tick();
    }
};
