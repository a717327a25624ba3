#pragma once

#include "model/AppData.h"

// Two readings of one document are the same: every field equal, except that
// settings without presets get fresh built-in ones (new ids) at each reading.
inline bool sameDocument(const AppData& a, AppData b) {
    if (a.settings.backdropPresets.size() != b.settings.backdropPresets.size())
        return false;
    bool onlyIdsDiffer = true;
    for (qsizetype i = 0; i < a.settings.backdropPresets.size(); ++i) {
        BackdropPreset p = b.settings.backdropPresets.at(i);
        p.id = a.settings.backdropPresets.at(i).id;
        onlyIdsDiffer = onlyIdsDiffer && p == a.settings.backdropPresets.at(i);
    }
    if (onlyIdsDiffer)
        b.settings.backdropPresets = a.settings.backdropPresets;
    return a.version == b.version && a.tasks == b.tasks && a.categories == b.categories &&
           a.lastSeen == b.lastSeen && a.settings == b.settings;
}
