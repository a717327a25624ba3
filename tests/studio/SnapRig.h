/*
 * Builds a QuickSnap on a camera, clock, sound output, pasteboard and folder that the rig itself
 * owns, so a test can follow a snap from the key press to the saved path. The engine's hooks and
 * those from calls() append to the rig's string lists, with toasts from both ending in the same
 * one.
 */
#pragma once

#include "studio/QuickSnap.h"
#include "studio/QuickSnapView.h"

#include "support/FakeCamera.h"
#include "support/FakePasteboard.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

// The snap engine over a fake camera showing `picture`, with a placed notch.
struct SnapRig {
    StoreEnvironment env;
    Store store{env.services()};
    FakeCamera camera;
    FakePasteboard pasteboard;
    TempDir pictures;
    // Declared after the objects whose addresses it is given, so it is destroyed before them.
    QuickSnap snap;
    QStringList toasts;
    QStringList saved;
    QStringList opened;
    // Read at each geometry request, so clearing it takes effect mid-test.
    bool placed = true;

    explicit SnapRig(QImage picture) {
        camera.image = std::move(picture);
        QuickSnap::Services s;
        s.store = &store;
        s.camera = &camera;
        s.clock = &env.clock;
        s.sounds = &env.sounds;
        s.pasteboard = &pasteboard;
        s.notchGeometry = [this]() -> std::optional<std::pair<QRectF, QSizeF>> {
            if (!placed)
                return std::nullopt;
            return std::pair{QRectF(0, 0, 1920, 1080), QSizeF(760, 440)};
        };
        s.toast = [this](const QString& t) { toasts << t; };
        s.folder = pictures.file("tallyo Snaps");
        s.flashMs = 10;
        s.blinkMs = 10;
        snap.setServices(s);
        snap.onSaved = [this](const QString& p) { saved << p; };
    }
    SnapCalls calls() {
        SnapCalls c;
        c.open = [this](const QString& p) { opened << p; };
        c.toast = [this](const QString& t) { toasts << t; };
        return c;
    }
    bool waitIdle() {
        return widgettest::spinUntil([&] { return !snap.busy(); });
    }
};

