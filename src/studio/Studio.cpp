#include "studio/Studio.h"

#include "model/Store.h"
#include "platform/Camera.h"
#include "platform/DesktopSession.h"
#include "platform/FileManager.h"
#include "platform/Pasteboard.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "studio/CameraBubble.h"
#include "studio/CountdownOverlay.h"
#include "studio/QuickSnapView.h"
#include "studio/RecordView.h"
#include "studio/ScreenRecorder.h"
#include "studio/SourcePicker.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

// The machine's camera and capture, reached (and their library loaded) on
// first use only.
class LazyCamera final : public Camera {
public:
    QList<CameraDevice> devices() override { return Camera::system().devices(); }
    std::unique_ptr<CameraStream> open(const QString& id) override { return Camera::system().open(id); }
};

class LazyCapture final : public ScreenCapture {
public:
    std::unique_ptr<CaptureSegment> record(const CaptureSettings& s, const QString& path, QString* error) override {
        return ScreenCapture::system().record(s, path, error);
    }
    void assemble(const QStringList& segments, int tracks, const QString& destination,
                  std::function<void(std::optional<QString>)> done) override {
        ScreenCapture::system().assemble(segments, tracks, destination, std::move(done));
    }
    QList<AudioInput> microphones() override { return ScreenCapture::system().microphones(); }
    bool systemAudioAvailable() override { return ScreenCapture::system().systemAudioAvailable(); }
};

QString folderOf(QStandardPaths::StandardLocation location, const QString& name) {
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(name);
}

QScreen* qtScreen(const QRectF& frame) {
    for (QScreen* s : QGuiApplication::screens())
        if (QRectF(s->geometry()) == frame)
            return s;
    return QGuiApplication::primaryScreen();
}

QImage thumbnailOf(const SourcePickerModel::Item& item, const QList<DisplayInfo>& displays) {
    QPixmap shot;
    if (item.source.kind == CaptureSource::Kind::display) {
        for (const DisplayInfo& d : displays)
            if (d.id == item.source.id)
                if (QScreen* s = qtScreen(d.frame))
                    shot = s->grabWindow(0);
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        shot = s->grabWindow(WId(item.source.id));
    }
    if (shot.isNull())
        return {};
    return Studio::thumbnailFrom(shot.toImage());
}

void reveal(const QString& path) {
    // The file manager shows the file selected in its folder.
    revealInFileManager(path);
}

} // namespace

QImage Studio::thumbnailFrom(const QImage& shot) {
    constexpr int longest = 960;
    if (std::max(shot.width(), shot.height()) <= longest)
        return shot;
    return shot.scaled(QSize(longest, longest), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

struct Studio::Lazy {
    LazyCamera camera;
    LazyCapture capture;
};

Studio::Studio(ScreenRecorder& recorder, Services services)
    : services_(std::move(services)), lazy_(std::make_unique<Lazy>()) {
    QuickSnap::Services snap;
    snap.store = &services_.store;
    snap.camera = &lazy_->camera;
    snap.clock = &services_.clock;
    snap.sounds = &services_.sounds;
    snap.pasteboard = &services_.pasteboard;
    snap.notchGeometry = services_.notchGeometry;
    snap.toast = services_.toast;
    snap.folder = folderOf(QStandardPaths::PicturesLocation, QStringLiteral("tallyo Snaps"));
    snap_.setServices(snap);

    bubble_ = std::make_unique<CameraBubble>(&lazy_->camera);
    Store* store = &services_.store;
    bubble_->onSize = [store](double d) { store->updateSettings([&](Preferences& p) { p.recBubbleSize = d; }); };
    bubble_->onHide = [store] { store->updateSettings([](Preferences& p) { p.recCamera = false; }); };
    overlay_ = std::make_unique<CountdownOverlay>();
    SourcePickerModel::Sources sources;
    sources.displays = [this] { return displays(); };
    sources.workspace = &services_.workspace;
    sources.ownPid = QCoreApplication::applicationPid();
    sources.thumbnail = [this](const SourcePickerModel::Item& item) { return thumbnailOf(item, displays()); };
    sources.cameraPresent = [this] { return !cameras().isEmpty(); };
    sources.microphonePresent = [this] { return !microphones().isEmpty(); };
    picker_ = std::make_unique<SourcePicker>(services_.store, sources);

    ScreenRecorder::Services r;
    r.store = &services_.store;
    r.clock = &services_.clock;
    r.capture = &lazy_->capture;
    r.sounds = &services_.sounds;
    r.pasteboard = &services_.pasteboard;
    r.overlay = overlay_.get();
    r.bubble = bubble_.get();
    SourcePicker* picker = picker_.get();
    r.showPicker = [picker](std::function<void(CaptureSource)> onPick) { picker->show(std::move(onPick)); };
    // Through the portal its own dialog chooses, whatever the picker would
    // offer (its X view of a Wayland desktop is black).
    if (DesktopSession::current().wayland)
        r.chosenByDesktop = [this]() -> std::optional<CaptureSource> {
            const QList<DisplayInfo> list = displays();
            if (list.isEmpty())
                return std::nullopt;
            return CaptureSource::display(list.first().id);
        };
    Workspace* workspace = &services_.workspace;
    r.resolve = [this, workspace](CaptureSource source) { return resolveTarget(source, displays(), *workspace); };
    r.screenRecordingGranted = services_.screenRecordingGranted ? services_.screenRecordingGranted : [] { return true; };
    // Without an input on the sound server the recording goes on without it.
    LazyCapture* capture = &lazy_->capture;
    r.microphoneAllowed = [capture] { return !capture->microphones().isEmpty(); };
    r.systemAudioAllowed = [capture] { return capture->systemAudioAvailable(); };
    r.folder = folderOf(QStandardPaths::MoviesLocation, QStringLiteral("tallyo"));
    r.temporaryFolder = QDir::tempPath();
    recorder.setServices(r);
}

Studio::~Studio() = default;

QList<DisplayInfo> Studio::displays() const {
    QList<DisplayInfo> list;
    const QList<ScreenInfo> screens = services_.screens.screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen* s = qtScreen(screens[i].frame);
        list.append({quint64(i), screens[i].name, screens[i].frame, screens[i].visibleFrame,
                     s ? s->devicePixelRatio() : 1.0});
    }
    return list;
}

QList<std::pair<QString, QString>> Studio::cameras() const {
    return snap_.cameras();
}

QList<std::pair<QString, QString>> Studio::microphones() const {
    QList<std::pair<QString, QString>> list;
    for (const AudioInput& input : lazy_->capture.microphones())
        list.append({input.id, input.name});
    return list;
}

RecordCalls Studio::recordCalls(std::function<void(const QString&)> putOnShelf, std::function<void()> collapse,
                                std::function<QString()> recordKeys) const {
    RecordCalls c;
    c.toast = services_.toast;
    c.collapse = std::move(collapse);
    c.putOnShelf = std::move(putOnShelf);
    c.open = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    c.reveal = reveal;
    Pasteboard* pasteboard = &services_.pasteboard;
    c.copyFile = [pasteboard](const QString& path) { pasteboard->writeFiles({QUrl::fromLocalFile(path)}); };
    c.recordKeys = std::move(recordKeys);
    c.cameras = [this] { return cameras(); };
    c.microphones = [this] { return microphones(); };
    return c;
}

SnapCalls Studio::snapCalls() const {
    SnapCalls c;
    c.toast = services_.toast;
    c.open = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    c.reveal = reveal;
    return c;
}
