#include "platform/BlankPages.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace blank_pages {

namespace {

bool isBlank(const unsigned char* page, std::size_t size) {
    const auto* words = reinterpret_cast<const std::uint64_t*>(page);
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < size / sizeof(std::uint64_t); ++i)
        any |= words[i];
    return any == 0;
}

void giveBack(unsigned char* start, std::size_t length) {
    // Shared memory loses the pages themselves; private memory reads as
    // zeros again after MADV_DONTNEED, which is what it held.
    if (madvise(start, length, MADV_REMOVE) != 0)
        madvise(start, length, MADV_DONTNEED);
}

} // namespace

std::size_t release(void* data, std::size_t bytes) {
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    if (!data || bytes < page)
        return 0;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t end = (begin + bytes) / page * page;
    if (end <= first)
        return 0;
    // A page not resident reads as zeros already (or is swapped out, and
    // unknown): it is left alone, and not brought in by reading it.
    std::vector<unsigned char> resident((end - first) / page, 1);
    if (mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0)
        std::fill(resident.begin(), resident.end(), 1);
    std::size_t released = 0;
    std::uintptr_t run = 0; // start of the current run of blank pages
    const auto flush = [&](std::uintptr_t at) {
        if (run) {
            giveBack(reinterpret_cast<unsigned char*>(run), at - run);
            released += at - run;
            run = 0;
        }
    };
    for (std::uintptr_t at = first; at < end; at += page) {
        if ((resident[(at - first) / page] & 1) && isBlank(reinterpret_cast<const unsigned char*>(at), page)) {
            if (!run)
                run = at;
        } else {
            flush(at);
        }
    }
    flush(end);
    return released;
}

std::size_t releaseWindow(QWidget& window) {
    QBackingStore* store = window.backingStore();
    if (!store || !window.isVisible())
        return 0;
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return 0;
    const auto* image = static_cast<const QImage*>(device);
    if (image->isNull())
        return 0;
    // constBits: the store's image must not be copied here.
    return release(const_cast<uchar*>(image->constBits()), std::size_t(image->sizeInBytes()));
}

namespace {

class Releaser final : public QObject {
public:
    explicit Releaser(QWidget& window) : QObject(&window), window_(window) {
        quiet_.setSingleShot(true);
        quiet_.setInterval(quietMs);
        connect(&quiet_, &QTimer::timeout, this, [this] { releaseWindow(window_); });
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QRect painted = static_cast<QPaintEvent*>(event)->region().boundingRect();
            // Small repaints leave the blank rows as they were; a run of
            // large ones (an opening, a collapse) is waited out.
            if (qint64(painted.width()) * painted.height() * 4 >= qint64(window_.width()) * window_.height())
                quiet_.start();
        }
        return false;
    }

private:
    static constexpr int quietMs = 500;
    QWidget& window_;
    QTimer quiet_;
};

} // namespace

void keepReleased(QWidget& window) {
    new Releaser(window);
}

} // namespace blank_pages
