#pragma once

#include "capture_bar/AppIndex.h"
#include "capture_bar/CaptureSources.h"
#include "capture_bar/CaptureState.h"
#include "capture_bar/PowerEngine.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class FileSearch;
class KeyPoster;
class Opener;
class Pasteboard;
class QKeyEvent;
class QPropertyAnimation;
class QWidget;
class QuickCaptureView;
class Screens;
class Store;
class Workspace;

// The owner of the quick-capture bar: its floating panel, the shared state,
// the engine and the app index. Shows the panel on the screen under the
// pointer with the keyboard in it, hands the keyboard back when it hides,
// handles the bar's keys and performs the chosen rows. Main thread only.
class QuickCaptureController : public QObject {
    Q_OBJECT
public:
    struct Services {
        Screens& screens;
        Workspace& workspace;
        KeyPoster& keys;
        Opener& opener;
        Pasteboard& pasteboard;
        const Clock& clock;
        // Lists the desktop's applications; runs on a worker thread.
        std::function<QList<DesktopEntry>()> readApps;
    };

    // `files` outlives the controller.
    QuickCaptureController(Store& store, CaptureSources sources, FileSearch& files, Services services,
                           QObject* parent = nullptr);
    ~QuickCaptureController() override;

    static constexpr int panelWidth = 640;
    static constexpr int panelHeight = 600;
    static constexpr int fadeInMs = 160;
    static constexpr int fadeOutMs = 140;
    static constexpr int hideAfterTaskMs = 350;
    static constexpr int pasteDelayMs = 80;

    void toggle();
    void show(const QString& text);
    // Fades out; nothing when the panel is not shown.
    void hide();
    // Takes the panel away at once, without fade.
    void orderOut();
    bool visible() const;

    // One key press in the panel; true when the bar handled it.
    bool handleKey(QKeyEvent* event);
    void pin(const ClipItem& clip);
    void perform(const PowerItem& item);
    void createTask(bool start);
    void paste(const ClipItem& clip);
    void fillMatching(const QString& query);

    // The panel's frame for a screen's work area and the panel's size.
    static QRectF placement(const QRectF& visibleFrame, double width, double height);

    CaptureState& state() { return state_; }
    PowerEngine& engine() { return *engine_; }
    AppIndex& apps() { return apps_; }
    // Made at the first call or showing.
    QWidget* panel() {
        build();
        return panel_.get();
    }
    QuickCaptureView* view() {
        build();
        return view_;
    }
    // The window that was in front when the bar last opened.
    std::optional<quint64> target() const { return target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fade(double to, int ms, std::function<void()> done);
    bool ownWindow(quint64 window) const;

    Store& store_;
    CaptureSources sources_;
    Services services_;
    CaptureState state_;
    AppIndex apps_;
    std::unique_ptr<PowerEngine> engine_;
    std::unique_ptr<QWidget> panel_;
    QuickCaptureView* view_ = nullptr;
    QPointer<QPropertyAnimation> fade_;
    std::optional<quint64> target_;
    bool hiding_ = false;
    bool orderingOut_ = false;
};
