#pragma once

#include "studio/CaptureSource.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class Store;
class Workspace;

// One display as the picker offers it.
struct DisplayInfo {
    quint64 id = 0;
    QString name;
    QRectF frame;
    QRectF visibleFrame;
    double scale = 1.0;
    bool operator==(const DisplayInfo&) const = default;
};

// What the picker offers and which one is selected.
class SourcePickerModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { screens, windows };
    struct Item {
        QString id; // "d" or "w" and the number
        CaptureSource source;
        QString title;
        QString subtitle;
        double aspect = 1;
        qint64 pid = 0;
        bool operator==(const Item&) const = default;
    };
    struct Sources {
        std::function<QList<DisplayInfo>()> displays;
        Workspace* workspace = nullptr;
        qint64 ownPid = 0;
        // One picture of a source, at most 960 pixels on its longer side.
        std::function<QImage(const Item&)> thumbnail;
        // Whether a camera and a microphone are there to record; unset: they are.
        std::function<bool()> cameraPresent;
        std::function<bool()> microphonePresent;
    };

    explicit SourcePickerModel(Sources sources, QObject* parent = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QList<Item> screens() const { return screens_; }
    QList<Item> windows() const { return windows_; }
    QList<Item> current() const { return mode_ == Mode::windows ? windows_ : screens_; }
    std::optional<Item> selectedItem() const;
    std::optional<QString> selection() const { return selection_; }
    void select(const QString& id);
    bool loading() const { return loading_; }
    std::optional<QString> error() const { return error_; }
    QMap<QString, QImage> thumbs() const { return thumbs_; }

    // Fills the lists (the display under the pointer first), selects the
    // first display, then takes the thumbnails one after another.
    void load();

    static QString modeTitle(Mode mode);

Q_SIGNALS:
    void changed();

private:
    void nextThumbnail(int index);

    Sources sources_;
    Mode mode_ = Mode::screens;
    QList<Item> screens_;
    QList<Item> windows_;
    QMap<QString, QImage> thumbs_;
    std::optional<QString> selection_;
    bool loading_ = true;
    std::optional<QString> error_;
};

// Where a source lies now; nothing when its window is gone or there is no
// screen.
std::optional<CaptureSource::Target> resolveTarget(const CaptureSource& source, const QList<DisplayInfo>& displays,
                                                   Workspace& workspace);

// The chooser of a screen or a window: a dark floating panel with the
// recording options, ending in Start or Cancel.
class SourcePicker : public QObject {
    Q_OBJECT
public:
    SourcePicker(Store& store, SourcePickerModel::Sources sources, QObject* parent = nullptr);
    ~SourcePicker() override;

    // Opens the panel (or brings the open one forward, keeping its lists);
    // `onPick` gets the chosen source 0.25 s after the panel closed.
    void show(std::function<void(CaptureSource)> onPick);
    // Closes the panel; with an item, hands its source on.
    void finish(const std::optional<SourcePickerModel::Item>& item);
    QWidget* panel() const { return panel_; }
    SourcePickerModel* model() const { return model_; }
    int pickDelayMs = 250;

private:
    Store& store_;
    SourcePickerModel::Sources sources_;
    QPointer<QWidget> panel_;
    QPointer<SourcePickerModel> model_;
    std::function<void(CaptureSource)> onPick_;
};
