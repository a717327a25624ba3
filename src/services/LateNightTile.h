#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The late-night tile: the time tracked between 1 am and 5 am in the range
// and its share of all the range's time.
class LateNightTile : public QWidget {
    Q_OBJECT
public:
    LateNightTile(double seconds, double total, QWidget* parent = nullptr);

    void setFigures(double seconds, double total);
    double seconds() const { return seconds_; }
    double total() const { return total_; }
    // "2h 30m", "<1m", or "0h" with no late-night time.
    QString valueText() const;
    // "25%"; none unless both figures are above 0.
    std::optional<QString> shareText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double emblemWidth = 30;
    static constexpr double radius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double seconds_ = 0;
    double total_ = 0;
};
