#pragma once

#include <QString>

#include <optional>

// Capacity and space available to the user of the file system holding
// `path` (statvfs); nothing when it cannot be asked.
struct VolumeSpace {
    qint64 total = 0;
    qint64 available = 0;
};
std::optional<VolumeSpace> volumeSpace(const QString& path);

// The allocated bytes (blocks × 512) of every file and symbolic link below
// `path`, walked without following links or leaving its file system; 0 when
// it cannot be walked.
qint64 allocatedSize(const QString& path);
