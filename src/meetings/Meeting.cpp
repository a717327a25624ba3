/*
 * Holds the meeting's rules and its file format. Recognised lines can be altered by
 * applyCorrections(), and applyNotes() stores the summary, action items and possibly a title. Two
 * text renderings, plain and Markdown, are made from the result. meetingFileBytes() and
 * meetingFromJson() are a pair: a key or type changed in one must be changed in the other, or
 * saved meetings will no longer load.
 */
#include "meetings/Meeting.h"

#include "meetings/MeetingSchemas.h"
#include "ui/Colors.h"
#include "ui/Format.h"
#include "ui/Theme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace {

// Milliseconds between the Unix epoch and the start of 2001, the zero point of the dates in the
// file.
const qint64 referenceMs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFrom(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // 36 characters is the form with dashes and no braces, the one uuidText() writes. This turns
    // away the braced form, which has 38.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // QUuid::fromString() returns the null id on failure, so a null result counts as valid just
    // when the text really spells out the null id.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

QJsonArray jsonStrings(const QStringList& list) {
    QJsonArray out;
    for (const QString& s : list)
        out.append(s);
    return out;
}

// Optional keys: missing and null are absent; anything else must have the type.
bool absent(const QJsonObject& o, const char* key) {
    return !o.contains(QLatin1String(key)) || o.value(QLatin1String(key)).isNull();
}

} // namespace

QString speakerRawValue(Speaker speaker) {
    // These words are stored in the meeting file and read back by speakerFromRaw(), which compares
    // them exactly, case included. The wording shown to the user is kept apart in speakerLabel(),
    // so it can change without affecting files.
    return speaker == Speaker::you ? QStringLiteral("you") : QStringLiteral("them");
}

std::optional<Speaker> speakerFromRaw(const QString& raw) {
    if (raw == QLatin1String("you"))
        return Speaker::you;
    if (raw == QLatin1String("them"))
        return Speaker::them;
    return std::nullopt;
}

QString speakerLabel(Speaker speaker) {
    return speaker == Speaker::you ? QStringLiteral("You") : QStringLiteral("Them");
}

QColor speakerColor(Speaker speaker) {
    return speaker == Speaker::you ? Theme::mint : Theme::blue;
}

double referenceSeconds(const QDateTime& date) {
    // Half a minute past midnight UTC on 1 January 2001 gives 30.0; earlier dates give negative
    // values.
    return double(date.toMSecsSinceEpoch() - referenceMs) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds) {
    // Rounds to the nearest millisecond instead of cutting off. A time stored as 90.123 may
    // multiply out to slightly under 90123, and truncation would then lose a millisecond on each
    // load.
    return QDateTime::fromMSecsSinceEpoch(referenceMs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QString Meeting::plainTranscript() const {
    QStringList out;
    for (const TranscriptLine& line : lines)
        out.append(speakerLabel(line.speaker) + QStringLiteral(": ") + line.text);
    return out.join(u'\n');
}

void Meeting::applyCorrections(const Corrections& corrections) {
    for (auto it = corrections.begin(); it != corrections.end(); ++it) {
        // Keys are positions in lines. With three lines, a key of 3 or -1 is skipped.
        if (it.key() < 0 || it.key() >= lines.size())
            continue;
        TranscriptLine& line = lines[it.key()];
        // Comparing with the original protects a line whose text has changed since the correction
        // was made. It also means that applying the same corrections twice normally does nothing
        // the second time. The line's id, times and hints stay as they are.
        if (line.text == it->original)
            line.text = it->corrected;
    }
}

void Meeting::applyNotes(const MeetingNotes& notes) {
    summary = notes.summary;
    // The new items replace the old list and are not merged with it. Surrounding white space is
    // removed and blank entries are dropped, so "  Call Ann " is kept as "Call Ann" and "   "
    // disappears. addedItems is left alone.
    QStringList items;
    for (const QString& item : notes.actionItems) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    actionItems = items;
    // A title that is no longer automatic is kept, and an empty suggestion does not wipe the
    // present one. autoTitle stays set, so later notes may change the title again.
    if (autoTitle && !notes.title.isEmpty())
        title = notes.title;
}

QString Meeting::markdown(const QDateTime& now) const {
    const QLocale locale;
    const QDateTime local = start.toLocalTime();
    const double seconds = double(start.msecsTo(end.value_or(now))) / 1000.0;
    QString out = QStringLiteral("# ") + title + QStringLiteral("\n\n");
    out += locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(local.time(), QLocale::ShortFormat) + QStringLiteral(" \u00B7 ") +
           formatDuration(seconds) + u'\n';
    // The summary and action item sections are left out when there is nothing to show, whereas the
    // transcript heading is written even without lines.
    if (summary)
        out += QStringLiteral("\n## Summary\n\n") + *summary + u'\n';
    if (!actionItems.isEmpty()) {
        QStringList items;
        for (const QString& item : actionItems)
            items.append(QStringLiteral("- [ ] ") + item);
        out += QStringLiteral("\n## Action items\n\n") + items.join(u'\n') + u'\n';
    }
    QStringList entries;
    for (const TranscriptLine& line : lines)
        entries.append(QStringLiteral("**") + speakerLabel(line.speaker) + QStringLiteral("** (") +
                       formatTimer(line.start) + QStringLiteral("): ") + line.text);
    // The blank line between entries makes each one its own Markdown paragraph.
    out += QStringLiteral("\n## Transcript\n\n") + entries.join(QStringLiteral("\n\n")) + u'\n';
    return out;
}

std::optional<QByteArray> meetingFileBytes(const Meeting& m) {
    QJsonArray lines;
    for (const TranscriptLine& line : m.lines) {
        // JSON has no infinity or NaN, and Qt writes them as null. The reader requires numbers
        // here, so such a file would be refused on loading; no bytes are produced instead.
        if (!std::isfinite(line.start) || !std::isfinite(line.end))
            return std::nullopt;
        QJsonObject o{{"id", uuidText(line.id)},
                      {"speaker", speakerRawValue(line.speaker)},
                      {"start", line.start},
                      {"end", line.end},
                      {"text", line.text}};
        // An absent value leaves its key out, while an empty list is written as []. The reader can
        // therefore tell no hints from an empty set of hints. The optional keys of the meeting
        // below follow the same pattern.
        if (line.hints)
            o.insert("hints", jsonStrings(*line.hints));
        lines.append(o);
    }
    if (!m.start.isValid() || (m.end && !m.end->isValid()))
        return std::nullopt;
    QJsonObject o{{"id", uuidText(m.id)},
                  {"title", m.title},
                  {"autoTitle", m.autoTitle},
                  {"start", referenceSeconds(m.start)},
                  {"lines", lines},
                  {"actionItems", jsonStrings(m.actionItems)},
                  {"addedItems", jsonStrings(m.addedItems)}};
    if (m.app)
        o.insert("app", *m.app);
    if (m.end)
        o.insert("end", referenceSeconds(*m.end));
    if (m.summary)
        o.insert("summary", *m.summary);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Meeting> meetingFromJson(const QJsonObject& o) {
    Meeting m;
    // The required keys are checked together before any field is filled. A missing key yields an
    // undefined value, which fails the type tests, so absence and a wrong type end the same way.
    const auto id = uuidFrom(o.value("id"));
    const auto actionItems = jsonStringList(o.value("actionItems"));
    const auto addedItems = jsonStringList(o.value("addedItems"));
    if (!id || !o.value("title").isString() || !o.value("autoTitle").isBool() ||
        !o.value("start").isDouble() || !o.value("lines").isArray() || !actionItems || !addedItems)
        return std::nullopt;
    m.id = *id;
    m.title = o.value("title").toString();
    m.autoTitle = o.value("autoTitle").toBool();
    m.start = dateFromReferenceSeconds(o.value("start").toDouble());
    m.actionItems = *actionItems;
    m.addedItems = *addedItems;
    // For an optional key, missing and null both leave the field unset, but a value of another
    // type rejects the meeting: "app": null loads, "app": 5 does not.
    if (!absent(o, "app")) {
        if (!o.value("app").isString())
            return std::nullopt;
        m.app = o.value("app").toString();
    }
    if (!absent(o, "end")) {
        if (!o.value("end").isDouble())
            return std::nullopt;
        m.end = dateFromReferenceSeconds(o.value("end").toDouble());
    }
    if (!absent(o, "summary")) {
        if (!o.value("summary").isString())
            return std::nullopt;
        m.summary = o.value("summary").toString();
    }
    // One bad line rejects the whole meeting, so a file is not loaded with part of its transcript
    // silently gone. Order is kept, which matters because corrections refer to lines by position.
    for (const QJsonValue& value : o.value("lines").toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject l = value.toObject();
        const auto lineID = uuidFrom(l.value("id"));
        const auto speaker =
            l.value("speaker").isString() ? speakerFromRaw(l.value("speaker").toString()) : std::nullopt;
        if (!lineID || !speaker || !l.value("start").isDouble() || !l.value("end").isDouble() ||
            !l.value("text").isString())
            return std::nullopt;
        TranscriptLine line{*lineID,
                            *speaker,
                            l.value("start").toDouble(),
                            l.value("end").toDouble(),
                            l.value("text").toString(),
                            std::nullopt};
        if (!absent(l, "hints")) {
            const auto hints = jsonStringList(l.value("hints"));
            if (!hints)
                return std::nullopt;
            line.hints = *hints;
        }
        m.lines.append(line);
    }
    return m;
}

std::optional<Meeting> meetingFromFile(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose top level is an array is refused too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return meetingFromJson(document.object());
}
