/*
 * Keeps the strip's collapsed width between changes, so that repeated reads skip the model's size
 * calculation.
 */
#include "app/NotchJorvHost.h"

#include "app/NotchTools.h"
#include "model/Store.h"

NotchJorvHost::NotchJorvHost(NotchModel& model, Workspace& workspace, const Power& power,
                             const NotchToolContext& tools)
    : NotchJorvHost(model, workspace, power) {
    // Serves twice: its presence turns the caching on, and as the receiver it ends these
    // connections with the host.
    watch_.emplace();
    const auto changed = [this] { collapsedWidth_.reset(); };
    QObject::connect(&model_, &NotchModel::changed, &*watch_, changed);
    QObject::connect(&tools.store, &Store::settingsChanged, &*watch_, changed);
    watchNotchTools(tools, &*watch_, changed);
}

double NotchJorvHost::collapsedWidth() const {
    if (!watch_)
        return model_.collapsedSize().width();
    if (!collapsedWidth_)
        collapsedWidth_ = model_.collapsedSize().width();
    return *collapsedWidth_;
}
