/*
 * Checks what the convert-and-compress model proposes and says for a set of images, and how file
 * sizes and savings are worded. The model is filled directly: items go into its list, what is
 * known of a picture goes into a map under the item's id, and the proposed format is then copied
 * into the options. Titles, notes, size steps and estimates are read back from that state, with no
 * widget and no image file involved.
 */
#include "shelf/ImageToolsModel.h"

#include <gtest/gtest.h>

namespace {

ShelfItem item(const QString& path) {
    ShelfItem i;
    i.path = path;
    i.id = QUuid::createUuid();
    return i;
}

struct Panel {
    ImageToolsModel m;
    Panel() { m.writable = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp, ImageFormat::heic}; }
    // An image that can't be read is an item with no entry in infos, so passing nullopt leaves the
    // map without its id. The item is appended first because its fresh id is the key.
    void add(const QString& path, std::optional<ImageInfo> info) {
        m.items.append(item(path));
        if (info)
            m.infos.insert(m.items.last().id, *info);
    }
    // Call it after the items, and any change to writable, are in place: the proposal is worked
    // out from them and stored once as a plain value.
    void propose() { m.options.format = m.proposedFormat(); }
};

ImageInfo info(std::optional<ImageFormat> f, int w, int h, bool alpha = false, qint64 bytes = 1000) {
    return {w, h, alpha, f, bytes};
}

} // namespace

TEST(ImageToolsModel, ProposalsTitlesAndNotes) {
    {
        Panel p; // one PNG with transparency
        p.add("/a/logo.png", info(ImageFormat::png, 512, 512, true));
        p.propose();
        EXPECT_EQ(p.m.options.format, ImageFormat::heic);
        EXPECT_EQ(p.m.headerTitle(), "Convert & compress");
        EXPECT_EQ(p.m.buttonTitle(), "Convert to HEIC");
        p.m.options.format = ImageFormat::png;
        EXPECT_EQ(p.m.buttonTitle(), "Compress");
        p.m.options.format = ImageFormat::jpeg;
        EXPECT_TRUE(p.m.formatNoteWarns());
        EXPECT_EQ(p.m.formatNote(), "Works everywhere · transparent areas become white");
    }
    {
        Panel p; // two JPEGs and a PNG without alpha
        p.add("/a/1.jpg", info(ImageFormat::jpeg, 10, 10, false, 1'000'000));
        p.add("/a/2.jpg", info(ImageFormat::jpeg, 10, 10, false, 1'000'000));
        p.add("/a/3.png", info(ImageFormat::png, 10, 10, false, 300'000));
        p.propose();
        EXPECT_EQ(p.m.options.format, ImageFormat::jpeg);
        // 2 × 1,000,000 + 300,000 bytes is 2,300,000, shown in decimal megabytes; JPEG is named
        // once although two files have that format.
        EXPECT_EQ(p.m.description(), "JPEG, PNG · 2.3 MB");
        EXPECT_EQ(p.m.buttonTitle(), "Convert 3 to JPEG");
        EXPECT_EQ(p.m.headerTitle(), "Convert & compress 3 images");
    }
    {
        Panel p; // three HEICs
        for (int i = 0; i < 3; ++i)
            p.add("/a/" + QString::number(i) + ".heic", info(ImageFormat::heic, 10, 10));
        p.propose();
        EXPECT_EQ(p.m.buttonTitle(), "Compress 3");
        EXPECT_FALSE(p.m.changesFormat());
    }
    {
        Panel p; // mixed formats with alpha, and no HEIC encoder
        p.m.writable = {ImageFormat::jpeg, ImageFormat::png, ImageFormat::webp};
        p.add("/a/1.png", info(ImageFormat::png, 10, 10, true));
        p.add("/a/2.webp", info(ImageFormat::webp, 10, 10));
        p.propose();
        EXPECT_EQ(p.m.options.format, ImageFormat::png);
    }
    {
        Panel p; // one unreadable item
        p.add("/a/broken.png", std::nullopt);
        p.propose();
        EXPECT_EQ(p.m.options.format, ImageFormat::jpeg);
        EXPECT_EQ(p.m.buttonTitle(), "Convert to JPEG");
        EXPECT_EQ(p.m.originalChipTitle(), "Original");
        // With no known side there is nothing to compare with, so the whole list of steps is
        // offered.
        EXPECT_EQ(p.m.sizeOptions(), (QList<int>{3840, 2560, 1600, 1024}));
        EXPECT_EQ(p.m.description(), "");
    }
    EXPECT_EQ(ImageToolsModel::losslessNote(ImageFormat::png),
              "PNG is lossless, so quality doesn't apply. Shrink the size below to save space.");
}

TEST(ImageToolsModel, SizeChoicesBelowTheLargestSide) {
    const struct {
        int w, h;
        QString original;
        QList<int> sizes;
    } cases[] = {
        {1800, 1200, "Original · 1800px", {1600, 1024}},
        {2560, 100, "Original · 2560px", {1600, 1024}},
        {1000, 4032, "Original · 4032px", {3840, 2560, 1600, 1024}},
        {800, 600, "Original · 800px", {}},
    };
    for (const auto& c : cases) {
        Panel p;
        p.add("/a/x.jpg", info(ImageFormat::jpeg, c.w, c.h));
        // The larger of the two sides counts, and only steps strictly below it are offered: 1000 ×
        // 4032 gets all four, while 2560 × 100 starts at 1600 because 2560 would shrink nothing.
        EXPECT_EQ(p.m.originalChipTitle(), c.original);
        EXPECT_EQ(p.m.sizeOptions(), c.sizes);
    }
}

TEST(ImageToolsModel, QualityHintBands) {
    const struct {
        double q;
        const char* hint;
    } cases[] = {
        {0.1, "Smallest file, visible artifacts"},        {0.399, "Smallest file, visible artifacts"},
        {0.4, "Small file, fine for chat and previews"},  {0.65, "Balanced: looks the same, much smaller"},
        {0.72, "Balanced: looks the same, much smaller"}, {0.83, "High quality"},
        {0.94, "Maximum quality, biggest file"},          {1.0, "Maximum quality, biggest file"}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageToolsModel::qualityHint(c.q), c.hint) << c.q;
}

TEST(ImageToolsModel, EstimateSumsASampleAndScalesTheRest) {
    Panel three;
    for (int i = 0; i < 3; ++i)
        three.add("/a/x.jpg", info(ImageFormat::jpeg, 10, 10, false, 1000));
    EXPECT_EQ(three.m.extrapolate({100, 200, 300}), 600);

    // The six answers sum to 601, and the whole set has 18000 / 6000 = 3 times the bytes of the
    // sample, so 601 × 3 = 1803. The uneven sizes matter: scaling by count would give 601 × 10 /
    // 6, about 1002.
    Panel ten;
    for (int i = 0; i < 10; ++i)
        ten.add("/a/x.jpg", info(ImageFormat::jpeg, 10, 10, false, i < 6 ? 1000 : 3000));
    // The six sampled have 6000 bytes of the 18000 in all.
    EXPECT_EQ(ten.m.extrapolate({100, 100, 100, 100, 100, 101}), 1803);

    Panel unknown;
    for (int i = 0; i < 8; ++i)
        unknown.add("/a/x.jpg", std::nullopt);
    // Without any byte sizes there is no ratio to scale by, and the sum of the sample stands: 6 ×
    // 10 = 60, though there are eight items.
    EXPECT_EQ(unknown.m.extrapolate({10, 10, 10, 10, 10, 10}), 60);
}

TEST(SizeText, ChangeBadges) {
    const struct {
        double fraction;
        QString text;
    } cases[] = {{0.346, "\u221235%"}, {0.004, "\u22120%"}, {-0.12, "+12%"},
                 {-0.004, "\u22120%"}, {-0.005, "+1%"},     {0.125, "\u221213%"}};
    // Halves round away from zero: 0.125 is 12.5 percent and shows 13, −0.005 is half a percent
    // larger and shows +1. What rounds to zero takes the minus sign from either side.
    for (const auto& c : cases)
        EXPECT_EQ(SizeText::change(SizeText::percentSmaller(c.fraction)), c.text) << c.fraction;
    EXPECT_EQ(SizeText::bytes(1'200'000), "1.2 MB");
    // The file-size rule of every other page.
    EXPECT_EQ(SizeText::bytes(184'400), "184 KB");
}
