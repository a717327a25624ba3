#include "disk/DiskTool.h"

#include "disk/DiskLinks.h"
#include "disk/DiskScanner.h"

NotchTool diskTool() {
    NotchTool disk;
    disk.tab = NotchModel::Tab::disk;
    disk.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        DiskScanner* scanner = c.models.find<DiskScanner>();
        if (!scanner)
            return nullptr;
        DiskLinks* links = c.models.find<DiskLinks>();
        DiskAppsPages apps = links && links->appsPages ? links->appsPages(*scanner) : DiskAppsPages{};
        return new DiskView(*scanner, std::move(apps), parent);
    };
    return disk;
}
