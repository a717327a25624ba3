/*
 * Describes the answers wanted from a language model as JSON schemas and turns the model's JSON
 * back into typed values. The keys in each schema() must match the ones its fromJson() looks up,
 * since nothing else ties the two together. Reading is all or nothing: a failure in a list item
 * travels up and voids the whole result. Keys outside the schema are ignored on reading.
 */
#include "meetings/MeetingSchemas.h"

#include <QJsonArray>

namespace {

QJsonObject property(const char* type, const QString& description) {
    return {{"type", QString::fromLatin1(type)}, {"description", description}};
}

QJsonObject listOf(const QJsonObject& items, const QString& description) {
    return {{"type", "array"}, {"items", items}, {"description", description}};
}

// The properties in declaration order ("propertyOrdering" keeps the order a
// JSON object loses).
QJsonObject object(const QList<QPair<QString, QJsonObject>>& properties) {
    // Each name also goes into "required", so no property is optional: a list with nothing in it
    // must come as an empty array, not be left out.
    QJsonObject props;
    QJsonArray names;
    for (const auto& [name, value] : properties) {
        props.insert(name, value);
        // QJsonObject sorts its keys, so title, summary, actionItems would come out as
        // actionItems, summary, title without this list.
        names.append(name);
    }
    return {{"type", "object"},
            {"properties", props},
            {"required", names},
            {"propertyOrdering", names},
            {"additionalProperties", false}};
}

} // namespace

// One item of another type voids the whole list, while an empty array gives an empty list, which
// callers must tell apart from nothing.
std::optional<QStringList> jsonStringList(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

QJsonObject MeetingNotes::schema() {
    return object({
        {"title", property("string", "A short, specific title for the meeting, 2 to 6 words, no quotes")},
        {"summary", property("string", "Two to five sentences: what was discussed, what was decided, and any "
                                       "open questions")},
        {"actionItems", listOf(QJsonObject{{"type", "string"}},
                               "Concrete follow-up tasks mentioned in the meeting, each a short imperative "
                               "phrase starting with a verb. Empty if there are none.")},
    });
}

std::optional<MeetingNotes> MeetingNotes::fromJson(const QJsonObject& o) {
    const auto items = jsonStringList(o.value("actionItems"));
    // A missing key reads as an undefined value, for which isString() is false, so absence and a
    // wrong type take the same way out.
    if (!o.value("title").isString() || !o.value("summary").isString() || !items)
        return std::nullopt;
    return MeetingNotes{o.value("title").toString(), o.value("summary").toString(), *items};
}

QJsonObject MeetingBrief::schema() {
    return object({
        {"topic",
         property("string", "One or two sentences on what the meeting is about: the business, product "
                            "or subject")},
        {"terms",
         listOf(QJsonObject{{"type", "string"}},
                "Names, companies, products, acronyms and jargon this conversation is really about, "
                "spelled correctly. Include terms the speech recognizer seems to have mangled, in their "
                "correct form.")},
    });
}

std::optional<MeetingBrief> MeetingBrief::fromJson(const QJsonObject& o) {
    const auto terms = jsonStringList(o.value("terms"));
    if (!o.value("topic").isString() || !terms)
        return std::nullopt;
    return MeetingBrief{o.value("topic").toString(), *terms};
}

// The wording follows MeetingText::proofreadLine(), which writes the bracketed number, speaker
// label and unsure note; change the two together.
QJsonObject ProofreadLine::schema() {
    return object({
        {"line", property("integer", "The number in square brackets of the line being corrected")},
        {"corrected", property("string", QStringLiteral("That line's full text with only the misheard words "
                                                        "corrected, without the speaker label or [unsure: "
                                                        "\u2026] note"))},
    });
}

std::optional<ProofreadLine> ProofreadLine::fromJson(const QJsonObject& o) {
    const QJsonValue line = o.value("line");
    // A whole number is told by a round trip through qint64: 3.0 comes back as 3 and passes, 3.5
    // also comes back as 3 and is refused.
    if (!line.isDouble() || line.toDouble() != double(qint64(line.toDouble())) ||
        !o.value("corrected").isString())
        return std::nullopt;
    return ProofreadLine{qint64(line.toDouble()), o.value("corrected").toString()};
}

QJsonObject ProofreadLines::schema() {
    return object({
        {"lines", listOf(ProofreadLine::schema(), "Only the lines that contain a speech recognition mistake. "
                                                  "Empty if every line reads right.")},
    });
}

// An empty array is a good answer and gives an empty list; one bad entry discards the entries
// already read.
std::optional<ProofreadLines> ProofreadLines::fromJson(const QJsonObject& o) {
    if (!o.value("lines").isArray())
        return std::nullopt;
    ProofreadLines out;
    for (const QJsonValue& item : o.value("lines").toArray()) {
        if (!item.isObject())
            return std::nullopt;
        const auto line = ProofreadLine::fromJson(item.toObject());
        if (!line)
            return std::nullopt;
        out.lines.append(*line);
    }
    return out;
}
