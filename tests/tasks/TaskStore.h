#pragma once

#include "model/Store.h"
#include "support/StoreEnvironment.h"

#include <functional>
#include <memory>

// A store on a temporary file with the environment's manual clock and
// calendar, and the two things every task page test does with it.
struct TaskStore : StoreEnvironment {
    std::unique_ptr<Store> store = std::make_unique<Store>(services());

    // Appends a task planned for today, created now, changed by `edit` before
    // it is stored.
    QUuid addTask(const QString& title, const std::function<void(JorvTask&)>& edit = {}) {
        JorvTask task = JorvTask::make(title, store->today(), clock.now());
        if (edit)
            edit(task);
        QList<JorvTask> tasks = store->tasks();
        tasks.append(task);
        store->setTasks(tasks);
        return task.id;
    }

    JorvTask task(const QUuid& id) const { return store->task(id).value(); }
};
