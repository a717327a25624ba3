#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QVariantAnimation;

// The white light around the notch panel, just below it, that lights the
// face for a snap; for the photo it covers the whole screen as a flash.
// Click-through; made on the first show.
class RingLight : public QObject {
    Q_OBJECT
public:
    explicit RingLight(QObject* parent = nullptr);
    ~RingLight() override;

    // `screen`: the notch's screen; `around`: the expanded panel's size.
    void show(bool full, const QRectF& screen, const QSizeF& around);
    void hide();

    // Where the light goes: the whole screen for the flash; otherwise the
    // panel plus 520 wide and 200 high (at most the screen), centred at the top.
    static QRectF frameFor(bool full, const QRectF& screen, const QSizeF& around);

    QWidget* panel() const { return panel_; }
    bool shown() const;
    bool full() const { return full_; }

private:
    void fadeTo(double opacity, int ms);

    QPointer<QWidget> panel_;
    QVariantAnimation* fade_ = nullptr;
    bool full_ = false;
    bool hiding_ = false;
};
