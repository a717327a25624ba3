/*
 * Builds a meeting's transcript from pieces of text and shapes it for a language model. add()
 * drops a piece as an echo, joins it to the last line or inserts it by start time. For
 * proofreading, proofreadBatches() picks index ranges, proofreadLine() renders a line, and
 * cleanCorrection() and isPlausibleCorrection() tidy and vet a corrected text; transcriptParts()
 * cuts a long text into pieces. Character limits count graphemes, so an emoji of several code
 * units is one character.
 */
#include "meetings/MeetingText.h"

#include "model/JorvTask.h"
#include "model/TaskCategory.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace MeetingText {

qsizetype length(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // toNextBoundary() gives -1 once past the end, so an empty text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString left(const QString& text, qsizetype characters) {
    if (characters <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype at = 0;
    while (count < characters) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        at = next;
        ++count;
    }
    return text.left(at);
}

namespace {

// Runs of letters and digits (and the apostrophe when asked).
QStringList runs(const QString& text, bool apostrophe) {
    QStringList out;
    QString current;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || (apostrophe && c == u'\'')) {
            current += c;
        } else if (!current.isEmpty()) {
            out.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

QSet<QString> lowerSet(const QStringList& list) {
    QSet<QString> out;
    for (const QString& s : list)
        out.insert(s.toLower());
    return out;
}

} // namespace

QStringList hints(const QString& text, const QStringList& alternatives) {
    const QStringList base = runs(text, true);
    const QSet<QString> baseSet = lowerSet(base);
    QStringList out;
    for (const QString& alternative : alternatives.mid(0, 4)) {
        const QStringList alt = runs(alternative, true);
        const QSet<QString> altSet = lowerSet(alt);
        QStringList missing, extra;
        // Compares words without regard to case or position: "meet at ten" against "meet at then"
        // gives "ten / then".
        for (const QString& w : base)
            if (!altSet.contains(w.toLower()))
                missing.append(w);
        for (const QString& w : alt)
            if (!baseSet.contains(w.toLower()))
                extra.append(w);
        // Both sides need one to three words: a pure insertion or deletion leaves one side empty
        // and gives no pair to choose from.
        if (missing.size() >= 1 && missing.size() <= 3 && extra.size() >= 1 && extra.size() <= 3) {
            const QString hint = missing.join(u' ') + QStringLiteral(" / ") + extra.join(u' ');
            if (!out.contains(hint))
                out.append(hint);
        }
    }
    return out.mid(0, 4);
}

// Not symmetric, as the share is taken of resultText's distinct words: "yes okay" against the line
// "okay so yes we ship" gives 2 / 2 = 1, the other way round 2 / 5 = 0.4.
double overlap(const QString& lineText, const QString& resultText) {
    const QSet<QString> line = lowerSet(runs(lineText, false));
    const QSet<QString> result = lowerSet(runs(resultText, false));
    if (result.isEmpty())
        return 0;
    qsizetype shared = 0;
    for (const QString& w : result)
        if (line.contains(w))
            ++shared;
    return double(shared) / double(result.size());
}

bool isEcho(const TranscriptLine& line, const QString& text, double start) {
    return line.speaker == Speaker::them && std::abs(line.start - start) < echoWindow &&
           overlap(line.text, text) > echoOverlap;
}

bool add(Meeting& meeting, Speaker speaker, const QString& text, const QStringList& newHints, double start,
         double end, double elapsed) {
    // A NaN or infinite time would break the comparisons below; an unusable or backward end
    // collapses to a line of no length.
    if (!std::isfinite(start))
        start = elapsed;
    if (!std::isfinite(end) || end <= start)
        end = start;
    // Only the user's side is checked, against what the other side said at about the same time;
    // false tells the caller that nothing was added.
    if (speaker == Speaker::you)
        for (const TranscriptLine& line : meeting.lines)
            if (isEcho(line, text, start))
                return false;
    if (!meeting.lines.isEmpty()) {
        TranscriptLine& last = meeting.lines.last();
        // The length is tested before joining, so the joined text may exceed mergeLength.
        // Overlapping speech gives a negative gap and joins too; the last condition stops an
        // earlier piece from joining a later line.
        if (last.speaker == speaker && start - last.end < mergeGap && length(last.text) < mergeLength &&
            last.start <= start) {
            last.text += u' ' + text;
            last.end = end;
            if (!newHints.isEmpty())
                last.hints = (last.hints.value_or(QStringList()) + newHints).mid(0, hintsPerLine);
            return true;
        }
    }
    TranscriptLine line;
    line.speaker = speaker;
    line.start = start;
    line.end = end;
    line.text = text;
    if (!newHints.isEmpty())
        line.hints = newHints;
    // Stops at an equal start, so pieces with the same start keep their order of arrival.
    qsizetype at = meeting.lines.size();
    while (at > 0 && meeting.lines[at - 1].start > start)
        --at;
    meeting.lines.insert(at, line);
    return true;
}

QStringList builtInVocabulary() {
    return {"AI",  "ChatGPT", "OpenAI", "Claude", "Gemini", "LLM",    "API",  "SaaS",       "SEO", "KPI",
            "ROI", "OKR",     "CTR",    "CPC",    "CPM",    "B2B",    "B2C",  "CRM",        "UX",  "UI",
            "iOS", "macOS",   "Slack",  "Notion", "Figma",  "GitHub", "Zoom", "Google Meet"};
}

QStringList vocabulary(const QList<TaskCategory>& categories, const QList<JorvTask>& tasks,
                       const QString& userName, const std::optional<QString>& title) {
    QStringList entries = builtInVocabulary();
    for (const TaskCategory& c : categories)
        entries.append(c.name);
    QStringList open;
    for (const JorvTask& t : tasks)
        if (!t.completedAt)
            open.append(t.title);
    entries += open.mid(std::max<qsizetype>(0, open.size() - 40));
    entries.append(userName);
    entries.append(title.value_or(QString()));
    QStringList out;
    QSet<QString> seen;
    for (const QString& entry : entries) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty() || length(trimmed) > 60)
            continue;
        // The first spelling wins: a category named "slack" adds nothing beside the built-in
        // "Slack".
        const QString key = trimmed.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(trimmed);
    }
    return out;
}

QList<std::pair<int, int>> proofreadBatches(const QList<TranscriptLine>& lines) {
    QList<std::pair<int, int>> out;
    int start = 0;
    qsizetype sum = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype n = length(lines[i].text);
        // Ranges are half open: lengths 1000, 1000, 600 give {0, 2} and {2, 3}, as 2600 is over
        // the limit of 2500. start < i avoids an empty range, so a single line over the limit gets
        // a batch of its own.
        if (sum + n >= 2501 && start < i) {
            out.append({start, i});
            start = i;
            sum = 0;
        }
        sum += n;
    }
    if (start < lines.size())
        out.append({start, int(lines.size())});
    return out;
}

// index must be valid in meeting.lines; it counts over the meeting, not the batch, so an answer's
// number leads straight back to its line.
QString proofreadLine(int index, const Meeting& meeting) {
    const TranscriptLine& line = meeting.lines[index];
    QString out = u'[' + QString::number(index) + QStringLiteral("] ") + speakerLabel(line.speaker) +
                  QStringLiteral(": ") + line.text;
    if (line.hints && !line.hints->isEmpty())
        out += QStringLiteral("  [unsure: ") + line.hints->join(QStringLiteral("; ")) + u']';
    return out;
}

// Takes off what proofreadLine() adds, should the answer repeat it: first the unsure notes, then
// the speaker label, which is matched only at the start.
QString cleanCorrection(const QString& corrected, Speaker speaker) {
    static const QRegularExpression unsure(QStringLiteral("\\s*\\[unsure:[^\\]]*\\]"));
    QString out = corrected;
    out.remove(unsure);
    out = out.trimmed();
    const QString label = speakerLabel(speaker) + u':';
    if (out.startsWith(label)) {
        out = out.mid(label.size());
        qsizetype from = 0, to = out.size();
        while (from < to && (out[from] == u' ' || out[from] == u'\t'))
            ++from;
        while (to > from && (out[to - 1] == u' ' || out[to - 1] == u'\t'))
            --to;
        out = out.mid(from, to - from);
    }
    return out;
}

QStringList words(const QString& text) {
    return runs(text.toLower(), false);
}

bool isPlausibleCorrection(const QString& c, const QString& o) {
    if (c.isEmpty() || c == o)
        return false;
    const QStringList wo = words(o), wc = words(c);
    if (wo.isEmpty() || wc.isEmpty() || std::abs(wo.size() - wc.size()) > 3)
        return false;
    // Two rows of a longest common subsequence table over words; column 0 stays 0, and after each
    // swap prev holds the finished row.
    QList<int> row(wc.size() + 1, 0), prev(wc.size() + 1, 0);
    for (qsizetype i = 1; i <= wo.size(); ++i) {
        for (qsizetype j = 1; j <= wc.size(); ++j)
            row[j] = wo[i - 1] == wc[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
        std::swap(row, prev);
    }
    const qsizetype common = prev[wc.size()];
    const qsizetype changed = std::max(wo.size(), wc.size()) - common;
    // Three tenths of the original words may change, rounded down, but never fewer than 2: 6 words
    // allow 2, 10 allow 3, 20 allow 6. A change of case or punctuation alone counts as 0.
    const qsizetype allowed = 3 * wo.size() > 19 ? (3 * wo.size()) / 10 : 2;
    return changed <= allowed;
}

// The brief's terms come first so that the cut at 80 falls on the vocabulary: 5 of them leave room
// for 75 entries.
QString termsText(const QStringList& briefTerms, const QStringList& vocabulary) {
    return (briefTerms + vocabulary).mid(0, 80).join(QStringLiteral(", "));
}

QString correctedMessage(int count) {
    return QStringLiteral("Corrected ") + QString::number(count) + QStringLiteral(" misheard line") +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QStringList transcriptParts(const QString& text) {
    QStringList out;
    QString current;
    qsizetype currentLength = 0;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype n = length(line);
        // A part counted at 5001 still takes a line of 999 characters but not one of 1000. The
        // check on currentLength keeps an empty part out when the first line alone is too long.
        if (currentLength + n >= 6001 && currentLength > 0) {
            out.append(current);
            current.clear();
            currentLength = 0;
        }
        current += left(line, notesLimit) + u'\n';
        currentLength += std::min(n, notesLimit) + 1;
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

} // namespace MeetingText
