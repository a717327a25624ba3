#pragma once

#include <QStringList>

// The newest `limit` files of `folder` whose extension, lower-cased, is one
// of `extensions`, newest first (by creation time, else modification);
// empty when the folder cannot be read.
QStringList newestFiles(const QString& folder, const QStringList& extensions, int limit);
