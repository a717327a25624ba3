#pragma once

#include "TaskStore.h"
#include "support/WidgetTesting.h"
#include "tasks/TaskNavigation.h"
#include "tasks/TodayView.h"
#include "ui/Transition.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>

// A store in Berlin (British English) on a temporary file with a manual clock
// that starts on Monday 2 March 2026, 10:00 local time; helpers to add tasks
// and to drive the Today page.
struct TaskPageHarness : TaskStore {
    QList<QUuid> opened; // ids handed to openDetail, in order

    TaskNavigation navigation() {
        return TaskNavigation{.openDetail = [this](const QUuid& id) { opened.append(id); },
                              .closeDetail = {}};
    }

    // A local wall-clock moment in the store's calendar.
    QDateTime at(int y, int m, int d, int h = 0, int mi = 0) const {
        return store->calendar().moment(QDate(y, m, d), QTime(h, mi));
    }
    QDateTime dayStart(int y, int m, int d) const { return store->calendar().startOfDay(QDate(y, m, d)); }

    QUuid categoryID(const QString& name) const {
        for (const TaskCategory& c : store->categories())
            if (c.name == name)
                return c.id;
        return {};
    }

    std::unique_ptr<TodayView> makePage(TodayView::Parts parts = {}, QSize size = QSize(660, 380)) {
        auto page = std::make_unique<TodayView>(*store, clock, navigation(), std::move(parts));
        page->resize(size);
        page->show();
        QApplication::processEvents();
        return page;
    }
};

namespace tasktest {

// Emits every active timer below `root` as if it had run out; returns how
// many there were.
inline int fireTimers(QObject& root) {
    int fired = 0;
    for (QTimer* t : root.findChildren<QTimer*>()) {
        if (t->isActive()) {
            QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
            ++fired;
        }
    }
    return fired;
}

inline QList<QTimer*> activeTimers(QObject& root) {
    QList<QTimer*> list;
    for (QTimer* t : root.findChildren<QTimer*>())
        if (t->isActive())
            list.append(t);
    return list;
}

inline int runningAnimations(QObject& root) {
    int n = 0;
    for (QAbstractAnimation* a : root.findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running)
            ++n;
    return n;
}

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
public:
    void watch(QWidget* w) {
        w->installEventFilter(this);
        counts_.insert(w, 0);
    }
    int count(QWidget* w) const { return counts_.value(w, 0); }
    void reset() {
        for (auto it = counts_.begin(); it != counts_.end(); ++it)
            it.value() = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto it = counts_.find(static_cast<QWidget*>(watched));
            if (it != counts_.end())
                ++it.value();
        }
        return false;
    }

private:
    QHash<QWidget*, int> counts_;
};

// Waits for every spring and transition on the page to come to rest.
inline bool settle(QObject& root, int ms = 3000) {
    return widgettest::spinUntil([&] { return runningAnimations(root) == 0 && transitions::running() == 0; },
                                 ms);
}

} // namespace tasktest
