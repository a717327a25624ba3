#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class SpringValue;

// A thin bar showing a fraction; a drag reports the fraction under the
// pointer and, at its end, once more. It never changes its own value.
class MediaSlider : public QWidget {
    Q_OBJECT
public:
    MediaSlider(double value, const QColor& tint, std::function<void(double)> onDrag,
                std::function<void(double)> onCommit, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return value_; }
    void setTint(const QColor& tint);
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    bool active() const { return isEnabled() && (hover_ || dragging_); }
    // 7 while active, 4 otherwise, springing between them.
    double barHeight() const;
    // The width of the fill for a value across `width`.
    static double fillWidth(double value, double width, double barHeight);
    // The fraction at x across `width` (at least 1).
    static double fractionAt(double x, double width);

    QSize sizeHint() const override { return {120, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double value_;
    QColor tint_;
    std::function<void(double)> onDrag_;
    std::function<void(double)> onCommit_;
    double opacity_ = 1.0;
    bool hover_ = false;
    bool dragging_ = false;
    SpringValue* height_ = nullptr;
    void syncActive();
};
