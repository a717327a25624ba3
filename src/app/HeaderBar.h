#pragma once

#include "tool/NotchModel.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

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

public Q_SLOTS:
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildControls();
    bool mascotWanted() const;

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
    QTimer minuteTimer_;
};
