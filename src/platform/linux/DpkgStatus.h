#pragma once

#include "platform/AppSources.h"

#include <QHash>
#include <QSet>
#include <QString>

class QIODevice;

// The installed packages of dpkg's status file ("/var/lib/dpkg/status"), by
// name: stanzas of "Key: value" lines, one blank line apart.
QHash<QString, DistributionPackage> readDpkgStatus(QIODevice& status);
// Which of `wanted` a package's file list ("/var/lib/dpkg/info/<name>.list",
// one path a line) names.
QSet<QString> listedFiles(QIODevice& list, const QSet<QString>& wanted);
// The update a PackageKit package id ("name;version;arch;repo") offers over
// what is installed.
PackageUpdate packageUpdate(const QString& packageID, const QHash<QString, DistributionPackage>& installed);
