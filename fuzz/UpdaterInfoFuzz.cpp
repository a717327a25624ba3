#include "FuzzSupport.h"

#include "app/Updater.h"
#include "platform/Bundle.h"

// The information file installed beside the program, as the updater reads it
// at start-up: an engine is made exactly when the file names a key and a feed.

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
                return UpdateEngine::create(given, driver); // never starts on Linux
            },
            [&log](const QString& line) { log.append(line); });
        updater.start();
        updater.start(); // once only
        FUZZ_CHECK(made == (Updater::namesUpdates(*info) ? 1 : 0));
        FUZZ_CHECK(updater.hasEngine() == (made == 1));
        FUZZ_CHECK(log.size() == made);
        FUZZ_CHECK(!updater.automaticallyChecksForUpdates() && !updater.available());
    }
    return 0;
}
