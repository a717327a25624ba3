// The vault's card in the Privacy settings.

#include "VaultFixture.h"
#include "model/Store.h"
#include "passwords/PasswordsTool.h"
#include "support/StoreEnvironment.h"
#include "support/ToolCards.h"
#include "support/WidgetTesting.h"
#include "ui/Chip.h"
#include "ui/SettingsRows.h"

#include <gtest/gtest.h>

namespace {

Chip* lockNow(QWidget& card) {
    for (Chip* chip : card.findChildren<Chip*>())
        if (chip->title() == u"Lock now")
            return chip;
    return nullptr;
}

// Lock now only while the vault is open, and it locks that vault; without a
// vault the card still sets when it locks.
TEST(PasswordsSettings, LockNowOnlyWhileTheVaultIsOpen) {
    VaultFixture f;
    StoreEnvironment env;
    Store store{env.services()};
    ToolModels models;
    const NotchToolContext bare{store, models, f.clock};
    auto without = toolCard(passwordsTool(), SettingsPane::privacy, bare);
    ASSERT_TRUE(without);
    EXPECT_FALSE(lockNow(*without));
    EXPECT_TRUE(without->findChild<MenuRow*>());

    models.lend(f.vault.get());
    const NotchToolContext context{store, models, f.clock};
    EXPECT_FALSE(lockNow(*toolCard(passwordsTool(), SettingsPane::privacy, context))) << "locked";
    f.vault->unlock();
    ASSERT_TRUE(widgettest::spinUntil([&] { return f.vault->isUnlocked(); }));
    auto open = toolCard(passwordsTool(), SettingsPane::privacy, context);
    Chip* chip = lockNow(*open);
    ASSERT_TRUE(chip);
    widgettest::click(*chip);
    EXPECT_FALSE(f.vault->isUnlocked());
}

} // namespace
