/*
 * Decides when an affirmation appears, which one, and for how long, and keeps the user's list in
 * the store's Preferences. tick gathers active time and leads through showNext and nextLine to
 * show, which starts the hide_ timer; its timeout calls dismiss, and counting resumes. nextLine
 * deals from deck_, a copy of the list with a cursor, which add, remove and replace reset. The
 * static measuring functions share one font with the banner, so measured and painted text agree.
 */
#include "reminders/Affirmations.h"

#include "model/Store.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

QColor Affirmations::Pack::color() const {
    return colorFromHex(colorHex);
}

const QList<Affirmations::Pack>& Affirmations::packs() {
    static const QList<Pack> all{
        {"Calm",
         "leaf.fill",
         "#63E6BE",
         {"I choose calm over rush.", "There is time. I have enough of it.",
          "Nothing needs to be solved in the next five seconds.", "I can pause before I answer.",
          "Let it be easy.", "Inhale for four, hold for four, out for six.",
          "I let go of what I can't control."}},
        {"Confidence",
         "bolt.fill",
         "#FFD43B",
         {"I belong in every room I walk into.", "My ideas are worth sharing.",
          "I am allowed to take up space.", "I'm not behind. I'm on my own path.", "I can do scary things.",
          "Asking for help is a strength.", "I've earned my seat at the table."}},
        {"Focus",
         "scope",
         "#74C0FC",
         {"Close the tabs. Pick one.", "What's the one thing that would make today a win?",
          "Deep work now, messages later.", "Start with five minutes. Momentum does the rest.",
          "Discipline is choosing what I want most over what I want now.",
          "Is this the most important thing right now?", "Finish before you start something new."}},
        {"Gratitude",
         "heart.fill",
         "#F783AC",
         {"Name one thing that went right today.", "Someone is glad I exist.", "I get to do this work.",
          "Today is a gift I haven't opened yet.", "Thank someone before the day ends.",
          "The little things are the big things."}},
        {"Self-kindness",
         "sun.max.fill",
         "#FFA94D",
         {"I'm doing better than I think.", "Rest is productive too.", "It's okay to not be okay.",
          "I talk to myself like someone I love.", "Drink some water. You deserve it.",
          "I forgive myself for not knowing sooner.", "Good enough is good enough."}},
    };
    return all;
}

const QStringList& Affirmations::starterAffirmations() {
    return Preferences::builtInAffirmations();
}

Affirmations::Affirmations(QObject* parent) : QObject(parent) {
    // Must return a number from 0 to bound - 1, as it is used as an index when shuffling.
    random = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    hide_.setSingleShot(true);
    connect(&hide_, &QTimer::timeout, this, &Affirmations::dismiss);
}

void Affirmations::setStore(Store* store) {
    // Not owned. Until a store is set, settings() is empty and the methods that need preferences
    // do nothing or return an empty result.
    store_ = store;
}

std::optional<Preferences> Affirmations::settings() const {
    if (!store_)
        return std::nullopt;
    return store_->settings();
}

// Both arguments are in seconds. Time counts only while the feature is on, the list has lines, the
// user has been idle for less than two minutes and no line is showing.
void Affirmations::tick(double elapsed, double idle) {
    const std::optional<Preferences> s = settings();
    if (!s || !s->affirmationsOn || s->affirmations.isEmpty() || !(idle < 120))
        return;
    if (current_)
        return;
    elapsed_ += elapsed;
    // 30 minutes means 1800 counted seconds, and a setting of 0 is treated as one minute. While
    // canShow() refuses, elapsed_ is kept, so a later tick tries again at once.
    if (elapsed_ >= double(std::max<qint64>(1, s->affirmationMinutes)) * 60 && canShow())
        showNext();
}

void Affirmations::showNext() {
    const std::optional<Preferences> s = settings();
    if (!s || s->affirmations.isEmpty())
        return;
    show(nextLine(*s));
}

QString Affirmations::nextLine(const Preferences& settings) {
    const QStringList& list = settings.affirmations;
    // The deck stays in use while it holds the same lines as the list and is not used up. Order is
    // not compared, so merely rearranging the list takes effect with the next deck.
    const bool keep = deck_.size() == list.size() &&
                      QSet<QString>(deck_.begin(), deck_.end()) == QSet<QString>(list.begin(), list.end()) &&
                      cursor_ < deck_.size();
    if (!keep) {
        // The line dealt last, remembered before deck_ is replaced.
        std::optional<QString> last;
        if (cursor_ - 1 >= 0 && cursor_ - 1 < deck_.size())
            last = deck_[cursor_ - 1];
        if (!settings.affirmationShuffle) {
            deck_ = list;
            const qsizetype at = last ? list.indexOf(*last) : -1;
            // Continues after the last line at its place in the new list, wrapping at the end. If
            // B was last and the list is now A, B, C, D, the next is C; after D it is A. A line no
            // longer listed means starting from the top.
            cursor_ = at >= 0 ? int((at + 1) % list.size()) : 0;
        } else {
            deck_ = list;
            // Fisher-Yates shuffle: each position from the end swaps with a random one at or
            // before it.
            for (qsizetype i = deck_.size() - 1; i > 0; --i)
                deck_.swapItemsAt(i, random(int(i + 1)));
            // Keeps a new deck from opening with the line that closed the previous one.
            if (deck_.size() >= 2 && last && deck_.first() == *last)
                deck_.swapItemsAt(0, 1);
            cursor_ = 0;
        }
    }
    if (deck_.isEmpty())
        return {};
    return deck_[cursor_++];
}

double Affirmations::displaySeconds(const QString& line, bool led, qint64 leastSeconds) {
    double reading = 0;
    if (led) {
        // Counts what a reader sees as characters, so an emoji made of several code units counts
        // once.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
        int characters = 0;
        while (graphemes.toNextBoundary() != -1)
            ++characters;
        reading = characters * 0.22 + 5;
    } else {
        static const QRegularExpression words(QStringLiteral("\\S+"));
        int count = 0;
        for (auto it = words.globalMatch(line); it.hasNext(); it.next())
            ++count;
        reading = count / 3.0 + 3;
    }
    return std::max(double(leastSeconds), reading);
}

// Blank text is ignored and leaves the current line alone. Showing the same line again restarts
// its time without a signal. The state and timer are set before the signal, so a slot that asks
// for current() or hideInterval() gets the new values.
void Affirmations::show(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return;
    elapsed_ = 0;
    hide_.stop();
    const std::optional<Preferences> s = settings();
    const bool led = s && s->affirmationStyle == QLatin1StringView("led");
    const double seconds = displaySeconds(trimmed, led, s ? s->affirmationSeconds : 10);
    const bool changed = current_ != trimmed;
    current_ = trimmed;
    hide_.start(int(std::lround(seconds * 1000)));
    if (changed)
        Q_EMIT currentChanged();
}

void Affirmations::dismiss() {
    hide_.stop();
    // Makes repeated calls harmless: the signal goes out only when a line was really showing.
    if (!current_)
        return;
    current_.reset();
    Q_EMIT currentChanged();
}

std::optional<int> Affirmations::hideInterval() const {
    if (!current_ || !hide_.isActive())
        return std::nullopt;
    // The full display time in milliseconds, not what is left of it.
    return hide_.interval();
}

std::optional<double> Affirmations::secondsUntilNext() const {
    const std::optional<Preferences> s = settings();
    if (!s || !s->affirmationsOn || s->affirmations.isEmpty())
        return std::nullopt;
    // elapsed_ can pass the interval while canShow() refuses, hence the floor at 0.
    return std::max(0.0, double(s->affirmationMinutes) * 60 - elapsed_);
}

// Cleans one pasted line in a fixed order: outer blanks, one list marker, then outer quotes and
// spaces. `- "Let it be easy."` becomes `Let it be easy.` Returns nullopt when nothing remains.
std::optional<QString> Affirmations::tidy(const QString& line) {
    // Spaces and tabs only: the pieces are already split at line breaks.
    qsizetype from = 0;
    qsizetype to = line.size();
    auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    while (from < to && blank(line[from]))
        ++from;
    while (to > from && blank(line[to - 1]))
        --to;
    QString text = line.mid(from, to - from);
    // A run of bullet or dash characters, or one to three digits with a dot or bracket. "12. Rest"
    // loses its number, while "100 days" and "2024. Rest" keep theirs.
    static const QRegularExpression marker(
        QStringLiteral("^(?:[-\u2013\u2014\u2022*\u00B7\u25AA\uFE0E\u25E6]+|"
                       "\\d{1,3}[.)])\\s*"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = marker.match(text);
    if (m.hasMatch())
        text.remove(0, m.capturedLength());
    static const QString quotes = QStringLiteral("\"\u201C\u201D'\u2018\u2019");
    auto strip = [](QChar c) { return c.isSpace() || quotes.contains(c); };
    from = 0;
    to = text.size();
    while (from < to && strip(text[from]))
        ++from;
    while (to > from && strip(text[to - 1]))
        --to;
    text = text.mid(from, to - from);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Splits at line breaks of several kinds, with a carriage return and line feed pair as one break.
// Empty pieces drop out because tidy rejects them.
QStringList Affirmations::lines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\r\u000B\u000C\u0085\u2028\u2029]"));
    QStringList out;
    for (const QString& piece : text.split(breaks))
        if (const std::optional<QString> line = tidy(piece))
            out << *line;
    return out;
}

// Copies the preferences, swaps the list and stores the whole set, so other settings keep their
// values.
void Affirmations::writeLines(const QStringList& lines) {
    if (!store_)
        return;
    Preferences p = store_->settings();
    p.affirmations = lines;
    store_->setSettings(std::move(p));
}

// Takes one or more lines of text, appends the new ones in order and returns how many there were.
// Case is ignored when looking for duplicates, and the first spelling wins: pasting "Rest" and
// "rest" adds "Rest".
int Affirmations::add(const QString& text) {
    const std::optional<Preferences> s = settings();
    if (!s)
        return 0;
    QSet<QString> known;
    for (const QString& line : s->affirmations)
        known.insert(line.toLower());
    QSet<QString> seen;
    QStringList fresh;
    for (const QString& candidate : lines(text)) {
        const QString lower = candidate.toLower();
        if (known.contains(lower) || seen.contains(lower))
            continue;
        seen.insert(lower);
        fresh << candidate;
    }
    if (fresh.isEmpty())
        return 0;
    writeLines(s->affirmations + fresh);
    resetDeck();
    return int(fresh.size());
}

void Affirmations::remove(const QString& line) {
    if (const std::optional<Preferences> s = settings()) {
        QStringList rest = s->affirmations;
        // Removes each exact copy; unlike in add, case matters here.
        rest.removeAll(line);
        writeLines(rest);
    }
    if (current_ == line)
        dismiss();
    resetDeck();
}

// Changes the first exact match in place, so the list keeps its order. Text that is blank after
// trimming removes the line instead, and an unknown `old` changes nothing.
void Affirmations::replace(const QString& old, const QString& text) {
    const std::optional<Preferences> s = settings();
    if (!s)
        return;
    const qsizetype at = s->affirmations.indexOf(old);
    if (at < 0)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        remove(old);
        return;
    }
    QStringList list = s->affirmations;
    list[at] = trimmed;
    writeLines(list);
    resetDeck();
}

// Also forgets which line came last, so the next deal starts at the top of the list or with a new
// shuffle.
void Affirmations::resetDeck() {
    deck_.clear();
    cursor_ = 0;
}

// MARK: measuring

const QFont& Affirmations::bannerFont() {
    // Created on the first call, which must come after the application object exists, as QFont
    // needs it.
    static const QFont font = Symbols::systemFont(13, QFont::Medium);
    return font;
}

// Uses the same font and wrap mode as the banner's paintEvent; changing one without the other
// would make the measured size disagree with the painted lines.
double Affirmations::textHeight(const QString& text, double width) {
    QTextLayout layout(text, bannerFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(bannerFont());
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        y += line.height() + metrics.leading();
    }
    layout.endLayout();
    return std::ceil(y);
}

double Affirmations::lineHeight() {
    static const double height = textHeight(QStringLiteral("Ag"), 1000);
    return height;
}

Affirmations::BannerSize Affirmations::size(const QString& text) {
    const double w = std::ceil(QFontMetricsF(bannerFont()).horizontalAdvance(text)) + 1;
    // 560 is the widest banner and 76 the space around the text. Text measured as 302 gives a
    // banner of 378x38, and short text is widened to 340.
    if (w + 76 <= 560)
        return {std::max(w + 76, 340.0), 38, w};
    // Longer text wraps. The search finds, to within 2, the narrowest width that needs no more
    // height than 484 does, which evens out the lines. `hi` is a width known to fit throughout, so
    // it is the one returned.
    const double target = textHeight(text, 484);
    double lo = 200;
    double hi = 484;
    do {
        const double mid = (lo + hi) / 2;
        if (textHeight(text, mid) <= target)
            hi = mid;
        else
            lo = mid;
    } while (hi - lo > 2);
    // Height stops growing at three lines; the banner shortens what goes beyond.
    const double lines = std::clamp(std::round(target / lineHeight()), 1.0, 3.0);
    return {hi + 76, lineHeight() * lines + 22, hi};
}

bool Affirmations::overflows(const QString& text) {
    // The extra 1 absorbs rounding in the measured heights, so exactly three lines do not count as
    // overflow.
    return textHeight(text, 484) > 3 * lineHeight() + 1;
}
