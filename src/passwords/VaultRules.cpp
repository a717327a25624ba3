/*
 * Generates passwords and rates them. The generator draws characters through pick(), which relies
 * on uniformBelow() for unbiased indexes. Rating splits a password into grapheme clusters, lets
 * classify() collect the character classes they show, and turns class pool size and length into a
 * level from 0 to 2. The label and colour functions map that level, treating values other than 1
 * and 2 as weak.
 */
#include "passwords/Vault.h"

#include "platform/Crypto.h"
#include "ui/Theme.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <cstring>

namespace {

// A uniform index below n from the secure source, by rejecting the draws
// that would bias a remainder.
int uniformBelow(int n) {
    // The largest multiple of n within 2^32, so n must be positive. For n = 70 it is 4294967250,
    // and the 46 draws from there up are rejected. For n = 8 it is 2^32 itself, which wraps to 0
    // and means that every draw is accepted.
    const quint32 limit = quint32(0x100000000ULL - (0x100000000ULL % quint64(n)));
    for (;;) {
        const QByteArray bytes = crypto::randomBytes(4);
        if (bytes.size() != 4)
            continue;
        quint32 value = 0;
        std::memcpy(&value, bytes.constData(), 4);
        if (limit == 0 || value < limit)
            return int(value % quint32(n));
    }
}

QChar pick(const QString& alphabet) {
    return alphabet.at(uniformBelow(int(alphabet.size())));
}

struct Classes {
    bool lower = false, upper = false, number = false, other = false;
};

void classify(const QString& cluster, Classes& classes) {
    const QList<uint> points = cluster.toUcs4();
    if (points.isEmpty())
        return;
    const uint first = points.first();
    if (points.size() == 1) {
        classes.lower |= QChar::isLower(first);
        classes.upper |= QChar::isUpper(first);
    } else {
        // A letter with combining marks has several code points, so its case shows in which
        // conversion changes it: e plus an acute accent changes only under toUpper() and counts as
        // lower.
        const bool changesUp = cluster.toUpper() != cluster, changesDown = cluster.toLower() != cluster;
        classes.lower |= changesUp && !changesDown;
        classes.upper |= changesDown && !changesUp;
    }
    const bool number = QChar::isNumber(first);
    classes.number |= number;
    classes.other |= !number && !QChar::isLetter(first);
}

} // namespace

const QString& Vault::letters() {
    static const QString value = QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ");
    return value;
}

const QString& Vault::digits() {
    static const QString value = QStringLiteral("23456789");
    return value;
}

const QString& Vault::symbols() {
    static const QString value = QStringLiteral("!@#$%^&*-_=+?");
    return value;
}

QString Vault::generatePassword(int length) {
    length = std::max(length, 3);
    const QString pool = letters() + digits() + symbols();
    QString out;
    for (int i = 0; i < length; ++i)
        out.append(pick(pool));
    // One character of each kind is guaranteed here, which is why the length is at least 3; the
    // shuffle below then moves them off these fixed positions.
    out[0] = pick(letters());
    out[1] = pick(digits());
    out[2] = pick(symbols());
    for (int i = length - 1; i > 0; --i)
        std::swap(out[i], out[uniformBelow(i + 1)]);
    return out;
}

int Vault::strength(const QString& password) {
    Classes classes;
    int count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, password);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end == start)
            continue;
        classify(password.mid(start, end - start), classes);
        ++count;
        start = end;
    }
    const int pool = (classes.lower ? 26 : 0) + (classes.upper ? 26 : 0) + (classes.number ? 10 : 0) +
                     (classes.other ? 15 : 0);
    // Twelve lowercase letters give 4.70 * 12 = 56 bits, level 1; twelve clusters covering all
    // four classes give 6.27 * 12 = 75.2, level 2. Caseless letters alone leave the pool at 0,
    // raised to 1 here, for 0 bits.
    const double bits = std::log2(double(std::max(pool, 1))) * count;
    return bits >= 75 ? 2 : bits >= 50 ? 1 : 0;
}

QString Vault::strengthLabel(int level) {
    switch (level) {
    case 2:
        return QStringLiteral("Strong");
    case 1:
        return QStringLiteral("Fair");
    default:
        return QStringLiteral("Weak");
    }
}

QColor Vault::strengthColor(int level) {
    switch (level) {
    case 2:
        return Theme::mint;
    case 1:
        return Theme::orange;
    default:
        return Theme::red;
    }
}
