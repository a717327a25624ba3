/*
 * Gives the settings tests a store, permissions and tools that run on fakes, and opens
 * SettingsView pages over them. A test prepares readings, settings or links and then calls page(),
 * which reaches the wanted pane through the rail. What the view does outside itself comes back
 * through the links into the harness's toasts and collapses, so the harness has to outlive each
 * view it makes.
 */
#pragma once

#include "apps/AppLockTool.h"
#include "model/Store.h"
#include "n2n/N2NTool.h"
#include "passwords/PasswordsTool.h"
#include "platform/PermissionCenter.h"
#include "remote/RemoteTool.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsView.h"
#include "support/FakeCalendars.h"
#include "support/ManualClock.h"
#include "support/FakePermissionProbes.h"
#include "support/FakeUserDefaults.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <memory>

// How often a signal was sent since it was made.
struct SignalCount {
    // The connection is tied to context and ends with this object. The lambda holds this, so the
    // counter must stay where it was made.
    template <class Sender, class Signal> SignalCount(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &context, [this] { ++n; });
    }
    int count() const { return n; }
    QObject context;
    int n = 0;
};

// An updater whose state the test sets; counts the switches' writes.
class FakeUpdater final : public UpdaterControls {
public:
    bool isRunning() const override { return running; }
    bool automaticallyChecks() const override { return checks; }
    void setAutomaticallyChecks(bool on) override {
        // The field is written before changed() is sent, so a listener that reads back in its slot
        // gets the new value.
        checks = on;
        ++writes;
        Q_EMIT changed();
    }
    bool automaticallyDownloads() const override { return downloads; }
    void setAutomaticallyDownloads(bool on) override {
        downloads = on;
        ++writes;
        Q_EMIT changed();
    }
    std::optional<QString> available() const override { return version; }
    bool canCheck() const override { return checkable; }
    void checkForUpdates() override { ++checksStarted; }

    // Tests set these fields directly, which sends no signal; one that needs an open page to
    // notice has to emit changed() itself.
    bool running = true;
    bool checks = false;
    bool downloads = false;
    bool checkable = true;
    std::optional<QString> version;
    int writes = 0;
    int checksStarted = 0;
};

// The tools whose cards the settings show.
inline QList<NotchTool> settingsTools() {
    return {passwordsTool(), n2nTool(), appLockTool(), remoteTool()};
}

// A store on a temporary file, a permission registry on fakes, and a
// settings page over them at the size of the open panel's page, with the
// tools' cards.
struct SettingsHarness {
    // The order of the members matters: they are destroyed in reverse, so the store goes before
    // its environment and the permissions go before the readings, calendars and defaults they were
    // given.
    StoreEnvironment env;
    std::unique_ptr<Store> store;
    ToolModels models;
    ManualClock clock;
    std::unique_ptr<NotchToolContext> tools;
    FakePermissionProbes::Readings readings;
    FakeCalendars calendars;
    FakeUserDefaults defaults;
    std::unique_ptr<PermissionCenter> permissions;
    QList<QString> toasts;
    QString pane = QStringLiteral("general");
    int collapses = 0;

    SettingsHarness() {
        store = std::make_unique<Store>(env.services());
        store->setOnEvent([this](const QString& text) { toasts.append(text); });
        // The probes get the address of readings, so a test can change those after construction.
        permissions = std::make_unique<PermissionCenter>(std::make_unique<FakePermissionProbes>(&readings),
                                                         calendars, defaults);
        tools = std::make_unique<NotchToolContext>(NotchToolContext{*store, models, clock});
    }

    SettingsLinks links() {
        SettingsLinks l;
        l.toast = [this](const QString& text) { toasts.append(text); };
        l.collapse = [this] { ++collapses; };
        // Comes last because the tools' sections are made from l, whose toast and collapse must be
        // set by then.
        l.sections = settingsSections(settingsTools(), *tools, l);
        return l;
    }

    std::unique_ptr<SettingsView> page(SettingsPane shown, SettingsLinks l) {
        auto view = std::make_unique<SettingsView>(*store, *permissions, std::move(l));
        view->resize(660, 400);
        // Clicks the pane's button as a user would. If no button matches, the view stays on the
        // pane it opened with.
        for (PaneButton* b : view->paneButtons())
            if (b->pane() == shown)
                widgettest::click(*b);
        return view;
    }
    std::unique_ptr<SettingsView> page(SettingsPane shown) { return page(shown, links()); }

    // Works for any row class with a label(); returns the first exact match, or null.
    template <class W> static W* find(QWidget& root, const QString& label) {
        for (W* w : root.findChildren<W*>())
            if (w->label() == label)
                return w;
        return nullptr;
    }
};
