/*
 * Drives watchSettings on a store opened by the fixture: each watcher gets a function that picks a
 * value out of Preferences and a callback, and counters in the callbacks show when the picked
 * value changed. One test edits the settings through updateSettings and setSettings and compares
 * the counts; the other destroys the context object and checks that the callback stays silent.
 */
#include "StoreFixture.h"
#include "model/SettingsWatch.h"

#include <functional>

namespace {

class SettingsWatchTest : public StoreTest {};

TEST_F(SettingsWatchTest, FiresOnlyWhenAWatchedFieldTakesANewValue) {
    Store& s = open();
    QObject context;
    int one = 0, pair = 0;
    watchSettings(s, &context, [](const Preferences& p) { return p.userName; }, [&] { ++one; });
    watchSettings(
        s, &context, [](const Preferences& p) { return std::tuple(p.messageText, p.messageOn); }, [&] { ++pair; });

    struct Case {
        const char* what;
        std::function<void(Preferences&)> edit;
        int one, pair;
    };
    // The rows share one store and run in order, so each edit starts from the settings the row
    // before left: the second "Ann" is no change only because the first row stored it.
    const std::vector<Case> cases = {
        {"the watched field", [](Preferences& p) { p.userName = QStringLiteral("Ann"); }, 1, 0},
        {"the same value again", [](Preferences& p) { p.userName = QStringLiteral("Ann"); }, 0, 0},
        {"another field", [](Preferences& p) { p.clipboardLimit += 1; }, 0, 0},
        {"either of a pair", [](Preferences& p) { p.messageOn = !p.messageOn; }, 0, 1},
        {"the other of the pair", [](Preferences& p) { p.messageText = QStringLiteral("hi"); }, 0, 1},
        {"both at once, once", [](Preferences& p) {
             p.userName = QStringLiteral("Bo");
             p.messageText = QStringLiteral("yo");
             p.messageOn = !p.messageOn;
         }, 1, 1},
        {"back and forth between saves", [](Preferences& p) { p.userName = QStringLiteral("Cy"); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        one = pair = 0;
        s.updateSettings(c.edit);
        EXPECT_EQ(one, c.one);
        EXPECT_EQ(pair, c.pair);
    }
    // Whole settings set at once count the same way.
    one = 0;
    Preferences same = s.settings();
    s.setSettings(same);
    EXPECT_EQ(one, 0);
    same.userName = QStringLiteral("Di");
    s.setSettings(same);
    EXPECT_EQ(one, 1);
}

TEST_F(SettingsWatchTest, EndsWithItsContext) {
    Store& s = open();
    int fired = 0;
    {
        // The context dies at the end of this block while the store and the counter live on, so
        // the edit after the block would still raise the count if the watch were not tied to the
        // context.
        QObject context;
        watchSettings(s, &context, [](const Preferences& p) { return p.userName; }, [&] { ++fired; });
        s.updateSettings([](Preferences& p) { p.userName = QStringLiteral("Ann"); });
        EXPECT_EQ(fired, 1);
    }
    s.updateSettings([](Preferences& p) { p.userName = QStringLiteral("Bo"); });
    EXPECT_EQ(fired, 1);
}

} // namespace
