// The sound server's default output as the displays' volume reads it, against
// a private PulseAudio server (tests/support/with-pulseaudio.sh) whose null
// outputs play a display's and a desk's.

#include "platform/SoundOutput.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

bool pactl(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("pactl"), arguments) == 0;
}

// A null output with these properties, made the default.
void useOutput(const QString& sink, const QString& properties) {
    ASSERT_TRUE(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                       QStringLiteral("sink_name=") + sink,
                       QStringLiteral("sink_properties='") + properties + u'\''}));
    ASSERT_TRUE(pactl({QStringLiteral("set-default-sink"), sink}));
}

// What the default output says of itself under the environment's language
// (a server's own words, which a German session translates).
void expectOutput(const char* sink, const char* name, bool display) {
    SCOPED_TRACE(sink);
    const SoundOutput::Transport t = SoundOutput::system().outputTransport();
    EXPECT_EQ(t.name.value_or(QStringLiteral("(none)")).toStdString(), name);
    EXPECT_EQ(t.display, display);
    EXPECT_FALSE(t.ownVolume) << "a null output has no volume of its own";
}

TEST(PulseSoundOutput, TheDefaultOutputsNameAndWhetherADisplayPlaysIt) {
    if (qEnvironmentVariable("TALLYO_TEST_PULSE") != u"1")
        GTEST_SKIP() << "needs tests/support/with-pulseaudio.sh";
    // A German session where one can be made (the server's tool translates
    // its listing there); the answers are the same in any language.
    TempDir locales;
    const bool german =
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                           QStringLiteral("UTF-8"), locales.file(QStringLiteral("de_DE.UTF-8"))}) == 0;
    for (const bool translated : {false, true}) {
        if (translated && !german) {
            std::printf("no de_DE locale could be made: the German pass is left out\n");
            continue;
        }
        SCOPED_TRACE(translated ? "under de_DE.UTF-8" : "untranslated");
        ScopedEnv path("LOCPATH",
                       translated ? std::optional(QFile::encodeName(locales.path())) : std::nullopt);
        ScopedEnv all("LC_ALL", translated ? std::optional(QByteArray("de_DE.UTF-8")) : std::nullopt);
        ScopedEnv language("LANGUAGE", translated ? std::optional(QByteArray("de")) : std::nullopt);
        const QString suffix = translated ? QStringLiteral("_de") : QString();

        useOutput(
            QStringLiteral("tallyo_tv") + suffix,
            QStringLiteral("device.description=\"Living room TV\" device.profile.name=hdmi-stereo-extra1"));
        expectOutput("the display's, by its card profile", "Living room TV", true);
        useOutput(QStringLiteral("tallyo_monitor") + suffix,
                  QStringLiteral("device.description=Monitor device.form_factor=tv"));
        expectOutput("a TV's, by its form factor", "Monitor", true);
        useOutput(QStringLiteral("tallyo_desk") + suffix,
                  QStringLiteral("device.description=\"Desk speakers\" device.profile.name=analog-stereo"));
        expectOutput("the desk's", "Desk speakers", false);
    }

    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/tallyo-no-pulse");
    expectOutput("no server answers", "(none)", false);
    qputenv("PULSE_SERVER", server);
}

} // namespace
