#pragma once

#include "ai_usage/AIUsageRecords.h"

#include "ui/Controls.h"

#include <QWidget>

#include <functional>

class Clock;

// What a card asks the page to do.
enum class UsageAction { useStatusLine, stopStatusLine, useKeychain, stopKeychain, signIn, retry };

// One provider's card: name, plan and source, a gauge per limit window or
// the state's panel (connect choices, sign-in, failure), and up to three
// other remembered accounts. It changes nothing itself: every request leaves
// through `act` or `forget`.
class ProviderCard : public Card {
    Q_OBJECT
public:
    struct Inputs {
        Provider provider = Provider::claude;
        ProviderState state;
        bool linked = false;
        bool bridged = false;
        std::optional<QString> account;
        QList<SavedAccount> others;
        std::function<void(const SavedAccount&)> forget;
        std::function<void(UsageAction)> act;
        // Shows the status-line script in the file manager.
        std::function<void()> revealScript;
    };
    ProviderCard(Inputs inputs, const Clock& clock, QWidget* parent = nullptr);

    static QColor color(Provider p);
    static QString symbol(Provider p);

    // The source menu's items in order (an empty label is the divider); none
    // when the card has no menu.
    struct MenuItem {
        QString label;
        std::function<void()> run;
    };
    QList<MenuItem> sourceMenu() const;
    bool hasSourceMenu() const;

    // Side of each gauge for a state area of width × height and n windows.
    static double gaugeSize(double width, double height, int n);
    Provider provider() const { return in_.provider; }

private:
    QWidget* buildHeader();
    QWidget* buildState();
    QWidget* connectOption(const QString& title, const std::optional<QString>& badge, const QString& detail,
                           const QString& button, const QColor& tint, UsageAction action);

    Inputs in_;
    const Clock& clock_;
};
