#include "FuzzSupport.h"

#include "platform/linux/DpkgStatus.h"

#include <QBuffer>
#include <QByteArray>

// A package's file list as dpkg wrote it: any bytes, read for the files a
// search asked about. Only asked-for files come back, and only those on a
// line of their own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer list(&bytes);
    list.open(QIODevice::ReadOnly);
    const QSet<QString> wanted{QStringLiteral("/usr/bin/zed"), QStringLiteral("/usr/share/applications/zed.desktop"),
                               QStringLiteral("/opt/Zed Editor/zed")};
    const QSet<QString> found = listedFiles(list, wanted);
    for (const QString& file : found) {
        FUZZ_CHECK(wanted.contains(file));
        FUZZ_CHECK(bytes.contains(file.toUtf8()));
    }
    return 0;
}
