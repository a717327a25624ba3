#pragma once

#include <QUuid>

#include <functional>

// What the task pages need of the notch: which task's detail page is open.
// The app wires both to the notch model's open task.
struct TaskNavigation {
    std::function<void(const QUuid& id)> openDetail;
    std::function<void()> closeDetail;
};
