#include "ui/DotMatrix.h"

#include "ui/Shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace DotMatrix {

QColor ledColor(const QString& name) {
    if (name == QLatin1StringView("red"))
        return QColor::fromRgbF(1.0f, 0.27f, 0.23f);
    if (name == QLatin1StringView("green"))
        return QColor::fromRgbF(0.3f, 0.9f, 0.4f);
    if (name == QLatin1StringView("cyan"))
        return QColor::fromRgbF(0.35f, 0.82f, 1.0f);
    if (name == QLatin1StringView("pink"))
        return QColor::fromRgbF(1.0f, 0.42f, 0.84f);
    if (name == QLatin1StringView("white"))
        return QColor::fromRgbF(0.95f, 0.95f, 0.95f);
    return QColor::fromRgbF(1.0f, 0.69f, 0.1f);
}

double speedOf(qint64 step) {
    static constexpr double speeds[] = {22, 40, 70};
    return speeds[std::clamp<qint64>(step, 0, 2)];
}

const QHash<char32_t, Glyph>& font() {
    static const QHash<char32_t, Glyph> table = {
        {0x0041, {" XXX ", "X   X", "X   X", "XXXXX", "X   X", "X   X", "X   X"}}, // A
        {0x0042, {"XXXX ", "X   X", "X   X", "XXXX ", "X   X", "X   X", "XXXX "}}, // B
        {0x0043, {" XXX ", "X   X", "X    ", "X    ", "X    ", "X   X", " XXX "}}, // C
        {0x0044, {"XXXX ", "X   X", "X   X", "X   X", "X   X", "X   X", "XXXX "}}, // D
        {0x0045, {"XXXXX", "X    ", "X    ", "XXXX ", "X    ", "X    ", "XXXXX"}}, // E
        {0x0046, {"XXXXX", "X    ", "X    ", "XXXX ", "X    ", "X    ", "X    "}}, // F
        {0x0047, {" XXX ", "X   X", "X    ", "X XXX", "X   X", "X   X", " XXXX"}}, // G
        {0x0048, {"X   X", "X   X", "X   X", "XXXXX", "X   X", "X   X", "X   X"}}, // H
        {0x0049, {"XXX", " X ", " X ", " X ", " X ", " X ", "XXX"}},               // I
        {0x004A, {"  XXX", "   X ", "   X ", "   X ", "   X ", "X  X ", " XX  "}}, // J
        {0x004B, {"X   X", "X  X ", "X X  ", "XX   ", "X X  ", "X  X ", "X   X"}}, // K
        {0x004C, {"X    ", "X    ", "X    ", "X    ", "X    ", "X    ", "XXXXX"}}, // L
        {0x004D, {"X   X", "XX XX", "X X X", "X X X", "X   X", "X   X", "X   X"}}, // M
        {0x004E, {"X   X", "X   X", "XX  X", "X X X", "X  XX", "X   X", "X   X"}}, // N
        {0x004F, {" XXX ", "X   X", "X   X", "X   X", "X   X", "X   X", " XXX "}}, // O
        {0x0050, {"XXXX ", "X   X", "X   X", "XXXX ", "X    ", "X    ", "X    "}}, // P
        {0x0051, {" XXX ", "X   X", "X   X", "X   X", "X X X", "X  X ", " XX X"}}, // Q
        {0x0052, {"XXXX ", "X   X", "X   X", "XXXX ", "X X  ", "X  X ", "X   X"}}, // R
        {0x0053, {" XXXX", "X    ", "X    ", " XXX ", "    X", "    X", "XXXX "}}, // S
        {0x0054, {"XXXXX", "  X  ", "  X  ", "  X  ", "  X  ", "  X  ", "  X  "}}, // T
        {0x0055, {"X   X", "X   X", "X   X", "X   X", "X   X", "X   X", " XXX "}}, // U
        {0x0056, {"X   X", "X   X", "X   X", "X   X", "X   X", " X X ", "  X  "}}, // V
        {0x0057, {"X   X", "X   X", "X   X", "X X X", "X X X", "X X X", " X X "}}, // W
        {0x0058, {"X   X", "X   X", " X X ", "  X  ", " X X ", "X   X", "X   X"}}, // X
        {0x0059, {"X   X", "X   X", " X X ", "  X  ", "  X  ", "  X  ", "  X  "}}, // Y
        {0x005A, {"XXXXX", "    X", "   X ", "  X  ", " X   ", "X    ", "XXXXX"}}, // Z
        {0x0030, {" XXX ", "X   X", "X  XX", "X X X", "XX  X", "X   X", " XXX "}}, // 0
        {0x0031, {" X ", "XX ", " X ", " X ", " X ", " X ", "XXX"}},               // 1
        {0x0032, {" XXX ", "X   X", "    X", "   X ", "  X  ", " X   ", "XXXXX"}}, // 2
        {0x0033, {"XXXXX", "   X ", "  X  ", "   X ", "    X", "X   X", " XXX "}}, // 3
        {0x0034, {"   X ", "  XX ", " X X ", "X  X ", "XXXXX", "   X ", "   X "}}, // 4
        {0x0035, {"XXXXX", "X    ", "XXXX ", "    X", "    X", "X   X", " XXX "}}, // 5
        {0x0036, {"  XX ", " X   ", "X    ", "XXXX ", "X   X", "X   X", " XXX "}}, // 6
        {0x0037, {"XXXXX", "    X", "   X ", "  X  ", " X   ", " X   ", " X   "}}, // 7
        {0x0038, {" XXX ", "X   X", "X   X", " XXX ", "X   X", "X   X", " XXX "}}, // 8
        {0x0039, {" XXX ", "X   X", "X   X", " XXXX", "    X", "   X ", " XX  "}}, // 9
        {0x0020, {"   ", "   ", "   ", "   ", "   ", "   ", "   "}},               // space
        {0x0021, {"X", "X", "X", "X", "X", " ", "X"}},                             // exclamation mark
        {0x003F, {" XXX ", "X   X", "    X", "   X ", "  X  ", "     ", "  X  "}}, // question mark
        {0x002E, {" ", " ", " ", " ", " ", " ", "X"}},                             // full stop
        {0x002C, {"  ", "  ", "  ", "  ", "  ", " X", "X "}},                      // comma
        {0x003A, {" ", "X", " ", " ", " ", "X", " "}},                             // colon
        {0x003B, {"  ", " X", "  ", "  ", " X", " X", "X "}},                      // semicolon
        {0x0027, {"X", "X", " ", " ", " ", " ", " "}},                             // apostrophe
        {0x0022, {"X X", "X X", "   ", "   ", "   ", "   ", "   "}},               // quotation mark
        {0x002D, {"    ", "    ", "    ", "XXXX", "    ", "    ", "    "}},        // hyphen-minus
        {0x002B, {"     ", "  X  ", "  X  ", "XXXXX", "  X  ", "  X  ", "     "}}, // plus sign
        {0x002F, {"    X", "   X ", "   X ", "  X  ", " X   ", " X   ", "X    "}}, // solidus
        {0x0028, {"  X", " X ", "X  ", "X  ", "X  ", " X ", "  X"}},               // left parenthesis
        {0x0029, {"X  ", " X ", "  X", "  X", "  X", " X ", "X  "}},               // right parenthesis
        {0x0026, {" XX  ", "X  X ", "X X  ", " X   ", "X X X", "X  X ", " XX X"}}, // ampersand
        {0x0040, {" XXX ", "X   X", "X XXX", "X X X", "X XXX", "X    ", " XXXX"}}, // commercial at
        {0x0023, {" X X ", " X X ", "XXXXX", " X X ", "XXXXX", " X X ", " X X "}}, // number sign
        {0x0025, {"XX   ", "XX  X", "   X ", "  X  ", " X   ", "X  XX", "   XX"}}, // percent sign
        {0x002A, {"     ", "X X X", " XXX ", "XXXXX", " XXX ", "X X X", "     "}}, // asterisk
        {0x003C, {"   X", "  X ", " X  ", "X   ", " X  ", "  X ", "   X"}},        // less-than sign
        {0x003E, {"X   ", " X  ", "  X ", "   X", "  X ", " X  ", "X   "}},        // greater-than sign
        {0x003D, {"    ", "    ", "XXXX", "    ", "XXXX", "    ", "    "}},        // equals sign
        {0x005F, {"     ", "     ", "     ", "     ", "     ", "     ", "XXXXX"}}, // low line
        {0x0024, {"  X  ", " XXXX", "X X  ", " XXX ", "  X X", "XXXX ", "  X  "}}, // dollar sign
        {0x2665, {"     ", " X X ", "XXXXX", "XXXXX", " XXX ", "  X  ", "     "}}, // black heart suit
    };
    return table;
}

namespace {

const Glyph* ownGlyph(const QString& character) {
    const QList<uint> codes = character.toUcs4();
    if (codes.size() != 1)
        return nullptr;
    const auto it = font().constFind(char32_t(codes.first()));
    return it == font().constEnd() ? nullptr : &*it;
}

} // namespace

const Glyph& glyphFor(const QString& character) {
    if (const Glyph* glyph = ownGlyph(character))
        return *glyph;
    // É is drawn as E: the character less its combining marks, when that is
    // one character the font has.
    QString base;
    for (const QChar c : character.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining &&
            c.category() != QChar::Mark_Enclosing)
            base += c;
    if (const Glyph* glyph = ownGlyph(base))
        return *glyph;
    return *ownGlyph(QStringLiteral("?"));
}

QList<QList<bool>> bitmap(const QString& text) {
    QString s = text.trimmed();
    s.replace(QChar(0x2014), u'-').replace(QChar(0x2013), u'-').replace(QChar(0x2019), u'\'');
    s.replace(QChar(0x201C), u'"').replace(QChar(0x201D), u'"');
    s = s.toUpper();
    if (s.isEmpty())
        return {};
    QList<QList<bool>> columns;
    const QList<bool> blank(9, false);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
    qsizetype from = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype to = graphemes.position();
        const Glyph& glyph = glyphFor(s.mid(from, to - from));
        from = to;
        const qsizetype width = glyph.first().size();
        for (qsizetype c = 0; c < width; ++c) {
            QList<bool> column(9, false);
            for (int r = 0; r < 7; ++r)
                column[r + 1] = glyph[r][c] == u'X';
            columns.append(column);
        }
        columns.append(blank);
    }
    for (int i = 0; i < 8; ++i)
        columns.append(blank);
    QList<QList<bool>> rows(9);
    for (int r = 0; r < 9; ++r) {
        rows[r].reserve(columns.size());
        for (const QList<bool>& column : columns)
            rows[r].append(column[r]);
    }
    return rows;
}

} // namespace DotMatrix

// MARK: the view

namespace {

// The glow of the lit dots, in points.
constexpr double glowRadius = 2.5;
constexpr double glowOpacity = 0.9;
constexpr double unlitAlpha = 0.1;
constexpr double dotShare = 0.74;

} // namespace

DotMatrixView::DotMatrixView(QWidget* parent) : QWidget(parent), ledColor_(DotMatrix::ledColor({})) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &DotMatrixView::advance);
}

void DotMatrixView::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    rebuild();
}

void DotMatrixView::setLedColor(const QColor& color) {
    ledColor_ = color;
    rebuild();
}

void DotMatrixView::setSpeed(double pointsPerSecond) {
    if (pointsPerSecond == speed_)
        return;
    speed_ = pointsPerSecond;
    rebuild();
}

void DotMatrixView::setOpacity(double opacity) {
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

void DotMatrixView::display(const QString& text, const QString& colorName, qint64 speedStep) {
    const QColor color = DotMatrix::ledColor(colorName);
    const double speed = DotMatrix::speedOf(speedStep);
    // Unrelated settings changes republish the same values; the sign keeps
    // scrolling through those.
    if (text == text_ && color == ledColor_ && speed == speed_)
        return;
    text_ = text;
    ledColor_ = color;
    speed_ = speed;
    rebuild();
}

double DotMatrixView::pitch() const {
    return height() / 9.0;
}

int DotMatrixView::columns() const {
    return height() > 0 ? int(std::ceil(width() / pitch())) : 0;
}

int DotMatrixView::stepsPerCycle() const {
    return columns() + bitmapWidth_ + 1;
}

double DotMatrixView::stepSeconds() const {
    return pitch() / std::max(speed_, 1.0);
}

double DotMatrixView::textX() const {
    return (columns() - step_) * pitch();
}

void DotMatrixView::advance() {
    if (bitmapWidth_ == 0)
        return;
    step_ = (step_ + 1) % stepsPerCycle();
    update();
}

void DotMatrixView::rebuild() {
    step_ = 0;
    bitmap_ = DotMatrix::bitmap(text_);
    bitmapWidth_ = bitmap_.isEmpty() ? 0 : int(bitmap_.first().size());
    grid_ = {};
    lit_ = {};
    if (width() > 0 && height() > 0) {
        const double p = pitch();
        const double dot = dotShare * p;
        const double inset = (p - dot) / 2;
        const double scale = devicePixelRatioF();
        QImage grid(QSize(int(std::ceil(width() * scale)), int(std::ceil(height() * scale))),
                    QImage::Format_ARGB32_Premultiplied);
        grid.setDevicePixelRatio(scale);
        grid.fill(Qt::transparent);
        {
            QPainterPath dots;
            for (int c = 0; c < columns(); ++c)
                for (int r = 0; r < 9; ++r)
                    dots.addEllipse(QRectF(inset + c * p, inset + r * p, dot, dot));
            QPainter painter(&grid);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor unlit = ledColor_;
            unlit.setAlphaF(float(unlitAlpha));
            painter.fillPath(dots, unlit);
        }
        grid_ = grid;
        if (bitmapWidth_ > 0) {
            QPainterPath dots;
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < bitmapWidth_; ++c)
                    if (bitmap_[r][c])
                        dots.addEllipse(QRectF(inset + c * p, inset + r * p, dot, dot));
            // The text is drawn once with its glow; a step only moves the image.
            const double margin = std::ceil(glowRadius * 2);
            QImage lit(QSize(int(std::ceil((p * bitmapWidth_ + 2 * margin) * scale)),
                             int(std::ceil((height() + 2 * margin) * scale))),
                       QImage::Format_ARGB32_Premultiplied);
            lit.setDevicePixelRatio(scale);
            lit.fill(Qt::transparent);
            QPainter painter(&lit);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(margin, margin);
            QColor glow = ledColor_;
            glow.setAlphaF(float(glowOpacity));
            QPointF origin;
            const QImage shadow = softShadowImage(dots, glow, glowRadius, scale, &origin);
            painter.drawImage(origin, shadow);
            painter.fillPath(dots, ledColor_);
            lit_ = lit;
        }
    }
    restartTimer();
    update();
}

void DotMatrixView::restartTimer() {
    timer_.stop();
    if (bitmapWidth_ == 0 || !isVisible() || height() <= 0)
        return;
    // Each step is held for its whole share, never less.
    timer_.start(std::max(1, int(std::ceil(stepSeconds() * 1000.0))));
}

void DotMatrixView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    if (!grid_.isNull())
        painter.drawImage(QPointF(0, 0), grid_);
    if (!lit_.isNull()) {
        const double margin = std::ceil(glowRadius * 2);
        painter.setClipRect(rect());
        painter.drawImage(QPointF(textX() - margin, -margin), lit_);
    }
}

void DotMatrixView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

void DotMatrixView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restartTimer();
}

void DotMatrixView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}
