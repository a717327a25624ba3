#include "platform/DiskUsage.h"
#include "platform/SharedExtents.h"

#include <QFile>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <fts.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

std::optional<VolumeSpace> volumeSpace(const QString& path) {
    struct statvfs s;
    if (statvfs(QFile::encodeName(path).constData(), &s) != 0)
        return std::nullopt;
    return VolumeSpace{qint64(s.f_blocks) * qint64(s.f_frsize), qint64(s.f_bavail) * qint64(s.f_frsize)};
}

qint64 allocatedSize(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    char* paths[] = {const_cast<char*>(native.constData()), nullptr};
    FTS* fts = fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, nullptr);
    if (!fts)
        return 0;
    qint64 total = 0;
    while (FTSENT* e = fts_read(fts))
        if ((e->fts_info == FTS_F || e->fts_info == FTS_SL || e->fts_info == FTS_SLNONE) && e->fts_statp)
            total += qint64(e->fts_statp->st_blocks) * 512;
    fts_close(fts);
    return total;
}

namespace {

struct Extent {
    quint64 logical, physical, length;
    bool operator==(const Extent&) const = default;
};

// The file's extents, or nothing when the file system cannot map it or an
// extent is not marked shared.
std::optional<std::vector<Extent>> sharedExtents(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::vector<Extent> out;
    constexpr unsigned batch = 256;
    std::vector<char> buffer(sizeof(fiemap) + batch * sizeof(fiemap_extent));
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    quint64 start = 0;
    bool last = false;
    bool allShared = true;
    while (!last) {
        std::fill(buffer.begin(), buffer.end(), 0);
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = batch;
        if (ioctl(fd, FS_IOC_FIEMAP, map) != 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (map->fm_mapped_extents == 0)
            break;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& e = map->fm_extents[i];
            if (!(e.fe_flags & FIEMAP_EXTENT_SHARED) ||
                (e.fe_flags & (FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC)))
                allShared = false;
            out.push_back({e.fe_logical, e.fe_physical, e.fe_length});
            if (e.fe_flags & FIEMAP_EXTENT_LAST)
                last = true;
            start = e.fe_logical + e.fe_length;
        }
    }
    ::close(fd);
    if (!allShared)
        return std::vector<Extent>{};
    return out;
}

} // namespace

std::optional<bool> sharesExtents(const QString& original, const QString& copy) {
    const auto a = sharedExtents(original);
    const auto b = sharedExtents(copy);
    if (!a || !b)
        return std::nullopt;
    return !a->empty() && *a == *b;
}
