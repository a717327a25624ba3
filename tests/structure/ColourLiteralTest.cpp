#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

// A page names its colours from the theme's palette, so a colour is changed
// in one place. The theme itself and the tables that are data (colours stored
// with a record, a sound pack's or a coat's tints, the cat's drawing) write
// theirs out.

namespace {

const QString sourceRoot = QStringLiteral(TALLYO_TEST_DATA_DIR "/../src");

// Relative to src/.
const QSet<QString> allowed{
    "ui/Theme.h",
    "ui/Theme.cpp",
    "ui/DotMatrix.cpp",                // the dot display's inks
    "backdrop/BackdropCatalog.cpp",    // the sound packs' tints
    "capture_bar/FileSearchGuide.cpp", // the guide's sections
    "capture_bar/PowerEngine.cpp",     // the commands' and answers' tints, carried on each result
    "mascot/JorvCoat.cpp",             // the coats
    "mascot/JorvProps.cpp",            // the cat's props
    "model/CustomReminder.h",          // stored with a reminder, and the choice of them
    "model/Priority.cpp",              // a priority's tag colour, stored with a draft
    "model/TaskCategory.cpp",          // the default categories and their choice, stored
    "reminders/Affirmations.cpp",      // the affirmation sets
    "reminders/ReminderDraft.h",       // a new reminder's stored colour
    "reminders/Reminders.cpp",         // the built-in reminders
    "workrooms/RoomRecords.cpp",       // the default statuses, stored with a room
    "workrooms/Workrooms.cpp",         // the statuses' choice of colours
};

// Whether a line of source writes a colour out: a QColor of numbers, an
// "#RRGGBB" text, or a qRgb of numbers. Comments don't count.
bool writesColour(const QString& line) {
    static const QRegularExpression comment(QStringLiteral(R"(^\s*(//|\*|/\*))"));
    static const QRegularExpression literal(QStringLiteral(
        R"re(\bQColor(\s+\w+)?\s*[({]\s*(0x[0-9A-Fa-f]+|[0-9]+)\s*[,)}])re"
        R"re(|"#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?")re"
        R"re(|\bqRgba?\s*\(\s*(0x[0-9A-Fa-f]+|[0-9]+)\s*,)re"
        R"re(|QColor::fromRgbF?\s*\(\s*[0-9.]+\s*,)re"));
    return !comment.match(line).hasMatch() && literal.match(line).hasMatch();
}

} // namespace

TEST(ColourLiteral, WhatCountsAsAColourWrittenOut) {
    const struct {
        const char* line;
        bool counts;
    } cases[] = {
        {"p.setBrush(QColor(0xFF, 0x87, 0x87));", true},
        {"p.setBrush(QColor(0x9a, 0xa4, 0xb1));", true},
        {"p.fillRect(rect(), QColor(0, 0, 0, 140));", true},
        {"const QColor paper = QColor(230, 230, 230);", true},
        {"return QColor(0xFF8787);", true},
        {"QColor white(255, 255, 255);", true},
        {"const QColor shade{0, 0, 0, 64};", true},
        {"colorFromHex(QStringLiteral(\"#FFD43B\"))", true},
        {"{\"rain\", \"Rain\", \"#74c0fc\", true},", true},
        {"QStringLiteral(\"#FFD43B80\")", true},
        {"out[x] = qRgba(255, 0, 0, 10);", true},
        {"return QColor::fromRgbF(0.5, 0.5, 0.5);", true},
        {"p.setBrush(Theme::red);", false},
        {"p.setBrush(whiteAt(0.4));", false},
        {"p.fillPath(shape, blackAt(128 / 255.0));", false},
        {"band.setColorAt(1, QColor(Qt::transparent));", false},
        {"out[x] = qPremultiply(qRgba(r, g, b, a));", false},
        {"return QColor::fromRgbF(l, l, l);", false},
        {"item.tags.append({u'#' + name, colorFromHex(hex)});", false},
        {"QStringLiteral(\"#%1\").arg(number)", false},
        {"QStringLiteral(\"#work\")", false},
        {"QColor color(text);", false},
        {"QColor tinted(Theme::red);", false},
        {"// white at 0.9 is QColor(230, 230, 230)", false},
        {" * \"#FFD43B\" is the yellow", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writesColour(QString::fromUtf8(c.line)), c.counts) << c.line;
}

TEST(ColourLiteral, NoPageWritesAColourOutsideThePalette) {
    QDirIterator it(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir root(sourceRoot);
    int files = 0;
    QStringList offences;
    QSet<QString> seen;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString relative = root.relativeFilePath(path);
        seen.insert(relative);
        if (allowed.contains(relative))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (int i = 0; i < lines.size(); ++i)
            if (writesColour(lines[i]))
                offences << QStringLiteral("src/%1:%2: %3").arg(relative).arg(i + 1).arg(lines[i].trimmed());
    }
    EXPECT_GT(files, 0) << "no sources under " << sourceRoot.toStdString();
    EXPECT_TRUE(offences.isEmpty()) << "a colour outside the theme's palette:\n"
                                    << offences.join(u'\n').toStdString();
    // A table that moved or went leaves no stale exemption behind.
    for (const QString& name : allowed)
        EXPECT_TRUE(seen.contains(name)) << "no src/" << name.toStdString();
}
