#pragma once

#include "reminders/ReminderDraft.h"

#include <QWidget>

#include <functional>

class CapsuleButton;
class Chip;
class MenuButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTimeEdit;
class SegmentedChoice;
class SpringValue;
class TextButton;

// The card at the foot of the reminder list in which a reminder is written
// or changed. It edits the page's draft and calls back on submit and cancel.
class ReminderComposer : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> submit;
        std::function<void()> cancel;
        // The draft changed from inside the card.
        std::function<void(const ReminderDraft&)> changed;
    };
    ReminderComposer(const ReminderDraft& draft, bool editing, Actions actions, QWidget* parent = nullptr);

    // Shows a draft the page set.
    void setDraft(const ReminderDraft& draft, bool editing);
    const ReminderDraft& draft() const { return draft_; }
    bool editing() const { return editing_; }
    bool focused() const { return focused_; }
    // The focus's motion, 0 to 1, and the colour button's blend.
    SpringValue* focusMotion() const { return focus_; }
    QWidget* colorButton() const { return colorDot_; }

    QLineEdit* titleField() const { return title_; }
    CapsuleButton* submitButton() const { return submit_; }
    QList<Chip*> ruleChips() const { return chips_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(const std::function<void(ReminderDraft&)>& edit);
    void refresh();
    void showTint();

    ReminderDraft draft_;
    bool editing_;
    Actions actions_;
    bool focused_ = false;
    SpringValue* focus_;
    bool refreshing_ = false;
    QWidget* colorDot_;
    QLineEdit* title_;
    QList<Chip*> chips_;
    MenuButton* interval_;
    QLabel* intervalNote_;
    SegmentedChoice* day_;
    QLabel* at_;
    QTimeEdit* time_;
    TextButton* cancel_;
    CapsuleButton* submit_;
};
