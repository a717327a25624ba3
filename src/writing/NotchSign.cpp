#include "writing/NotchSign.h"

#include "model/Store.h"

NotchSign::NotchSign(Store& store, QWidget* parent) : DotMatrixView(parent), store_(store) {
    connect(&store_, &Store::settingsChanged, this, &NotchSign::refresh);
    refresh();
}

void NotchSign::refresh() {
    const Preferences s = store_.settings();
    display(s.messageText, s.messageColor, s.messageSpeed);
}
