#include "FuzzSupport.h"

#include "app/SingleInstance.h"

// The bytes another copy (or anything else the user runs) writes to the
// running copy's socket, as they have arrived so far.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using State = SingleInstance::Reading::State;
    const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
    const SingleInstance::Reading reading = SingleInstance::readMessage(received);
    if (reading.state != State::complete) {
        FUZZ_CHECK(reading.files.isEmpty());
        return 0;
    }
    // A message is complete at exactly one length: any shorter part waits.
    FUZZ_CHECK(SingleInstance::readMessage(received.chopped(1)).state == State::incomplete);
    for (const QUrl& url : reading.files)
        FUZZ_CHECK(url.isValid() && url.isLocalFile());
    // The files the running copy takes, a later copy can send again: the same
    // paths arrive (a fragment or an escape may be spelled otherwise).
    const auto paths = [](const QList<QUrl>& urls) {
        QStringList list;
        for (const QUrl& url : urls)
            list.append(url.toLocalFile());
        return list;
    };
    const SingleInstance::Reading again =
        SingleInstance::readMessage(SingleInstance::encodeMessage(reading.files));
    FUZZ_CHECK(again.state == State::complete);
    FUZZ_CHECK(paths(again.files) == paths(reading.files));
    return 0;
}
