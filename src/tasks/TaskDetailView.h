#pragma once

#include "model/Store.h"
#include "tasks/TaskNavigation.h"
#include "ui/Controls.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class Clock;
class DigitRoll;
class SymbolReplace;
class CommentsCard;
class DetailFields;
class TextButton;
class QLineEdit;
class QTimer;
class QVariantAnimation;
class TimeCard;

// The header's timer button: "Start" while the task is stopped; while it
// runs, the time since its open entry began, redrawn every second by its own
// timer, which runs only while the button is shown and the task runs.
class DetailTimerButton : public PressButton {
    Q_OBJECT
public:
    DetailTimerButton(const Clock& clock, std::function<void()> action, QWidget* parent = nullptr);

    void setTask(const JorvTask& task, const QColor& tint);
    bool running() const { return running_; }
    QString symbol() const;
    // "Start", or the running time at the clock's time of the call.
    QString text() const;
    bool ticking() const;
    // One beat of the running time.
    void tick();
    // The running time's digits roll as they change; the symbol changes by
    // the replace effect.
    const DigitRoll& roll() const { return *roll_; }
    const SymbolReplace& symbolReplace() const { return *symbol_; }

    QColor fillColor() const;
    QColor contentColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicking();

    const Clock& clock_;
    bool running_ = false;
    QDateTime since_;
    QColor tint_;
    QTimer* timer_ = nullptr;
    QVariantAnimation* swap_ = nullptr;
    DigitRoll* roll_ = nullptr;
    SymbolReplace* symbol_ = nullptr;
    double amount_ = 0.0; // 0 stopped ... 1 running
    bool placed_ = false;
};

// The page's content while its task exists: the header with the title and
// timer, the fields column beside the time and comments cards, and the
// footer with Delete and Complete.
class DetailContent : public QWidget {
    Q_OBJECT
public:
    DetailContent(Store& store, const Clock& clock, Store::TaskBinding binding, std::function<void()> close,
                  QWidget* parent = nullptr);

    // Shows the store's current copy of the task.
    void refresh();
    // The category's colour, or white at 60 % without one.
    QColor tint() const { return tint_; }

    IconButton* backButton() const { return back_; }
    QLineEdit* titleField() const { return title_; }
    DetailTimerButton* timerButton() const { return timer_; }
    DetailFields* fields() const { return fields_; }
    TimeCard* timeCard() const { return timeCard_; }
    CommentsCard* comments() const { return comments_; }
    TextButton* deleteButton() const { return delete_; }
    Chip* completeChip() const { return complete_; }

private:
    Store& store_;
    Store::TaskBinding binding_;
    std::function<void()> close_;
    QColor tint_;
    IconButton* back_ = nullptr;
    QLineEdit* title_ = nullptr;
    DetailTimerButton* timer_ = nullptr;
    DetailFields* fields_ = nullptr;
    TimeCard* timeCard_ = nullptr;
    CommentsCard* comments_ = nullptr;
    TextButton* delete_ = nullptr;
    Chip* complete_ = nullptr;
    bool applying_ = false;
};

// One task's detail page on the Today tab. While the store has the task it
// shows DetailContent for it; once it has none (never had, or the task was
// deleted) it shows nothing and asks the navigation to close the page.
class TaskDetailView : public QWidget {
    Q_OBJECT
public:
    TaskDetailView(Store& store, const Clock& clock, QUuid id, TaskNavigation navigation,
                   QWidget* parent = nullptr);

    QUuid id() const { return id_; }
    // Null while no task has the id.
    DetailContent* content() const { return content_; }

private:
    void refresh();
    void close();

    Store& store_;
    QUuid id_;
    TaskNavigation navigation_;
    QPointer<DetailContent> content_;
    bool closing_ = false;
};
