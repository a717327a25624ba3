#pragma once

#include "model/AppData.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QHBoxLayout;
class AwaySymbol;
class Store;

// The texts and answers of the away question, from the prompt and the title
// of its task (none when the task no longer exists).
struct AwayCardContent {
    struct Choice {
        QString label;
        bool keep = false;
        bool stop = false;
        bool prominent = false;
        bool operator==(const Choice&) const = default;
    };
    QString symbol;
    QString headline;
    QString detail;
    QList<Choice> choices;
};

AwayCardContent awayCardContent(const AwayPrompt& prompt, const std::optional<QString>& taskTitle);

// Asks what to do with the minutes away while a task was tracked. Lies over
// the whole panel for as long as the store holds a prompt; each answer goes to
// Store::resolveAway, which clears it.
class AwayCard : public QWidget {
    Q_OBJECT
public:
    explicit AwayCard(Store& store, QWidget* parent = nullptr);

    // Bumps each time a new prompt's return time differs while shown; the
    // symbol then hops once.
    int bounces() const { return bounces_; }
    bool bouncing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();

    Store& store_;
    QWidget* card_ = nullptr;
    AwaySymbol* symbol_ = nullptr;
    QLabel* headline_ = nullptr;
    QLabel* detail_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    std::optional<AwayPrompt> shown_;
    int bounces_ = 0;
};
