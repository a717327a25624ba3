#pragma once

#include "TaskStore.h"
#include "support/WidgetTesting.h"
#include "tasks/TaskDetailView.h"

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <memory>

// A store in Berlin with a manual clock (Monday 2 March 2026, 10:00 local),
// and the detail page opened on it the way the notch does: at the page
// area's size, shown, with a navigation that counts how often it is closed.
struct DetailHarness : TaskStore {
    int closes = 0;
    // Runs inside closeDetail(), before it returns.
    std::function<void()> onClose;
    std::unique_ptr<TaskDetailView> view;

    static constexpr QSize pageSize{646, 378};

    TaskNavigation navigation() {
        return TaskNavigation{.openDetail = {}, .closeDetail = [this] {
                                  ++closes;
                                  if (onClose)
                                      onClose();
                              }};
    }

    // The local moment in the store's zone, as UTC.
    QDateTime local(int day, int hour, int minute = 0) const {
        return calendar().moment(QDate(2026, 3, day), QTime(hour, minute));
    }
    Calendar calendar() const { return Calendar::current(); }

    DetailContent* open(const QUuid& id) {
        view = std::make_unique<TaskDetailView>(*store, clock, id, navigation());
        // The size the notch gives the page; a window would grow to fit.
        view->setFixedSize(pageSize);
        view->show();
        // Key presses and focus reach the page as in the key panel.
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
        return view->content();
    }
};
