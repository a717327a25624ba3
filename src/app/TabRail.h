#pragma once

#include "app/NotchModel.h"
#include "ui/Controls.h"
#include "ui/TabTable.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class Store;
class TabButton;

// One of the rail's chevrons that pages the tools.
class RailArrow : public PressButton {
    Q_OBJECT
public:
    RailArrow(bool up, std::function<void()> action, QWidget* parent = nullptr);
    bool up() const { return up_; }
    QSize sizeHint() const override { return {26, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool up_;
};

// The floating name of the hovered rail button.
class RailLabel : public QWidget {
    Q_OBJECT
public:
    explicit RailLabel(QWidget* parent = nullptr);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

// The strip of tool buttons beside the open notch's page: pinned tools
// first, hidden ones out, scrolling with chevrons when they do not fit, the
// settings button below.
class TabRail : public QWidget {
    Q_OBJECT
public:
    // `trackPresent` reads whether the player has a track; `labelHost` is the
    // widget the name label floats over (the rail's parent when none).
    TabRail(Store& store, NotchModel& model, std::function<bool()> trackPresent, QWidget* labelHost = nullptr,
            QWidget* parent = nullptr);

    static constexpr int width = 32;

    tabTable::RailInput railInput() const;
    QList<QStringList> visibleGroups() const { return tabTable::visibleGroups(railInput()); }
    // What is built now (the last visibleGroups()).
    QList<QStringList> shownGroups() const { return shown_; }
    QList<TabButton*> buttons() const { return buttons_; }
    TabButton* settingsButton() const { return settingsButton_; }
    tabTable::ScrollEdges edges() const { return edges_; }
    bool arrowShown(bool up) const;
    // The label's title while one shows.
    std::optional<QString> labelTitle() const;

    void scrollPage(bool up);

public Q_SLOTS:
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateEdges();
    void placeArrows();
    void updateLabel();
    void scrollToSelection();

    Store& store_;
    NotchModel& model_;
    std::function<bool()> trackPresent_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    TabButton* settingsButton_ = nullptr;
    RailArrow* upArrow_ = nullptr;
    RailArrow* downArrow_ = nullptr;
    QPointer<RailLabel> label_;
    QVariantAnimation* scrollAnimation_ = nullptr;
    QList<QStringList> shown_;
    QList<TabButton*> buttons_;
    tabTable::ScrollEdges edges_;
};
