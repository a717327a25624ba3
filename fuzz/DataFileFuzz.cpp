#include "FuzzSupport.h"

#include "model/SameDocument.h"
#include "support/FakeIdleTime.h"
#include "support/FakeLoginItem.h"
#include "support/FakeSleepWatcher.h"
#include "support/FakeSounds.h"
#include "support/ManualClock.h"
#include "support/NoDialogs.h"

#include "model/DataFile.h"
#include "model/Store.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// The data file: the streaming reader gives the verdict and the document of
// the small files' reader; what it read encodes to the bytes that writer
// writes and reads back as the same document (by the fast road, unless it
// holds a lone surrogate); and a store started on the same bytes survives its
// start, a tick and the quit.

namespace {

const QDateTime readingMoment(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

std::optional<AppData> oldDecode(const QByteArray& bytes) {
    try {
        return appDataFromJson(json::decodeDocument(bytes), readingMoment);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

// Both writers escape a lone surrogate as \uXXXX in lower case.
bool holdsLoneSurrogate(const QByteArray& text) {
    static const QRegularExpression escape(QStringLiteral(R"(\\ud[89a-f])"));
    return escape.match(QString::fromUtf8(text)).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv); // the store's timers need an event loop's thread
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<AppData> read;
    try {
        read = datafile::decode(bytes, readingMoment);
    } catch (const DecodeError&) {
    }
    // A long history's reader, in runs on threads, agrees with the one pass
    // wherever it answers at all.
    if (const std::optional<AppData> runs = datafile::decodeInRuns(bytes, readingMoment, 3)) {
        const std::optional<AppData> onePass = datafile::decodeStreaming(bytes, readingMoment);
        FUZZ_CHECK(onePass && sameDocument(*runs, *onePass));
    }
    const std::optional<AppData> before = oldDecode(bytes);
    FUZZ_CHECK(read.has_value() == before.has_value());
    if (read) {
        FUZZ_CHECK(sameDocument(*read, *before));
        // Every date read can be written back.
        const QByteArray text = datafile::encode(*read);
        FUZZ_CHECK(text == json::encodeDocument(toJson(*read)));
        // Our own text takes the fast road back, unless it holds a lone
        // surrogate: that road leaves those to the other reader.
        auto again = datafile::decodeStreaming(text, readingMoment);
        if (!again) {
            FUZZ_CHECK(holdsLoneSurrogate(text));
            again = datafile::decode(text, readingMoment);
        }
        FUZZ_CHECK(sameDocument(*read, *again));
        FUZZ_CHECK(datafile::encode(*again) == text);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jorv.json"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    ManualClock clock(readingMoment);
    FakeIdleTime idle;
    FakeSleepWatcher sleep;
    FakeSounds sounds;
    FakeLoginItem login;
    NoDialogs dialogs;
    {
        Store store(Store::Services{.clock = clock,
                                    .calendar = fuzzCalendars().front(),
                                    .idleTime = idle,
                                    .sleepWatcher = sleep,
                                    .sounds = sounds,
                                    .loginItem = login,
                                    .dialogs = dialogs,
                                    .dataFile = path});
        FUZZ_CHECK(store.tasks().size() == (read ? read->tasks.size() : 0));
        store.tick();
        store.startFocus();
        store.prepareForQuit();
    }
    return 0;
}
