/*
 * Feeds the dot-matrix display from the store's message text, colour and speed, once on
 * construction and again whenever the settings watcher calls back.
 */
#include "writing/NotchSign.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"

NotchSign::NotchSign(Store& store, QWidget* parent) : DotMatrixView(parent), store_(store) {
    watchSettings(store_, this, [](const Preferences& p) { return std::tuple(p.messageText, p.messageColor, p.messageSpeed); }, [this] { refresh(); });
    refresh();
}

void NotchSign::refresh() {
    const Preferences s = store_.settings();
    display(s.messageText, s.messageColor, s.messageSpeed);
}
