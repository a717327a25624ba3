#pragma once

#include "services/KeepAwake.h"
#include "ui/Controls.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class Clock;
class QMenu;
class Store;

// How long keeping awake still lasts: "25m" / "· 25m left" for a timed mode
// (whole minutes rounded up, at least 1), "∞" / "· until off" for
// indefinite, nothing when off.
QString keepAwakeRemainingText(const KeepAwake::Mode& mode, const std::optional<QDateTime>& until,
                               const QDateTime& now, bool shortForm);

// The remaining keep-awake time as a small text, recomputed every 30 s while
// shown. Takes no space while keeping awake is off.
class KeepAwakeRemaining : public QWidget {
    Q_OBJECT
public:
    KeepAwakeRemaining(KeepAwake& keepAwake, const Clock& clock, bool shortForm, const QFont& font,
                       const QColor& color, QWidget* parent = nullptr);
    QString text() const { return text_; }
    static constexpr int refreshMs = 30 * 1000;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    KeepAwake& keepAwake_;
    const Clock& clock_;
    bool short_;
    QFont font_;
    QColor color_;
    QString text_;
    QTimer timer_;
};

// The yellow pill of the header: shows whether the display is kept awake and
// opens a menu to keep it awake for a while, until further notice, or not.
class KeepAwakeControl : public AccentPill {
    Q_OBJECT
public:
    KeepAwakeControl(KeepAwake& keepAwake, Store& store, const Clock& clock, QWidget* parent = nullptr);

    static QColor yellow() { return Theme::yellow; }
    bool isOn() const { return !keepAwake_.mode().isOff(); }
    QString symbol() const { return isOn() ? QStringLiteral("sun.max.fill") : QStringLiteral("moon.zzz"); }
    // The short remaining text shown after "Awake"; empty while off.
    QString remainingText() const { return remaining_; }
    QString toolTipText() const;
    // The menu's items in order, each with its title ("✓ " on the current
    // mode) and the mode it sets.
    QList<QPair<QString, KeepAwake::Mode>> menuItems() const;
    QMenu* buildMenu(QWidget* parent);
    void choose(const KeepAwake::Mode& mode);
    // The menu while it is open; it deletes itself when closed.
    QMenu* openMenu() const { return menu_; }
    void showMenu();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    KeepAwake& keepAwake_;
    Store& store_;
    const Clock& clock_;
    QString remaining_;
    QPointer<QMenu> menu_;
    QTimer timer_;
};
