#pragma once

#include "model/HotKeyCombo.h"
#include "tool/SettingsSection.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The software updater as the settings and the onboarding see it.
class UpdaterControls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UpdaterControls() override = default;
    // The updater started (it has its engine).
    virtual bool isRunning() const = 0;
    virtual bool automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool on) = 0;
    virtual bool automaticallyDownloads() const = 0;
    virtual void setAutomaticallyDownloads(bool on) = 0;
    // The version of an update waiting to be installed.
    virtual std::optional<QString> available() const = 0;
    virtual bool canCheck() const = 0;
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    void changed();
};

// How the mascot is drawn in a preview.
struct MascotLook {
    QString mood; // "peeking", "walking"
    QString coat;
    QPointF look; // where the eyes look
};

// How the global hot keys reach the program on this desktop: its own key
// grabs (X11), the desktop portal's shortcuts, or commands the user binds in
// the desktop's keyboard settings (`tallyo --action NAME`).
enum class HotKeyWay { grabs, portal, commands };

// What the settings and the onboarding reach of the rest of the program,
// handed in by the application. An unset part reads as absent.
struct SettingsLinks {
    // The notch.
    std::function<QString()> pane;
    std::function<void(const QString&)> setPane;
    // Calls `changed` (with `receiver` as its context) whenever the pane changes.
    std::function<void(QObject* receiver, std::function<void()> changed)> watchPane;
    std::function<void()> collapse;
    std::function<void(const QString&)> toast;
    std::function<void()> quit;

    // Widgets the settings show but do not own the code of.
    std::function<QWidget*(ShortcutAction, QWidget* parent)> shortcutRecorder;
    std::function<QWidget*(const MascotLook&, QWidget* parent)> mascot;
    std::function<QColor(const QString& coat)> coatColor;
    // A combination as its key text ("Ctrl+Alt+K").
    std::function<QString(const HotKeyCombo&)> keyLabel;
    // Unset: the key grabs.
    std::function<HotKeyWay()> hotKeyWay;
    // Puts a text on the clipboard.
    std::function<void(const QString&)> copyText;
    // Whether the active window of other applications can be known; the
    // fullscreen rule depends on it.
    bool frontWindowKnown = true;

    // The updater; none while it does not exist.
    UpdaterControls* updater = nullptr;

    // Whether the windows can be kept out of screen sharing here; unset: yes.
    std::function<bool()> canHideFromCapture;
    // Whether a built-in display with a notch is connected; unset: yes.
    std::function<bool()> hasBuiltInDisplay;

    // Shows the data file in the file manager.
    std::function<void(const QString& path)> revealFile;

    // The tools' own cards, bound to the running program; `card` builds one
    // (none: it is left out).
    struct Section {
        SettingsPane pane = SettingsPane::general;
        int place = 0;
        std::function<QWidget*()> card;
    };
    QList<Section> sections;
};

struct NotchTool;
struct NotchToolContext;

// The cards of `tools`, in their order, bound to `context` and to the toast
// and collapse of `links`.
QList<SettingsLinks::Section> settingsSections(const QList<NotchTool>& tools, const NotchToolContext& context,
                                               const SettingsLinks& links);
