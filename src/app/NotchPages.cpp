/*
 * Builds the function that turns a tab and an optional task id into a page for the expanded view.
 * The today tab alone gets one: a task id opens its detail page, no id opens the task list. The
 * navigation callbacks handed to both pages write the id back to the model.
 */
#include "app/NotchPages.h"

#include "app/NotchFeatures.h"
#include "app/NotchModel.h"
#include "mascot/JorvSprite.h"
#include "model/Store.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TodayView.h"

#include <QPointer>

ExpandedView::PageFactory notchPages(Store& store, NotchModel& model, NotchFeatures& features,
                                     const Clock& clock) {
    // Guarded pointer: the callbacks go quiet once the model is destroyed.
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
    // Held as a plain pointer, like the clock and store below, so all three must outlive the
    // returned factory and its pages.
    NotchFeatures* f = &features;
    const Clock* c = &clock;
    TodayView::Parts today{
        .confusedMascot = [c](const QString& coat, QWidget* parent) -> QWidget* {
            auto* cat = new JorvSprite(*c, parent);
            cat->setMood(JorvMood::confused);
            cat->setCoatName(coat);
            cat->setFacingRight(true);
            return cat;
        },
        // The media and calendar subsystems bring their own.
        .musicCard = {},
        .calendarPane = {},
        .trackTitle = [f]() -> std::optional<QString> {
            if (const auto track = f->music.track())
                return track->title;
            return std::nullopt;
        },
    };
    Store* s = &store;
    return [s, c, f, navigation, today](NotchModel::Tab tab, const std::optional<QUuid>& detail,
                                        QWidget* parent) -> QWidget* {
        if (tab != NotchModel::Tab::today)
            return nullptr;
        if (detail)
            return new TaskDetailView(*s, *c, *detail, navigation, parent);
        auto* page = new TodayView(*s, *c, navigation, today, parent);
        // With the page as receiver, the connection ends when the page is deleted.
        QObject::connect(&f->music, &NowPlaying::changed, page, &TodayView::nowPlayingChanged);
        return page;
    };
}
