#include "ui/CollapsedBanners.h"

QList<CollapsedBanner> collapsedBanners(const BannerInput& in) {
    using K = CollapsedBanner::Kind;
    QList<CollapsedBanner> list;
    auto add = [&](bool when, K kind, std::optional<double> height = std::nullopt, QMarginsF insets = {}) {
        if (when)
            list.append({kind, height, insets, CollapsedBanner::Transition::blurReplace});
    };
    if (in.showsMessage)
        list.append({K::notchSign, 22, QMarginsF(18, 4, 18, 4), CollapsedBanner::Transition::fade});
    add(in.showsLyrics, K::lyrics);
    add(in.affirmation, K::affirmation);
    add(in.reminderDue, K::reminder);
    add(in.lockPrompt, K::unlockPrompt, 118);
    add(in.callOffer, K::callOffer);
    add(in.showsCaptions, K::captions);
    add(in.recorderActive, K::recordingControls);
    add(in.toast, K::toast, 30, QMarginsF(16, 0, 16, 0));
    return list;
}
