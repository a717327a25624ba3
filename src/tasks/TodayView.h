#pragma once

#include "model/JorvTask.h"
#include "tasks/TaskNavigation.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AddTaskField;
class Clock;
class EmptyToday;
class PomodoroBanner;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Store;
class TaskRow;
class TrackedToday;

// The Today page: today's tasks with their timers, the upcoming ones behind a
// disclosure, the Pomodoro banner, the add field with the time tracked today,
// and a side column for the now-playing card and the calendar pane. Rows are
// kept per task: a task's change updates, places or removes its own row only;
// the lists are read again when the store replaces them or a day begins.
class TodayView : public QWidget {
    Q_OBJECT
public:
    // Pieces of other subsystems; an empty one is left out.
    struct Parts {
        // The mascot in the "confused" mood with a coat, shown 72 × 54.
        std::function<QWidget*(const QString& coat, QWidget* parent)> confusedMascot;
        std::function<QWidget*(QWidget* parent)> musicCard;
        std::function<QWidget*(QWidget* parent)> calendarPane;
        // The now-playing title, absent when nothing plays.
        std::function<std::optional<QString>()> trackTitle;
    };

    TodayView(Store& store, const Clock& clock, TaskNavigation navigation, Parts parts,
              QWidget* parent = nullptr);

    QString dateText() const;
    QString draft() const;
    bool showUpcoming() const { return showUpcoming_; }
    void setShowUpcoming(bool show);
    bool showsEmptyState() const;

    QList<TaskRow*> todayRows() const { return todayRows_; }
    QList<TaskRow*> upcomingRows() const;
    // The row of a task in the today list, else in the shown upcoming list.
    TaskRow* row(const QUuid& id) const;

    QAbstractButton* disclosure() const { return disclosure_; }
    QString disclosureText() const;
    double chevronAngle() const;
    EmptyToday* emptyState() const { return empty_; }
    AddTaskField* addField() const { return addField_; }
    TrackedToday* trackedToday() const { return tracked_; }
    PomodoroBanner* banner() const { return banner_; }
    bool showsBanner() const;
    QWidget* sideColumn() const { return side_; }
    QScrollArea* taskArea() const { return scroll_; }

    static constexpr int sideWidth = 210;

public Q_SLOTS:
    // The now-playing track changed: the side column follows when its title
    // did (a track starting or stopping included).
    void nowPlayingChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Where a task belongs on the page.
    enum class Place { none, today, upcoming };
    // Which of the two lists, for ordering.
    enum class List { today, upcoming };

    void refreshHeader();
    void refreshLists();
    void refreshBanner();
    void refreshAllRows();
    // The empty state, the disclosure and the upcoming box, for a today list
    // of that many rows.
    void refreshChrome(qsizetype todayCount);
    void placeTask(const QUuid& id);
    void placeRow(List list, const QUuid& id, const std::optional<JorvTask>& task);
    Place placeOf(const JorvTask& task) const;
    bool comesBefore(List list, const JorvTask& a, const JorvTask& b) const;
    void syncRows(QList<TaskRow*>& rows, QVBoxLayout* layout, QWidget* parent, const QList<JorvTask>& tasks,
                  bool animate);
    // The rows inside `shown` (the list's part in view) with their places.
    QHash<TaskRow*, QRect> rowsInView(const QList<TaskRow*>& rows, QWidget* parent, const QRect& shown) const;
    void retireRow(TaskRow* row, bool fade);
    void animateRows(const QHash<TaskRow*, QRect>& before, const QList<TaskRow*>& inserted, QWidget* parent,
                     const QRect& shown);
    void settleGeometry();
    QRect shownListRect() const;

    Store& store_;
    const Clock& clock_;
    TaskNavigation navigation_;
    Parts parts_;
    bool showUpcoming_ = false;
    std::optional<QString> lastTitle_;

    QLabel* date_ = nullptr;
    PomodoroBanner* banner_ = nullptr;
    EmptyToday* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* todayLayout_ = nullptr;
    QAbstractButton* disclosure_ = nullptr;
    QWidget* upcomingBox_ = nullptr;
    QVBoxLayout* upcomingLayout_ = nullptr;
    AddTaskField* addField_ = nullptr;
    TrackedToday* tracked_ = nullptr;
    QWidget* side_ = nullptr;
    QList<TaskRow*> todayRows_;
    // Kept while the upcoming list is open; rows of a closed list wait for
    // the next opening.
    QList<TaskRow*> upcomingRows_;
    QSet<QUuid> upcomingIDs_;
};
