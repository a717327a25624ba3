#include "FuzzSupport.h"

#include "platform/linux/DpkgStatus.h"

#include <QBuffer>

// The package database's status file, whole, and each of its lines as a
// PackageKit package id: sizes are never negative, every package named.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer status(&bytes);
    FUZZ_CHECK(status.open(QIODevice::ReadOnly));
    const QHash<QString, DistributionPackage> installed = readDpkgStatus(status);
    for (auto it = installed.constBegin(); it != installed.constEnd(); ++it) {
        FUZZ_CHECK(!it.key().isEmpty() && it->name == it.key());
        FUZZ_CHECK(it->installedSize >= 0 && it->installedSize % 1024 == 0);
    }
    for (const QByteArray& line : bytes.split('\n')) {
        const QString id = QString::fromUtf8(line);
        const PackageUpdate update = packageUpdate(id, installed);
        FUZZ_CHECK(update.packageID == id && id.startsWith(update.name));
    }
    return 0;
}
