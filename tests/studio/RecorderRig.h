/*
 * Runs a real ScreenRecorder against fakes, so tests can step it through picking, countdown,
 * recording and saving without a screen, sound or dialog. Rig wires the recorder's services to the
 * store, the test clock, the fake capture and folders of its own, and its plain flags are read at
 * the moment the recorder asks, so a test may change them after construction. What the recorder
 * does outwardly ends up in lists and fields to compare. A recording starts with begin(), which
 * hands over the pick callback that the test then calls.
 */
#pragma once

#include "studio/ScreenRecorder.h"
#include "support/ListNotices.h"

#include "model/Store.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreenCapture.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <QDir>

using widgettest::spinUntil;
using Phase = ScreenRecorder::Phase;

// Records what the countdown overlay was told. The counts survive hide(), so the whole countdown
// can be compared afterwards.
struct FakeOverlay final : RecorderOverlay {
    void show(const CaptureSource::Target&, bool withHole, std::function<void()> escape) override {
        shown = true;
        hole = withHole;
        onEscape = std::move(escape);
    }
    void setCount(int c) override { counts << c; }
    void hide() override {
        shown = false;
        // The callback lives only while the overlay is shown; calling onEscape after this throws
        // std::bad_function_call, so tests must press escape before the overlay hides.
        onEscape = nullptr;
    }
    bool shown = false;
    bool hole = false;
    QList<int> counts;
    std::function<void()> onEscape;
};

// hide() clears only the shown flag; the recording flag, camera and diameter keep their last
// values.
struct FakeBubble final : RecorderBubble {
    void show(const QString& id, const CaptureSource::Target&, double d) override {
        shown = true;
        cameraID = id;
        diameter = d;
    }
    void hide() override { shown = false; }
    void setRecording(bool r) override { recording = r; }
    bool shown = false;
    bool recording = false;
    QString cameraID;
    double diameter = 0;
};

struct Rig {
    StoreEnvironment env;
    Store store{env.services()};
    FakeScreenCapture capture;
    FakePasteboard pasteboard;
    FakeOverlay overlay;
    FakeBubble bubble;
    TempDir movies;
    TempDir work;
    // Declared after the store and the fakes it points to, so it is destroyed before them.
    ScreenRecorder recorder;
    QStringList messages;
    ListNotices notices{messages};
    QStringList saved;
    int pickersShown = 0;
    // What the desktop chooses instead of the picker; nothing: the picker.
    std::optional<CaptureSource> chosenByDesktop;
    std::function<void(CaptureSource)> pick;
    bool windowExists = true;
    bool micAllowed = true;
    bool systemAudioAllowed = true;
    bool cameraAllowed = true;

    // The callbacks below capture this, so a Rig has to stay where it was built and must not be
    // copied or moved.
    Rig() {
        ScreenRecorder::Services s;
        s.store = &store;
        s.clock = &env.clock;
        s.capture = &capture;
        s.sounds = &env.sounds;
        s.pasteboard = &pasteboard;
        s.overlay = &overlay;
        s.bubble = &bubble;
        s.showPicker = [this](std::function<void(CaptureSource)> onPick) {
            pickersShown++;
            pick = std::move(onPick);
        };
        s.chosenByDesktop = [this] { return chosenByDesktop; };
        s.resolve = [this](CaptureSource source) -> std::optional<CaptureSource::Target> {
            CaptureSource::Target t{QRectF(0, 0, 1280, 800), QRectF(0, 30, 1280, 770), 1.0, std::nullopt};
            if (source.kind == CaptureSource::Kind::window) {
                if (!windowExists)
                    return std::nullopt;
                // Odd sides on purpose of the size rule: a video frame needs even ones.
                t.rect = QRectF(100, 100, 641, 401);
            }
            return t;
        };
        s.microphoneAllowed = [this] { return micAllowed; };
        s.systemAudioAllowed = [this] { return systemAudioAllowed; };
        s.cameraAllowed = [this] { return cameraAllowed; };
        s.folder = movies.file(QStringLiteral("tallyo"));
        s.temporaryFolder = work.path();
        s.segmentWaitMs = 200;
        recorder.setServices(s);
        recorder.setNotices(notices);
        recorder.onSaved = [this](const QString& p) { saved << p; };
    }

    void settings(const std::function<void(Preferences&)>& change) { store.updateSettings(change); }

    // From idle to recording (the countdown stepped through by hand).
    void startRecording(CaptureSource source = CaptureSource::display(0)) {
        // Needs an idle recorder and no chosenByDesktop, since pick is filled only when the picker
        // is shown.
        recorder.begin();
        pick(source);
        // The overlay test ends the loop: after the last step the phase stays at countdown 1 until
        // the capture runs, and only the overlay has gone. The result of the wait below is not
        // returned, so a test that depends on it checks the phase.
        while (recorder.phase().kind == Phase::Kind::countdown && overlay.shown)
            recorder.advanceCountdown();
        spinUntil([&] { return recorder.phase() == Phase::recording(); });
    }
    bool waitIdle() {
        return spinUntil([&] { return recorder.phase() == Phase::idle(); });
    }
    QStringList workFolders() const { return QDir(work.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
};

