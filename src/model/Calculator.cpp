/*
 * Decides whether a typed text is a calculation, works it out and prints the answer. evaluate
 * normalises the characters, turns away texts that look like plain numbers or dates, and only then
 * hands the text without spaces to Parser. The parser goes down from sums through products and
 * powers to signs and numbers; each level returns nothing on a fault, which passes straight up.
 * format is independent of this and turns a value into locale text.
 */
#include "model/Calculator.h"

#include "model/TextScan.h"

#include <QVarLengthArray>

#include <cmath>

using namespace quickentry;

namespace {

constexpr QStringView kAllowed = u"0123456789.+-*/x^%() ";
constexpr QStringView kOperators = u"+-*/x^%";

struct Term {
    double value = 0;
    bool percent = false; // set only by a postfix "%": a share of the running total
};

// Recursive descent over the cleaned text; only parentheses recurse, and only
// to `Calculator::maxNesting` levels.
class Parser {
public:
    explicit Parser(QStringView text) : s_(text) {}

    std::optional<double> run() {
        const auto result = expression();
        // Leftover text means a fault even after a good start: «2*3)» stops at the bracket and
        // gives nothing.
        if (!result || pos_ != s_.size() || !std::isfinite(result->value))
            return std::nullopt;
        return result->value;
    }

private:
    bool at(char16_t c) const { return pos_ < s_.size() && s_[pos_] == QChar(c); }

    std::optional<Term> expression() {
        auto first = term();
        if (!first)
            return std::nullopt;
        Term total = *first;
        while (at(u'+') || at(u'-')) {
            const bool plus = at(u'+');
            ++pos_;
            const auto next = term();
            if (!next)
                return std::nullopt;
            // «200+15%» adds 200 * 0.15 and gives 230. The share is taken of the total so far, so
            // «100+10%+10%» is 110, then 121.
            const double v = next->percent ? total.value * next->value : next->value;
            total.value = plus ? total.value + v : total.value - v;
            total.percent = false;
        }
        return total;
    }

    std::optional<Term> term() {
        auto first = power();
        if (!first)
            return std::nullopt;
        Term result = *first;
        while (at(u'*') || at(u'x') || at(u'/')) {
            const bool divide = at(u'/');
            ++pos_;
            const auto rhs = power();
            if (!rhs || (divide && rhs->value == 0))
                return std::nullopt;
            result.value = divide ? result.value / rhs->value : result.value * rhs->value;
            // A product is a plain number: «200+10%*2» adds 0.2, not a share of 200.
            result.percent = false;
        }
        return result;
    }

    // Right-associative: «2^3^2» is 2^(3^2). Read as a chain and folded from
    // the right, so a long chain costs no stack.
    std::optional<Term> power() {
        const auto base = unary();
        if (!base)
            return std::nullopt;
        // Returning the term untouched keeps the percent mark that expression needs; the folded
        // chain below drops it.
        if (!at(u'^'))
            return base;
        QVarLengthArray<double, 8> chain{base->value};
        while (at(u'^')) {
            ++pos_;
            const auto next = unary();
            if (!next)
                return std::nullopt;
            chain.push_back(next->value);
        }
        double value = chain.back();
        // For «2^3^2» the chain is 2, 3, 2: value starts at 2, becomes 3^2 = 9, then 2^9 = 512.
        for (qsizetype k = chain.size() - 2; k >= 0; --k)
            value = std::pow(chain[k], value);
        return Term{value, false};
    }

    // Signs bind tighter than "^" («-2^2» is 4); a "-" keeps the percent mark.
    std::optional<Term> unary() {
        bool negate = false;
        while (at(u'-') || at(u'+')) {
            if (at(u'-'))
                negate = !negate;
            ++pos_;
        }
        auto result = primary();
        if (!result)
            return std::nullopt;
        if (at(u'%')) {
            ++pos_;
            result->value /= 100;
            result->percent = true;
        }
        if (negate)
            result->value = -result->value;
        return result;
    }

    std::optional<Term> primary() {
        if (at(u'(')) {
            if (depth_ >= Calculator::maxNesting)
                return std::nullopt;
            ++pos_;
            ++depth_;
            const auto inner = expression();
            --depth_;
            if (!inner || !at(u')'))
                return std::nullopt;
            ++pos_;
            // Parentheses drop the percent mark: «200+(15%)» is 200.15.
            return Term{inner->value, false};
        }
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (isDigit(s_[pos_]) || s_[pos_] == u'.'))
            ++pos_;
        if (pos_ == start)
            return std::nullopt;
        const auto number = readDecimal(s_.mid(start, pos_ - start), false);
        if (!number)
            return std::nullopt;
        return Term{*number, false};
    }

    // Only a view: the text in evaluate has to outlive the parser.
    QStringView s_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};

} // namespace

std::optional<double> Calculator::evaluate(const QString& input) {
    QString text;
    text.reserve(input.size());
    for (QChar c : input) {
        switch (c.unicode()) {
        case u',':
            break; // grouping separator: «1,200» is 1200
        // Typographic signs become ASCII here because kAllowed and the parser know only those.
        case 0x00D7:
            text += u'*';
            break;
        case 0x00F7:
            text += u'/';
            break;
        case 0x2212:
            text += u'-';
            break;
        default:
            text += c;
        }
    }
    if (text.isEmpty())
        return std::nullopt;
    bool digit = false, space = false, dateBreaker = false;
    int minus = 0;
    for (QChar c : text) {
        if (!kAllowed.contains(c))
            return std::nullopt;
        digit = digit || isDigit(c);
        space = space || c == u' ';
        minus += c == u'-';
        dateBreaker = dateBreaker || QStringView(u"+*/x^%()").contains(c);
    }
    if (!digit)
        return std::nullopt;
    // A lone number, a negative number or a number in parentheses is no calculation.
    bool operatorAfterFirst = false;
    // Skipping the first character leaves a leading sign out: «-5» has no operator left, while
    // «5%» has one and gives 0.05.
    for (QChar c : QStringView(text).mid(1))
        operatorAfterFirst = operatorAfterFirst || kOperators.contains(c);
    if (!operatorAfterFirst)
        return std::nullopt;
    // «2024-05-06» and «1-2-3» are dates, not subtractions.
    if (!space && minus >= 2 && !dateBreaker)
        return std::nullopt;
    // The spaces had to stay until the date test: «9-3-2» is refused as a date, «9 - 3 - 2» gives
    // 4.
    text.remove(u' ');
    return Parser(text).run();
}

QString Calculator::format(double value, bool grouping, int digits, const QLocale& locale) {
    if (!std::isfinite(value))
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Keeps the precision digits - 1 below from going negative.
    digits = std::max(digits, 1);
    // Below 10^12 the significant digits alone decide (1/3 shows twelve 3s);
    // from there on every integer digit shows, with at most 10 fraction digits.
    int fraction = 10;
    if (value != 0 && std::abs(value) < 1e12) {
        // The decimal exponent once rounded to `digits` significant digits.
        const QString scientific = QString::number(value, 'e', digits - 1);
        const int exponent = scientific.mid(scientific.indexOf(u'e') + 1).toInt();
        // 1234.5 at six digits has exponent 3 and gets 6 - 1 - 3 = 2 fraction digits; 1/3 at
        // twelve has exponent -1 and gets 12.
        fraction = std::max(digits - 1 - exponent, 0);
        // Integer digits past the limit are cut too: 1609344 at six digits is 1609340.
        if (exponent >= digits)
            value = scientific.toDouble();
    }
    // Find how many fraction digits are left once trailing zeros go.
    const QString plain = QString::number(value, 'f', fraction);
    // QString::number writes a «.» in any locale, so the search does not depend on the one passed
    // in.
    const qsizetype point = plain.indexOf(u'.');
    int kept = 0;
    if (point >= 0) {
        qsizetype end = plain.size();
        while (end > point + 1 && plain[end - 1] == u'0')
            --end;
        // For «42.50» end stops after the 5 and kept is 1; for «42.00» it is 0 and no point is
        // printed.
        kept = int(end - point - 1);
    }
    bool zero = true;
    for (QChar c : plain)
        zero = zero && (c == u'0' || c == u'.' || c == u'-');
    if (zero)
        value = 0; // no «-0»
    // A copy, so the caller's locale keeps its options; only the grouping flag is changed.
    QLocale l(locale);
    QLocale::NumberOptions options = l.numberOptions();
    options.setFlag(QLocale::OmitGroupSeparator, !grouping);
    l.setNumberOptions(options);
    const QString text = l.toString(value, 'f', kept);
    return text.isEmpty() ? QString::number(value, 'g', QLocale::FloatingPointShortest) : text;
}
