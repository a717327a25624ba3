#pragma once

#include <QList>
#include <QMarginsF>

#include <optional>

// The banners under the closed notch, top to bottom, and the frame the strip
// gives each one. Their content is drawn by the owning feature's view.
struct BannerInput {
    bool showsMessage = false;
    bool showsLyrics = false;
    bool affirmation = false;
    bool reminderDue = false;
    bool lockPrompt = false;
    bool callOffer = false;
    bool showsCaptions = false;
    bool recorderActive = false; // any phase but idle
    bool toast = false;
};

struct CollapsedBanner {
    enum class Kind {
        notchSign,
        lyrics,
        affirmation,
        reminder,
        unlockPrompt,
        callOffer,
        captions,
        recordingControls,
        toast
    };
    enum class Transition { fade, blurReplace };
    Kind kind;
    std::optional<double> height; // none: the banner's own
    QMarginsF insets;
    Transition transition = Transition::blurReplace;
    bool operator==(const CollapsedBanner&) const = default;
};

QList<CollapsedBanner> collapsedBanners(const BannerInput& in);
