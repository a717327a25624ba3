#include "platform/linux/DesktopModule.h"
#include "platform/linux/desktop/CanberraSounds.h"
#include "platform/linux/desktop/EdsCalendars.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"

#include <QFile>

#include <gtest/gtest.h>

// The services come from the library loaded at run time, not the stand-ins
// used when it is missing.
TEST(DesktopModule, LoadsTheRealServicesFromTheLibraryBesideTheProgram) {
    EXPECT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_NE(
        dynamic_cast<SecretServiceKeychain*>(desktop_module::makeKeychain(std::chrono::seconds(1)).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<EdsCalendars*>(desktop_module::makeCalendars(std::chrono::seconds(1)).get()),
              nullptr);
}

namespace {

bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

// The image engine and the media framework come from libraries of their own:
// the early services leave them unloaded, and each loads when first asked.
TEST(DesktopModule, TheImageLibraryLoadsOnlyWhenFirstAsked) {
    ASSERT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_FALSE(mapped("libvips"));
    EXPECT_FALSE(mapped("libgstreamer"));
    EXPECT_TRUE(desktop_module::imageEngine().readsExtension(QStringLiteral("png")));
    EXPECT_TRUE(mapped("libvips"));
    EXPECT_FALSE(mapped("libgstreamer"));
}

TEST(DesktopModule, TheFlatpakLibraryLoadsOnlyWhenFirstAsked) {
    ASSERT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_FALSE(mapped("libflatpak"));
    EXPECT_NE(desktop_module::makeFlatpaks(), nullptr);
    EXPECT_TRUE(mapped("libflatpak"));
}

TEST(DesktopModule, TheMediaLibraryLoadsOnlyWhenFirstAsked) {
    ASSERT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_FALSE(mapped("libgstreamer"));
    EXPECT_FALSE(mapped("libpocketsphinx"));
    EXPECT_NE(&AudioFiles::system(), &AudioFiles::none());
    EXPECT_TRUE(desktop_module::makeSpeechEngine()->available());
    EXPECT_TRUE(mapped("libgstreamer"));
    EXPECT_FALSE(mapped("libvips"));
}
