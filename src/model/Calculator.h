#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The arithmetic answer of the quick-capture bar: «12*4», «1,200 / 3», «200 + 15%».
class Calculator {
public:
    // The value of the expression, or nothing when the text is no calculation
    // (a plain number, a date such as «2024-05-06», a bad character, division
    // by zero, a result that is not finite, parentheses nested too deep).
    static std::optional<double> evaluate(const QString& text);

    // The value in the locale's decimal style, without trailing zeros: grouping
    // separators as asked; below 10^12 at most `digits` significant digits, from
    // 10^12 on every integer digit and at most 10 fraction digits.
    static QString format(double value, bool grouping, int digits, const QLocale& locale);

    // Deeper nesting of parentheses gives no answer, so no input can exhaust the stack.
    static constexpr int maxNesting = 64;
};
