#pragma once

#include "tool/NotchTool.h"
#include "disk/DiskView.h"

#include <functional>

// The app manager's pages the tab shows, built by the program over the
// scanner; none: the tab shows the disk alone.
struct DiskLinks {
    std::function<DiskAppsPages(DiskScanner& disk)> appsPages;
};

// The Disk tab: the scanner's folders, with the app manager's pages.
NotchTool diskTool();
