#pragma once

#include "model/CustomReminder.h"
#include "reminders/Reminders.h"

#include <QWidget>

#include <functional>

class IconButton;
class QLabel;
class SpringValue;
class SymbolLabel;
class ToggleSwitch;

// "· in 1h 30m", "· now", or nothing: when the reminder fires next, seen at `at`.
QString nextFireText(const Reminders& reminders, const CustomReminder& reminder, const QDateTime& at);

// One custom reminder: its rule icon, title, schedule and next firing, a
// switch, and a trash button while the pointer is over it. A click elsewhere
// on the row opens it in the composer.
class ReminderRow : public QWidget {
    Q_OBJECT
public:
    ReminderRow(Reminders& reminders, const CustomReminder& reminder, bool selected,
                std::function<void()> edit, QWidget* parent = nullptr);
    // Shows a newer copy of the same reminder in place, so a switch or an
    // edit moves instead of the row being built anew.
    void setReminder(const CustomReminder& reminder, const QDateTime& at);
    // The schedule line as shown at `at`.
    QString scheduleLine(const QDateTime& at) const;
    void refreshNextFire(const QDateTime& at);
    bool selected() const { return selected_; }
    // The page's edit moves to or from this row: its ground and border follow on springQuick.
    void setSelected(bool selected);
    bool hovered() const { return hover_; }
    // The hover's and the selection's motions, 0 to 1.
    SpringValue* hoverMotion() const { return hoverLevel_; }
    SpringValue* selectionMotion() const { return selectedLevel_; }
    // The switch's motion into the on or off look of the icon and title, 0 to 1.
    SpringValue* onMotion() const { return onLevel_; }
    ToggleSwitch* onSwitch() const { return switch_; }
    IconButton* trash() const { return trash_; }
    const CustomReminder& reminder() const { return reminder_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showOnLook();

    Reminders& reminders_;
    CustomReminder reminder_;
    bool selected_;
    std::function<void()> edit_;
    bool hover_ = false;
    SpringValue* hoverLevel_;
    SpringValue* selectedLevel_;
    SpringValue* onLevel_;
    SymbolLabel* icon_;
    QLabel* title_;
    QLabel* schedule_;
    IconButton* trash_;
    ToggleSwitch* switch_;
};
