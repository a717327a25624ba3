/*
 * Drives a screen recording as a state machine: idle, countdown, recording, paused, saving. A
 * record command asks for a source, picked() fixes the target and settings for the whole
 * recording, and the countdown leads to start(), which makes a work folder and opens the first
 * segment. A pause ends the open segment and a resume begins the next, while the captures report
 * back through signals that move the phase on. stop() waits until the segments are done or a time
 * limit passes, then finishStop() moves or joins their files into the recordings folder. Every
 * ending goes through reset(), which clears the state these steps share.
 */
#include "studio/ScreenRecorder.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/ScreenCapture.h"
#include "platform/Sounds.h"
#include "studio/RecentFiles.h"
#include "ui/LocalePattern.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>

// One stretch of recording between a start or resume and the next pause or stop, with its own
// file. The recorder owns it through a unique_ptr, so its address stays the same when the list
// grows, and the signal handlers can hold it as a plain pointer.
struct ScreenRecorder::Segment {
    QString path;
    std::unique_ptr<CaptureSegment> capture;
    bool running = false;
    // Set when the capture has finished or failed; saving waits until it is true for all segments.
    bool done = false;
};

ScreenRecorder::ScreenRecorder(QObject* parent) : QObject(parent) {
    countdownTimer_.setParent(this);
    countdownTimer_.setSingleShot(true);
    connect(&countdownTimer_, &QTimer::timeout, this, &ScreenRecorder::advanceCountdown);
    segmentWait_.setParent(this);
    segmentWait_.setSingleShot(true);
    connect(&segmentWait_, &QTimer::timeout, this, &ScreenRecorder::segmentWaitExpired);
}

ScreenRecorder::~ScreenRecorder() {
    *alive_ = false;
}

void ScreenRecorder::setServices(Services services) {
    // The folder is listed when the Recorder tab shows, not at start-up.
    services_ = std::move(services);
}

// The time is UTC when no clock is set. Durations need only differences, and finishStop() converts
// to local time for the file name.
QDateTime ScreenRecorder::now() const {
    return services_.clock ? services_.clock->now() : QDateTime::currentDateTimeUtc();
}

void ScreenRecorder::setPhase(const Phase& phase) {
    // The comparison includes the seconds, so a countdown going from 3 to 2 counts as a change,
    // while setting the same phase twice emits nothing.
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
    Q_EMIT changed();
}

void ScreenRecorder::send(const QString& text) {
    notices_->post(text);
}

// With 12 seconds banked and a segment that began 3.5 seconds before `at`, the result is 15.5. A
// start later than `at` adds nothing rather than a negative time. While paused, or until a resumed
// capture reports its start, the result stays at the banked time.
double ScreenRecorder::elapsed(const QDateTime& at) const {
    double seconds = banked_;
    if (segmentStart_)
        seconds += std::max(0.0, double(segmentStart_->msecsTo(at)) / 1000.0);
    return seconds;
}

void ScreenRecorder::toggle() {
    switch (phase_.kind) {
    case Phase::Kind::countdown:
        cancelCountdown();
        break;
    case Phase::Kind::recording:
    case Phase::Kind::paused:
        stop(true);
        break;
    case Phase::Kind::idle:
        begin();
        break;
    // A recording being saved can be neither stopped again nor replaced by a new one, so the
    // command does nothing here.
    case Phase::Kind::saving:
        break;
    }
}

void ScreenRecorder::begin() {
    // preparing_ is tested beside the phase because without a countdown the phase stays idle until
    // the first segment reports that it runs.
    if (phase_ != Phase::idle() || preparing_ || !services_.showPicker)
        return;
    if (!services_.screenRecordingGranted || !services_.screenRecordingGranted()) {
        send(QStringLiteral("Allow tallyo in Screen Recording, then try again"));
        return;
    }
    if (services_.chosenByDesktop) {
        if (const std::optional<CaptureSource> source = services_.chosenByDesktop()) {
            picked(*source);
            return;
        }
    }
    // The chooser may answer after the recorder is gone. The weak pointer expires together with
    // alive_, so the callback can find that out without touching `this`.
    std::weak_ptr<bool> alive = alive_;
    services_.showPicker([this, alive](CaptureSource source) {
        if (!alive.expired())
            picked(source);
    });
}

void ScreenRecorder::picked(const CaptureSource& source) {
    // One capture at a time: a pick while another is being prepared or
    // counted down is ignored.
    if (phase_ != Phase::idle() || preparing_ || !services_.store)
        return;
    // A copy taken once: the settings built from it below serve every segment, so a preference
    // changed during the recording has no effect on it.
    const Preferences prefs = services_.store->settings();
    const std::optional<CaptureSource::Target> target =
        services_.resolve ? services_.resolve(source) : std::nullopt;
    if (!target) {
        send(QStringLiteral("That window is gone · pick another"));
        return;
    }
    // From here on further picks are ignored. The flag is cleared by the first segment's start, by
    // cancelCountdown() or by failStart(); a new way out of the preparation must clear it too, or
    // no recording could begin again.
    preparing_ = true;
    source_ = source;
    target_ = target;
    bool microphone = prefs.recMic;
    // Dropped means wanted but not available. A microphone that is switched off in the preferences
    // is not reported as missing.
    const bool micDropped = microphone && !(services_.microphoneAllowed && services_.microphoneAllowed());
    bool systemAudio = prefs.recSystemAudio;
    // Without a sound server a track of the computer's audio cannot start,
    // and with it the whole recording would fail.
    const bool systemDropped = systemAudio && !(services_.systemAudioAllowed && services_.systemAudioAllowed());
    if (micDropped && systemDropped)
        send(QStringLiteral("No sound to record · recording the screen without it"));
    else if (micDropped)
        send(QStringLiteral("No microphone found · recording without it"));
    else if (systemDropped)
        send(QStringLiteral("Computer audio can't be recorded · recording without it"));
    if (micDropped)
        microphone = false;
    if (systemDropped)
        systemAudio = false;
    if (prefs.recCamera) {
        if (services_.cameraAllowed && services_.cameraAllowed()) {
            if (services_.bubble)
                services_.bubble->show(prefs.recCameraID, *target, prefs.recBubbleSize);
        } else {
            send(QStringLiteral("Camera is off for tallyo · recording without it"));
        }
    }
    settings_ = std::make_unique<CaptureSettings>();
    // A window target carries its rectangle; a display has none and is recorded whole.
    const QRectF area = target->rect.value_or(target->screen);
    // A scale of zero or less would give an empty area, so it counts as 1.
    const double scale = target->scale > 0 ? target->scale : 1.0;
    // The area is in pixels. The corner is rounded down, also for screens left of or above the
    // origin: at scale 1.5 a left edge of 101 becomes 151, and one of -101 becomes -152.
    settings_->area = QRect(QPoint(int(std::floor(area.left() * scale)), int(std::floor(area.top() * scale))),
                            QSize(int(area.width() * scale), int(area.height() * scale)));
    settings_->size = captureSize(area.size(), scale);
    settings_->microphone = microphone;
    settings_->microphoneDevice = prefs.recMicID;
    settings_->systemAudio = systemAudio;
    if (!prefs.recCountdown) {
        start();
        return;
    }
    if (services_.overlay) {
        std::weak_ptr<bool> alive = alive_;
        services_.overlay->show(*target, source.kind == CaptureSource::Kind::window, [this, alive] {
            if (!alive.expired())
                cancelCountdown();
        });
        services_.overlay->setCount(3);
    }
    setPhase(Phase::countdown(3));
    if (services_.sounds)
        services_.sounds->play(QStringLiteral("Tink"));
    countdownTimer_.start(services_.countdownStepMs);
}

// Each timeout moves one step, and the single-shot timer is started anew for the next. From 3 the
// phase goes to 2, then 1, and the third timeout calls start(). With steps of 1000 ms the capture
// is thus asked for after three seconds.
void ScreenRecorder::advanceCountdown() {
    if (phase_.kind != Phase::Kind::countdown)
        return;
    countdownTimer_.stop();
    const int n = phase_.seconds;
    if (n >= 2) {
        if (services_.overlay)
            services_.overlay->setCount(n - 1);
        setPhase(Phase::countdown(n - 1));
        if (services_.sounds)
            services_.sounds->play(QStringLiteral("Tink"));
        countdownTimer_.start(services_.countdownStepMs);
        return;
    }
    if (services_.overlay)
        services_.overlay->hide();
    // The phase stays at countdown 1 until the first segment reports its start, so
    // cancelCountdown() still works while the capture is being set up.
    start();
}

void ScreenRecorder::cancelCountdown() {
    // Once the recording runs, a late Escape from the overlay must not throw it away, so any other
    // phase is left alone.
    if (phase_.kind != Phase::Kind::countdown)
        return;
    countdownTimer_.stop();
    if (services_.overlay)
        services_.overlay->hide();
    if (services_.bubble)
        services_.bubble->hide();
    // A start already under way (after the last second) is dropped with it.
    reset(true);
    preparing_ = false;
    setPhase(Phase::idle());
}

void ScreenRecorder::start() {
    if (!services_.capture || !settings_) {
        failStart(QStringLiteral("No display to record"));
        return;
    }
    const QString base = services_.temporaryFolder.isEmpty() ? QDir::tempPath() : services_.temporaryFolder;
    const QString dir =
        QDir(base).filePath(QStringLiteral("JorvRecording-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!QDir().mkpath(dir)) {
        failStart(QStringLiteral("Couldn't create the work folder"));
        return;
    }
    // Set only after the folder exists, since reset() removes whatever workDir_ names.
    workDir_ = dir;
    segments_.clear();
    if (const auto error = beginSegment())
        failStart(*error);
    // The capture reports when it runs (segmentStarted) or that it failed.
}

// Opens the next segment and returns the reason when that fails, or nothing on success. start()
// and resume() share it and word the notice themselves.
std::optional<QString> ScreenRecorder::beginSegment() {
    if (!services_.capture || workDir_.isEmpty() || !settings_)
        return QStringLiteral("Recording isn't running");
    auto segment = std::make_unique<Segment>();
    // Files are numbered from the count of segments: part-0, part-1 and so on. A segment that
    // fails to open is not added to the list, so the next attempt uses the same number again.
    segment->path = QDir(workDir_).filePath(QStringLiteral("part-%1.mp4").arg(segments_.size()));
    QString error;
    segment->capture = services_.capture->record(*settings_, segment->path, &error);
    if (!segment->capture)
        return error.isEmpty() ? QStringLiteral("Recording isn't running") : error;
    Segment* raw = segment.get();
    connect(raw->capture.get(), &CaptureSegment::started, this,
            [this, raw](double secondsAgo) { segmentStarted(raw, secondsAgo); });
    connect(raw->capture.get(), &CaptureSegment::finished, this, [this, raw] { segmentFinished(raw); });
    connect(raw->capture.get(), &CaptureSegment::failed, this,
            [this, raw](const QString& reason) { segmentFailed(raw, reason); });
    segments_.push_back(std::move(segment));
    return std::nullopt;
}

void ScreenRecorder::segmentStarted(Segment* segment, double secondsAgo) {
    // The time counts from the segment's first frame kept.
    const QDateTime firstFrame = now().addMSecs(-qRound64(std::max(0.0, secondsAgo) * 1000.0));
    segment->running = true;
    // A report from an earlier segment, arriving after a newer one was opened, must not set the
    // clock of the newer one.
    if (segments_.empty() || segments_.back().get() != segment)
        return;
    if (preparing_) {
        // The first segment runs: the recording has started.
        preparing_ = false;
        banked_ = 0;
        segmentStart_ = firstFrame;
        if (services_.bubble)
            services_.bubble->setRecording(true);
        setPhase(Phase::recording());
        // setPhase() emits changed() only for a new phase, and listeners also need to hear of the
        // new segment start.
        Q_EMIT changed();
    } else if (phase_.kind == Phase::Kind::recording && !segmentStart_) {
        segmentStart_ = firstFrame;
        Q_EMIT changed();
    }
}

// What a failure means depends on the phase: during preparation it ends the attempt, during saving
// it counts as one segment less to wait for, and in an open recording it leads to a normal save.
// While paused it only marks the segment as done.
void ScreenRecorder::segmentFailed(Segment* segment, const QString& reason) {
    segment->done = true;
    if (preparing_) {
        failStart(reason);
        return;
    }
    if (phase_.kind == Phase::Kind::saving) {
        checkSegmentsDone();
        return;
    }
    // The open capture broke off by itself: keep what was recorded. A
    // segment closed by a pause has nothing more to give.
    if (phase_.kind == Phase::Kind::recording && !segments_.empty() && segments_.back().get() == segment)
        stop(true);
}

// Marks the segment before looking at the phase, because checkSegmentsDone() and stop() both read
// the flag. A segment that finishes after a pause needs nothing more.
void ScreenRecorder::segmentFinished(Segment* segment) {
    segment->done = true;
    if (phase_.kind == Phase::Kind::saving)
        checkSegmentsDone();
    else if (phase_.kind == Phase::Kind::recording && !segments_.empty() && segments_.back().get() == segment)
        stop(true); // the capture ended by itself
}

void ScreenRecorder::failStart(const QString& reason) {
    // Runs first, so the captures are disconnected and the work folder is removed before the idle
    // phase is announced and a listener may react to it.
    reset(true);
    if (services_.bubble)
        services_.bubble->hide();
    preparing_ = false;
    setPhase(Phase::idle());
    send(QStringLiteral("Couldn't start recording: ") + reason);
}

void ScreenRecorder::pause() {
    if (phase_.kind != Phase::Kind::recording || segments_.empty())
        return;
    segments_.back()->capture->finish();
    // Banked before segmentStart_ is cleared, since elapsed() adds the open segment from it.
    banked_ = elapsed(now());
    segmentStart_.reset();
    setPhase(Phase::paused());
    Q_EMIT changed();
}

void ScreenRecorder::resume() {
    if (phase_.kind != Phase::Kind::paused)
        return;
    // When no segment can be opened the phase stays paused, so the parts recorded so far remain
    // and the user can resume again or stop.
    if (const auto error = beginSegment()) {
        send(QStringLiteral("Couldn't resume: ") + *error);
        return;
    }
    // The time runs from the moment the new segment's capture runs.
    setPhase(Phase::recording());
}

// Ends a running or paused recording. Saving and discarding take the same path, as the open file
// has to be closed in both cases; saveRequested_ carries the choice to the step that runs once the
// segments are done.
void ScreenRecorder::stop(bool save) {
    if ((phase_.kind != Phase::Kind::recording && phase_.kind != Phase::Kind::paused) || workDir_.isEmpty())
        return;
    // Read before the phase changes below, which would lose the difference between recording and
    // paused.
    const bool open = phase_.kind == Phase::Kind::recording;
    setPhase(Phase::saving());
    // A stop right after a resume may come before the capture has started; then there is no open
    // time to add and the banked seconds stand.
    if (open && segmentStart_)
        banked_ = elapsed(now());
    segmentStart_.reset();
    if (services_.bubble)
        services_.bubble->setRecording(false);
    saveRequested_ = save;
    waitExpired_ = false;
    if (open && !segments_.empty() && !segments_.back()->done)
        segments_.back()->capture->finish();
    Q_EMIT changed();
    // The limit covers a capture that never reports its end. The direct check after it serves a
    // recording whose segments are all done already, for instance one stopped long after a pause,
    // where no further signal would come.
    segmentWait_.start(services_.segmentWaitMs);
    checkSegmentsDone();
}

void ScreenRecorder::checkSegmentsDone() {
    if (phase_.kind != Phase::Kind::saving || waitExpired_)
        return;
    for (const auto& segment : segments_)
        if (!segment->done)
            return;
    segmentWait_.stop();
    finishStop();
}

void ScreenRecorder::segmentWaitExpired() {
    if (phase_.kind != Phase::Kind::saving)
        return;
    // Keeps a segment that finishes late from starting the normal save after this one was given
    // up.
    waitExpired_ = true;
    if (services_.bubble)
        services_.bubble->hide();
    if (!saveRequested_) {
        reset(true);
        setPhase(Phase::idle());
        send(QStringLiteral("Recording discarded"));
        return;
    }
    // A file still being written is never handed on as if complete.
    saveFailed(QStringLiteral("The recording did not finish writing in time"), true);
}

void ScreenRecorder::finishStop() {
    if (services_.bubble)
        services_.bubble->hide();
    QStringList files;
    // A segment that failed early may have left no file or an empty one. Those are skipped, so the
    // others can still be saved.
    for (const auto& segment : segments_)
        if (QFileInfo(segment->path).isFile() && QFileInfo(segment->path).size() > 0)
            files << segment->path;
    if (!saveRequested_) {
        reset(true);
        setPhase(Phase::idle());
        send(QStringLiteral("Recording discarded"));
        return;
    }
    if (files.isEmpty()) {
        saveFailed(QStringLiteral("Nothing was recorded"), false);
        return;
    }
    if (!QDir().mkpath(services_.folder)) {
        saveFailed(QStringLiteral("Couldn't create ") + services_.folder, true);
        return;
    }
    const QString destination =
        uniquePath(services_.folder, recordingName(now().toLocalTime(), QLocale()));
    const int tracks = settings_ ? settings_->audioTracks() : 0;
    // A single file with at most one audio track can be moved as it is. Several parts, or more
    // than one audio track, go through assemble().
    if (files.size() == 1 && tracks <= 1) {
        // QFile::rename does not overwrite an existing file; uniquePath() has picked a name that
        // was free.
        if (QFile::rename(files.first(), destination))
            saved(destination);
        else
            saveFailed(QStringLiteral("Couldn't write the recording"), true);
        return;
    }
    // Written under a name the recent list skips, then moved into place.
    const QString partial = destination + QStringLiteral(".part");
    std::weak_ptr<bool> alive = alive_;
    services_.capture->assemble(files, tracks, partial,
                                [this, alive, partial, destination](std::optional<QString> error) {
                                    if (alive.expired())
                                        return;
                                    // The join is complete only when the file has its final name,
                                    // so a failed move is handled like a failed join: the partial
                                    // file is removed and the parts are kept.
                                    if (!error && !QFile::rename(partial, destination))
                                        error = QStringLiteral("Couldn't write the recording");
                                    if (error) {
                                        QFile::remove(partial);
                                        saveFailed(*error, true);
                                        return;
                                    }
                                    saved(destination);
                                });
}

void ScreenRecorder::saved(const QString& destination) {
    setPhase(Phase::idle());
    loadRecents();
    if (services_.pasteboard)
        services_.pasteboard->writeFiles({QUrl::fromLocalFile(destination)});
    if (services_.sounds)
        services_.sounds->play(QStringLiteral("Glass"));
    if (onSaved)
        onSaved(destination);
    // The work folder goes last, after the movie has its place in the recordings folder.
    reset(true);
}

// `keepParts` is false when no segment left any data. Otherwise the work folder stays on disk and
// the notice names it, so the user can still reach what was recorded.
void ScreenRecorder::saveFailed(const QString& reason, bool keepParts) {
    const QString dir = workDir_;
    setPhase(Phase::idle());
    if (keepParts && !dir.isEmpty())
        send(QStringLiteral("Couldn't save recording: ") + reason + QStringLiteral(" · its parts are kept in ") + dir);
    else
        send(QStringLiteral("Couldn't save recording: ") + reason);
    reset(!keepParts);
}

// Returns the recorder to a state without a recording, apart from the phase and preparing_, which
// the callers set. With `removeWork` false the folder is forgotten but stays on disk.
void ScreenRecorder::reset(bool removeWork) {
    countdownTimer_.stop();
    segmentWait_.stop();
    for (auto& segment : segments_)
        if (segment->capture)
            disconnect(segment->capture.get(), nullptr, this, nullptr);
    segments_.clear();
    if (removeWork && !workDir_.isEmpty())
        QDir(workDir_).removeRecursively();
    workDir_.clear();
    settings_.reset();
    source_.reset();
    target_.reset();
    banked_ = 0;
    segmentStart_.reset();
    Q_EMIT changed();
}

void ScreenRecorder::loadRecents() {
    const QStringList list = newestFiles(services_.folder, {"mp4", "mov"}, 6);
    // An unchanged list emits nothing, so views are not rebuilt each time the tab asks.
    if (list == recents_)
        return;
    recents_ = list;
    Q_EMIT recentsChanged();
    Q_EMIT changed();
}

QSize ScreenRecorder::captureSize(const QSizeF& points, double scale) {
    // 2560 by 1440 points at scale 2 would be 5120 pixels wide; the scale drops to 1.5 and the
    // result is 3840 by 2160. 1440 by 900 at scale 2 stays 2880 by 1800.
    const double longer = std::max(points.width(), points.height()) * scale;
    if (longer > 3840)
        scale *= 3840 / longer;
    // Clearing the lowest bit rounds an odd side down, 1001 to 1000.
    const int w = int(points.width() * scale) & ~1;
    const int h = int(points.height() * scale) & ~1;
    return {w, h};
}

QString ScreenRecorder::recordingName(const QDateTime& localTime, const QLocale& locale) {
    // The locale's order of day, month and year, numeric, with four-digit
    // years and two-digit days and months. Only the separators between them
    // are kept; a locale that parts them with spaces (or names the month,
    // as the C locale does) gets "-", so the name never reads "28 12 2026".
    QString date;
    QString separator;
    // For the pattern "M/d/yy" this builds "MM/dd/yyyy", and for "dd.MM.yy" it builds
    // "dd.MM.yyyy". Text before the first or after the last date field is never added.
    for (const PatternToken& t : tokenizePattern(locale.dateFormat(QLocale::ShortFormat))) {
        if (!t.field) {
            separator += t.text;
            continue;
        }
        const QChar letter = t.letter;
        if (letter != u'y' && letter != u'M' && letter != u'd')
            continue;
        if (!date.isEmpty()) {
            QString between = separator.remove(u'\'').trimmed();
            date += between.isEmpty() ? QStringLiteral("-") : between;
        }
        separator.clear();
        date += letter == u'y' ? QStringLiteral("yyyy") : QString(2, letter);
    }
    QString stamp = locale.toString(localTime.date(), date) + QStringLiteral(" ") +
                    localTime.time().toString(QStringLiteral("HH:mm:ss"));
    // 28 December 2026, 14:05:09, with the first of these patterns becomes "12-28-2026 14.05.09".
    stamp.replace(u'/', u'-').replace(u':', u'.').remove(u',');
    return QStringLiteral("tallyo Recording ") + stamp + QStringLiteral(".mp4");
}

QString ScreenRecorder::uniquePath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    QString path = dir.filePath(name);
    const QFileInfo info(name);
    // The complete base name reaches to the last dot, so the dots in the time stay part of the
    // stem and the number goes right before "mp4".
    const QString stem = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // Numbering starts at 2: with "a.mp4" and "a 2.mp4" present the result is "a 3.mp4". A ".part"
    // file also blocks its name, because a join still being written will move to it.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")); ++n)
        path = dir.filePath(stem + QStringLiteral(" %1").arg(n) + ext);
    return path;
}
