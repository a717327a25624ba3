#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The small painted pieces the Usage page is made of: the cards' captions,
// the figure blocks and the chart's legend items.

// An application's icon in `rect`; the generic application symbol where the
// icon theme has none.
void paintAppIcon(QPainter& painter, const QRectF& rect, const QIcon& icon);

// A symbol and an upper-cased caption: the heading of each card.
class CaptionLabel : public QWidget {
    Q_OBJECT
public:
    CaptionLabel(const QString& symbol, const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QString shownText() const { return text_.toUpper(); }
    void setText(const QString& text);
    static QFont font();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString text_;
};

// A titled figure: an upper-cased title over a value over an optional
// sub-line, left-aligned; texts too long for the block end in an ellipsis.
class StatBlock : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double titleSize;
        double titleTracking;
        double valueSize;
        double subSize;
        double spacing;
    };
    // The screen-time figures and the battery's metrics.
    static const Style stat;
    static const Style metric;

    StatBlock(const Style& style, const QString& title, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString value() const { return value_; }
    QColor valueColor() const { return valueColor_; }
    std::optional<QString> subLine() const { return subLine_; }
    QColor subColor() const { return subColor_; }
    bool hasIcon() const { return icon_.has_value(); }

    void setTitle(const QString& title);
    void setValue(const QString& value, const QColor& color);
    void setSubLine(const std::optional<QString>& text, const QColor& color);
    // An 18 × 18 application icon before the value; none shows no icon.
    void setIcon(const std::optional<QIcon>& icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QFont valueFont() const;
    QFont subFont() const;

    Style style_;
    QString title_;
    QString value_;
    QColor valueColor_;
    std::optional<QString> subLine_;
    QColor subColor_;
    std::optional<QIcon> icon_;
};

// A coloured dot, a title and a duration in the colour, with digits of equal
// width.
class DigitRoll;

class LegendItem : public QWidget {
    Q_OBJECT
public:
    LegendItem(const QColor& color, const QString& title, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString valueText() const { return value_; }
    // `roll`: the changed digits roll up on springSnappy (a new day chosen).
    void setSeconds(double seconds, bool roll = false);
    bool rolling() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QFont font();
    static QFont valueFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QString title_;
    QString value_;
    DigitRoll* roll_;
};
