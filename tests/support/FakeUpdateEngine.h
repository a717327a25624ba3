/*
 * Answers the updater's questions from fields the test sets and counts starts and checks. A check
 * is only counted; the user driver is kept as a public reference, so the test can play the
 * engine's part by calling it.
 */
#pragma once

#include "platform/UpdateEngine.h"

// An update engine whose answers the test sets; it records what it was asked.
class FakeUpdateEngine final : public UpdateEngine {
public:
    explicit FakeUpdateEngine(UpdateUserDriver& driver) : driver(driver) {}

    bool start(QString* error) override {
        ++starts;
        // An empty `failure` means the start succeeds; otherwise its text goes to the caller, who
        // may pass null for `error`.
        if (failure.isEmpty())
            return true;
        if (error)
            *error = failure;
        return false;
    }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return autoChecks; }
    void setAutomaticallyChecksForUpdates(bool on) override { autoChecks = on; }
    bool automaticallyDownloadsUpdates() const override { return autoDownloads; }
    void setAutomaticallyDownloadsUpdates(bool on) override { autoDownloads = on; }

    void setCanCheck(bool on) {
        // Set before the signal, so slots read the new answer; it emits even when the value is the
        // same.
        canCheck = on;
        Q_EMIT canCheckForUpdatesChanged();
    }

    UpdateUserDriver& driver;
    QString failure;
    bool canCheck = false;
    bool autoChecks = false;
    bool autoDownloads = false;
    int starts = 0;
    int checks = 0;
};
