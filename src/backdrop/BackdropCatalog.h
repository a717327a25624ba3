#pragma once

#include "model/BackdropPreset.h"
#include "model/BackdropScene.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The sixteen built-in sounds, in this order.
enum class BackdropSound {
    brown, pink, white, fan, rain, thunder, waves, wind, crickets, fire, cafe, train, keyboard, clock,
    focusBeats, calmBeats
};
const QList<BackdropSound>& allBackdropSounds();
QString rawValue(BackdropSound sound);
std::optional<BackdropSound> backdropSound(const QString& raw);

enum class BackdropGroup { noise, nature, places, work, mind, packs };
const QList<BackdropGroup>& allBackdropGroups();
QString title(BackdropGroup group);

// One playable layer of a mix.
struct BackdropLayer {
    QString id;
    QString title;
    QString symbol;
    BackdropGroup group = BackdropGroup::noise;
    QColor tint;
    BackdropScene scene = BackdropScene::none;
    bool headphones = false;
    QString file; // none: synthesised

    bool operator==(const BackdropLayer&) const = default;

    // The built-in layer of a sound, without a file.
    static BackdropLayer catalog(BackdropSound sound);
    // Base file name to path of the recordings in `folder`: only the listed
    // audio extensions, the first file of a base name wins.
    static QMap<QString, QString> recordingsIn(const QString& folder);
    // The built-in layers: a recording wins over synthesis; a sound with
    // neither is left out.
    static QList<BackdropLayer> builtIn(const QMap<QString, QString>& recordings);
};

using BackdropMix = QMap<QString, double>;

namespace backdrop_mix {
// Levels at or below this are silent.
constexpr double silentLevel = 0.01;
// The default mix (rain, fire) and the fallback when none of it is available.
const BackdropMix& defaultMix();
const BackdropMix& fallbackMix();
// Same audible ids, each level within 0.03.
bool matches(const BackdropMix& preset, const BackdropMix& mix);
} // namespace backdrop_mix

enum class BackdropDaypart { morning, afternoon, evening, night };
const QList<BackdropDaypart>& allBackdropDayparts();
QString rawValue(BackdropDaypart part);
QString title(BackdropDaypart part);
// The period of a local hour.
BackdropDaypart daypartOfHour(int hour);
// The period of a moment in the user's time zone.
BackdropDaypart currentDaypart(const QDateTime& moment);
