#include "platform/BlankPages.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/WidgetTesting.h"
#include "support/X11Client.h"

namespace {

const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));

bool resident(const unsigned char* at) {
    unsigned char state = 0;
    return mincore(const_cast<unsigned char*>(at), page, &state) == 0 && (state & 1);
}

// Eight pages, each either blank or holding one byte (`mark` its offset).
struct Pages {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    int fd = -1;

    Pages(bool shared, const std::vector<long>& marks) : size(marks.size() * page) {
        if (shared) {
            fd = memfd_create("blank-pages-test", 0);
            EXPECT_EQ(ftruncate(fd, off_t(size)), 0);
            data = static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        } else {
            data = static_cast<unsigned char*>(
                mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        }
        for (std::size_t i = 0; i < marks.size(); ++i) {
            std::memset(data + i * page, 0, page); // every page resident
            if (marks[i] >= 0)
                data[i * page + std::size_t(marks[i])] = 0x5a;
        }
    }
    ~Pages() {
        munmap(data, size);
        if (fd >= 0)
            close(fd);
    }
};

TEST(BlankPages, GivesBackOnlyWholePagesOfZeros) {
    const long last = long(page) - 1;
    const std::vector<long> marks{-1, last, -1, -1, -1, 0, -1, -1};
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared memory" : "private memory");
        Pages pages(shared, marks);
        const std::vector<unsigned char> before(pages.data, pages.data + pages.size);
        EXPECT_EQ(blank_pages::release(pages.data, pages.size), 6 * page);
        for (std::size_t i = 0; i < marks.size(); ++i)
            EXPECT_EQ(resident(pages.data + i * page), marks[i] >= 0) << "page " << i;
        // What was there reads back unchanged.
        EXPECT_EQ(std::memcmp(before.data(), pages.data, pages.size), 0);
        EXPECT_EQ(pages.data[page + std::size_t(last)], 0x5a);
        EXPECT_EQ(pages.data[5 * page], 0x5a);
    }
}

TEST(BlankPages, SharedMemoryIsFreedForEveryoneWhoMapsIt) {
    Pages pages(true, {-1, -1, 7, -1});
    // Another process's view of it, as the X server has of a window's store.
    auto* other = static_cast<unsigned char*>(mmap(nullptr, pages.size, PROT_READ, MAP_SHARED, pages.fd, 0));
    ASSERT_NE(other, MAP_FAILED);
    struct stat before {};
    fstat(pages.fd, &before);
    EXPECT_EQ(blank_pages::release(pages.data, pages.size), 3 * page);
    struct stat after {};
    fstat(pages.fd, &after);
    EXPECT_LT(after.st_blocks, before.st_blocks);
    EXPECT_EQ(other[2 * page + 7], 0x5a);
    EXPECT_EQ(other[0], 0);
    EXPECT_EQ(other[3 * page + 100], 0);
    munmap(other, pages.size);
}

TEST(BlankPages, KeepsThePartPagesAtTheEndsOfARange) {
    Pages pages(false, {-1, -1, -1, -1});
    // From inside the first page to inside the last: only the two between.
    EXPECT_EQ(blank_pages::release(pages.data + 100, 3 * page), 2 * page);
    EXPECT_TRUE(resident(pages.data));
    EXPECT_FALSE(resident(pages.data + page));
    EXPECT_FALSE(resident(pages.data + 2 * page));
    EXPECT_TRUE(resident(pages.data + 3 * page));
    EXPECT_EQ(blank_pages::release(pages.data + 1, page), 0u);
    EXPECT_EQ(blank_pages::release(nullptr, 4 * page), 0u);
}

// A translucent window that draws a strip at its top, as the notch does.
class Strip : public QWidget {
public:
    Strip() {
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::FramelessWindowHint);
        resize(600, 400);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(QRect(200, 0, 200, 20), QColor(0xff336699));
    }
};

QImage storeImage(QWidget& window) {
    QPaintDevice* device = window.backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<QImage*>(device)->copy();
}

TEST(BlankPages, AWindowsStoreKeepsWhatItDrew) {
    Strip strip;
    EXPECT_EQ(blank_pages::releaseWindow(strip), 0u) << "not shown: no store";
    strip.show();
    ASSERT_TRUE(widgettest::spinUntil([&] { return strip.paints > 0; }));
    const QImage before = storeImage(strip);
    ASSERT_FALSE(before.isNull());
    const std::size_t released = blank_pages::releaseWindow(strip);
    // The rows below the strip: nearly the whole store.
    EXPECT_GE(released, std::size_t(before.sizeInBytes()) * 9 / 10);
    EXPECT_EQ(storeImage(strip), before);
    // A later paint of a blank part finds it transparent.
    strip.repaint(QRect(0, 300, 600, 50));
    EXPECT_EQ(storeImage(strip), before);
}

std::size_t residentBytes(QWidget& window) {
    QPaintDevice* device = window.backingStore()->paintDevice();
    const auto* image = static_cast<const QImage*>(device);
    const auto begin = reinterpret_cast<std::uintptr_t>(image->constBits());
    const std::uintptr_t first = begin / page * page;
    const std::uintptr_t end = (begin + std::size_t(image->sizeInBytes()) + page - 1) / page * page;
    std::vector<unsigned char> states((end - first) / page);
    mincore(reinterpret_cast<void*>(first), end - first, states.data());
    return std::size_t(std::count_if(states.begin(), states.end(), [](unsigned char s) { return s & 1; })) * page;
}

TEST(BlankPages, AKeptWindowGivesBackItsBlankPartAfterALargePaint) {
    Strip strip;
    blank_pages::keepReleased(strip);
    strip.show();
    ASSERT_TRUE(widgettest::spinUntil([&] { return strip.paints > 0; }));
    const QImage drawn = storeImage(strip);
    const std::size_t whole = std::size_t(drawn.sizeInBytes());
    ASSERT_TRUE(widgettest::spinUntil([&] { return residentBytes(strip) < whole / 10; }));
    EXPECT_EQ(storeImage(strip), drawn);
    // Painting it all again brings the pages in, and they go again.
    strip.repaint();
    EXPECT_GT(residentBytes(strip), whole / 2);
    ASSERT_TRUE(widgettest::spinUntil([&] { return residentBytes(strip) < whole / 10; }));
    EXPECT_EQ(storeImage(strip), drawn);
}

class X11BlankPages : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay())
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
    }
    unsigned long pixel(const QWidget& window, int px, int py) const {
        XImage* image = XGetImage(x.display, Window(window.winId()), px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xdeadbeef;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return value;
    }
    X11Client x;
};

// The store is shared with the X server: what the server shows stays, and a
// part of the window flushed again from the blank pages is transparent.
TEST_F(X11BlankPages, TheServerShowsTheSameWindow) {
    Strip strip;
    strip.show();
    ASSERT_TRUE(widgettest::spinUntil([&] { return strip.paints > 0 && pixel(strip, 300, 10) == 0xff336699UL; }));
    EXPECT_GT(blank_pages::releaseWindow(strip), 0u);
    strip.repaint(QRect(0, 200, 600, 100));
    strip.repaint(QRect(250, 5, 20, 5));
    XSync(x.display, False);
    EXPECT_EQ(pixel(strip, 300, 10), 0xff336699UL);
    EXPECT_EQ(pixel(strip, 260, 7), 0xff336699UL);
    EXPECT_EQ(pixel(strip, 300, 250) & 0xff000000UL, 0UL);
}

} // namespace
