#pragma once

#include "model/JorvTask.h"
#include "tasks/TaskNavigation.h"

#include <QList>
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
// kept per task and updated in place when the store publishes.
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
    void refreshHeader();
    void refreshLists();
    void refreshBanner();
    void refreshAllRows();
    void syncRows(QList<TaskRow*>& rows, QVBoxLayout* layout, QWidget* parent, const QList<JorvTask>& tasks,
                  bool animate);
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
    QList<TaskRow*> upcomingRows_;
};
