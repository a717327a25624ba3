#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

// A tool is its folder: its entry (`<folder>/<Name>Tool.cpp`, defining
// `NotchTool <name>Tool()`) is named outside that folder only by the list of
// tools in app/, which holds each entry once. Adding a tool is its folder, a
// line in the list and CMake; nothing else learns its name.

namespace {

const QString sourceRoot = QStringLiteral(TALLYO_TEST_DATA_DIR "/../src");
const QString toolList = QStringLiteral("app/NotchTools.cpp");

struct Entry {
    QString folder;   // "disk"
    QString header;   // "disk/DiskTool.h"
    QString function; // "diskTool"
};

bool isFeature(const QString& folder) {
    static const QSet<QString> base{"platform", "model", "ui", "tool", "app"};
    return !folder.isEmpty() && !base.contains(folder);
}

// The entry a file defines, if it is one: a feature folder's *Tool.cpp with
// a `NotchTool name()` definition.
std::optional<Entry> entryOf(const QString& relative, const QString& text) {
    static const QRegularExpression path(QStringLiteral(R"(^([a-z_0-9]+)/(\w+Tool)\.cpp$)"));
    static const QRegularExpression definition(QStringLiteral(R"(^NotchTool (\w+)\(\) \{)"),
                                               QRegularExpression::MultilineOption);
    const auto p = path.match(relative);
    if (!p.hasMatch() || !isFeature(p.captured(1)))
        return std::nullopt;
    const auto d = definition.match(text);
    if (!d.hasMatch())
        return std::nullopt;
    return Entry{p.captured(1), p.captured(1) + u'/' + p.captured(2) + QStringLiteral(".h"), d.captured(1)};
}

// Where `entry` is named (its header included or its function called) outside
// its folder and the list: "file: what".
QStringList strays(const Entry& entry, const QMap<QString, QString>& files) {
    const QRegularExpression call(QStringLiteral(R"(\b%1\s*\()").arg(entry.function));
    const QString include = QStringLiteral("#include \"%1\"").arg(entry.header);
    QStringList found;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().startsWith(entry.folder + u'/') || it.key() == toolList)
            continue;
        if (it.value().contains(include))
            found << it.key() + QStringLiteral(": includes ") + entry.header;
        if (call.match(it.value()).hasMatch())
            found << it.key() + QStringLiteral(": calls ") + entry.function;
    }
    return found;
}

// How many times the list calls the entry.
qsizetype listings(const Entry& entry, const QString& list) {
    const QRegularExpression call(QStringLiteral(R"(\b%1\(\))").arg(entry.function));
    qsizetype count = 0;
    for (auto it = call.globalMatch(list); it.hasNext(); it.next())
        ++count;
    return count;
}

QMap<QString, QString> sources() {
    QMap<QString, QString> files;
    QDirIterator it(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(path.mid(sourceRoot.size() + 1), QString::fromUtf8(file.readAll()));
    }
    return files;
}

// What an entry alone spells of its tab row and hot keys: the row's texts
// that name nothing else (blurb, and help unless it is the title; a title or
// a label alone is a common word), its title followed by its symbol as a
// table of rows writes them, and each default combination as its action next
// to its key code.
struct Spelled {
    QStringList texts;
    QList<QRegularExpression> patterns;
};

Spelled spelledBy(const QString& entry) {
    static const QRegularExpression field(
        QStringLiteral(R"re(\.(title|symbol|blurb|help|hotKeyHelp) = "([^"]+)")re"));
    static const QRegularExpression combo(QStringLiteral(R"(ShortcutAction::(\w+),\s*\{(\d+),)"));
    QMap<QString, QString> row;
    for (auto it = field.globalMatch(entry); it.hasNext();) {
        const auto m = it.next();
        row.insert(m.captured(1), m.captured(2));
    }
    Spelled spelled;
    for (const char* key : {"blurb", "help"}) {
        const QString text = row.value(QString::fromLatin1(key));
        if (!text.isEmpty() && text != row.value(QStringLiteral("title")))
            spelled.texts << QStringLiteral("\"%1\"").arg(text);
    }
    if (row.contains(QStringLiteral("title")) && row.contains(QStringLiteral("symbol")))
        spelled.patterns << QRegularExpression(QStringLiteral(R"re("%1",\s*"%2")re")
                                                   .arg(QRegularExpression::escape(row.value("title")),
                                                        QRegularExpression::escape(row.value("symbol"))));
    for (auto it = combo.globalMatch(entry); it.hasNext();) {
        const auto m = it.next();
        spelled.patterns << QRegularExpression(
            QStringLiteral(R"(ShortcutAction::%1\b[^;{}]{0,60}\{\s*%2\s*,)")
                .arg(m.captured(1), m.captured(2)));
    }
    return spelled;
}

// Where what `entry` spells shows up outside `folder`: "file: what".
QStringList spelledElsewhere(const QString& folder, const Spelled& spelled,
                             const QMap<QString, QString>& files) {
    QStringList found;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.key().startsWith(folder + u'/'))
            continue;
        for (const QString& text : spelled.texts)
            if (it.value().contains(text))
                found << it.key() + QStringLiteral(": ") + text;
        for (const QRegularExpression& pattern : spelled.patterns)
            if (const auto m = pattern.match(it.value()); m.hasMatch())
                found << it.key() + QStringLiteral(": ") + m.captured(0).simplified();
    }
    return found;
}

} // namespace

TEST(ToolEntry, WhatIsAnEntryAndWhereItMayBeNamed) {
    const QString body = QStringLiteral("namespace {}\n\nNotchTool diskTool() {\n    return {};\n}\n");
    EXPECT_FALSE(entryOf("app/DiskTool.cpp", body)) << "app/ holds no entry";
    EXPECT_FALSE(entryOf("disk/DiskTool.h", body));
    EXPECT_FALSE(entryOf("disk/DiskTool.cpp", "// NotchTool diskTool() {\n"));
    const std::optional<Entry> disk = entryOf("disk/DiskTool.cpp", body);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->header, "disk/DiskTool.h");
    EXPECT_EQ(disk->function, "diskTool");

    const QMap<QString, QString> files{
        {"disk/DiskView.cpp", "#include \"disk/DiskTool.h\"\nauto t = diskTool();"},
        {toolList, "#include \"disk/DiskTool.h\"\n    diskTool(),\n"},
        {"app/AppDelegate.cpp", "#include \"disk/DiskScanner.h\"\n"},
        {"app/TabRail.cpp", "const NotchTool tool = diskTool ();"},
        {"settings/SettingsPanes.cpp", "#include \"disk/DiskTool.h\"\n"},
        {"services/StatsTool.cpp", "NotchTool statsTool() { return ramdiskTool(); }"},
    };
    EXPECT_EQ(strays(*disk, files).join(u'\n').toStdString(),
              "app/TabRail.cpp: calls diskTool\nsettings/SettingsPanes.cpp: includes disk/DiskTool.h");
    EXPECT_EQ(listings(*disk, files.value(toolList)), 1);
    EXPECT_EQ(listings(*disk, "diskTool(),\n diskTool(),"), 2);
}

TEST(ToolEntry, EachToolIsNamedOutsideItsFolderOnlyInTheListOnce) {
    const QMap<QString, QString> files = sources();
    ASSERT_TRUE(files.contains(toolList));
    QList<Entry> entries;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (const std::optional<Entry> entry = entryOf(it.key(), it.value()))
            entries.append(*entry);
    // Every tab has an entry, and the three tools without one.
    EXPECT_GE(entries.size(), 24);
    const QString& list = files[toolList];
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.function.toStdString());
        const QStringList found = strays(entry, files);
        EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
        EXPECT_EQ(listings(entry, list), 1);
        EXPECT_TRUE(list.contains(QStringLiteral("#include \"%1\"").arg(entry.header)));
    }
}

TEST(ToolEntry, WhatAnEntrySpellsOfItsRowAndHotKeysAndWhereThatIsFound) {
    const QString entry =
        QStringLiteral("    record.row = {.title = \"Record\",\n"
                       "                  .symbol = \"record.circle\",\n"
                       "                  .blurb = \"Screen recording with camera bubble\",\n"
                       "                  .help = \"Record the screen\",\n"
                       "                  .group = 2};\n"
                       "    record.hotKeys = {{ShortcutAction::record, {15, HotKeyCombo::control | "
                       "HotKeyCombo::option}, 5,\n"
                       "                       press}};\n");
    const Spelled spelled = spelledBy(entry);
    EXPECT_EQ(spelled.texts,
              (QStringList{"\"Screen recording with camera bubble\"", "\"Record the screen\""}));
    ASSERT_EQ(spelled.patterns.size(), 2);
    // A help that is the title names nothing of its own.
    EXPECT_TRUE(spelledBy("x.row = {.title = \"Clipboard\", .help = \"Clipboard\"};").texts.isEmpty());

    const QMap<QString, QString> files{
        {"studio/RecordTool.cpp", entry},
        {"studio/RecordView.cpp", "QString blurb = \"Screen recording with camera bubble\";"},
        {"ui/TabTable.cpp", "{\"record\", {\"Record\", \"record.circle\", \"Screen recording\", {}}},"},
        {"model/HotKeyCombo.cpp",
         "    case ShortcutAction::record:\n        return {15, controlOption};\n"
         "    case ShortcutAction::transcribe:\n        return {46, controlOption};\n"},
        {"ui/StatusWings.cpp", "tip = \"Record the screen\";"},
        // The title alone, another action's key and the symbol first are not a row.
        {"studio/PowerItem.cpp", "SectionLabel(\"Record\"); {\"record.circle\", \"Record\"}"},
        {"app/AppDelegate.cpp", "if (action == ShortcutAction::record) combo = {46, 0};"},
    };
    EXPECT_EQ(spelledElsewhere("studio", spelled, files).join(u'\n').toStdString(),
              "model/HotKeyCombo.cpp: ShortcutAction::record: return {15,\n"
              "ui/StatusWings.cpp: \"Record the screen\"\n"
              "ui/TabTable.cpp: \"Record\", \"record.circle\"");
}

TEST(ToolEntry, EachTabRowAndDefaultHotKeyIsSpelledOnlyInItsEntrysFolder) {
    const QMap<QString, QString> files = sources();
    int rows = 0;
    int combos = 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const std::optional<Entry> entry = entryOf(it.key(), it.value());
        if (!entry)
            continue;
        SCOPED_TRACE(entry->function.toStdString());
        const Spelled spelled = spelledBy(it.value());
        rows += it.value().contains(QStringLiteral(".row = {")) ? 1 : 0;
        combos +=
            int(it.value().count(QRegularExpression(QStringLiteral(R"(ShortcutAction::\w+,\s*\{\d+,)"))));
        const QStringList found = spelledElsewhere(entry->folder, spelled, files);
        EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    }
    // The scan saw every tab's row and every action's default.
    EXPECT_GE(rows, 21);
    EXPECT_GE(combos, 8);
}
