/*
 * Answers permission probes from a Readings struct that the test owns. The probe holds only a
 * pointer to it, so the test can change a reading, or look at the camera count, after handing the
 * probe over.
 */
#pragma once

#include "platform/PermissionCenter.h"

// Machine readings the test sets; counts how often each is read.
class FakePermissionProbes final : public PermissionProbes {
public:
    struct Readings {
        Device camera = Device::usable;
        Device microphone = Device::usable;
        bool screenCapture = true;
        bool keyPosting = true;
        bool locationService = true;
        bool sessionBus = true;
        bool claudeInstalled = false;
        // Only camera() raises this, so it stands for the number of whole readings as long as each
        // one asks for the camera once.
        int cameraReads = 0; // each reading of the whole machine opens the devices once
    };

    explicit FakePermissionProbes(Readings* readings) : readings_(readings) {}

    Device camera() override {
        ++readings_->cameraReads;
        return readings_->camera;
    }
    Device microphone() override { return readings_->microphone; }
    bool screenCapture() override { return readings_->screenCapture; }
    bool keyPosting() override { return readings_->keyPosting; }
    bool locationService() override { return readings_->locationService; }
    bool sessionBus() override { return readings_->sessionBus; }
    bool claudeInstalled() override { return readings_->claudeInstalled; }

private:
    // Not owned; it must outlive the probe.
    Readings* readings_;
};
