#pragma once

#include <QImage>
#include <QWidget>

class SpringValue;

// The cover of the current track as a rounded square, cropped to fill it;
// a faint square with a note while there is none.
class Artwork : public QWidget {
    Q_OBJECT
public:
    Artwork(const QImage& image, double size, double radius, QWidget* parent = nullptr);
    void setImage(const QImage& image);
    QImage image() const { return image_; }
    double side() const { return size_; }
    // The part of the image the square shows: its centre, at the square's
    // proportions.
    static QRectF cropOf(const QSize& image);
    static void paint(QPainter& painter, const QRectF& rect, const QImage& image, double radius);

    // Paints `image` in `rect`; a new cover cross-fades from the last one on
    // springSnappy while `owner` is on screen.
    class Fade {
    public:
        explicit Fade(QWidget* owner);
        void paint(QPainter& painter, const QRectF& rect, const QImage& image, double radius);
        SpringValue* value() const { return value_; }

    private:
        SpringValue* value_;
        QImage shown_;
        QImage previous_;
        bool painted_ = false;
    };

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double size_;
    double radius_;
    Fade fade_{this};
};
