/*
 * Describes the Clipboard tab as a NotchTool value: its row of texts, the hot key that toggles the
 * tab, and a factory that makes the page when it is called with a model and a parent widget.
 */
#include "services/ClipboardTool.h"

#include "services/ClipboardMonitor.h"
#include "services/ClipboardView.h"

NotchTool clipboardTool() {
    NotchTool clipboard;
    clipboard.tab = NotchModel::Tab::clipboard;
    clipboard.row = {.title = "Clipboard",
                     .symbol = "doc.on.clipboard",
                     .blurb = "Clipboard history and search",
                     .hotKeyHelp = "Clipboard",
                     .group = 1,
                     .place = 1};
    clipboard.hotKeys = {
        {ShortcutAction::clipboard,
         {9, HotKeyCombo::shift | HotKeyCombo::command},
         3,
         [](const NotchToolContext&, NotchModel& model) { model.toggle(NotchModel::Tab::clipboard); }},
    };
    clipboard.page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        // The page works on a monitor that it doesn't own. Where the models hold none there is no
        // page, and the caller gets null.
        ClipboardMonitor* monitor = c.models.find<ClipboardMonitor>();
        if (!monitor)
            return nullptr;
        return new ClipboardView(*monitor, c.store, c.clock, notchHandle(model, NotchModel::Tab::clipboard),
                                 parent);
    };
    return clipboard;
}
