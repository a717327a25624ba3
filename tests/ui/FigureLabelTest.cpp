#include "ui/FigureLabel.h"
#include "support/WidgetTesting.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The last column of `image` holding ink brighter than the ground.
int lastInkColumn(const QImage& image) {
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > 128)
                return x;
    return -1;
}

} // namespace

// Times and percentages in the rounded face, whose "1" is far narrower than
// its "0": with the same number of digits the label keeps one width, and
// right-aligned a sign after the digits stands in the same column.
TEST(FigureLabel, TheSameCountOfDigitsTakesTheSameWidth) {
    const Theme::LabelStyle style{{26, QFont::DemiBold, Theme::Design::rounded}, Qt::white};
    const std::pair<const char*, const char*> pairs[] = {
        {"00:11", "00:40"}, {"-01:11", "-08:00"}, {"11%", "80%"}};
    for (const auto& [narrow, wide] : pairs) {
        SCOPED_TRACE(narrow);
        std::unique_ptr<QLabel> a(figureLabel(QString::fromLatin1(narrow), style));
        std::unique_ptr<QLabel> b(figureLabel(QString::fromLatin1(wide), style));
        EXPECT_EQ(a->sizeHint().width(), b->sizeHint().width());
        EXPECT_EQ(a->sizeHint(), a->minimumSizeHint());
        for (QLabel* l : {a.get(), b.get()}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setAutoFillBackground(true);
            QPalette p = l->palette();
            p.setColor(QPalette::Window, Qt::black);
            l->setPalette(p);
            l->resize(200, 40);
        }
        const QImage ia = a->grab().toImage();
        const QImage ib = b->grab().toImage();
        EXPECT_GT(lastInkColumn(ia), 180) << "drawn at the right edge";
        if (QString::fromLatin1(narrow).endsWith(u'%')) {
            EXPECT_NEAR(lastInkColumn(ia), lastInkColumn(ib), 1) << "the sign stands still";
        }
    }
}
