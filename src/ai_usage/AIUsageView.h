#pragma once

#include "ai_usage/ProviderCard.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class AIUsageMonitor;
class Clock;
class IconButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class Store;

// The AI tab: one card per installed tool, the bell for reset alerts, when
// the figures were checked, and refresh. While shown it asks the monitor for
// a refresh every 60 s (the monitor skips those that are not due).
class AIUsageView : public QWidget {
    Q_OBJECT
public:
    AIUsageView(AIUsageMonitor& monitor, Store& store, const Clock& clock,
                std::function<void(const QString&)> toast, QWidget* parent = nullptr);

    void perform(UsageAction action);
    void toggleResetAlerts();
    void refresh(bool force);
    QList<ProviderCard*> cards() const;
    // The "checked …" text; empty before the first refresh.
    QString checkedText() const;
    // Rebuilds the cards from the monitor and the settings.
    void rebuild();
    static constexpr int refreshIntervalMs = 60'000;
    static constexpr int tickIntervalMs = 30'000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateHeader();
    // Rebuilds once control returns to the event loop: the control whose
    // click changed the monitor or the settings is still running then.
    void scheduleRebuild();
    bool rebuildPending_ = false;

    AIUsageMonitor& monitor_;
    Store& store_;
    const Clock& clock_;
    std::function<void(const QString&)> toast_;
    IconButton* bell_ = nullptr;
    QLabel* checked_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> body_;
    QTimer refreshTimer_;
    QTimer tick_;
    // Each provider's rings as last drawn, by window.
    QHash<QString, double> rings_;
};
