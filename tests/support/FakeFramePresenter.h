#pragma once

#include "platform/FramePresenter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>

class QWidget;

// Keeps every frame put, and every frame shown from a kept one as a put of
// its image; `refuse` plays a window the display cannot take frames for (the
// caller then repaints).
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

    bool refuse = false;
    QList<Put> puts;
    // The frames kept now, how many were ever sent and how many shown.
    QHash<Kept, QImage> kept;
    int keptEver = 0;
    int shows = 0;

private:
    Kept lastKept = 0;
};
