#include "FuzzSupport.h"

#include "platform/linux/XdgDesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// An application's desktop entry as another program installed it: the
// bytes as a .desktop file in an applications folder, found by the list, by
// its id and by its window class the same way.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    {
        QFile file(folder.filePath(QStringLiteral("org.example.App.desktop")));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const XdgDesktopEntries entries({folder.path()}, QLocale(QStringLiteral("de_DE")), {QStringLiteral("GNOME")});
    const QList<DesktopEntry> apps = entries.applications();
    FUZZ_CHECK(apps.size() <= 1);
    const std::optional<DesktopEntry> byId = entries.forId(QStringLiteral("org.example.App"));
    for (const DesktopEntry& app : apps) {
        FUZZ_CHECK(app.id == QStringLiteral("org.example.App"));
        FUZZ_CHECK(byId && *byId == app);
        if (!app.startupWMClass.isEmpty()) {
            const std::optional<DesktopEntry> byClass = entries.forWindowClass(app.startupWMClass);
            FUZZ_CHECK(byClass && byClass->id == app.id);
        }
    }
    return 0;
}
