/*
 * Holds the quoted includes under src/ to a one-way order of layers. violation() is the rule
 * itself and works on path strings alone, so the first test can feed it a table of pairs without
 * touching the disk. includesOf() takes the directives out of a text, and declaresQObject() looks
 * into the included header for the one rule that needs its contents. The last test joins the
 * three: it walks the tree, puts each directive to violation() and gathers the refusals into a
 * single failure message.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

// Dependencies point one way: platform under everything; the model on the
// platform alone (its clock and calendar); the shared controls on both and on
// no observable model; tool/ (what a tool is and what it may reach of the
// notch) on those three and on no feature; each feature folder on those four
// (workrooms also on the messaging they extend); app/ on all of
// them; main.cpp on app/ and what lies under it, never on a feature directly.

namespace {

// The macro has to expand to a string literal, because it is joined to the suffix at compile time.
const QString sourceRoot = QStringLiteral(TALLYO_TEST_DATA_DIR "/../src");

// The layer a path under src/ belongs to: its first folder, or "main" for
// the entry point.
QString layerOf(const QString& path) {
    const qsizetype slash = path.indexOf(u'/');
    // A bare name has no folder to go by: "main.cpp" is a layer of its own, while "TaskRow.h" gets
    // an empty layer, which violation() lets through as a target.
    if (slash < 0)
        return path == QLatin1String("main.cpp") ? QStringLiteral("main") : QString();
    return path.left(slash);
}

// A feature is whatever the set doesn't list, so a new folder under src/ falls under the feature
// rules at once, while a new base layer has to be added here.
bool isFeature(const QString& layer) {
    static const QSet<QString> base{"platform", "model", "ui", "tool", "app", "main"};
    return !layer.isEmpty() && !base.contains(layer);
}

// Why `file` may not include `included` (both relative to src/), or nothing
// when it may. `observable`: the included header declares a QObject model.
std::optional<QString> violation(const QString& file, const QString& included, bool observable) {
    const QString from = layerOf(file);
    const QString to = layerOf(included);
    // Includes within a layer leave here, so every rule below may assume that the include crosses
    // from one layer to another.
    if (to.isEmpty() || to == from)
        return std::nullopt;
    // The spelled-out return type lets the conditional expressions below pair a refusal with
    // std::nullopt; a plain QString has no common type with it.
    const auto refuse = [&](const QString& rule) -> std::optional<QString> { return rule; };
    // The layer is the first folder alone, so the Linux back-end below the
    // interfaces needs a rule of its own.
    if (included.startsWith(QLatin1String("platform/linux/")) && from != QLatin1String("platform"))
        return refuse(QStringLiteral("only the platform reaches its Linux back-end"));
    if (from == QLatin1String("platform"))
        return refuse(QStringLiteral("platform depends on nothing of ours"));
    if (from == QLatin1String("model"))
        return to == QLatin1String("platform")
                   ? std::nullopt
                   : refuse(QStringLiteral("the model depends only on the platform"));
    if (from == QLatin1String("ui")) {
        // Has to come before the next test, which accepts any model header: ui/ may include
        // model/AppData.h (observable false) but not model/Store.h (observable true).
        if (to == QLatin1String("model") && observable)
            return refuse(QStringLiteral("ui knows no observable model"));
        if (to == QLatin1String("model") || to == QLatin1String("platform"))
            return std::nullopt;
        return refuse(QStringLiteral("ui depends only on the model and the platform"));
    }
    // Unlike ui/, this layer may include an observable model, so the flag is not consulted.
    if (from == QLatin1String("tool")) {
        if (to == QLatin1String("model") || to == QLatin1String("ui") || to == QLatin1String("platform"))
            return std::nullopt;
        return refuse(QStringLiteral("tool/ depends only on the model, ui and the platform"));
    }
    if (isFeature(from)) {
        // Workrooms extend the messaging service they ride on.
        if (from == QLatin1String("workrooms") && to == QLatin1String("n2n"))
            return std::nullopt;
        if (to == QLatin1String("model") || to == QLatin1String("ui") || to == QLatin1String("platform") ||
            to == QLatin1String("tool"))
            return std::nullopt;
        // Another feature as the target ends up here too, as with tasks/ including
        // services/HotKeys.h. The exception for workrooms runs one way: n2n/ including workrooms/
        // is refused.
        return refuse(QStringLiteral("a feature depends only on the model, ui, tool/ and the platform"));
    }
    // Files of app/ also get this far and pass, since only the Linux back-end is closed to them.
    if (from == QLatin1String("main") && isFeature(to))
        return refuse(QStringLiteral("main.cpp reaches the features through app/"));
    return std::nullopt;
}

struct Include {
    QString file; // relative to src/
    // Counted from 1, as editors do.
    int line = 0;
    // The text between the quotes, unresolved, so a sibling may appear without its folder.
    QString target;
};

QList<Include> includesOf(const QString& relative, const QString& text) {
    // Anchored to the start of the line, so a directive behind // doesn't match, and the required
    // quote leaves out <QWidget>. The preprocessor isn't run: an include in an #if branch counts
    // whichever way the condition goes.
    static const QRegularExpression directive(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    QList<Include> result;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = directive.match(lines[i]);
        if (m.hasMatch())
            result.append({relative, i + 1, m.captured(1)});
    }
    return result;
}

// Searches the whole text for the macro's name, comments included. A target that can't be opened
// under src/ counts as not observable.
bool declaresQObject(const QString& relative) {
    QFile file(sourceRoot + u'/' + relative);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("Q_OBJECT");
}

} // namespace

TEST(IncludeRule, TheLayersAndWhatEachMayInclude) {
    const struct {
        const char* file;
        const char* included;
        bool observable;
        bool allowed;
    } cases[] = {
        {"platform/Clock.h", "platform/Calendar.h", false, true},
        {"platform/linux/X11Screens.cpp", "model/Store.h", true, false},
        {"model/Store.cpp", "platform/Clock.h", false, true},
        {"platform/linux/XdgDesktopEntries.cpp", "platform/DesktopFile.h", false, true},
        {"platform/Clock.cpp", "platform/linux/DesktopFile.h", false, true},
        {"apps/InstalledApp.cpp", "platform/linux/XdgDesktopEntries.h", false, false},
        {"ui/Format.cpp", "platform/linux/X11Screens.h", false, false},
        {"app/AppDelegate.cpp", "platform/linux/X11Screens.h", false, false},
        {"main.cpp", "platform/linux/X11Screens.h", false, false},
        {"model/Store.cpp", "ui/Format.h", false, false},
        {"ui/Format.cpp", "platform/Calendar.h", false, true},
        {"ui/StatusWings.h", "model/AppData.h", false, true},
        {"ui/AwayCard.cpp", "model/Store.h", true, false},
        {"ui/Controls.h", "app/NotchModel.h", true, false},
        {"ui/Controls.h", "tasks/DetailControls.h", false, false},
        {"tasks/TaskRow.cpp", "model/Store.h", true, true},
        {"tasks/TaskRow.cpp", "ui/Controls.h", false, true},
        {"tasks/TaskRow.cpp", "TaskRow.h", false, true},
        {"tasks/TaskRow.cpp", "services/HotKeys.h", false, false},
        {"workrooms/RoomSync.cpp", "n2n/N2N.h", true, true},
        {"n2n/N2N.cpp", "workrooms/RoomSync.h", true, false},
        {"workrooms/RoomSync.cpp", "tasks/TaskRow.h", false, false},
        {"services/KeepAwakeControl.cpp", "app/NotchModel.h", true, false},
        {"disk/DiskScanner.h", "tool/Notices.h", false, true},
        {"tool/Notices.cpp", "model/Store.h", true, true},
        {"tool/Notices.cpp", "disk/DiskScanner.h", true, false},
        {"tool/Notices.cpp", "app/NotchModel.h", true, false},
        {"ui/Controls.h", "tool/Notices.h", false, false},
        {"app/AppDelegate.h", "tool/Notices.h", false, true},
        {"disk/DiskTool.cpp", "tool/NotchTool.h", false, true},
        {"tool/NotchModel.cpp", "app/NotchTools.h", false, false},
        {"tool/NotchTool.cpp", "tasks/TodayView.h", false, false},
        {"app/AppDelegate.cpp", "tasks/TodayView.h", false, true},
        {"main.cpp", "app/AppDelegate.h", false, true},
        {"main.cpp", "tasks/TodayView.h", false, false},
    };
    // violation() returns the reason for a refusal, so an empty result means the include is
    // allowed.
    for (const auto& c : cases)
        EXPECT_EQ(!violation(c.file, c.included, c.observable).has_value(), c.allowed)
            << c.file << " includes " << c.included;
}

TEST(IncludeRule, FindsEachDirectiveWithItsLine) {
    const auto found = includesOf(QStringLiteral("ui/X.cpp"),
                                  QStringLiteral("#include \"ui/X.h\"\n\n  #  include \"model/Store.h\"\n"
                                                 "#include <QWidget>\n// #include in a comment\n"));
    // Fatal, because found[1] is read next.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].line, 3);
    EXPECT_EQ(found[1].target, "model/Store.h");
}

TEST(IncludeRule, EveryIncludeOfTheSourcesKeepsTheRule) {
    QDirIterator it(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir root(sourceRoot);
    int files = 0;
    QStringList offences;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Stops at a file that can't be read, whose includes would otherwise go unchecked.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString relative = root.relativeFilePath(path);
        for (const Include& inc : includesOf(relative, QString::fromUtf8(file.readAll()))) {
            // Refusals are collected and not asserted one by one, so a single run lists them all.
            if (const auto why = violation(inc.file, inc.target, declaresQObject(inc.target)))
                offences << QStringLiteral("src/%1:%2: includes \"%3\" (%4)")
                                .arg(inc.file)
                                .arg(inc.line)
                                .arg(inc.target, *why);
        }
    }
    // A walk that finds no files would also leave offences empty, and the test would pass having
    // checked nothing.
    EXPECT_GT(files, 0) << "no sources under " << sourceRoot.toStdString();
    EXPECT_TRUE(offences.isEmpty()) << offences.join(u'\n').toStdString();
}
