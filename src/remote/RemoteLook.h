#pragma once

#include "ui/Controls.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// Text and small pieces the Telegram section and the consent sheet share.
namespace remoteLook {

// White at `opacity`.
QColor white(double opacity);
// A label in the system font (monospaced when asked); `wraps` breaks it
// over as many lines as it needs.
QLabel* text(const QString& text, double size, QFont::Weight weight, const QColor& color, bool wraps = false,
             QWidget* parent = nullptr);
QLabel* mono(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr);
QFont monoFont(double size, QFont::Weight weight);

// A one-point line across, white at 6 %.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain text button: its title only, pressed with the shared style.
class TextButton : public PressButton {
    Q_OBJECT
public:
    TextButton(const QString& title, double size, QFont::Weight weight, const QColor& color,
               std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QColor color_;
};

// A title on a filled capsule, pressed with the shared style.
class CapsuleButton : public PressButton {
    Q_OBJECT
public:
    CapsuleButton(const QString& title, QFont::Weight weight, const QColor& textColor, const QColor& fill,
                  double padding, std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor fill() const { return fill_; }

    static constexpr int height = 32;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QColor text_;
    QColor fill_;
    double padding_;
};

} // namespace remoteLook
