#pragma once

#include "disk/DiskView.h"

#include <functional>

// The app manager's pages the tab shows, built by the program over the
// scanner; none: the tab shows the disk alone.
struct DiskLinks {
    std::function<DiskAppsPages(DiskScanner& disk)> appsPages;
};
