#pragma once

#include "model/Store.h"
#include "support/StoreEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

// A store on a temporary data file with a manual clock and fake services.
struct StoreHarness : StoreEnvironment {
    std::unique_ptr<Store> makeStore() { return std::make_unique<Store>(services()); }

    // Adds a task for today and returns its id.
    static QUuid addTask(Store& store, const QString& title) {
        const JorvTask task = JorvTask::make(title, store.today(), store.today());
        QList<JorvTask> tasks = store.tasks();
        tasks.append(task);
        store.setTasks(tasks);
        return task.id;
    }
};

// Runs the event loop until `done` holds or `ms` have passed; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

inline void spinFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
