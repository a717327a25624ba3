#pragma once

#include "reminders/Reminders.h"

#include <QWidget>

class Bounce;
class CapsuleButton;
class QLabel;
class SymbolLabel;

// The one-line strip of the reminder that is due, with "Later" and "Done".
// Its frame and background are the notch view's.
class ReminderBanner : public QWidget {
    Q_OBJECT
public:
    ReminderBanner(Reminders& reminders, const Reminders::Due& due, QWidget* parent = nullptr);
    // Follows the engine's due reminder while it lives.
    explicit ReminderBanner(Reminders& reminders, QWidget* parent = nullptr);
    void setDue(const Reminders::Due& due);
    // Wide enough for the message on one line, at least as wide as the notch makes room for.
    QSize sizeHint() const override;
    static constexpr int bannerHeight = 40;
    // The symbol hops over and over, this long apart, while the banner shows.
    static constexpr int bouncePauseMs = 1500;
    Bounce* bounce() const;
    static constexpr int leastWidth = 400;

private:
    Reminders& reminders_;
    SymbolLabel* symbol_;
    QLabel* message_;
    CapsuleButton* done_;
    QWidget* later_;
    QString text_;
};
