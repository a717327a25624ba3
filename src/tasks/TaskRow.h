#pragma once

#include "model/JorvTask.h"
#include "model/TaskCategory.h"
#include "tasks/TaskNavigation.h"
#include "ui/Theme.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <optional>

class Calendar;
class DigitRoll;
class SymbolReplace;
class Clock;
class QAbstractButton;
class QMenu;
class QPainter;
class QuickValue;
class Store;

// The compact label look of a row's metadata line: an icon at 8 points and
// the title beside it, 3 points apart, both vertically centred; the title
// keeps the line's font.
struct TightLabel {
    static constexpr double iconSize = 8;
    static constexpr double spacing = 3;

    static double width(const QString& symbol, const QString& text, const QFont& font);
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& text,
                      const QFont& font, const QColor& color);
};

// One label of the line under a task's title.
struct TaskMeta {
    enum class Kind { category, day, due, estimate, carriedOver, comments };

    Kind kind = Kind::category;
    QString symbol; // empty: the text alone
    QString text;
    QColor color;
    QString toolTip;

    bool operator==(const TaskMeta&) const = default;
};

// The labels under a task's title in their order; empty when none applies.
// `today` and `tomorrow` are the starts of the current and the next day.
QList<TaskMeta> taskMetadata(const JorvTask& task, const std::optional<TaskCategory>& category,
                             const QDateTime& now, const QDateTime& today, const QDateTime& tomorrow,
                             const Calendar& calendar);

// The time a task has tracked today, at the right end of its row: a running
// clock while the task runs (redrawn by its own timer each second, only
// while shown), else the duration once it reaches a minute, else nothing.
class TaskTime : public QWidget {
    Q_OBJECT
public:
    TaskTime(Store& store, const Clock& clock, QWidget* parent = nullptr);

    void setTask(const JorvTask& task);
    QString text() const { return text_; }
    bool isLive() const { return task_.isRunning(); }
    bool isTicking() const { return timer_.isActive(); }
    // The running clock's digits roll as they change.
    const DigitRoll& roll() const { return *roll_; }
    // Reads the clock again; the timer calls it.
    void tick();
    // Reads the tracked time again without counting as a tick (a new day).
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The text changed width, so the row lays out again.
    void widthChanged();
    // A live tick: the row re-checks its own clock-dependent labels.
    void ticked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void schedule();
    QFont font() const;

    Store& store_;
    const Clock& clock_;
    JorvTask task_;
    QString text_;
    DigitRoll* roll_;
    QTimer timer_{this};
};

// One task of the Today page: completion circle, title with its metadata
// line, priority mark, tracked time and play/pause button. A click opens the
// task's detail; every action is one store call.
class TaskRow : public QWidget {
    Q_OBJECT
public:
    TaskRow(Store& store, const Clock& clock, TaskNavigation navigation, const JorvTask& task,
            QWidget* parent = nullptr);

    // What the row shows apart from hover, derived from the task, the store
    // and the clock.
    struct Look {
        QColor tint;
        QString circleSymbol;
        QColor circleColor;
        QFont::Weight titleWeight = QFont::Normal;
        QColor titleColor;
        bool struckThrough = false;
        QString priorityMark; // empty: none
        QColor priorityColor;
        bool playButton = false;
        QString playSymbol;
        QColor playSymbolColor;
        QColor playCircleColor;
        QColor runningFill;   // transparent unless running
        QColor runningBorder; // transparent unless running
        QList<TaskMeta> metadata;

        bool operator==(const Look&) const = default;
    };

    const JorvTask& task() const { return task_; }
    QUuid id() const { return task_.id; }
    // Takes the task's new value; draws again only when what it shows changed.
    void setTask(const JorvTask& task);
    // Reads the store and the clock again (categories changed, a new day).
    void refresh();
    // Turns the due label red once the clock has passed the due time; draws
    // only then.
    void refreshDue();

    const Look& look() const { return look_; }
    bool hovered() const { return hovered_; }
    // The background's current colour (hover eases).
    QColor backgroundColor() const;
    // The play/pause button's visibility, 0 ... 1.
    double playReveal() const;
    QString toolTipAt(const QPoint& pos) const;
    QRect metadataRect(int index) const;

    QAbstractButton* completionButton() const;
    QAbstractButton* playButton() const;
    // The completion and play/pause symbols, which change by the replace effect.
    const SymbolReplace& completionSymbol() const;
    const SymbolReplace& playSymbol() const;
    TaskTime* time() const { return time_; }

    // The context menu for the task as it is now.
    QMenu* buildMenu(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double cornerRadius = Theme::rowRadius;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Look computeLook() const;
    void refreshLook();
    void apply(const Look& look);
    void relayout();
    int rowHeight() const;

    Store& store_;
    const Clock& clock_;
    TaskNavigation navigation_;
    JorvTask task_;
    Look look_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool overdue_ = false; // as last shown
    QuickValue* hover_ = nullptr;
    QAbstractButton* circle_ = nullptr;
    QAbstractButton* play_ = nullptr;
    TaskTime* time_ = nullptr;
    QRectF titleRect_;
    QRectF priorityRect_;
    QList<QRectF> metaRects_;
};
