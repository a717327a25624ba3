#pragma once

// Placeholder until the settings record is written.
struct Preferences {
    bool operator==(const Preferences&) const = default;
};
