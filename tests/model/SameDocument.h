#pragma once

#include "model/AppData.h"

// Two readings of one document are the same: every field equal, except for
// the ids each reading makes afresh: the built-in presets of settings without
// presets, and a reminder stored without an id.
namespace same_document {

template <class T> void forgiveFreshIds(const QList<T>& a, QList<T>& b) {
    if (a.size() != b.size())
        return;
    for (qsizetype i = 0; i < a.size(); ++i) {
        T item = b.at(i);
        item.id = a.at(i).id;
        if (!(item == a.at(i)))
            return;
    }
    b = a;
}

} // namespace same_document

inline bool sameDocument(const AppData& a, AppData b) {
    same_document::forgiveFreshIds(a.settings.backdropPresets, b.settings.backdropPresets);
    same_document::forgiveFreshIds(a.settings.customReminders, b.settings.customReminders);
    return a.version == b.version && a.tasks == b.tasks && a.categories == b.categories &&
           a.lastSeen == b.lastSeen && a.settings == b.settings;
}
