/*
 * Describes the teleprompter's tab and builds its page. The page reaches the notch through a small
 * set of callbacks, and the notch reports pin changes back through a signal. Pinned and rolling
 * are both kept in the notch model, which also decides from them whether the tab holds the notch
 * open.
 */
#include "writing/PrompterTool.h"

#include "platform/Pasteboard.h"
#include "writing/TeleprompterView.h"

#include <QPointer>

namespace {

QWidget* prompterPage(const NotchToolContext& c, NotchModel& model, QWidget* parent) {
    // The callbacks are copied into the page and may be called after the model is gone; the
    // guarded pointer is null by then.
    QPointer<NotchModel> notch(&model);
    TeleprompterView::Notch calls{
        .pinned = [notch] { return notch && notch->prompterPinned(); },
        .togglePin =
            [notch] {
                if (notch)
                    notch->setPrompterPinned(!notch->prompterPinned());
            },
        .setRolling =
            [notch](bool rolling) {
                if (notch)
                    notch->setPrompterRolling(rolling);
            },
    };
    // A pasteboard registered among the models takes precedence over the system one.
    Pasteboard* shared = c.models.find<Pasteboard>();
    Pasteboard& pasteboard = shared ? *shared : Pasteboard::system();
    auto* page = new TeleprompterView(c.store, c.clock, pasteboard, calls, parent);
    QObject::connect(&model, &NotchModel::prompterPinnedChanged, page, &TeleprompterView::pinnedChanged);
    return page;
}

} // namespace

NotchTool prompterTool() {
    NotchTool prompter;
    prompter.tab = NotchModel::Tab::prompter;
    prompter.row = {.title = "Teleprompter",
                    .symbol = "text.aligncenter",
                    .blurb = "Teleprompter under your camera",
                    .group = 2,
                    .place = 3};
    prompter.keepsItsTab = true;
    prompter.resizable = true;
    prompter.paneSize = [](const NotchModel& model) -> std::optional<QSizeF> {
        return model.clampPaneSize(model.prompterSize());
    };
    prompter.page = prompterPage;
    prompter.holdsOpen = [](const NotchModel& model) {
        return model.prompterPinned() || model.prompterRolling();
    };
    return prompter;
}
