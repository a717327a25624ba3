#pragma once

#include "platform/FramePresenter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>

#include <vector>

class QWidget;

// Keeps every frame put, and every frame shown from a kept one or composed
// from kept images as a put of its image (blended by the toolkit's painter);
// `refuse` plays a window the display cannot take frames for (the caller then
// repaints), `canCompose` false a display without compositing.
class FakeFramePresenter final : public FramePresenter {
public:
    struct Put {
        QWidget* widget = nullptr;
        QImage image;
        QPoint at;
    };

    bool present(QWidget& widget, const QImage& image, QPoint devicePos) override {
        if (refuse)
            return false;
        puts.append({&widget, image.copy(), devicePos});
        ++presents;
        return true;
    }

    Kept keep(QWidget&, const QImage& image) override {
        if (refuse)
            return 0;
        kept.insert(++lastKept, image.copy());
        ++keptEver;
        return lastKept;
    }
    bool show(QWidget& widget, Kept frame, QPoint devicePos) override {
        if (refuse || !kept.contains(frame))
            return false;
        puts.append({&widget, kept.value(frame), devicePos});
        ++shows;
        return true;
    }
    void release(Kept frame) override { kept.remove(frame); }

    bool composes(QWidget&) override { return !refuse && canCompose; }
    bool compose(QWidget& widget, QSize size, std::span<const Layer> layers, QPoint devicePos) override {
        if (refuse || !canCompose || size.isEmpty())
            return false;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        for (const Layer& layer : layers) {
            if (!kept.contains(layer.image))
                return false;
            QImage part = kept.value(layer.image);
            part.setDevicePixelRatio(1);
            painter.setOpacity(layer.opacity);
            painter.drawImage(layer.at, part);
        }
        painter.end();
        puts.append({&widget, image, devicePos});
        lastLayers.assign(layers.begin(), layers.end());
        ++composed;
        return true;
    }

    bool refuse = false;
    bool canCompose = true;
    QList<Put> puts;
    // The frames kept now, how many were ever sent, and how many frames
    // went out as pixels and from kept ones.
    QHash<Kept, QImage> kept;
    int keptEver = 0;
    int presents = 0;
    int shows = 0;
    int composed = 0;
    // The layers of the last frame composed.
    std::vector<Layer> lastLayers;

private:
    Kept lastKept = 0;
};
