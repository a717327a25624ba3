#pragma once

#include "ai_usage/AIUsageRecords.h"

#include <QWidget>

#include <functional>

class Clock;
class SpringValue;

// The ring gauge of one limit window with its countdown.
class LimitGauge : public QWidget {
    Q_OBJECT
public:
    LimitGauge(const LimitWindow& window, const QColor& tint, double size, const Clock& clock,
               QWidget* parent = nullptr);
    const LimitWindow& window() const { return window_; }
    double ringSize() const { return size_; }
    void setRingSize(double size);
    // The ring's drawn share: full above 100 %, a sliver at 0 %.
    static double fraction(double percent);
    // The ring's share as drawn now, on its way to fraction() of the window.
    double shownFraction() const;
    // Runs the ring from `fraction` to the window's on springSnappy: the
    // gauge it replaces showed `fraction`.
    void animateFrom(double fraction);
    QString resetLine() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LimitWindow window_;
    QColor tint_;
    double size_;
    const Clock& clock_;
    SpringValue* shown_;
};

// Where a provider's figures come from and how old they are.
class SourceBadge : public QWidget {
    Q_OBJECT
public:
    SourceBadge(const ProviderUsage& usage, const Clock& clock, QWidget* parent = nullptr);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ProviderUsage usage_;
    const Clock& clock_;
};

// A remembered account: e-mail, each window's short percent, and when it is
// free again or when it was last seen. A right-click offers to forget it.
class OtherAccountRow : public QWidget {
    Q_OBJECT
public:
    OtherAccountRow(const SavedAccount& account, const QColor& tint, const Clock& clock,
                    std::function<void(const SavedAccount&)> forget, QWidget* parent = nullptr);
    const SavedAccount& account() const { return account_; }
    // What the context menu's item does.
    void forgetAccount() {
        if (forget_)
            forget_(account_);
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    SavedAccount account_;
    QColor tint_;
    const Clock& clock_;
    std::function<void(const SavedAccount&)> forget_;
};
