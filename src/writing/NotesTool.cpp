/*
 * Describes the scratchpad's tab: its start step puts one Scratchpad among the shared models, and
 * its page step looks that one up to build the view.
 */
#include "writing/NotesTool.h"

#include "model/Store.h"
#include "writing/Scratchpad.h"
#include "writing/ScratchpadView.h"

#include <QDesktopServices>
#include <QUrl>

NotchTool notesTool() {
    NotchTool notes;
    notes.tab = NotchModel::Tab::notes;
    notes.row = {.title = "Scratchpad",
                 .symbol = "note.text",
                 .blurb = "A quick rich-text scratchpad",
                 .group = 1,
                 .place = 0};
    notes.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        Scratchpad* scratchpad = c.models.find<Scratchpad>();
        // Without a scratchpad among the models, as before start has run, there is no page to
        // build.
        if (!scratchpad)
            return nullptr;
        return new ScratchpadView(*scratchpad, parent);
    };
    notes.start = [](ToolServices& s) {
        Scratchpad& pad = s.models.keep(std::make_unique<Scratchpad>(s.store.dataFolder(), s.clock));
        pad.setNotices(s.notices);
        pad.openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    };
    return notes;
}
