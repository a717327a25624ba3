#pragma once

#include "app/NotchMetrics.h"

// The notch the views are drawn for in tests: a 198 × 32 camera housing.
inline NotchMetrics testNotch() {
    NotchMetrics m;
    m.width = 198;
    m.height = 32;
    m.hasNotch = true;
    return m;
}
