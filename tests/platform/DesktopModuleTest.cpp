#include "platform/linux/DesktopModule.h"
#include "platform/linux/desktop/CanberraSounds.h"
#include "platform/linux/desktop/EdsCalendars.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"

#include <gtest/gtest.h>

// The services come from the library loaded at run time, not the stand-ins
// used when it is missing.
TEST(DesktopModule, LoadsTheRealServicesFromTheLibraryBesideTheProgram) {
    EXPECT_NE(dynamic_cast<CanberraSounds*>(desktop_module::makeSounds().get()), nullptr);
    EXPECT_NE(dynamic_cast<SecretServiceKeychain*>(desktop_module::makeKeychain(std::chrono::seconds(1)).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<EdsCalendars*>(desktop_module::makeCalendars(std::chrono::seconds(1)).get()),
              nullptr);
}
