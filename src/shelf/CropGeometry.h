#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The crop rectangle's rules, in image pixels (origin top-left, y down, not
// rounded): the aspect presets, the canvas fit, moving, resizing by a corner,
// presets and reset.
class CropGeometry {
public:
    enum class Aspect { free, original, square, fourThree, threeTwo, wide, tall };
    enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

    static const QList<Aspect>& aspects();
    static QString label(Aspect aspect);
    static std::optional<Aspect> aspectFromLabel(const QString& label);
    static std::optional<double> ratio(Aspect aspect, const QSizeF& pixels);
    // Scale of the image in `available` view points; enlarges small images.
    static double fitScale(const QSizeF& available, const QSizeF& pixels);

    static constexpr double minSide = 16;

    QSizeF pixels;
    QRectF crop;
    Aspect aspect = Aspect::free;
    std::optional<QRectF> dragStart;

    // After a load: the whole image, free.
    void loaded(const QSizeF& size);
    void move(const QPointF& translation, double scale);
    void resize(Corner corner, const QPointF& translation, double scale);
    void endDrag() { dragStart.reset(); }
    void apply(Aspect preset);
    void reset();
    bool isUnchanged() const;
    // "W × H px", truncated.
    QString readout() const;

private:
    QRectF start();
};
