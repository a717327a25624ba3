/*
 * Parses the text as a file query and checks the fields against each other, then compares the
 * implied query with it and tries each word alone as a date and as a byte count.
 */
#include "FuzzSupport.h"

#include "capture_bar/FileQuery.h"

#include <QDir>
#include <QTemporaryDir>

// The file search's grammar, on every keystroke of a file query. Folder words
// are looked up in an empty home, so the disk adds nothing to a run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir home;
    // Static, so HOME is set once, on the first run, after the folder exists and before anything
    // is parsed.
    static const bool homeSet = qputenv("HOME", home.path().toUtf8());
    (void)homeSet;

    const FuzzInput in = fuzzInput(data, size);
    const Calendar& cal = *in.calendar;
    const FileQuery q = FileQuery::parse(in.text, in.now, cal);
    FUZZ_CHECK(!q.namesOnly);
    FUZZ_CHECK(q.since.has_value() == q.sinceLabel.has_value());
    if (q.since)
        FUZZ_CHECK(q.since->isValid() && *q.since <= in.now);
    for (const QString& ext : q.exts)
        FUZZ_CHECK(!ext.isEmpty() && !ext.startsWith(u'.') && !ext.endsWith(u'.'));
    for (const QStringList* list : {&q.words, &q.nameWords, &q.contentWords})
        for (const QString& word : *list)
            FUZZ_CHECK(!word.isEmpty());
    if (q.scope)
        FUZZ_CHECK(QDir(*q.scope).exists());

    // No answer is fine here; one that comes must equal the full parse and leave at most two
    // words.
    if (const auto implied = FileQuery::implied(in.text, in.now, cal))
        FUZZ_CHECK(*implied == q && q.words.size() <= 2);

    for (const QString& token : in.text.split(u' ', Qt::SkipEmptyParts)) {
        const QString low = token.toLower();
        if (const auto date = FileQuery::relativeDate(low, in.now, cal))
            FUZZ_CHECK(date->date.isValid() && date->date <= in.now && !date->label.isEmpty());
        // The result is dropped: this call only has to return.
        FileQuery::byteCount(low);
    }
    return 0;
}
