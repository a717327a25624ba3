#pragma once

#include "model/HotKeyCombo.h"
#include "platform/DesktopSession.h"
#include "tool/NotchModel.h"
#include "tool/SettingsSection.h"
#include "tool/ToolModels.h"
#include "tool/ToolNotch.h"
#include "tool/ToolServices.h"
#include "ui/CollapsedBanners.h"
#include "ui/StatusWings.h"
#include "ui/Transition.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class QObject;
class QWidget;
class Store;

// What a tool's rules read and act on: the models of the running program.
struct NotchToolContext {
    Store& store;
    ToolModels& models;
    const Clock& clock;
};

// One tool of the notch, described once: its tab, its hot keys, its page,
// what it shows around the closed notch and whether it holds the panel open.
// The rail, the page switch, the hot keys and the collapsed view read these
// entries; adding a tool is its folder and one entry. The list installs the
// rows and the default hot keys for the tab table and the settings.
struct NotchTool {
    // None for what shows around the notch without a tab of its own.
    std::optional<NotchModel::Tab> tab;

    // What its tab shows in the rail, its tooltip and the sidebar settings.
    struct Row {
        QString title = {};
        QString symbol = {};
        QString holdingSymbol = {}; // while `holdsItems`; empty: `symbol`
        QString blurb = {};
        QString help = {};       // the tooltip; empty: the title
        QString hotKeyHelp = {}; // the tooltip's label before its first hot key's keys
        int group = -1;          // the rail group from 0; -1: in none
        int place = 0;           // the place within the group, which may differ from the list's order
    };
    Row row;

    // A global hot key the tool answers and what a press does.
    struct HotKey {
        ShortcutAction action;
        HotKeyCombo combo; // until the user records another
        int rank = 0;      // the hot keys register lowest rank first
        void (*press)(const NotchToolContext&,
                      NotchModel&) = nullptr; // none: the combination is held, a press does nothing
    };
    QList<HotKey> hotKeys;

    // Builds the tool's models from the shared services and keeps them in
    // `services.models`; the program starts the tools in the list's order.
    // None: the program builds what the tool reads.
    void (*start)(ToolServices& services) = nullptr;

    // Builds the tool's page; none while the page is not built yet.
    QWidget* (*page)(const NotchToolContext&, NotchModel&, QWidget* parent) = nullptr;
    // The page is built anew when this changes (Today: the open task).
    QString (*pageVariant)(const NotchModel&) = nullptr;
    // How the page comes and goes for a variant; blur-replace when unset.
    ViewTransition (*pageTransition)(const QString& variant) = nullptr;

    // The open panel's size on this tool, when it is not the usual 760 × 440
    // (the teleprompter's pane, the wide messaging layout); none: the usual.
    std::optional<QSizeF> (*paneSize)(const NotchModel&) = nullptr;
    // Its pane has corner grips that resize it.
    bool resizable = false;
    // Opening the panel without a tab never leaves this tool's page.
    bool keepsItsTab = false;
    // Opening the panel without a tab goes to this tool when it says so.
    bool (*claimsOpening)(const NotchToolContext&) = nullptr;
    // While its page shows, the panel stays open wherever the pointer is.
    bool (*holdsOpen)(const NotchModel&) = nullptr;
    // The symbol shows the tool holding something (the shelf's full tray).
    bool (*holdsItems)(const NotchToolContext&) = nullptr;

    // The collapsed wings: this tool's width now (0: it shows nothing), its
    // rank among the tools' wings (the lowest non-zero one wins), and its
    // part of what the wings read.
    int wingRank = 0;
    double (*wingWidth)(const NotchToolContext&) = nullptr;
    void (*wingInput)(const NotchToolContext&, WingInput& in) = nullptr;
    // A click on one of these left-wing items opens the tool's tab.
    QList<LeftWing::Primary> wingClicks;

    // Its banners under the closed notch, each with its (height, minimum
    // width) while it shows.
    struct Banner {
        CollapsedBanner::Kind kind;
        std::optional<NotchModel::Peek> (*size)(const NotchToolContext&) = nullptr;
        // Builds what the banner shows; none: the banner is left out.
        QWidget* (*view)(const NotchToolContext&, QWidget* parent) = nullptr;
    };
    QList<Banner> banners;

    // Connects `changed` to the change signals of the models the tool's
    // wing and banners read.
    void (*watch)(const NotchToolContext&, QObject* receiver, const std::function<void()>& changed) = nullptr;

    // Its own cards in the settings, each on its pane.
    QList<SettingsSection> settings;

    QString title() const;
    QString symbol(bool holdingItems) const;
    // The rail group the tool is in, from 0; -1 for none (settings, extras).
    int group() const;
};

// A banner's (height, minimum width) while `shown`.
std::optional<NotchModel::Peek> shownIf(bool shown, double height, double width);

// A page over a one-line notice of what it cannot see on this desktop.
QWidget* underNotice(QWidget* page, DesktopSession::FrontWindowUse use, QWidget* parent);

// A page's toast and close; nothing once the notch model is gone.
std::function<void(const QString&)> toastsTo(NotchModel& model);
std::function<void()> collapses(NotchModel& model);

// What a tool may do with the notch, bound to its tab: the toast, opening
// the panel there, closing it, whether it shows. Nothing once the model is gone.
ToolNotch notchHandle(NotchModel& model, NotchModel::Tab tab);
// The same on a notch model made later: each call reaches the model that
// `model` gives then, and does nothing (reads as not shown) while it is none.
ToolNotch notchHandle(std::function<NotchModel*()> model, NotchModel::Tab tab);
