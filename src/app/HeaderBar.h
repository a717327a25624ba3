#pragma once

#include "tool/NotchModel.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

class Calendar;
class Clock;
class QHBoxLayout;
class Store;
class TabButton;

// The top band of the open notch, split by the camera housing: the greeting
// on the left, the header controls on the right.
class HeaderBar : public QWidget {
    Q_OBJECT
public:
    // Builders of the roomy panel's controls and of the mascot; an unset one
    // leaves its item out.
    struct Parts {
        std::function<QWidget*(QWidget* parent)> focusControl;
        std::function<QWidget*(QWidget* parent)> keepAwakeControl;
        std::function<QWidget*(QWidget* parent)> mascot;
    };

    HeaderBar(Store& store, NotchModel& model, const Clock& clock, Parts parts = {},
              QWidget* parent = nullptr);

    static QString greeting(const QDateTime& date, const QString& userName, const Calendar& calendar);

    // What the left side shows now.
    bool showsText() const;
    bool showsLateNight() const;
    QString shownText() const;
    // The compact panel's two tool buttons; empty while roomy.
    QList<TabButton*> compactButtons() const { return compactButtons_; }
    QWidget* focusControl() const { return focus_; }
    QWidget* keepAwakeControl() const { return keepAwake_; }
    // Where the left side's text (or the late-night emblem and its words)
    // starts and where it ends at its whole length, in the bar's
    // coordinates; equal when nothing is drawn.
    double textLeft() const;
    double textRight() const;
    // Keeps the text left of `x` (cut short with an ellipsis), for a toast
    // that stands beside it; none gives it its whole room again.
    void setTextEnd(std::optional<double> x);
    // Where the text ends as drawn now, a toast beside it or not.
    double drawnTextRight() const { return std::min(textRight(), textLimit()); }

public Q_SLOTS:
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildControls();
    bool mascotWanted() const;
    // The room the text may take: up to the notch's gap, or the toast.
    double textLimit(bool withToast = true) const;

    Store& store_;
    NotchModel& model_;
    const Clock& clock_;
    Parts parts_;
    QHBoxLayout* controls_ = nullptr;
    QList<TabButton*> compactButtons_;
    QPointer<QWidget> focus_;
    QPointer<QWidget> keepAwake_;
    QPointer<QWidget> mascot_;
    std::optional<bool> builtRoomy_;
    std::optional<double> textEnd_;
    QTimer minuteTimer_;
};
