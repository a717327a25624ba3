#pragma once

#include "app/HeaderBar.h"
#include "tool/NotchModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Clock;
class Store;
class TabRail;
class ToolModels;

// The empty stand-in while no page factory is set (views built alone, in
// tests): it only says which tab it stands for.
class BlankPage : public QWidget {
    Q_OBJECT
public:
    explicit BlankPage(NotchModel::Tab tab, QWidget* parent = nullptr) : QWidget(parent), tab_(tab) {}
    NotchModel::Tab tab() const { return tab_; }

private:
    NotchModel::Tab tab_;
};

// The open notch panel: the header band beside the camera, the tool rail and
// the selected tool's page, with the reminder, toast, away card and unlock
// prompt over them.
class ExpandedView : public QWidget {
    Q_OBJECT
public:
    // Builds a feature's page for a tab; nullptr when the feature has none
    // yet. A tool's own state (Today's open task) is the tool's business.
    using PageFactory = std::function<QWidget*(NotchModel::Tab tab, QWidget* parent)>;

    ExpandedView(Store& store, NotchModel& model, ToolModels& features, const Clock& clock,
                 PageFactory pages = {}, HeaderBar::Parts headerParts = {}, QWidget* parent = nullptr);

    HeaderBar* header() const { return header_; }
    TabRail* rail() const { return rail_; }
    QWidget* page() const { return page_; }
    QWidget* toastLayer() const { return toast_; }
    QWidget* reminderLayer() const { return reminder_; }
    QWidget* awayLayer() const { return away_; }
    QWidget* lockLayer() const { return lock_; }
    // The page area's leading padding: 16 beside the rail, 26 without it.
    int pageLeadingPadding() const;
    QRect pageArea() const;

public Q_SLOTS:
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePage();
    void updateLayers();
    void layoutChildren();
    void placePage();
    void layoutLayers();
    // Where the toast stands, clear of the page where the header has room;
    // where the greeting must then end, and the toast's width where it is
    // cut to the room.
    struct ToastSpot {
        QPoint place;
        std::optional<double> textEnd = std::nullopt;
        std::optional<int> width = std::nullopt;
    };
    ToastSpot toastSpot(int toastWidth) const;

    Store& store_;
    NotchModel& model_;
    ToolModels& features_;
    PageFactory pages_;
    HeaderBar* header_ = nullptr;
    TabRail* rail_ = nullptr;
    QPointer<QWidget> page_;
    std::optional<std::pair<NotchModel::Tab, QString>> pageKey_;
    QWidget* reminder_ = nullptr;
    QWidget* toast_ = nullptr;
    QPointer<QWidget> away_;
    QWidget* lock_ = nullptr;
    bool built_ = false;
};
