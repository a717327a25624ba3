#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// One small JSON file of a feature in the data folder. A file that is there
// but cannot be read or decoded is never overwritten: the first save after
// that moves it aside (renamed beside itself, "pins-unreadable-<seconds>.json"
// for "pins.json") and only then writes the new file. The file is readable by
// its owner alone. Main thread only.
class FeatureFile {
public:
    explicit FeatureFile(QString path = {});

    QString path() const { return path_; }
    bool isDamaged() const { return damaged_; }

    // No file of a feature comes near this: a scratchpad or years of app
    // activity are a few megabytes.
    static constexpr qint64 maxBytes = qint64(64) << 20;

    // The file's bytes; nothing when it does not exist or cannot be read, is
    // no regular file or is larger than `maxBytes` (all of which count as
    // damaged).
    std::optional<QByteArray> read();
    // The bytes were read but do not decode.
    void setDamaged() { damaged_ = true; }

    struct Written {
        bool written = false;
        // Where a damaged file was moved to by this write.
        std::optional<QString> keptAt;
        // The damaged file could not be moved, so nothing was written.
        bool blocked = false;
    };
    // Replaces the file atomically; a damaged file is moved aside first and
    // nothing is written when that fails.
    Written write(const QByteArray& bytes, const QDateTime& now);

    // The atomic write alone: false when the file was not replaced. A file of
    // ours is owner-only; one the user asked for elsewhere (an export) keeps
    // the usual mode.
    static bool writeAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

private:
    QString path_;
    bool damaged_ = false;
};
