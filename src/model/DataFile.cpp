#include "model/DataFile.h"

#include "platform/PrivateFile.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QSaveFile>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <thread>
#include <vector>

namespace datafile {

namespace {

// MARK: reading

// Valid UTF-8 as the small files' reader takes it: no surrogates, no
// overlong forms, nothing beyond U+10FFFF.
bool isValidUtf8(const char* text, std::size_t size) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + std::size_t(length) > size)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char d = s[i + std::size_t(k)];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += std::size_t(length);
    }
    return true;
}

// A number as the small files' reader would hold it. Short integers, nearly
// every number of a data file, are read here; any other form is handed to
// that reader itself, so that its rules (range, rounding, "-0") hold exactly.
std::optional<QJsonValue> numberValue(const char* text, std::size_t size) {
    std::size_t at = text[0] == '-' ? 1 : 0;
    const std::size_t digitCount = size - at;
    bool plain = digitCount >= 1 && digitCount <= 15 && !(text[at] == '0' && (digitCount > 1 || at == 1));
    qint64 value = 0;
    for (std::size_t i = at; plain && i < size; ++i) {
        if (text[i] < '0' || text[i] > '9')
            plain = false;
        else
            value = value * 10 + (text[i] - '0');
    }
    if (plain)
        return QJsonValue(at == 1 ? -value : value);
    QByteArray wrapped;
    wrapped.reserve(qsizetype(size) + 2);
    wrapped.append('[').append(text, qsizetype(size)).append(']');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

// Reads the document as a stream of events straight into the records. It
// takes the fast road only where the small files' reader would give the
// same: on anything unusual (a duplicated key, a lone surrogate, a number it
// does not read itself, deep nesting, any fault) it gives up, and the caller
// asks that reader, which then gives its own verdict and error.
class Reader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Reader> {
public:
    explicit Reader(const rapidjson::MemoryStream& stream) : stream_(stream) { frames_.reserve(16); }

    // Reads elements of the document's tasks array, as the whole document's
    // reader reads them there.
    struct InTasks {};
    Reader(const rapidjson::MemoryStream& stream, InTasks) : Reader(stream) {
        sawRoot = true;
        frames_.push_back({Ctx::document, 0, dTasks});
        frames_.push_back({Ctx::tasks});
    }

    AppData data;
    // The byte ranges of the two small members, read by the small files' reader.
    qsizetype categoriesStart = -1, categoriesEnd = -1;
    qsizetype settingsStart = -1, settingsEnd = -1;
    bool sawRoot = false;

    bool Null() { return scalar(Kind::null, nullptr, 0); }
    bool Bool(bool b) { return scalar(b ? Kind::yes : Kind::no, nullptr, 0); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) { return scalar(Kind::number, s, n); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return scalar(Kind::string, s, n); }
    bool Key(const char* s, rapidjson::SizeType n, bool) { return key(s, n); }
    bool StartObject() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(false); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    enum class Kind { null, yes, no, number, string };
    enum class Ctx : quint8 {
        document,
        tasks,
        task,
        comments,
        comment,
        entries,
        entry,
        skip,
        settings,
        categories
    };
    struct Frame {
        Ctx ctx;
        quint32 seen = 0; // the known keys met so far
        int field = -1;   // the key whose value comes next; -1 for an unknown key
    };

    // Keys of each record, and those it cannot do without.
    enum DocumentField { dVersion, dTasks, dCategories, dSettings, dLastSeen };
    enum TaskField {
        tId,
        tTitle,
        tCategoryID,
        tDetails,
        tComments,
        tPriority,
        tDueDate,
        tDueHasTime,
        tEstimate,
        tDay,
        tCreatedAt,
        tCompletedAt,
        tEntries
    };
    enum CommentField { cId, cText, cDate };
    enum EntryField { eId, eStart, eEnd };
    static constexpr quint32 documentRequired =
        1u << dVersion | 1u << dTasks | 1u << dCategories | 1u << dSettings;
    static constexpr quint32 taskRequired = 1u << tId | 1u << tTitle | 1u << tDetails | 1u << tComments |
                                            1u << tPriority | 1u << tDay | 1u << tCreatedAt | 1u << tEntries;
    static constexpr quint32 commentRequired = 1u << cId | 1u << cText | 1u << cDate;
    static constexpr quint32 entryRequired = 1u << eId | 1u << eStart;
    static constexpr int maxDepth = 512; // the small files' reader stops at 1024

    static int fieldOf(Ctx ctx, const char* s, std::size_t n) {
        const auto is = [&](const char* name) {
            return std::strlen(name) == n && std::memcmp(name, s, n) == 0;
        };
        switch (ctx) {
        case Ctx::document: {
            static const char* const names[] = {"version", "tasks", "categories", "settings", "lastSeen"};
            for (int i = 0; i < 5; ++i)
                if (is(names[i]))
                    return i;
            return -1;
        }
        case Ctx::task: {
            static const char* const names[] = {
                "id",         "title",    "categoryID", "details",   "comments",    "priority", "dueDate",
                "dueHasTime", "estimate", "day",        "createdAt", "completedAt", "entries"};
            for (int i = 0; i < 13; ++i)
                if (is(names[i]))
                    return i;
            return -1;
        }
        case Ctx::comment:
            return is("id") ? cId : is("text") ? cText : is("date") ? cDate : -1;
        case Ctx::entry:
            return is("id") ? eId : is("start") ? eStart : is("end") ? eEnd : -1;
        default:
            return -1;
        }
    }

    bool key(const char* s, std::size_t n) {
        if (!isValidUtf8(s, n))
            return false;
        Frame& f = frames_.back();
        if (f.ctx == Ctx::skip || f.ctx == Ctx::settings || f.ctx == Ctx::categories)
            return true;
        f.field = fieldOf(f.ctx, s, n);
        if (f.field < 0)
            return true;
        const quint32 bit = 1u << f.field;
        if (f.seen & bit)
            return false; // which of the two counts is the other reader's business
        f.seen |= bit;
        return true;
    }

    // Inside a member that is skipped or read by the other reader: only
    // checked, so that its text passes here only when it passes there.
    static bool check(Kind kind, const char* s, std::size_t n) {
        if (kind == Kind::string)
            return isValidUtf8(s, n);
        if (kind == Kind::number)
            return numberValue(s, n).has_value();
        return true;
    }

    std::optional<QDateTime> dateOf(Kind kind, const char* s, std::size_t n) {
        if (kind != Kind::string)
            return std::nullopt;
        return json::readDate(s, qsizetype(n));
    }

    std::optional<QUuid> uuidOf(Kind kind, const char* s, std::size_t n) {
        if (kind != Kind::string)
            return std::nullopt;
        return json::readUuid(s, qsizetype(n));
    }

    bool textOf(Kind kind, const char* s, std::size_t n, QString& out) {
        if (kind != Kind::string || !isValidUtf8(s, n))
            return false;
        out = QString::fromUtf8(s, qsizetype(n));
        return true;
    }

    // The value of an optional date: null reads as absent.
    bool optionalDate(Kind kind, const char* s, std::size_t n, std::optional<QDateTime>& out) {
        if (kind == Kind::null) {
            out.reset();
            return true;
        }
        out = dateOf(kind, s, n);
        return out.has_value();
    }

    bool requiredUuid(Kind kind, const char* s, std::size_t n, QUuid& out) {
        const auto id = uuidOf(kind, s, n);
        if (!id)
            return false;
        out = *id;
        return true;
    }

    bool requiredDate(Kind kind, const char* s, std::size_t n, QDateTime& out) {
        const auto d = dateOf(kind, s, n);
        if (!d)
            return false;
        out = *d;
        return true;
    }

    bool scalar(Kind kind, const char* s, std::size_t n) {
        if (frames_.empty())
            return false; // the document is not an object
        Frame& f = frames_.back();
        switch (f.ctx) {
        case Ctx::skip:
        case Ctx::settings:
        case Ctx::categories:
            return check(kind, s, n);
        case Ctx::tasks:
        case Ctx::comments:
        case Ctx::entries:
            return false; // every element is an object
        case Ctx::document:
            return documentScalar(f.field, kind, s, n);
        case Ctx::task:
            return taskScalar(f.field, kind, s, n);
        case Ctx::comment:
            switch (f.field) {
            case cId:
                return requiredUuid(kind, s, n, comment_.id);
            case cText:
                return textOf(kind, s, n, comment_.text);
            case cDate:
                return requiredDate(kind, s, n, comment_.date);
            default:
                return check(kind, s, n);
            }
        case Ctx::entry:
            switch (f.field) {
            case eId:
                return requiredUuid(kind, s, n, entry_.id);
            case eStart:
                return requiredDate(kind, s, n, entry_.start);
            case eEnd:
                return optionalDate(kind, s, n, entry_.end);
            default:
                return check(kind, s, n);
            }
        }
        return false;
    }

    bool documentScalar(int field, Kind kind, const char* s, std::size_t n) {
        switch (field) {
        case dVersion:
            return integerOf(kind, s, n, "version", data.version);
        case dLastSeen:
            return optionalDate(kind, s, n, data.lastSeen);
        case -1:
            return check(kind, s, n);
        default:
            return false; // tasks, categories, settings: containers
        }
    }

    static bool integerOf(Kind kind, const char* s, std::size_t n, const char* what, qint64& out) {
        if (kind != Kind::number)
            return false;
        const auto v = numberValue(s, n);
        if (!v)
            return false;
        try {
            out = json::toInteger(*v, what);
        } catch (const DecodeError&) {
            return false;
        }
        return true;
    }

    bool taskScalar(int field, Kind kind, const char* s, std::size_t n) {
        JorvTask& t = task_;
        switch (field) {
        case tId:
            return requiredUuid(kind, s, n, t.id);
        case tTitle:
            return textOf(kind, s, n, t.title);
        case tCategoryID:
            if (kind == Kind::null) {
                t.categoryID.reset();
                return true;
            }
            t.categoryID = uuidOf(kind, s, n);
            return t.categoryID.has_value();
        case tDetails:
            return textOf(kind, s, n, t.details);
        case tPriority: {
            qint64 raw = 0;
            if (!integerOf(kind, s, n, "priority", raw))
                return false;
            const auto p = priorityFromRaw(raw);
            if (!p)
                return false;
            t.priority = *p;
            return true;
        }
        case tDueDate:
            return optionalDate(kind, s, n, t.dueDate);
        case tDueHasTime:
            if (kind == Kind::null)
                t.dueHasTime.reset();
            else if (kind == Kind::yes || kind == Kind::no)
                t.dueHasTime = kind == Kind::yes;
            else
                return false;
            return true;
        case tEstimate: {
            if (kind == Kind::null) {
                t.estimate.reset();
                return true;
            }
            if (kind != Kind::number)
                return false;
            const auto v = numberValue(s, n);
            if (!v)
                return false;
            t.estimate = v->toDouble();
            return true;
        }
        case tDay:
            return requiredDate(kind, s, n, t.day);
        case tCreatedAt:
            return requiredDate(kind, s, n, t.createdAt);
        case tCompletedAt:
            return optionalDate(kind, s, n, t.completedAt);
        case -1:
            return check(kind, s, n);
        default:
            return false; // comments, entries: arrays
        }
    }

    bool open(bool object) {
        if (frames_.size() >= maxDepth)
            return false;
        if (frames_.empty()) {
            if (!object || sawRoot)
                return false;
            sawRoot = true;
            frames_.push_back({Ctx::document});
            return true;
        }
        const Frame& f = frames_.back();
        const auto push = [this](Ctx ctx) {
            frames_.push_back({ctx});
            return true;
        };
        switch (f.ctx) {
        case Ctx::skip:
        case Ctx::settings:
        case Ctx::categories:
            return push(Ctx::skip);
        case Ctx::document:
            if (f.field == dTasks && !object)
                return push(Ctx::tasks);
            if (f.field == dCategories && !object) {
                categoriesStart = offset() - 1;
                return push(Ctx::categories);
            }
            if (f.field == dSettings && object) {
                settingsStart = offset() - 1;
                return push(Ctx::settings);
            }
            return f.field == -1 && push(Ctx::skip);
        case Ctx::tasks:
            if (!object)
                return false;
            task_ = JorvTask();
            return push(Ctx::task);
        case Ctx::task:
            if (f.field == tComments && !object)
                return push(Ctx::comments);
            if (f.field == tEntries && !object)
                return push(Ctx::entries);
            return f.field == -1 && push(Ctx::skip);
        case Ctx::comments:
            if (!object)
                return false;
            comment_ = TaskComment();
            return push(Ctx::comment);
        case Ctx::entries:
            if (!object)
                return false;
            entry_ = TimeEntry();
            return push(Ctx::entry);
        case Ctx::comment:
        case Ctx::entry:
            return f.field == -1 && push(Ctx::skip);
        }
        return false;
    }

    bool close() {
        const Frame f = frames_.back();
        frames_.pop_back();
        switch (f.ctx) {
        case Ctx::document:
            return (f.seen & documentRequired) == documentRequired;
        case Ctx::task:
            if ((f.seen & taskRequired) != taskRequired)
                return false;
            data.tasks.append(std::move(task_));
            return true;
        case Ctx::comment:
            if ((f.seen & commentRequired) != commentRequired)
                return false;
            task_.comments.append(std::move(comment_));
            return true;
        case Ctx::entry:
            if ((f.seen & entryRequired) != entryRequired)
                return false;
            task_.entries.append(std::move(entry_));
            return true;
        case Ctx::settings:
            settingsEnd = offset();
            return true;
        case Ctx::categories:
            categoriesEnd = offset();
            return true;
        default:
            return true;
        }
    }

    qsizetype offset() const { return qsizetype(stream_.Tell()); }

    const rapidjson::MemoryStream& stream_;
    std::vector<Frame> frames_;
    JorvTask task_;
    TaskComment comment_;
    TimeEntry entry_;
};

constexpr unsigned streamingFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;

// The document's top-level "tasks" array: where it begins and ends, and
// where each of its elements begins.
struct TaskArray {
    qsizetype start = -1; // the '['
    qsizetype end = -1;   // just past the ']'
    std::vector<qsizetype> elements;
};

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// One pass over the bytes that tells strings from structure and follows the
// depth, from one bracket, quote or colon to the next. Nothing when the
// document has no such array, two "tasks" keys, or brackets that do not
// pair up: the whole document's reader decides then.
std::optional<TaskArray> findTaskArray(const char* text, qsizetype size) {
    static const auto structural = [] {
        std::array<bool, 256> table{};
        for (const unsigned char c : {'"', '[', ']', '{', '}', ':'})
            table[c] = true;
        return table;
    }();
    TaskArray array;
    const char* const end = text + size;
    int depth = 0;
    const char* key = nullptr; // the last string closed in the root object
    qsizetype keySize = 0;
    int tasksKeys = 0;
    bool inTasks = false;
    for (const char* p = text; p < end; ++p) {
        while (p < end && !structural[static_cast<unsigned char>(*p)])
            ++p;
        if (p == end)
            break;
        switch (*p) {
        case '"': {
            const char* q = p + 1;
            for (;;) {
                q = static_cast<const char*>(std::memchr(q, '"', std::size_t(end - q)));
                if (!q)
                    return std::nullopt;
                qsizetype slashes = 0;
                while (q - slashes > p + 1 && q[-1 - slashes] == '\\')
                    ++slashes;
                if (slashes % 2 == 0)
                    break;
                ++q;
            }
            if (depth == 1) {
                key = p + 1;
                keySize = q - p - 1;
            }
            p = q;
            break;
        }
        case ':':
            if (depth == 1 && key && keySize == 5 && std::memcmp(key, "tasks", 5) == 0) {
                if (++tasksKeys > 1)
                    return std::nullopt;
                const char* value = p + 1;
                while (value < end && isBlank(*value))
                    ++value;
                if (value < end && *value == '[')
                    array.start = value - text;
            }
            break;
        case '[':
        case '{':
            if (depth == 1 && p - text == array.start)
                inTasks = true;
            else if (depth == 2 && inTasks)
                array.elements.push_back(p - text);
            if (++depth > 512)
                return std::nullopt;
            break;
        default: // ']' or '}'
            if (--depth < 0)
                return std::nullopt;
            if (depth == 1 && inTasks) {
                if (*p != ']')
                    return std::nullopt;
                inTasks = false;
                array.end = p + 1 - text;
            }
            break;
        }
    }
    if (depth != 0 || array.start < 0 || array.end < 0)
        return std::nullopt;
    return array;
}

// The tasks from `first` to the element before `next` (or the array's end),
// each an element of the array followed by its comma, as the whole
// document's reader reads them. Nothing on any fault.
std::optional<QList<JorvTask>> readTaskRun(const char* text, qsizetype first, qsizetype next, bool last) {
    rapidjson::MemoryStream stream(text + first, std::size_t(next - first));
    Reader reader(stream, Reader::InTasks{});
    rapidjson::Reader parser;
    const char* const end = text + next;
    for (;;) {
        if (parser.Parse<streamingFlags | rapidjson::kParseStopWhenDoneFlag>(stream, reader).IsError())
            return std::nullopt;
        const char* p = text + first + qsizetype(stream.Tell());
        while (p < end && isBlank(*p))
            ++p;
        if (p == end) {
            if (!last)
                return std::nullopt; // no comma before the next run
            break;
        }
        if (*p != ',')
            return std::nullopt;
        ++p;
        while (p < end && isBlank(*p))
            ++p;
        if (p == end) {
            if (last)
                return std::nullopt; // a comma before the array's end
            break;
        }
        if (*p != '{')
            return std::nullopt;
        stream = rapidjson::MemoryStream(p, std::size_t(end - p));
        first = p - text;
    }
    return std::move(reader.data.tasks);
}

std::optional<AppData> readStreamingAt(const QByteArray& bytes, const QDateTime& readingMoment);

// A long history is read on several threads: the tasks array in runs of
// about equal size, the rest of the document (with the array left empty) by
// the whole document's reader. Any doubt, and the caller reads it in one pass.
std::optional<AppData> readInRuns(const QByteArray& bytes, const QDateTime& readingMoment, int workers) {
    if (bytes.isEmpty() || std::memchr(bytes.constData(), 0, std::size_t(bytes.size())))
        return std::nullopt;
    const std::optional<TaskArray> array = findTaskArray(bytes.constData(), bytes.size());
    if (!array || array->elements.empty())
        return std::nullopt;
    const qsizetype target = (array->end - array->start) / workers + 1;
    // Each run starts at an element; the last ends at the array's ']'.
    std::vector<qsizetype> starts;
    for (const qsizetype element : array->elements) {
        if (starts.empty() || element - starts.back() >= target)
            starts.push_back(element);
    }
    const qsizetype close = array->end - 1;
    std::vector<std::optional<QList<JorvTask>>> runs(starts.size());
    std::optional<AppData> rest;
    std::vector<std::thread> threads;
    const char* text = bytes.constData();
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const bool last = i + 1 == starts.size();
        const qsizetype next = last ? close : starts[i + 1];
        threads.emplace_back([&runs, i, text, first = starts[i], next, last] {
            try {
                runs[i] = readTaskRun(text, first, next, last);
            } catch (...) {
                // Left empty: the one pass meets the same and answers for it.
            }
        });
    }
    // The '[' must be followed by blanks up to the first element, and the
    // document without the array must be one the whole reader takes.
    bool opened = true;
    for (qsizetype p = array->start + 1; p < array->elements.front(); ++p)
        opened = opened && isBlank(text[p]);
    if (opened)
        rest = readStreamingAt(bytes.left(array->start) + "[]" + bytes.mid(array->end), readingMoment);
    for (std::thread& thread : threads)
        thread.join();
    if (!rest || !rest->tasks.isEmpty())
        return std::nullopt;
    qsizetype count = 0;
    for (const auto& run : runs) {
        if (!run)
            return std::nullopt;
        count += run->size();
    }
    rest->tasks.reserve(count);
    for (auto& run : runs)
        rest->tasks.append(std::move(*run));
    return rest;
}

// Below this size one pass is quicker than starting threads.
constexpr qsizetype runsFromBytes = 1 << 20;

std::optional<AppData> readStreaming(const QByteArray& bytes, const QDateTime& readingMoment) {
    if (bytes.size() >= runsFromBytes) {
        if (auto data = readInRuns(bytes, readingMoment, std::clamp(int(std::thread::hardware_concurrency()), 2, 8)))
            return data;
    }
    return readStreamingAt(bytes, readingMoment);
}

// The whole document in one pass.
std::optional<AppData> readStreamingAt(const QByteArray& bytes, const QDateTime& readingMoment) {
    // A NUL byte ends the stream early for the streaming reader, not for the other.
    if (bytes.isEmpty() || std::memchr(bytes.constData(), 0, std::size_t(bytes.size())))
        return std::nullopt;
    rapidjson::MemoryStream stream(bytes.constData(), std::size_t(bytes.size()));
    Reader reader(stream);
    rapidjson::Reader parser;
    if (parser.Parse<streamingFlags>(stream, reader).IsError())
        return std::nullopt;
    AppData data = std::move(reader.data);
    try {
        QJsonParseError error{};
        const QJsonDocument categories = QJsonDocument::fromJson(
            bytes.mid(reader.categoriesStart, reader.categoriesEnd - reader.categoriesStart), &error);
        if (error.error != QJsonParseError::NoError || !categories.isArray())
            return std::nullopt;
        data.categories = json::list<TaskCategory>(categories.array());
        const QJsonDocument settings = QJsonDocument::fromJson(
            bytes.mid(reader.settingsStart, reader.settingsEnd - reader.settingsStart), &error);
        if (error.error != QJsonParseError::NoError || !settings.isObject())
            return std::nullopt;
        data.settings = preferencesFromJson(settings.object(), readingMoment);
    } catch (const DecodeError&) {
        return std::nullopt;
    }
    return data;
}

// MARK: writing

// Text escaped exactly as the small files' writer does it: the two-letter
// escapes, \u00XX for other control characters, lone surrogates as \uXXXX,
// everything else as UTF-8.
void appendString(QByteArray& out, const QString& text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = s + text.size();
    while (s != end) {
        const char16_t* run = s;
        while (s != end && *s >= 0x20 && *s < 0x80 && *s != u'"' && *s != u'\\')
            ++s;
        if (s != run) {
            const qsizetype n = s - run;
            const qsizetype at = out.size();
            out.resize(at + n);
            char* dst = out.data() + at;
            for (qsizetype i = 0; i < n; ++i)
                dst[i] = char(run[i]);
            continue;
        }
        const char16_t u = *s++;
        if (u < 0x80) {
            out.append('\\');
            switch (u) {
            case u'"':
                out.append('"');
                break;
            case u'\\':
                out.append('\\');
                break;
            case 0x08:
                out.append('b');
                break;
            case 0x0C:
                out.append('f');
                break;
            case 0x0A:
                out.append('n');
                break;
            case 0x0D:
                out.append('r');
                break;
            case 0x09:
                out.append('t');
                break;
            default: {
                const char code[] = {'u', '0', '0', hex[u >> 4], hex[u & 15]};
                out.append(code, 5);
            }
            }
        } else if (u < 0x800) {
            const char code[] = {char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F))};
            out.append(code, 2);
        } else if (QChar::isHighSurrogate(u) && s != end && QChar::isLowSurrogate(*s)) {
            const char32_t cp = QChar::surrogateToUcs4(u, *s++);
            const char code[] = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
                                 char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
            out.append(code, 4);
        } else if (QChar::isSurrogate(u)) {
            const char code[] = {'\\',       'u', hex[u >> 12], hex[(u >> 8) & 15], hex[(u >> 4) & 15],
                                 hex[u & 15]};
            out.append(code, 6);
        } else {
            const char code[] = {char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)),
                                 char(0x80 | (u & 0x3F))};
            out.append(code, 3);
        }
    }
    out.append('"');
}

void appendDate(QByteArray& out, const QDateTime& moment) {
    char text[22];
    text[0] = '"';
    if (!json::writeDate(text + 1, moment))
        throw EncodeError(QStringLiteral("date out of range"));
    text[21] = '"';
    out.append(text, 22);
}

void appendUuid(QByteArray& out, const QUuid& id) {
    char text[38];
    text[0] = '"';
    json::writeUuid(text + 1, id);
    text[37] = '"';
    out.append(text, 38);
}

// A number as the small files' writer prints it (integral values without a
// fraction, others in the shortest form, null for what JSON cannot hold).
void appendNumber(QByteArray& out, double value) {
    // Whole numbers below 2^53 are written as integers; the rest by that writer itself.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        out.append(QByteArray::number(qint64(value)));
        return;
    }
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.append(text.constData() + 1, text.size() - 2);
}

QByteArrayView indent(int level) {
    static constexpr char spaces[] = "                                ";
    return QByteArrayView(spaces, level * 4);
}

// Task texts are made in their kept form: a line break followed by one byte
// giving the next line's depth, where the file has that many indentations.
// The byte is below 0x20, where JSON text holds no raw byte but the line
// feed, so it reads back without doubt; it keeps the cache at half the
// size of the text it stands for.
void newline(QByteArray& out, int level) {
    const char code[] = {'\n', char(level)};
    out.append(code, 2);
}

// The members of one object at `level`, each begun by key(): keys must come
// in sorted order, as the small files' writer sorts them.
class Members {
public:
    Members(QByteArray& out, int level) : out_(out), level_(level) { out_.append('{'); }
    QByteArray& key(const char* name) {
        if (!first_)
            out_.append(',');
        first_ = false;
        newline(out_, level_ + 1);
        return out_.append('"').append(name).append("\": ");
    }
    void finish() {
        newline(out_, level_);
        out_.append('}');
    }

private:
    QByteArray& out_;
    int level_;
    bool first_ = true;
};

template <class T, class F> void appendArray(QByteArray& out, const QList<T>& items, int level, F&& element) {
    out.append('[');
    for (qsizetype i = 0; i < items.size(); ++i) {
        newline(out, level + 1);
        element(items.at(i), level + 1);
        if (i + 1 < items.size())
            out.append(',');
    }
    newline(out, level);
    out.append(']');
}

void appendComment(QByteArray& out, const TaskComment& c, int level) {
    Members m(out, level);
    appendDate(m.key("date"), c.date);
    appendUuid(m.key("id"), c.id);
    appendString(m.key("text"), c.text);
    m.finish();
}

void appendEntry(QByteArray& out, const TimeEntry& e, int level) {
    Members m(out, level);
    if (e.end)
        appendDate(m.key("end"), *e.end);
    appendUuid(m.key("id"), e.id);
    appendDate(m.key("start"), e.start);
    m.finish();
}

// A task at its place in the document: an element of "tasks".
constexpr int taskLevel = 2;

QByteArray taskText(const JorvTask& t) {
    QByteArray out;
    out.reserve(256 + t.entries.size() * 120 + t.comments.size() * 110 +
                (t.details.size() + t.title.size()) * 3);
    Members m(out, taskLevel);
    if (t.categoryID)
        appendUuid(m.key("categoryID"), *t.categoryID);
    appendArray(m.key("comments"), t.comments, taskLevel + 1,
                [&](const TaskComment& c, int level) { appendComment(out, c, level); });
    if (t.completedAt)
        appendDate(m.key("completedAt"), *t.completedAt);
    appendDate(m.key("createdAt"), t.createdAt);
    appendDate(m.key("day"), t.day);
    appendString(m.key("details"), t.details);
    if (t.dueDate)
        appendDate(m.key("dueDate"), *t.dueDate);
    if (t.dueHasTime)
        m.key("dueHasTime").append(*t.dueHasTime ? "true" : "false");
    appendArray(m.key("entries"), t.entries, taskLevel + 1,
                [&](const TimeEntry& e, int level) { appendEntry(out, e, level); });
    if (t.estimate)
        appendNumber(m.key("estimate"), *t.estimate);
    appendUuid(m.key("id"), t.id);
    m.key("priority").append(QByteArray::number(priorityRaw(t.priority)));
    appendString(m.key("title"), t.title);
    m.finish();
    out.squeeze(); // kept for as long as the task stays unchanged
    return out;
}

// A small member written by the small files' writer, moved in by one level.
QByteArray nested(const QByteArray& documentText) {
    QByteArray out;
    out.reserve(documentText.size() + documentText.size() / 8);
    const qsizetype end = documentText.endsWith('\n') ? documentText.size() - 1 : documentText.size();
    for (qsizetype i = 0; i < end; ++i) {
        const char c = documentText.at(i);
        out.append(c);
        if (c == '\n')
            out.append(indent(1));
    }
    return out;
}

QByteArray categoriesText(const QList<TaskCategory>& categories) {
    return nested(QJsonDocument(json::arrayOf(categories, [](const TaskCategory& c) {
                      return toJson(c);
                  })).toJson(QJsonDocument::Indented));
}

QByteArray settingsText(const Preferences& settings) {
    return nested(QJsonDocument(toJson(settings)).toJson(QJsonDocument::Indented));
}

// What comes before the tasks and after them.
void frame(Text& text, const QByteArray& categories, const QByteArray& settings,
           const std::optional<QDateTime>& lastSeen, qint64 version) {
    QByteArray& head = text.head;
    head.reserve(categories.size() + settings.size() + 128);
    head.append("{\n").append(indent(1)).append("\"categories\": ").append(categories).append(",\n");
    if (lastSeen) {
        head.append(indent(1)).append("\"lastSeen\": ");
        appendDate(head, *lastSeen);
        head.append(",\n");
    }
    head.append(indent(1)).append("\"settings\": ").append(settings).append(",\n");
    head.append(indent(1)).append("\"tasks\": [\n");
    text.tail.append(indent(1)).append("],\n").append(indent(1)).append("\"version\": ");
    text.tail.append(QByteArray::number(version)).append("\n}\n");
}

} // namespace

std::optional<AppData> decodeStreaming(const QByteArray& bytes, const QDateTime& readingMoment) {
    return readStreaming(bytes, readingMoment);
}

std::optional<AppData> decodeInRuns(const QByteArray& bytes, const QDateTime& readingMoment, int runs) {
    return readInRuns(bytes, readingMoment, std::max(1, runs));
}

AppData decode(const QByteArray& bytes, const QDateTime& readingMoment) {
    if (auto data = readStreaming(bytes, readingMoment))
        return std::move(*data);
    // Whatever the streaming reader left, the small files' reader decides,
    // with its own error.
    return appDataFromJson(json::decodeDocument(bytes), readingMoment);
}

qsizetype Text::size() const {
    // Roughly: the tasks' indentation comes back when written.
    qsizetype n = head.size() + tail.size();
    for (const QByteArray& t : tasks)
        n += t.size() * 2;
    return n;
}

// A task's kept text with its indentation back.
template <class Sink> static bool writeTask(const QByteArray& task, Sink& write) {
    const char* s = task.constData();
    const char* const end = s + task.size();
    while (s != end) {
        const char* line = static_cast<const char*>(std::memchr(s, '\n', std::size_t(end - s)));
        if (!line)
            return write(QByteArrayView(s, end - s));
        if (!write(QByteArrayView(s, line - s + 1)) || line + 1 == end || !write(indent(line[1])))
            return false;
        s = line + 2;
    }
    return true;
}

template <class Sink> static bool writeText(const Text& text, Sink&& write) {
    if (!write(text.head))
        return false;
    for (qsizetype i = 0; i < text.tasks.size(); ++i) {
        if (!write(indent(taskLevel)) || !writeTask(text.tasks.at(i), write) ||
            !write(i + 1 < text.tasks.size() ? QByteArrayView(",\n") : QByteArrayView("\n")))
            return false;
    }
    return write(text.tail);
}

QByteArray Text::joined() const {
    QByteArray out;
    out.reserve(size());
    writeText(*this, [&](QByteArrayView piece) {
        out.append(piece);
        return true;
    });
    return out;
}

QByteArray encode(const AppData& data) {
    Text text;
    text.tasks.reserve(data.tasks.size());
    for (const JorvTask& t : data.tasks)
        text.tasks.append(taskText(t));
    frame(text, categoriesText(data.categories), settingsText(data.settings), data.lastSeen, data.version);
    return text.joined();
}

Text Encoder::encode(const Snapshot& s) {
    if (!settingsOf_ || *settingsOf_ != s.settings) {
        settingsText_ = settingsText(s.settings);
        settingsOf_ = s.settings;
    }
    if (!categoriesOf_ || *categoriesOf_ != s.categories) {
        categoriesText_ = categoriesText(s.categories);
        categoriesOf_ = s.categories;
    }
    Text text;
    QHash<quint64, QByteArray> texts;
    texts.reserve(s.tasks.size());
    text.tasks.reserve(s.tasks.size());
    for (qsizetype i = 0; i < s.tasks.size(); ++i) {
        const quint64 stamp = s.stamps.at(i);
        const auto cached = taskTexts_.constFind(stamp);
        QByteArray task = cached != taskTexts_.constEnd() ? *cached : taskText(s.tasks.at(i));
        texts.insert(stamp, task);
        text.tasks.append(std::move(task));
    }
    // Only the texts of this snapshot's tasks are kept: the rest are gone.
    taskTexts_ = std::move(texts);
    frame(text, categoriesText_, settingsText_, s.lastSeen, 1);
    return text;
}

bool writeAtomically(const QString& path, const Text& text) {
    // Written in large pieces from the cached texts: the document is never
    // whole in memory, and the file sees a few hundred writes, not one a line.
    QSaveFile file(path);
    if (!privateFile::open(file))
        return false;
    constexpr qsizetype capacity = 256 * 1024;
    const auto buffer = std::make_unique<char[]>(capacity);
    qsizetype used = 0;
    const auto flush = [&] {
        const bool ok = file.write(buffer.get(), used) == used;
        used = 0;
        return ok;
    };
    const bool written = writeText(text, [&](QByteArrayView piece) {
        if (used + piece.size() > capacity && !flush())
            return false;
        if (piece.size() > capacity)
            return file.write(piece.data(), piece.size()) == piece.size();
        std::memcpy(buffer.get() + used, piece.data(), std::size_t(piece.size()));
        used += piece.size();
        return true;
    });
    return written && flush() && file.commit(); // an unfinished copy is discarded with `file`
}

Writer::Writer(QString path) : path_(std::move(path)) {
    pool_.setMaxThreadCount(1);
}

Writer::~Writer() {
    wait();
}

void Writer::write(Snapshot snapshot) {
    QMutexLocker lock(&mutex_);
    pending_ = std::move(snapshot);
    if (busy_)
        return; // the running write takes it next
    busy_ = true;
    lock.unlock();
    pool_.start([this] { drain(); });
}

void Writer::wait() {
    QMutexLocker lock(&mutex_);
    while (busy_)
        idle_.wait(&mutex_);
}

void Writer::drain() {
    for (;;) {
        QMutexLocker lock(&mutex_);
        if (!pending_) {
            busy_ = false;
            idle_.wakeAll();
            return;
        }
        Snapshot snapshot = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        Text text;
        try {
            text = encoder_.encode(snapshot);
        } catch (const EncodeError&) {
            continue; // nothing is written; the next change tries again
        }
        snapshot = {}; // the store's lists need not stay shared during the write
        writeAtomically(path_, text);
        text = {};
        // The texts encoded afresh leave freed memory in this thread's heap;
        // give its pages back rather than keep them for the next save.
        malloc_trim(0);
    }
}

} // namespace datafile
