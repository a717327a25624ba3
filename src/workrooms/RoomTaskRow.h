#pragma once

#include "workrooms/RoomRecords.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;
class Workrooms;

// One task on the board: its status button and menu, title, who works on it
// now, the assignee and its menu, the tracked time and the timer button;
// opened, the members' times, the latest notes, the note field and who added it.
class RoomTaskRow : public QWidget {
    Q_OBJECT
public:
    RoomTaskRow(Workrooms& rooms, const N2NTopic& topic, const RoomTask& task, bool open,
                std::function<void()> toggle, std::function<void()> editStatuses, QWidget* parent = nullptr);
    void setTask(const N2NTopic& topic, const RoomTask& task, bool open);
    const RoomTask& task() const { return task_; }
    bool isOpen() const { return open_; }
    bool running();

    // The menus as they open now (titles; "-" for a divider).
    QStringList statusMenuTitles() const;
    QStringList assignMenuTitles();
    QMenu* statusMenu();
    QMenu* assignMenu();
    // The time text, empty when none shows, and its tooltip.
    QString timeText();
    QString timeHelp() const;
    QString workingHelp();
    QLineEdit* updateField() const { return updateField_; }
    void postUpdate();
    void toggle() { toggle_(); }

    // "Added by …" relative date wording.
    static QString relative(const QDateTime& then, const QDateTime& now);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    N2NRoom room() const;
    QString name(const QString& id);

    Workrooms& rooms_;
    N2NTopic topic_;
    RoomTask task_;
    bool open_;
    std::function<void()> toggle_;
    std::function<void()> editStatuses_;
    bool hover_ = false;
    QString update_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QLabel* time_ = nullptr;
    QWidget* timerButton_ = nullptr;
    QLineEdit* updateField_ = nullptr;
    QTimer tick_;
};
