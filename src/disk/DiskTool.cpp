/*
 * Describes the Disk tab and supplies two callbacks: start puts a Cleared and a DiskScanner into
 * the shared model store, and page later looks the scanner up there and wraps it in a DiskView.
 */
#include "disk/DiskTool.h"

#include "disk/Cleared.h"
#include "disk/DiskLinks.h"
#include "disk/DiskScanner.h"
#include "platform/Trash.h"

NotchTool diskTool() {
    NotchTool disk;
    disk.tab = NotchModel::Tab::disk;
    disk.row = {.title = "Disk",
                .symbol = "internaldrive",
                .blurb = "Cleanup, duplicates and apps",
                .help = "Disk: cleanup, duplicates & apps",
                .group = 3,
                .place = 2};
    // Built at the start; it scans only when asked.
    disk.start = [](ToolServices& s) {
        // Made first, because the scanner keeps a reference to it.
        Cleared& cleared = s.models.keep(std::make_unique<Cleared>(s.defaults, s.clock));
        DiskScanner& scanner = s.models.keep(
            std::make_unique<DiskScanner>(DiskServices::system(Trash::system(), s.sounds, s.clock), cleared));
        scanner.setNotices(s.notices);
    };
    disk.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        DiskScanner* scanner = c.models.find<DiskScanner>();
        if (!scanner)
            return nullptr;
        DiskLinks* links = c.models.find<DiskLinks>();
        // The links are optional: without them the view gets a default DiskAppsPages, and it adds
        // the Apps chip only when that value tests true.
        DiskAppsPages apps = links && links->appsPages ? links->appsPages(*scanner) : DiskAppsPages{};
        return new DiskView(*scanner, std::move(apps), parent);
    };
    return disk;
}
