#include "ui/LiteralText.h"
#include "ui/CapsuleButton.h"
#include "ui/MenuButton.h"
#include "ui/TextButton.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const char* const texts[] = {
    "Fill Username & Password", "Tom & Jerry", "R&D", "&&", "Ends with &", "No ampersand",
};

} // namespace

// A menu item shows what Qt makes of its text: a lone "&" would vanish and
// underline the next letter, which then works as its key.
TEST(LiteralText, AMenuItemShowsEveryAmpersandAndTakesNoKey) {
    QMenu menu;
    for (const char* raw : texts) {
        const QString text = QString::fromUtf8(raw);
        SCOPED_TRACE(raw);
        QAction* item = menu.addAction(literalText(text));
        // What the menu draws is its text with the marks taken out.
        EXPECT_EQ(item->iconText(), text.trimmed());
        EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty()) << item->text().toStdString();
    }
}

// The buttons that draw their own text keep it as given, and "Enable & arm
// now" no longer takes Alt+A.
TEST(LiteralText, SelfDrawnButtonsKeepTheTextAndTakeNoAltKey) {
    const Theme::CapsuleButtonStyle capsule{{12, QFont::Bold}, Qt::white, Qt::red, 32, 16};
    const Theme::TextButtonStyle plain{{12, QFont::Normal}, Qt::white};
    const std::function<std::unique_ptr<QAbstractButton>(const QString&)> makers[] = {
        [&](const QString& t) { return std::make_unique<CapsuleButton>(t, capsule, [] {}); },
        [&](const QString& t) { return std::make_unique<TextButton>(t, plain, [] {}); },
        [](const QString& t) {
            auto b = std::make_unique<MenuButton>([](QWidget*) { return nullptr; });
            b->setLabel(t);
            return b;
        },
    };
    for (const auto& make : makers) {
        for (const char* raw : {"Enable & arm now", "Headset & mic"}) {
            SCOPED_TRACE(raw);
            const auto button = make(QString::fromUtf8(raw));
            EXPECT_EQ(button->text(), QString::fromUtf8(raw));
            EXPECT_TRUE(button->shortcut().isEmpty()) << button->shortcut().toString().toStdString();
        }
    }
}
