/*
 * Checks which theme event each sound name maps to, and that playing without a device does no
 * harm.
 */
#include "platform/linux/desktop/CanberraSounds.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(CanberraSounds, NamesMapToEventsOfTheFreedesktopTheme) {
    for (const char* name : {"Pop", "Glass", "Hero", "Blow"}) {
        SCOPED_TRACE(name);
        const char* event = CanberraSounds::eventId(QString::fromLatin1(name));
        ASSERT_NE(event, nullptr);
        // Looks on disk, so the freedesktop sound theme must be installed where the tests run.
        EXPECT_TRUE(QFile::exists(QStringLiteral("/usr/share/sounds/freedesktop/stereo/") +
                                  QLatin1String(event) + QStringLiteral(".oga")));
    }
    // An unknown name, a wrong case and a null string all give null: the match is exact, with no
    // fallback sound.
    EXPECT_EQ(CanberraSounds::eventId(QStringLiteral("Basso")), nullptr);
    EXPECT_EQ(CanberraSounds::eventId(QStringLiteral("pop")), nullptr);
    EXPECT_EQ(CanberraSounds::eventId(QString()), nullptr);
}

// There is no sound device here: playing must stay silent and not crash.
TEST(CanberraSounds, PlayingWithoutADeviceIsSilent) {
    CanberraSounds sounds;
    sounds.play(QStringLiteral("Pop"));
    sounds.play(QStringLiteral("No such sound"));
    sounds.play(QStringLiteral("Glass"));
    Sounds::system().play(QStringLiteral("Hero"));
}
