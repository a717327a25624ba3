#include "writing/NotesTool.h"

#include "writing/Scratchpad.h"
#include "writing/ScratchpadView.h"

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
        if (!scratchpad)
            return nullptr;
        return new ScratchpadView(*scratchpad, parent);
    };
    return notes;
}
