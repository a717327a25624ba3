#include "FuzzSupport.h"

#include "meetings/Meeting.h"
#include "meetings/MeetingSchemas.h"
#include "meetings/MeetingStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

// A meeting's file, strict: read, it is written back byte for byte the same
// meeting, renders as Markdown, and a store opened on a folder holding it
// keeps it or drops it whole. The same bytes as the language model's answers
// about a meeting (notes, a brief, proofread lines).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDateTime now(QDate(2026, 12, 28), QTime(6, 0), QTimeZone::utc());
    const std::optional<Meeting> meeting = meetingFromFile(bytes);
    if (meeting) {
        const std::optional<QByteArray> written = meetingFileBytes(*meeting);
        if (written) {
            const std::optional<Meeting> back = meetingFromFile(*written);
            FUZZ_CHECK(back && meetingFileBytes(*back) == written);
        }
        meeting->markdown(now);
        meeting->plainTranscript();
    }
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (const auto notes = MeetingNotes::fromJson(object); notes && meeting) {
        Meeting edited = *meeting;
        edited.applyNotes(*notes);
    }
    MeetingBrief::fromJson(object);
    if (const auto lines = ProofreadLines::fromJson(object); lines && meeting)
        (void)lines;

    QTemporaryDir base;
    FUZZ_CHECK(base.isValid());
    QDir().mkpath(base.filePath(QStringLiteral("Meetings")));
    {
        QFile file(base.filePath(QStringLiteral("Meetings/6F9619FF-8B86-D011-B42D-00C04FC964FF.json")));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const MeetingStore store(base.path(), base.filePath(QStringLiteral("Documents")));
    FUZZ_CHECK(store.meetings().size() == (meeting ? 1 : 0));
    return 0;
}
