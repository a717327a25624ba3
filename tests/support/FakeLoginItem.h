#pragma once

#include "platform/LoginItem.h"

// A login-item service whose answer the test chooses.
class FakeLoginItem final : public LoginItem {
public:
    enum class Behaviour {
        accept,          // registering enables, unregistering disables
        refuse,          // both fail and nothing changes
        requireApproval, // registering succeeds but waits for the user's approval
    };

    bool registerItem() override {
        ++registerCalls;
        switch (behaviour) {
        case Behaviour::accept:
            current = Status::enabled;
            return true;
        case Behaviour::refuse:
            return false;
        case Behaviour::requireApproval:
            current = Status::requiresApproval;
            return true;
        }
        return false;
    }
    bool unregisterItem() override {
        ++unregisterCalls;
        if (behaviour == Behaviour::refuse)
            return false;
        current = Status::notRegistered;
        return true;
    }
    Status status() const override { return current; }
    bool repairItem() override {
        ++repairCalls;
        return false;
    }

    Behaviour behaviour = Behaviour::accept;
    Status current = Status::notRegistered;
    int registerCalls = 0;
    int unregisterCalls = 0;
    int repairCalls = 0;
};
