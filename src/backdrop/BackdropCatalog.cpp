/*
 * Holds the table of built-in sounds and turns it into the layers a mixer can offer.
 * recordingsIn() maps file base names to paths, and builtIn() joins that map with the table by raw
 * name, leaving out sounds that have neither a recording nor a synthesiser. The raw names double
 * as layer ids and mix keys, so renaming one cuts its link to files and mixes. The rest compares
 * mixes by their audible part and sorts hours into parts of the day.
 */
#include "backdrop/BackdropCatalog.h"

#include "ui/Colors.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace {

struct Entry {
    BackdropSound sound;
    const char* raw;
    // Read as UTF-8 in catalog(), so accents work here; the other strings are read as Latin-1.
    const char* title;
    const char* symbol;
    const char* tint;
    BackdropGroup group;
    BackdropScene scene;
    bool headphones;
};

// Row order must follow the values of BackdropSound, because entry() uses the value as an index.
// It is also the order in which allBackdropSounds() and builtIn() list the sounds.
const Entry kEntries[] = {
    {BackdropSound::brown, "brown", "Brown noise", "waveform.path", "#D0A77B", BackdropGroup::noise,
     BackdropScene::focus, false},
    {BackdropSound::pink, "pink", "Pink noise", "waveform", "#F7A8C4", BackdropGroup::noise, BackdropScene::focus,
     false},
    {BackdropSound::white, "white", "White noise", "waveform.badge.magnifyingglass", "#E9ECEF",
     BackdropGroup::noise, BackdropScene::none, false},
    {BackdropSound::fan, "fan", "Fan", "fan.fill", "#A5D8FF", BackdropGroup::noise, BackdropScene::none, false},
    {BackdropSound::rain, "rain", "Rain", "cloud.rain.fill", "#74C0FC", BackdropGroup::nature, BackdropScene::rain,
     false},
    {BackdropSound::thunder, "thunder", "Thunder", "cloud.bolt.fill", "#B197FC", BackdropGroup::nature,
     BackdropScene::rain, false},
    {BackdropSound::waves, "waves", "Waves", "water.waves", "#4DABF7", BackdropGroup::nature, BackdropScene::none,
     false},
    {BackdropSound::wind, "wind", "Wind", "wind", "#C5F6FA", BackdropGroup::nature, BackdropScene::none, false},
    {BackdropSound::crickets, "crickets", "Crickets", "moon.stars.fill", "#A9E34B", BackdropGroup::nature,
     BackdropScene::night, false},
    {BackdropSound::fire, "fire", "Fireplace", "flame.fill", "#FF922B", BackdropGroup::places, BackdropScene::fire,
     false},
    {BackdropSound::cafe, "cafe", "Caf\u00e9", "cup.and.saucer.fill", "#E0A96D", BackdropGroup::places,
     BackdropScene::cafe, false},
    {BackdropSound::train, "train", "Train", "tram.fill", "#FFD43B", BackdropGroup::places, BackdropScene::none,
     false},
    {BackdropSound::keyboard, "keyboard", "Keyboard", "keyboard", "#DEE2E6", BackdropGroup::work,
     BackdropScene::none, false},
    {BackdropSound::clock, "clock", "Clock", "clock", "#FFE066", BackdropGroup::work, BackdropScene::none, false},
    {BackdropSound::focusBeats, "focusBeats", "Focus beats", "brain.head.profile", "#FF8787", BackdropGroup::mind,
     BackdropScene::focus, true},
    {BackdropSound::calmBeats, "calmBeats", "Calm beats", "leaf.fill", "#8CE99A", BackdropGroup::mind,
     BackdropScene::focus, true},
};

const Entry& entry(BackdropSound sound) {
    // No range check: a sound added to the enum without a row here would read past the table.
    return kEntries[int(sound)];
}

// Tells which sounds can play without a file. A new sound falls under default and stays hidden
// until a recording is found, so a new synthesised one needs a case here.
bool synthesised(BackdropSound s) {
    switch (s) {
    case BackdropSound::brown:
    case BackdropSound::pink:
    case BackdropSound::white:
    case BackdropSound::fan:
    case BackdropSound::focusBeats:
    case BackdropSound::calmBeats:
        return true;
    default:
        return false;
    }
}

// The limit itself counts as silent: only levels strictly above silentLevel are kept.
BackdropMix audible(const BackdropMix& mix) {
    BackdropMix out;
    for (auto it = mix.cbegin(); it != mix.cend(); ++it)
        if (it.value() > backdrop_mix::silentLevel)
            out.insert(it.key(), it.value());
    return out;
}

} // namespace

const QList<BackdropSound>& allBackdropSounds() {
    // Built on the first call and then shared, so callers may keep the reference.
    static const QList<BackdropSound> all = [] {
        QList<BackdropSound> list;
        for (const Entry& e : kEntries)
            list << e.sound;
        return list;
    }();
    return all;
}

QString rawValue(BackdropSound sound) {
    return QString::fromLatin1(entry(sound).raw);
}

// The match is exact and case-sensitive: "rain" is found, "Rain" gives nullopt.
std::optional<BackdropSound> backdropSound(const QString& raw) {
    for (const Entry& e : kEntries)
        if (raw == QLatin1String(e.raw))
            return e.sound;
    return std::nullopt;
}

const QList<BackdropGroup>& allBackdropGroups() {
    // Kept by hand: a new group has to be added here as well as to title().
    static const QList<BackdropGroup> all{BackdropGroup::noise, BackdropGroup::nature, BackdropGroup::places,
                                          BackdropGroup::work,  BackdropGroup::mind,   BackdropGroup::packs};
    return all;
}

QString title(BackdropGroup group) {
    switch (group) {
    case BackdropGroup::noise:
        return QStringLiteral("Noise");
    case BackdropGroup::nature:
        return QStringLiteral("Nature");
    case BackdropGroup::places:
        return QStringLiteral("Places");
    case BackdropGroup::work:
        return QStringLiteral("Work");
    case BackdropGroup::mind:
        return QStringLiteral("Mind");
    // Leaves the switch for the final return, which also covers values outside the enum. Without a
    // default, the compiler can warn about a group that has no case.
    case BackdropGroup::packs:
        break;
    }
    return QStringLiteral("From packs");
}

// Leaves the file unset; builtIn() fills it in when a recording exists.
BackdropLayer BackdropLayer::catalog(BackdropSound sound) {
    const Entry& e = entry(sound);
    return BackdropLayer{QString::fromLatin1(e.raw), QString::fromUtf8(e.title), QString::fromLatin1(e.symbol),
                         e.group, colorFromHex(QString::fromLatin1(e.tint)), e.scene, e.headphones, {}};
}

QMap<QString, QString> BackdropLayer::recordingsIn(const QString& folder) {
    static const QSet<QString> extensions{QStringLiteral("m4a"), QStringLiteral("caf"), QStringLiteral("wav"),
                                          QStringLiteral("aiff"), QStringLiteral("aac"), QStringLiteral("mp3")};
    QMap<QString, QString> found;
    // QDir treats an empty path as the current directory, so without this check unrelated files
    // would be picked up.
    if (folder.isEmpty())
        return found;
    // Name order stands in for the listing order of the folder.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& info : entries) {
        // Only the extension ignores case. "Rain.WAV" passes, but its key stays "Rain" and doesn't
        // match the id "rain".
        if (!extensions.contains(info.suffix().toLower()))
            continue;
        // Cuts at the last dot only: "rain.v2.m4a" gives "rain.v2", which is no built-in id.
        const QString base = info.completeBaseName();
        // The first file in name order wins, so "rain.m4a" is taken before "rain.wav".
        if (!found.contains(base))
            found.insert(base, info.absoluteFilePath());
    }
    return found;
}

QList<BackdropLayer> BackdropLayer::builtIn(const QMap<QString, QString>& recordings) {
    QList<BackdropLayer> layers;
    for (const BackdropSound sound : allBackdropSounds()) {
        BackdropLayer layer = catalog(sound);
        // A recording takes precedence even for a synthesised sound: a file named "brown" replaces
        // the generated noise. With an empty map only the synthesised sounds remain.
        if (const auto it = recordings.constFind(layer.id); it != recordings.cend()) {
            layer.file = it.value();
            layers << layer;
        } else if (synthesised(sound)) {
            layers << layer;
        }
    }
    return layers;
}

namespace backdrop_mix {

const BackdropMix& defaultMix() {
    // Neither of these two sounds is synthesised, so this mix needs recordings to be heard.
    static const BackdropMix mix{{QStringLiteral("rain"), 0.55}, {QStringLiteral("fire"), 0.3}};
    return mix;
}

const BackdropMix& fallbackMix() {
    // Brown noise is synthesised, so this mix has a layer even when no recording was found.
    static const BackdropMix mix{{QStringLiteral("brown"), 0.6}};
    return mix;
}

// Silent entries are ignored on both sides, so a layer turned down to nothing doesn't break a
// match, and two silent mixes match each other.
bool matches(const BackdropMix& preset, const BackdropMix& mix) {
    const BackdropMix a = audible(preset);
    const BackdropMix b = audible(mix);
    // QMap returns its keys sorted, so comparing the lists compares the sets of layers.
    if (a.keys() != b.keys())
        return false;
    // Allows small differences per layer: 0.55 matches 0.57 but not 0.59.
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!(std::abs(it.value() - b.value(it.key())) < 0.03))
            return false;
    return true;
}

} // namespace backdrop_mix

const QList<BackdropDaypart>& allBackdropDayparts() {
    static const QList<BackdropDaypart> all{BackdropDaypart::morning, BackdropDaypart::afternoon,
                                            BackdropDaypart::evening, BackdropDaypart::night};
    return all;
}

QString rawValue(BackdropDaypart part) {
    switch (part) {
    case BackdropDaypart::morning:
        return QStringLiteral("morning");
    case BackdropDaypart::afternoon:
        return QStringLiteral("afternoon");
    case BackdropDaypart::evening:
        return QStringLiteral("evening");
    // Shares the final return, so a value outside the enum reads as night too.
    case BackdropDaypart::night:
        break;
    }
    return QStringLiteral("night");
}

QString title(BackdropDaypart part) {
    // Derived from the raw name, so changing that also changes the visible title: "morning"
    // becomes "Morning".
    const QString raw = rawValue(part);
    return raw.left(1).toUpper() + raw.mid(1);
}

// Both ends of each range are included: 11 is morning, 12 afternoon, 21 evening, 22 night.
BackdropDaypart daypartOfHour(int hour) {
    if (hour >= 5 && hour <= 11)
        return BackdropDaypart::morning;
    if (hour >= 12 && hour <= 16)
        return BackdropDaypart::afternoon;
    if (hour >= 17 && hour <= 21)
        return BackdropDaypart::evening;
    // Takes the hours from 22 to 4 and also anything outside 0 to 23, such as the -1 that an
    // invalid QTime reports.
    return BackdropDaypart::night;
}

BackdropDaypart currentDaypart(const QDateTime& moment) {
    // The hour is taken in local time: 20:00 UTC is evening in a UTC zone, but night at UTC+3,
    // where it is 23:00.
    return daypartOfHour(moment.toLocalTime().time().hour());
}
