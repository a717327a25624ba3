#pragma once

#include "StoreHarness.h"
#include "app/AppDelegate.h"
#include "app/CapturePrivacy.h"
#include "app/Updater.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/HotKeyCenter.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "services/HotKeys.h"
#include "support/FakeCalendars.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeDisplayInhibitor.h"
#include "support/FakePasteboard.h"
#include "support/FakePowerEvents.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWindowSharing.h"

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros clash with what comes before.
#include "support/X11Client.h"

// The delegate as it starts on the test's X server, in this process: the
// server's screens, pointer, windows and key grabs, fakes for the rest, and
// the store on the harness's temporary file.
struct DesktopRun {
    // The grabs belong to the system's center, which outlives the test.
    ~DesktopRun() {
        delegate.reset();
        hotKeys.unregisterAll();
    }

    // A later run: a first run's onboarding window would take the keyboard
    // and cover the desktop.
    void markOnboarded() {
        Store earlier(h.services());
        earlier.updateSettings([](Preferences& p) { p.onboarded = true; });
        earlier.saveNow();
    }

    // The services on the desktop; `clock` is the system's unless the test
    // moves its own.
    AppDelegate::Services desktopServices(const Clock& clock) {
        Store::Services store = h.services();
        store.shortcutLabel = &HotKeys::label;
        return AppDelegate::Services{
            .clock = clock,
            .store = store,
            .screens = Screens::system(),
            .workspace = Workspace::system(),
            .hotKeys = hotKeys,
            .powerEvents = powerEvents,
            .defaults = defaults,
            .idleTime = h.idle,
            .capturePrivacy = privacy,
            .updater = updater,
            .displayInhibitor = inhibitor,
            .pasteboard = pasteboard,
            .calendars = calendars,
            .desktopEntries = desktopEntries,
        };
    }

    // Builds the delegate and waits until its start-up has run.
    bool start(AppDelegate::Services services) {
        delegate = std::make_unique<AppDelegate>(std::move(services));
        delegate->didFinishLaunching();
        return waitUntil([&] { return delegate->started(); });
    }

    StoreHarness h;
    HotKeys hotKeys{HotKeyCenter::system()};
    FakePowerEvents powerEvents;
    FakeUserDefaults defaults;
    FakeWindowSharing sharing;
    CapturePrivacy privacy{sharing};
    Updater updater{std::nullopt, {}, {}};
    FakeDisplayInhibitor inhibitor;
    FakePasteboard pasteboard;
    FakeCalendars calendars;
    FakeDesktopEntries desktopEntries;
    std::unique_ptr<AppDelegate> delegate;
};
