#pragma once

#include <QString>

#include <optional>

// Whether `copy` keeps its data in the same blocks as `original` (a reflink
// clone on Btrfs or XFS): every extent of both is marked shared and they map
// the same physical ranges. Nothing when either file cannot be asked.
std::optional<bool> sharesExtents(const QString& original, const QString& copy);
