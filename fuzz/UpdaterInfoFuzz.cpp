#include "FuzzSupport.h"

#include "app/Updater.h"
#include "platform/Bundle.h"

// The information file installed beside the program, as the updater reads it
// at start-up: an engine is asked for exactly when the file names a key and a
// feed, once. No package owns the fuzz program, so none is made.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto info = Bundle::parseInfo(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!info)
        return 0;
    int made = 0;
    QStringList log;
    {
        Updater updater(
            info,
            [&made](const QJsonObject& given, UpdateUserDriver& driver) {
                ++made;
                return UpdateEngine::create(given, driver);
            },
            [&log](const QString& line) { log.append(line); });
        updater.start();
        updater.start(); // once only
        FUZZ_CHECK(made == (Updater::namesUpdates(*info) ? 1 : 0));
        FUZZ_CHECK(!updater.hasEngine());
        FUZZ_CHECK(log.isEmpty());
        FUZZ_CHECK(!updater.automaticallyChecksForUpdates() && !updater.available());
    }
    return 0;
}
