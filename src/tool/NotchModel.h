#pragma once

#include "tool/NotchMetrics.h"
#include "ui/CollapsedBanners.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class Clock;
class Store;
struct NotchTool;

// The one shared UI state of the notch: open or closed, the tab, the toast,
// the geometry of the notch screen, the mascot's fields and the pane sizes.
// Features change the notch only through it. Coordinates are Qt screen
// coordinates (origin top left, y down). Main thread only.
class NotchModel : public QObject {
    Q_OBJECT
public:
    // The tools of the expanded notch; the raw value is the case name.
    enum class Tab {
        today,
        media,
        backdrop,
        reminders,
        affirmations,
        shelf,
        notes,
        record,
        snap,
        meetings,
        usage,
        ai,
        disk,
        displays,
        stats,
        clipboard,
        passwords,
        message,
        n2n,
        prompter,
        settings,
    };
    static const QList<Tab>& allTabs();
    static QString tabRaw(Tab tab);
    // Exact, case-sensitive; none for any other text.
    static std::optional<Tab> tabFromRaw(QStringView raw);

    enum class Side { left, right };

    // (extra height, minimum width) of what shows under the collapsed notch.
    struct Peek {
        double height = 0;
        double width = 0;
        bool operator==(const Peek&) const = default;
    };

    // What the notch reads of the tools around it; the tool registry fills
    // it. An unset part reads as nothing.
    struct Sources {
        // The tab an opening without one goes to (Media while music plays).
        std::function<std::optional<Tab>()> openingTab;
        // Each wing's width now, the winning rank first: the first non-zero
        // one is the wings' width.
        QList<std::function<double()>> wings;
        // Each banner under the closed notch with its size while it shows.
        struct Banner {
            CollapsedBanner::Kind kind;
            std::function<std::optional<Peek>()> size;
        };
        QList<Banner> banners;
        // The tool's symbol shows it holding something (the shelf's full tray).
        std::function<bool(Tab)> holdsItems;
        // The entry of a tab, whose rules size and hold the open panel; none
        // reads as the usual pane that keeps nothing open.
        std::function<const NotchTool*(Tab)> tool;
        // How wide the toast's line must be to show a text whole.
        std::function<double(const QString&)> toastWidth;
    };

    // `metrics` is the first detection (the main screen's). The toast's
    // lifetime is measured on `clock`.
    NotchModel(Store& store, const NotchMetrics& metrics, const Clock& clock, Sources sources = {},
               QObject* parent = nullptr);
    ~NotchModel() override;

    Store& store() const { return store_; }
    const Sources& sources() const { return sources_; }
    void setSources(Sources sources);

    // Published fields: each change emits its signal, then changed().
    bool expanded() const { return expanded_; }
    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    std::optional<QUuid> detailTaskID() const { return detailTaskID_; }
    void setDetailTaskID(const std::optional<QUuid>& id);
    // The raw value of the settings pane shown by the Settings tab.
    QString settingsPane() const { return settingsPane_; }
    void setSettingsPane(const QString& pane);
    std::optional<QString> toast() const { return toast_; }
    NotchMetrics metrics() const { return metrics_; }
    void setMetrics(const NotchMetrics& metrics);
    bool hiddenForFullscreen() const { return hiddenForFullscreen_; }
    void setHiddenForFullscreen(bool hidden);
    bool jorvRoaming() const { return jorvRoaming_; }
    void setJorvRoaming(bool roaming);
    bool prompterPinned() const { return prompterPinned_; }
    void setPrompterPinned(bool pinned);
    QSizeF prompterSize() const { return prompterSize_; }
    void setPrompterSize(const QSizeF& size);
    bool n2nWide() const { return n2nWide_; }
    void setN2nWide(bool wide);
    bool shelfDropTargeted() const { return shelfDropTargeted_; }
    void setShelfDropTargeted(bool targeted);

    // Plain fields: read when something else causes a redraw.
    QPointF look() const { return look_; }
    bool jorvNear() const { return jorvNear_; }
    Side jorvSide() const { return jorvSide_; }
    bool prompterRolling() const { return prompterRolling_; }
    void setPrompterRolling(bool rolling) { prompterRolling_ = rolling; }
    bool resizing() const { return resizing_; }
    void setResizing(bool resizing) { resizing_ = resizing; }
    bool shelfDragActive() const { return shelfDragActive_; }
    void setShelfDragActive(bool active) { shelfDragActive_ = active; }
    bool draggingOut() const { return draggingOut_; }
    void setDraggingOut(bool out) { draggingOut_ = out; }
    QRectF screenFrame() const { return screenFrame_; }
    void setScreenFrame(const QRectF& frame) { screenFrame_ = frame; }
    bool suppressHover() const { return suppressHover_; }
    void setSuppressHover(bool suppress) { suppressHover_ = suppress; }
    bool recordingShortcut() const { return recordingShortcut_; }
    void setRecordingShortcut(bool recording) { recordingShortcut_ = recording; }

    // Shows the text under the notch for 2.2 s; a newer toast replaces it at
    // once and restarts the lifetime.
    void toast(const QString& text);
    static constexpr double toastSeconds = 2.2;
    // The toast's line is this wide at least, wider for a longer text (a
    // path the user must read) up to the open panel's width.
    static constexpr double toastWidth = 300;
    static constexpr double widestToast = 760;
    // Clears the toast once its lifetime has passed on the clock. The toast
    // timer calls it; tests call it after moving their clock.
    void expireToast();

    // Opens the panel, optionally on a tab (with none it may switch to Media).
    void expand(std::optional<Tab> tab = std::nullopt);
    // Opens the panel on `tab` for something that has just arrived for the
    // user (an invite opened from the file manager): a close in the next
    // moments was asked for before it arrived, so it opens again.
    void present(Tab tab);
    static constexpr double presentGraceSeconds = 0.3;
    // Closes an open panel and suppresses hover until the pointer leaves.
    void collapse();
    // Closes when open on `tab`, otherwise opens there.
    void toggle(Tab tab);

    Peek peekSize() const;
    double wingWidth() const;
    QSizeF collapsedSize() const;
    QSizeF expandedSize() const;
    QSizeF panelSize() const;
    bool isRoomy() const;
    bool showsMessage() const;
    bool showsLyrics() const;
    bool showsCaptions() const;
    // The banner shows under the closed notch now (the toast's is the model's own).
    bool showsBanner(CollapsedBanner::Kind kind) const;
    // The tool whose page shows holds the panel open wherever the pointer is.
    bool toolHoldsOpen() const;
    bool toolHoldsItems(Tab tab) const { return sources_.holdsItems && sources_.holdsItems(tab); }

    QSizeF clampPaneSize(const QSizeF& requested) const;
    // Clamps the teleprompter size and writes it into the settings.
    void commitPrompterSize();

    // The mascot's side, nearness and gaze from the pointer (screen coordinates).
    void updateLook(const QPointF& pointer);

Q_SIGNALS:
    void expandedChanged();
    void tabChanged();
    void detailTaskIDChanged();
    void settingsPaneChanged();
    void toastChanged();
    void metricsChanged();
    void hiddenForFullscreenChanged();
    void jorvRoamingChanged();
    void prompterPinnedChanged();
    void prompterSizeChanged();
    void n2nWideChanged();
    void shelfDropTargetedChanged();
    // After any published field changed.
    void changed();

private:
    const NotchTool* currentTool() const;
    // Opening without a tab stays on the current one.
    bool keepsItsTab() const;
    void setExpanded(bool expanded);
    void setToast(const std::optional<QString>& text);

    Store& store_;
    const Clock& clock_;
    Sources sources_;

    bool expanded_ = false;
    Tab tab_ = Tab::today;
    std::optional<QUuid> detailTaskID_;
    QString settingsPane_ = QStringLiteral("general");
    std::optional<QString> toast_;
    NotchMetrics metrics_;
    QPointF look_;
    bool jorvNear_ = false;
    Side jorvSide_ = Side::right;
    bool hiddenForFullscreen_ = false;
    bool jorvRoaming_ = false;
    bool prompterPinned_ = false;
    bool prompterRolling_ = false;
    QSizeF prompterSize_;
    bool n2nWide_ = false;
    bool resizing_ = false;
    bool shelfDropTargeted_ = false;
    bool shelfDragActive_ = false;
    bool draggingOut_ = false;
    QRectF screenFrame_;
    bool suppressHover_ = false;
    bool recordingShortcut_ = false;

    struct Presented {
        Tab tab;
        QDateTime at;
    };
    std::optional<Presented> presented_;

    // The pending clearing of the toast.
    QTimer toastTimer_;
    QDateTime toastExpiry_;
};
