// Makes the program's icon at build time: the mascot's head, drawn by the
// mascot's own code, as a scalable SVG and as PNGs of the usual theme sizes.
// Usage: MakeIcon OUTPUT_FOLDER; writes tallyo.svg and tallyo-N.png.

#include "mascot/JorvCharacter.h"
#include "mascot/JorvCoat.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cstdio>

namespace {

constexpr int pngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// A moment of the animation clock with the eyes open and the ears still.
constexpr double restingTime = 2.0;

void drawHead(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    JorvCharacter::drawHead(p, JorvMood::peeking, JorvCoat::named(QStringLiteral("tabby")), false, restingTime,
                            0, 0);
}

// The head's painted extent in its own units, measured on a large rendering,
// so whiskers and ear tips fit whatever the drawing reaches.
QRectF paintedExtent() {
    constexpr int side = 1024;
    constexpr double reach = 16; // units either side of the head's centre
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.translate(side / 2.0, side / 2.0);
        p.scale(side / (2 * reach), side / (2 * reach));
        drawHead(p);
    }
    int left = side, top = side, right = -1, bottom = -1;
    for (int y = 0; y < side; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            if (qAlpha(line[x]) < 8)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const double unit = 2 * reach / side;
    return QRectF(left * unit - reach, top * unit - reach, (right - left + 1) * unit, (bottom - top + 1) * unit);
}

// Maps the head into a square of `side` pixels with a small margin, centred.
void fit(QPainter& p, const QRectF& extent, double side) {
    const double margin = side / 32;
    const double scale = (side - 2 * margin) / std::max(extent.width(), extent.height());
    p.translate(side / 2, side / 2);
    p.scale(scale, scale);
    p.translate(-extent.center());
}

bool write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "MakeIcon: cannot make %s\n", argv[1]);
        return 1;
    }
    const QRectF extent = paintedExtent();

    constexpr int svgSide = 256;
    QBuffer svg;
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(QSize(svgSide, svgSide));
        generator.setViewBox(QRect(0, 0, svgSide, svgSide));
        generator.setTitle(QStringLiteral("tallyo"));
        QPainter p(&generator);
        fit(p, extent, svgSide);
        drawHead(p);
    }
    if (!write(out.filePath(QStringLiteral("tallyo.svg")), svg.data())) {
        std::fprintf(stderr, "MakeIcon: cannot write the SVG\n");
        return 1;
    }

    for (const int side : pngSizes) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            fit(p, extent, side);
            drawHead(p);
        }
        const QString path = out.filePath(QStringLiteral("tallyo-%1.png").arg(side));
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "MakeIcon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
