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

} // namespace remoteLook
