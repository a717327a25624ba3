/*
 * Checks the password rules Vault offers as static calls: the strength level with its label and
 * colour, and the generator with its alphabets. No vault is opened, so no clock, keyring or file
 * is needed. The level from 0 to 2 that strength() gives is the number that picks the label and
 * the colour, and generated passwords are fed back into strength() to show that both agree.
 */
#include "passwords/Vault.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The rows fit length times log2 of the pool, with steps near 50 and 75 bits: a pool of 10 for
// digits, 26 for each letter case and 15 for the rest. Fifteen digits give 15 × 3.32 = 49.8 bits
// and level 0, sixteen give 53.2 and level 1. Some rows sit close to a step, so a small change in
// a pool size shows: "aB1!aB1!" has a pool of 77 and just 50.1 bits.
TEST(PasswordRulesTest, StrengthTable) {
    struct Case {
        QString password;
        int level;
    };
    const Case cases[] = {
        {QString(), 0},
        {QString(15, u'7'), 0},
        {QString(16, u'7'), 1},
        {QString(22, u'7'), 1},
        {QString(23, u'7'), 2},
        {QString(10, u'a'), 0},
        {QString(11, u'a'), 1},
        {QStringLiteral("abcdefghijklmno"), 1},
        {QStringLiteral("abcdefghijklmnop"), 2},
        {QString(16, u'q'), 2}, // repeats count as much as different letters
        {QStringLiteral("abcdefghi1"), 1},
        {QStringLiteral("abcdefgh12345"), 1},
        {QStringLiteral("abcdefgh123456"), 1},
        {QStringLiteral("abcdefghi12345"), 1},
        {QStringLiteral("abcdefghij12345"), 2},
        {QStringLiteral("aB1!aB1"), 0},
        {QStringLiteral("aB1!aB1!"), 1},
        {QStringLiteral("aB1!aB1!aB1"), 1},
        {QStringLiteral("aB1!aB1!aB1!"), 2},
        // Letters without case: no pool at all.
        {QString(40, QChar(0x6F22)), 0},
        // Digits of another script count as numbers.
        {QString(16, QChar(0x0663)), 1},
        // Twelve emoji of several code points each are twelve characters of
        // the "other" class: 15 ^ 12 is under 50 bits.
        {QString::fromUtf8("👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽"), 0},
        {QStringLiteral("ab1!") + QString::fromUtf8("👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽"), 1},
        {QStringLiteral("ab1!") + QString::fromUtf8("👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽"), 2},
        // A decomposed accent is one character.
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), 0},
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vault::strength(c.password), c.level) << c.password.toStdString();
}

TEST(PasswordRulesTest, LabelsAndColours) {
    EXPECT_EQ(Vault::strengthLabel(0), QStringLiteral("Weak"));
    EXPECT_EQ(Vault::strengthLabel(1), QStringLiteral("Fair"));
    EXPECT_EQ(Vault::strengthLabel(2), QStringLiteral("Strong"));
    EXPECT_EQ(Vault::strengthColor(0), QColor(QStringLiteral("#FF8787")));
    EXPECT_EQ(Vault::strengthColor(1), QColor(QStringLiteral("#FFC078")));
    EXPECT_EQ(Vault::strengthColor(2), QColor(QStringLiteral("#8CE99A")));
}

TEST(PasswordRulesTest, AlphabetsLeaveOutLookAlikes) {
    EXPECT_EQ(Vault::letters().size(), 49);
    EXPECT_EQ(Vault::digits().size(), 8);
    EXPECT_EQ(Vault::symbols().size(), 13);
    for (QChar c : {u'0', u'1', u'l', u'I', u'O'})
        EXPECT_FALSE(QString(Vault::letters() + Vault::digits() + Vault::symbols()).contains(c)) << c.toLatin1();
}

TEST(PasswordRulesTest, GeneratedPasswordsHoldEachClassAndRateStrong) {
    const QString pool = Vault::letters() + Vault::digits() + Vault::symbols();
    QSet<QString> seen;
    QSet<int> digitPlaces;
    for (int round = 0; round < 300; ++round) {
        const QString p = Vault::generatePassword(20);
        ASSERT_EQ(p.size(), 20);
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](QChar c) { return Vault::letters().contains(c); })) << p.toStdString();
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](QChar c) { return Vault::digits().contains(c); })) << p.toStdString();
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [](QChar c) { return Vault::symbols().contains(c); })) << p.toStdString();
        EXPECT_TRUE(std::all_of(p.begin(), p.end(), [&](QChar c) { return pool.contains(c); })) << p.toStdString();
        // Even with letters of one case the pool is 26 + 10 + 15 = 51, so 20 characters come to
        // about 113 bits, far above the step to level 2.
        EXPECT_EQ(Vault::strength(p), 2);
        seen.insert(p);
        for (int i = 0; i < p.size(); ++i)
            if (Vault::digits().contains(p.at(i)))
                digitPlaces.insert(i);
    }
    EXPECT_EQ(seen.size(), 300);
    // The guaranteed characters are shuffled in, not left in front.
    EXPECT_GT(digitPlaces.size(), 10);
    // A length too short for one letter, one digit and one symbol is raised to 3.
    EXPECT_EQ(Vault::generatePassword(1).size(), 3);
}

} // namespace
