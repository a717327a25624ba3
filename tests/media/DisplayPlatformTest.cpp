/*
 * Checks that a monitor's identity and name are read from an EDID block, that connector names tell
 * built-in panels from external ones, and that gamma ramps survive a round trip through a real X
 * server. The EDID blocks are built by hand with just the fields the parser needs. The X server
 * test changes live ramps and puts them back, and it skips itself where there is no suitable
 * server.
 */
#include "platform/DisplayOutputs.h"
#include "platform/linux/Edid.h"

#include <gtest/gtest.h>

namespace {

// Builds a 128-byte base block. The vendor is stored high byte first, while the model and serial
// are stored low byte first; mixing these up would swap bytes in the parsed numbers. The checksum
// byte stays 0, so these blocks parse without a matching checksum.
QByteArray edidBlock(quint16 vendor, quint16 model, quint32 serial, const char* name) {
    QByteArray e(128, 0);
    const char header[] = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0};
    e.replace(0, 8, QByteArray(header, 8));
    e[8] = char(vendor >> 8);
    e[9] = char(vendor & 0xFF);
    e[10] = char(model & 0xFF);
    e[11] = char(model >> 8);
    for (int i = 0; i < 4; ++i)
        e[12 + i] = char((serial >> (8 * i)) & 0xFF);
    // The second descriptor names the monitor.
    const int d = 54 + 18;
    e[d + 3] = char(0xFC);
    QByteArray text(name);
    text.append('\n');
    // Pads with spaces or cuts to exactly 13 bytes, so the replacement below cannot change the
    // block's length. "DELL U2720Q" takes 11 bytes, then a newline and one space, neither of which
    // may end up in the parsed name.
    text = text.leftJustified(13, ' ', true);
    e.replace(d + 5, 13, text);
    return e;
}

} // namespace

TEST(Edid, IdentityAndNameOfTheMonitor) {
    const EdidInfo info = parseEdid(edidBlock(0x10AC, 41223, 7, "DELL U2720Q"));
    EXPECT_EQ(info.vendor, 0x10ACu);
    EXPECT_EQ(info.model, 41223u);
    EXPECT_EQ(info.serial, 7u);
    EXPECT_EQ(info.name, QStringLiteral("DELL U2720Q"));
    // A short or headerless block gives nothing.
    EXPECT_EQ(parseEdid(QByteArray(127, 0)).vendor, 0u);
    QByteArray broken = edidBlock(1, 2, 3, "X");
    // Damages one byte of the fixed header while the name descriptor stays intact, so the name
    // must be refused because of the header.
    broken[1] = 0;
    EXPECT_TRUE(parseEdid(broken).name.isEmpty());
}

// Names come with or without a card prefix and with or without a dash before the number. DP-2 is
// external although its letters also occur in eDP.
TEST(Edid, BuiltInConnectors) {
    for (const char* name : {"eDP-1", "card0-eDP-1", "LVDS1", "DSI-1"})
        EXPECT_TRUE(builtinConnector(QString::fromLatin1(name))) << name;
    for (const char* name : {"HDMI-1", "card0-HDMI-A-1", "DP-2", "screen"})
        EXPECT_FALSE(builtinConnector(QString::fromLatin1(name))) << name;
}

// Against the fixture's Xvfb.
TEST(X11DisplayOutputs, TheScreenIsListedAndItsRampsComeBackAfterDimming) {
    if (qEnvironmentVariable("TALLYO_TEST_X11") != u"1")
        GTEST_SKIP() << "needs the fixture's X server";
    DisplayOutputs& outputs = DisplayOutputs::system();
    const QList<DisplayOutput> list = outputs.outputs();
    ASSERT_FALSE(list.isEmpty());
    const DisplayOutput& first = list.first();
    EXPECT_GT(first.frame.width(), 0);
    EXPECT_FALSE(first.mirrors);
    const int capacity = outputs.gammaCapacity(first.id);
    if (capacity <= 0)
        GTEST_SKIP() << "this X server has no gamma ramps";
    const std::optional<GammaTables> original = outputs.transfer(first.id);
    ASSERT_TRUE(original.has_value());
    ASSERT_EQ(original->red.size(), capacity);
    // Only red is halved, and it is the channel compared below.
    GammaTables half = *original;
    for (float& v : half.red)
        v *= 0.5f;
    outputs.setTransfer(first.id, half);
    // The server keeps ramp entries as 16-bit numbers, so a value can come back slightly off; two
    // steps of 1/65535 are allowed.
    EXPECT_NEAR(outputs.transfer(first.id)->red.last(), original->red.last() * 0.5f, 1.0f / 65535 * 2);
    // Only EXPECT checks stand between the change and this call, so a failed comparison does not
    // skip the restore.
    outputs.restoreTransfers();
    EXPECT_NEAR(outputs.transfer(first.id)->red.last(), original->red.last(), 1.0f / 65535 * 2);
}
