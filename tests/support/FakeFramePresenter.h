#pragma once

#include "platform/FramePresenter.h"

#include <QImage>
#include <QList>
#include <QPoint>

class QWidget;

// Keeps every frame put; `refuse` plays a window the display cannot take
// frames for (the caller then repaints).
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
        return true;
    }

    bool refuse = false;
    QList<Put> puts;
};
