/*
 * Converts between lists of formatted text runs and RTF bytes. The writer merges like runs,
 * collects a colour table, then gives each run its own group, with a field around neighbouring
 * runs that share a link. The reader walks the bytes once with a stack of group states: an opening
 * brace copies the current state, a closing one drops it, and control words change the top. The
 * top state also names a destination, so only body text becomes runs, while font, colour and link
 * data are kept for lookups.
 */
#include "writing/Rtf.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace rtf {

// Compares everything but the text. A format field added to Run must be added here too, or
// normalized() would merge runs that differ in it.
bool Run::sameFormat(const Run& o) const {
    return size == o.size && bold == o.bold && italic == o.italic && underline == o.underline &&
           strike == o.strike && color == o.color && link == o.link;
}

void PrintTo(const Run& run, std::ostream* out) {
    *out << '"' << run.text.toStdString() << "\" size " << run.size << (run.bold ? " bold" : "")
         << (run.italic ? " italic" : "") << (run.underline ? " underline" : "")
         << (run.strike ? " strike" : "") << " colour "
         << (run.color.isValid() ? run.color.name().toStdString() : "none")
         << (run.link.isEmpty() ? "" : " link " + run.link.toStdString());
}

Text normalized(const Text& text) {
    Text out;
    for (const Run& run : text) {
        // Empty runs go before the comparison, so their neighbours can still merge: bold "ab", an
        // empty plain run and bold "cd" become one bold "abcd".
        if (run.text.isEmpty())
            continue;
        if (!out.isEmpty() && out.last().sameFormat(run))
            out.last().text += run.text;
        else
            out.append(run);
    }
    return out;
}

QString plainText(const Text& text) {
    QString s;
    for (const Run& run : text)
        s += run.text;
    return s;
}

// MARK: writing

namespace {

void escape(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Unescaped, these three would be read as control words or group braces.
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            out += "\\par\n";
        } else if (u == u'\t') {
            // The space ends the control word; without it a following letter would become part of
            // its name.
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x7F) {
            out += char(u);
        } else {
            // Signed 16-bit, as RTF has it; "?" for readers without Unicode.
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
}

} // namespace

QByteArray write(const Text& input) {
    const Text text = normalized(input);
    // Colours in order of first use. A run's \cf number is the position here plus one.
    QList<QColor> colors;
    for (const Run& run : text)
        if (run.color.isValid() && !colors.contains(run.color))
            colors.append(run.color);
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 Inter;}}\n{\\colortbl;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\n\\pard\\plain\\f0 ";
    // The link whose field is still open, spelled as in the run, so that the comparison below also
    // holds for an address with replaced quotes.
    QString openLink;
    auto closeLink = [&] {
        if (!openLink.isEmpty())
            out += "}}";
        openLink.clear();
    };
    for (const Run& run : text) {
        if (run.link != openLink) {
            closeLink();
            if (!run.link.isEmpty()) {
                QString url = run.link;
                // A bare quote would end the quoted address early on reading.
                url.replace(u'"', QStringLiteral("%22"));
                out += "{\\field{\\*\\fldinst{HYPERLINK \"";
                escape(out, url);
                out += "\"}}{\\fldrslt ";
                openLink = run.link;
            }
        }
        // RTF counts in half points: a size of 13.25 gives 26.5 and is written as 27. The group
        // confines the format to this run, so nothing has to be switched off afterwards.
        out += "{\\fs" + QByteArray::number(qint64(std::lround(std::clamp(run.size, 0.5, 16000.0) * 2)));
        if (run.bold)
            out += "\\b";
        if (run.italic)
            out += "\\i";
        if (run.underline)
            out += "\\ul";
        if (run.strike)
            out += "\\strike";
        if (run.color.isValid())
            out += "\\cf" + QByteArray::number(colors.indexOf(run.color) + 1);
        // Ends the last control word. Without it, a run starting with "5" after \fs24 would read
        // as \fs245.
        out += ' ';
        escape(out, run.text);
        out += '}';
    }
    // The last run may be linked, and its field has to close before the document's own brace.
    closeLink();
    out += "}\n";
    return out;
}

// MARK: reading

namespace {

enum class Dest { text, fontTable, colorTable, fieldInstruction };

// What is in force inside one group. \plain goes back to these defaults for the character format;
// 24 half points are 12 points.
struct State {
    Dest dest = Dest::text;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;
    // No font chosen. The code page table has no negative keys, so the document's code page
    // applies.
    int font = -1;
    int skipAfterUnicode = 1;
    QString link;
};

// Windows code pages of the font character sets.
int codePageOfCharset(int charset) {
    // A result of 0 makes fontEntry() record nothing, and text in that font then uses the
    // document's code page.
    switch (charset) {
    case 0:
    case 2:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    default:
        return 0; // the document's
    }
}

QString decode1252(const QByteArray& bytes) {
    // 0x80...0x9F differ from Latin-1; the five unassigned ones stay as they are.
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString s;
    s.reserve(bytes.size());
    for (const char ch : bytes) {
        // Plain char may be signed, which would make the high bytes negative and break the range
        // test and the table index.
        const auto b = static_cast<unsigned char>(ch);
        s += QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return s;
}

// Falls back to Windows-1252 when the code page has no decoder or the bytes are malformed in it.
// One malformed sequence sends the whole batch to the fallback, not just the bytes at fault.
QString decode(const QByteArray& bytes, int codePage) {
    if (codePage == 1252 || codePage <= 0)
        return decode1252(bytes);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    static const QHash<int, const char*> names = {
        {932, "Shift_JIS"},   {936, "GBK"},    {949, "windows-949"}, {950, "Big5"},
        {10000, "macintosh"}, {437, "IBM437"}, {850, "IBM850"},
    };
    // A code page missing from the table is named by pattern: 1251 becomes "windows-1251".
    const QByteArray name = names.contains(codePage) ? QByteArray(names.value(codePage))
                                                     : "windows-" + QByteArray::number(codePage);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return decode1252(bytes);
    QString s = decoder(bytes);
    return decoder.hasError() ? decode1252(bytes) : s;
}

// Destinations that are skipped even without a leading \*. If one were taken off the list, its
// contents, such as style names or picture data in hex, would turn up as text.
bool skippedDestination(const QByteArray& word) {
    static const QList<QByteArray> words = {"stylesheet",
                                            "info",
                                            "pict",
                                            "object",
                                            "header",
                                            "headerl",
                                            "headerr",
                                            "headerf",
                                            "footer",
                                            "footerl",
                                            "footerr",
                                            "footerf",
                                            "footnote",
                                            "annotation",
                                            "xmlnstbl",
                                            "listtable",
                                            "listoverridetable",
                                            "revtbl",
                                            "rsidtbl",
                                            "generator",
                                            "themedata",
                                            "colorschememapping",
                                            "latentstyles",
                                            "datastore",
                                            "mmathPr",
                                            "pgdsctbl",
                                            "filetbl",
                                            "userprops",
                                            "nonshppict",
                                            "bkmkstart",
                                            "bkmkend"};
    return words.contains(word);
}

// A single-use parser: run() consumes the input from front to back and leaves its results in the
// members.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : in_(bytes) {}

    // Returns no value only if the opening is not RTF. Input that is cut short still yields the
    // runs read so far, as groups left open are accepted.
    std::optional<Text> run() {
        // Leading white space aside, an RTF document opens with "{\rtf".
        qsizetype start = 0;
        while (start < in_.size() &&
               (in_[start] == ' ' || in_[start] == '\n' || in_[start] == '\r' || in_[start] == '\t'))
            ++start;
        if (!in_.mid(start, 5).startsWith("{\\rtf"))
            return std::nullopt;
        pos_ = start;
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                openGroup();
            } else if (c == '}') {
                ++pos_;
                // Held bytes are decoded before the state is dropped, while the closing group's
                // font still selects the code page.
                flushBytes();
                closeGroup();
                // The outermost group has closed; whatever follows is ignored.
                if (stack_.isEmpty())
                    break;
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are layout, not text. Held bytes stay held, so a
                // multi-byte character may continue on the next line.
                ++pos_;
            } else {
                ++pos_;
                if (skipping())
                    continue;
                if (c == '\t') {
                    text(QStringLiteral("\t"));
                } else if (static_cast<unsigned char>(c) >= 0x80) {
                    bytes_ += c;
                } else {
                    flushBytes();
                    text(QString(QLatin1Char(c)));
                }
            }
        }
        flushBytes();
        Text out = normalized(runs_);
        for (Run& r : out)
            r.text = replaceLoneSurrogates(r.text);
        return out;
    }

private:
    // Needs a non-empty stack; the callers check for that first.
    State& state() { return stack_.last(); }

    void openGroup() {
        flushBytes();
        // Too deep a group is stepped over with its closing brace and without a push, so the stack
        // stays in line with the braces.
        if (stack_.size() >= maxDepth) {
            skipRestOfGroup();
            return;
        }
        stack_.append(stack_.isEmpty() ? State{} : stack_.last());
        starred_ = false;
    }

    void closeGroup() {
        if (stack_.isEmpty())
            return;
        const State closed = stack_.takeLast();
        if (stack_.isEmpty())
            return;
        // Picks up a last font entry that had no semicolon. Groups inside the table do not count,
        // as their parent is still in the font table.
        if (closed.dest == Dest::fontTable && state().dest != Dest::fontTable)
            fontEntry();
        // The link goes to the enclosing \field group, so the \fldrslt group opened next copies
        // it, and it ends with the field. An instruction spread over nested groups is evaluated
        // when the outermost of them closes.
        if (closed.dest == Dest::fieldInstruction && state().dest != Dest::fieldInstruction) {
            state().link = linkOf(instruction_);
            instruction_.clear();
        }
    }

    // Past the brace that closes the group just opened, however deep it goes.
    void skipRestOfGroup() {
        // The opening brace is already consumed, so the count starts at one.
        int depth = 1;
        while (pos_ < in_.size() && depth > 0) {
            const char c = in_[pos_++];
            if (c == '\\') {
                // Binary data may contain brace bytes, so readWord() jumps over it by its length.
                // It expects to stand on the backslash, hence the step back.
                if (in_.mid(pos_, 3) == "bin") {
                    --pos_;
                    readWord(); // skips its bytes
                    continue;
                }
                // Steps over the escaped character, so that \{ and \} are not counted as braces.
                ++pos_;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                --depth;
            }
        }
    }

    struct Word {
        QByteArray name;
        std::optional<qint64> parameter;
    };

    // After a backslash: a control word with its parameter and delimiter.
    Word readWord() {
        ++pos_; // the backslash
        Word w;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) && w.name.size() < 32)
            w.name += in_[pos_++];
        // Letters beyond the first 32 are consumed but dropped, so they do not end up in the text.
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])))
            ++pos_;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        qint64 value = 0;
        int digits = 0;
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            // Ten digits fit in 64 bits. Further ones are consumed without being added, and the
            // clamp below brings the result into the 32-bit range.
            if (digits < 10)
                value = value * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        if (digits > 0)
            w.parameter = std::clamp<qint64>(negative ? -value : value, -2147483648LL, 2147483647LL);
        // One space belongs to the word as its delimiter; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        // The jump stops at the end of the input if the count is too large. The cleared name tells
        // controlWord() that nothing is left to handle.
        if (w.name == "bin" && w.parameter) {
            pos_ = std::min(in_.size(), pos_ + qsizetype(std::max<qint64>(*w.parameter, 0)));
            w.name.clear();
        }
        return w;
    }

    bool skipping() {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return true;
        }
        return false;
    }

    void controlWord() {
        if (pos_ + 1 >= in_.size()) {
            ++pos_;
            return;
        }
        const char next = in_[pos_ + 1];
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            pos_ += 2;
            controlSymbol(next);
            return;
        }
        const Word w = readWord();
        if (w.name.isEmpty())
            return;
        if (w.name != "u")
            pendingSkip_ = 0;
        word(w);
    }

    void controlSymbol(char c) {
        if (c == '\'') {
            const QByteArray hex = in_.mid(pos_, 2);
            // The digits are consumed before the skip check, so a skipped \'e9 counts as one
            // fallback character and leaves no "e9" behind as text.
            pos_ += hex.size();
            if (skipping())
                return;
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (ok)
                bytes_ += char(value);
            return;
        }
        pendingSkip_ = 0;
        flushBytes();
        switch (c) {
        case '\\':
        case '{':
        case '}':
            text(QString(QLatin1Char(c)));
            break;
        case '~':
            text(QString(QChar(0x00A0)));
            break;
        case '_':
            text(QString(QChar(0x2011)));
            break;
        // A backslash before a line break means the same as \par.
        case '\n':
        case '\r':
            text(QStringLiteral("\n"));
            break;
        case '*':
            starred_ = true;
            break;
        default:
            break;
        }
    }

    void word(const Word& w) {
        const QByteArray& n = w.name;
        // A missing number counts as 1, so \b turns bold on and \b0 turns it off.
        const qint64 p = w.parameter.value_or(1);
        // The \* mark applies to the next word alone, so it is cleared whatever that word turns
        // out to be.
        const bool starred = std::exchange(starred_, false);
        if (stack_.isEmpty())
            return;
        if (n == "u") {
            flushBytes();
            // Brings negative values back to the unsigned unit: -3 becomes 65533, which is U+FFFD.
            // The added 65536 is needed because % keeps the sign in C++.
            const auto unit = char16_t(((p % 65536) + 65536) % 65536);
            if (unit != 0)
                text(QString(QChar(unit)));
            pendingSkip_ = state().skipAfterUnicode;
            return;
        }
        // The words below can change font, code page or destination, so held bytes are decoded
        // under the old settings first.
        flushBytes();
        // The known destinations are tested before the \* mark, because \fldinst usually carries
        // one and must still be read.
        if (n == "fonttbl") {
            state().dest = Dest::fontTable;
        } else if (n == "colortbl") {
            state().dest = Dest::colorTable;
            colorStarted_ = false;
        } else if (n == "fldinst") {
            state().dest = Dest::fieldInstruction;
            instruction_.clear();
        } else if (n == "fldrslt" || n == "field") {
            state().dest = Dest::text;
        } else if (starred || skippedDestination(n)) {
            // An unknown destination: its group holds nothing to show.
            stack_.removeLast();
            // This consumes the closing brace that closeGroup() would have handled, which is why
            // the group's state was popped beforehand.
            skipRestOfGroup();
        } else if (state().dest == Dest::fontTable) {
            fontWord(n, p);
        } else if (state().dest == Dest::colorTable) {
            colorWord(n, p);
        } else {
            formatWord(n, w.parameter, p);
        }
    }

    void formatWord(const QByteArray& n, const std::optional<qint64>& parameter, qint64 p) {
        State& s = state();
        const bool on = p != 0;
        if (n == "par" || n == "line" || n == "sect" || n == "page" || n == "row") {
            text(QStringLiteral("\n"));
        } else if (n == "tab" || n == "cell") {
            text(QStringLiteral("\t"));
        } else if (n == "emdash") {
            text(QString(QChar(0x2014)));
        } else if (n == "endash") {
            text(QString(QChar(0x2013)));
        } else if (n == "bullet") {
            text(QString(QChar(0x2022)));
        } else if (n == "lquote") {
            text(QString(QChar(0x2018)));
        } else if (n == "rquote") {
            text(QString(QChar(0x2019)));
        } else if (n == "ldblquote") {
            text(QString(QChar(0x201C)));
        } else if (n == "rdblquote") {
            text(QString(QChar(0x201D)));
        } else if (n == "emspace" || n == "enspace" || n == "qmspace") {
            text(QStringLiteral(" "));
        } else if (n == "plain") {
            // Only the character format is reset. Without the kept link, a field result that
            // starts with \plain would lose its address; without the kept destination, its text
            // could land in the wrong place.
            const State kept = s;
            s = State{};
            s.dest = kept.dest;
            s.link = kept.link;
            s.skipAfterUnicode = kept.skipAfterUnicode;
            s.font = defaultFont_;
        } else if (n == "b") {
            s.bold = on;
        } else if (n == "i") {
            s.italic = on;
        } else if (n == "ulnone") {
            s.underline = false;
        } else if (n.startsWith("ul") && n != "ulc") {
            s.underline = on;
        } else if (n == "strike" || n == "striked") {
            s.strike = on;
        } else if (n == "fs" && parameter) {
            // Limits sizes to between 0.5 and 1600 points.
            s.halfPoints = int(std::clamp<qint64>(p, 1, 3200));
        } else if (n == "cf") {
            s.color = int(p);
        } else if (n == "f" && parameter) {
            s.font = int(p);
        } else if (n == "uc" && parameter) {
            s.skipAfterUnicode = int(std::clamp<qint64>(p, 0, 8));
        } else if (n == "ansicpg" && parameter) {
            codePage_ = int(p);
        } else if (n == "ansi") {
            codePage_ = 1252;
        } else if (n == "mac") {
            codePage_ = 10000;
        } else if (n == "pc") {
            codePage_ = 437;
        } else if (n == "pca") {
            codePage_ = 850;
        } else if (n == "deff" && parameter) {
            defaultFont_ = int(p);
            s.font = int(p);
        }
    }

    void fontWord(const QByteArray& n, qint64 p) {
        // If an entry gives both \fcharset and \cpg, the later one decides.
        if (n == "f")
            definingFont_ = int(p);
        else if (n == "fcharset")
            definingCodePage_ = codePageOfCharset(int(p));
        else if (n == "cpg")
            definingCodePage_ = int(p);
    }

    void fontEntry() {
        if (definingFont_ >= 0 && definingCodePage_ > 0)
            fontCodePages_.insert(definingFont_, definingCodePage_);
        // Cleared so the next font does not inherit it, and so that a second call for the same
        // entry changes nothing.
        definingCodePage_ = 0;
    }

    void colorWord(const QByteArray& n, qint64 p) {
        const int v = int(std::clamp<qint64>(p, 0, 255));
        if (n == "red")
            red_ = v;
        else if (n == "green")
            green_ = v;
        else if (n == "blue")
            blue_ = v;
        else
            return;
        // Tells black from an empty entry: \red0\green0\blue0; is black, while a bare semicolon
        // stands for no colour.
        colorStarted_ = true;
    }

    int codePage() {
        if (stack_.isEmpty())
            return codePage_;
        return fontCodePages_.value(state().font, codePage_);
    }

    // Bytes are gathered because one character can span several of them: in code page 932,
    // \'82\'a0 is a single character.
    void flushBytes() {
        if (bytes_.isEmpty())
            return;
        const QByteArray bytes = std::exchange(bytes_, {});
        text(decode(bytes, codePage()));
    }

    void text(const QString& s) {
        if (stack_.isEmpty())
            return;
        // Control characters other than tabs and line breaks carry nothing a
        // note can show.
        QString shown;
        shown.reserve(s.size());
        for (const QChar c : s)
            if (c.unicode() >= 0x20 || c == u'\n' || c == u'\t')
                shown += c;
        if (shown.isEmpty())
            return;
        State& st = state();
        switch (st.dest) {
        case Dest::fontTable:
            // Font names are dropped; just the semicolon matters, as it ends an entry.
            if (shown.contains(u';'))
                fontEntry();
            return;
        case Dest::colorTable:
            for (const QChar c : shown) {
                if (c != u';')
                    continue;
                // Empty entries are stored too, since \cf numbers are positions in this list.
                colors_.append(colorStarted_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colorStarted_ = false;
            }
            return;
        case Dest::fieldInstruction:
            // Stops collecting once 4096 characters are reached, which bounds the memory an
            // overlong instruction can take.
            if (instruction_.size() < 4096)
                instruction_ += shown;
            return;
        case Dest::text:
            break;
        }
        Run run;
        run.text = shown;
        run.size = st.halfPoints / 2.0;
        run.bold = st.bold;
        run.italic = st.italic;
        run.underline = st.underline;
        run.strike = st.strike;
        // \cf0 is the table's first entry, usually the empty "auto" one.
        if (st.color >= 0 && st.color < colors_.size())
            run.color = colors_[st.color];
        run.link = st.link;
        if (!runs_.isEmpty() && runs_.last().sameFormat(run))
            runs_.last().text += shown;
        else
            runs_.append(run);
    }

    static QString linkOf(const QString& instruction) {
        const QString s = instruction.trimmed();
        if (!s.startsWith(QLatin1StringView("HYPERLINK"), Qt::CaseInsensitive))
            return {};
        QString rest = s.mid(9).trimmed();
        QString address;
        if (rest.startsWith(u'"')) {
            const qsizetype close = rest.indexOf(u'"', 1);
            // A missing closing quote takes everything that is left. Text after the address is
            // ignored, so "a" \o "b" gives a.
            address = close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
        } else {
            const qsizetype space = rest.indexOf(u' ');
            address = space < 0 ? rest : rest.left(space);
        }
        // As the writer spells it.
        return address.replace(u'"', QStringLiteral("%22"));
    }

    static QString replaceLoneSurrogates(QString s) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            // A proper pair is stepped over as a whole; a half left on its own becomes U+FFFD.
            if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (s[i].isSurrogate())
                s[i] = QChar(QChar::ReplacementCharacter);
        }
        return s;
    }

    // Held by reference, so the bytes must outlive the reader, as they do in read().
    const QByteArray& in_;
    qsizetype pos_ = 0;
    QList<State> stack_;
    QByteArray bytes_;
    int pendingSkip_ = 0;
    bool starred_ = false;
    int codePage_ = 1252;
    int defaultFont_ = -1;
    QHash<int, int> fontCodePages_;
    int definingFont_ = -1;
    // 0 means that the font being defined has named no usable code page yet.
    int definingCodePage_ = 0;
    QList<QColor> colors_;
    bool colorStarted_ = false;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    QString instruction_;
    Text runs_;
};

} // namespace

std::optional<Text> read(const QByteArray& bytes) {
    return Reader(bytes).run();
}

} // namespace rtf
