/*
 * Fills in the record that describes the Today tab: its page, its hot keys, its part of the wing
 * and the signals after which it must be looked at again. The model's detail task id decides what
 * is shown: none gives the list, an id gives that task's detail. The pages' navigation callbacks
 * just set or clear this id; page and variant are worked out from it, and the transition from the
 * variant.
 */
#include "tasks/TodayTool.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TodayLinks.h"
#include "ui/Colors.h"

#include <QPointer>

namespace {

QWidget* todayPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    // The callbacks are kept by the page, so they hold a QPointer, which turns null if the model
    // is deleted first.
    QPointer<NotchModel> notch(&model);
    const TaskNavigation navigation{
        .openDetail =
            [notch](const QUuid& id) {
                if (notch)
                    notch->setDetailTaskID(id);
            },
        .closeDetail =
            [notch] {
                if (notch)
                    notch->setDetailTaskID(std::nullopt);
            },
    };
    if (const std::optional<QUuid> detail = model.detailTaskID())
        return new TaskDetailView(c.store, c.clock, *detail, navigation, parent);
    // The links or single members of them may be absent; the page then gets empty Parts. attach
    // has to wait until the page exists.
    TodayLinks* links = c.models.find<TodayLinks>();
    const TodayView::Parts parts = links && links->parts ? links->parts(c, model) : TodayView::Parts{};
    auto* page = new TodayView(c.store, c.clock, navigation, parts, parent);
    if (links && links->attach)
        links->attach(*page);
    return page;
}

QString todayVariant(const NotchModel& model) {
    const std::optional<QUuid> detail = model.detailTaskID();
    // Empty stands for the list, which is how todayTransition tells the two apart.
    return detail ? detail->toString(QUuid::WithoutBraces) : QString();
}

// The list to and from the leading edge, a task's detail to and from the
// trailing edge.
ViewTransition todayTransition(const QString& variant) {
    return ViewTransition::slide(variant.isEmpty() ? Qt::LeftEdge : Qt::RightEdge);
}

double todayWing(const NotchToolContext& c) {
    // The pomodoro goes first: with a task running as well the width is 92, not 80.
    if (!c.store.pomodoro().isIdle())
        return 92;
    if (c.store.runningTask())
        return 80;
    return 0;
}

void todayWingInput(const NotchToolContext& c, WingInput& in) {
    // Fields without a value in the store are left as the caller set them.
    in.pomodoro = c.store.pomodoro();
    if (const auto task = c.store.runningTask()) {
        in.taskRunning = true;
        if (const auto category = c.store.category(task->categoryID))
            in.categoryColor = colorFromHex(category->colorHex);
    }
    if (const auto entry = c.store.runningEntry())
        in.runningEntryStart = entry->start;
    // Reads in.now, so the caller must have set it before.
    in.lateNight = c.store.isLateNight(in.now);
}

} // namespace

NotchTool todayTool() {
    NotchTool today;
    today.tab = NotchModel::Tab::today;
    today.row = {
        .title = "Today", .symbol = "checklist", .blurb = "Tasks and time tracking", .group = 0, .place = 0};
    today.hotKeys = {
        {ShortcutAction::toggleTimer,
         {17, HotKeyCombo::option | HotKeyCombo::command},
         2,
         [](const NotchToolContext& c, NotchModel& model) { model.toast(c.store.hotKeyToggle()); }},
        {ShortcutAction::quickTask,
         {49, HotKeyCombo::shift | HotKeyCombo::command},
         1,
         [](const NotchToolContext& c, NotchModel&) {
             if (TodayLinks* links = c.models.find<TodayLinks>(); links && links->quickCapture)
                 links->quickCapture();
         }},
    };
    today.page = todayPage;
    today.pageVariant = todayVariant;
    today.pageTransition = todayTransition;
    today.wingRank = 3;
    today.wingWidth = todayWing;
    today.wingInput = todayWingInput;
    today.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        // With the receiver as context, the connections end when it is destroyed.
        QObject::connect(&c.store, &Store::tasksChanged, receiver, changed);
        QObject::connect(&c.store, &Store::categoriesChanged, receiver, changed);
        QObject::connect(&c.store, &Store::pomodoroChanged, receiver, changed);
    };
    return today;
}
