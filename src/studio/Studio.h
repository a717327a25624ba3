#pragma once

#include "studio/QuickSnap.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class CameraBubble;
class CountdownOverlay;
class Pasteboard;
class Screens;
class ScreenRecorder;
class Sounds;
class SourcePicker;
class Store;
class Workspace;
struct DisplayInfo;
struct RecordCalls;
struct SnapCalls;

// The capture studio as the program runs it: the snap engine and the
// recorder's picker, countdown and bubble over the machine's camera, screen
// capture and folders. Constructing it is cheap: the camera and the capture
// library load when first used.
class Studio {
public:
    struct Services {
        Store& store;
        const Clock& clock;
        Sounds& sounds;
        Pasteboard& pasteboard;
        Workspace& workspace;
        Screens& screens;
        // The notch's screen and its expanded size; none before it is placed.
        std::function<std::optional<std::pair<QRectF, QSizeF>>()> notchGeometry;
        std::function<void(const QString&)> toast;
        std::function<bool()> screenRecordingGranted;
    };

    Studio(ScreenRecorder& recorder, Services services);
    ~Studio();

    QuickSnap& snap() { return snap_; }
    QList<DisplayInfo> displays() const;
    QList<std::pair<QString, QString>> cameras() const;
    QList<std::pair<QString, QString>> microphones() const;

    // What the pages do outside their engines.
    RecordCalls recordCalls(std::function<void(const QString&)> putOnShelf, std::function<void()> collapse,
                            std::function<QString()> recordKeys) const;
    SnapCalls snapCalls() const;

    // A source's thumbnail from its grab: at most 960 on the longer side, a
    // smaller grab as it is.
    static QImage thumbnailFrom(const QImage& shot);

private:
    struct Lazy;
    Services services_;
    std::unique_ptr<Lazy> lazy_;
    QuickSnap snap_;
    std::unique_ptr<CameraBubble> bubble_;
    std::unique_ptr<CountdownOverlay> overlay_;
    std::unique_ptr<SourcePicker> picker_;
};
