#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// The LED sign's vocabulary: colour names, speed steps and the 7-row bitmap
// font that turns text into dots.
namespace DotMatrix {

// "red", "green", "cyan", "pink", "white"; any other name is amber.
QColor ledColor(const QString& name);
// Points per second of a speed step (0 slow, 1 normal, 2 fast; clamped).
double speedOf(qint64 step);

// One glyph: 7 rows top first, "X" lit, all of one width (1 to 5).
using Glyph = QStringList;
// The 61 glyphs, keyed by their character.
const QHash<char32_t, Glyph>& font();
// The glyph a character is drawn with: its own, else that of its base letter
// without diacritical marks, else the question mark's.
const Glyph& glyphFor(const QString& character);

// The text as 9 rows of equal length (row 0 at the top); no rows for a text
// that is blank after trimming.
QList<QList<bool>> bitmap(const QString& text);

} // namespace DotMatrix

// One line of text drawn as an LED sign: a grid of round dots nine rows high,
// the text's dots lit with a soft glow, entering at the right edge and moving
// left one dot column per step, over and over. Its step timer runs only while
// the view is shown.
class DotMatrixView : public QWidget {
    Q_OBJECT
public:
    explicit DotMatrixView(QWidget* parent = nullptr);

    QString text() const { return text_; }
    QColor ledColor() const { return ledColor_; }
    double speed() const { return speed_; }
    // A different text or speed, and every colour assignment, restart the
    // scroll from the right edge.
    void setText(const QString& text);
    void setLedColor(const QColor& color);
    void setSpeed(double pointsPerSecond);
    // The whole display drawn at this opacity (the page's placeholder).
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    // Name and step as the settings hold them.
    void display(const QString& text, const QString& colorName, qint64 speedStep);

    // The layout of the current size: dot pitch, dot columns, the text's
    // width in columns.
    double pitch() const;
    int columns() const;
    int textColumns() const { return bitmapWidth_; }
    // The scroll: the step now (0 puts the text just beyond the right edge),
    // the steps of one cycle, the seconds each step is held.
    int step() const { return step_; }
    int stepsPerCycle() const;
    double stepSeconds() const;
    // The text's left edge, in points from the view's left.
    double textX() const;
    bool running() const { return timer_.isActive(); }

    // One step of the scroll; the timer calls it.
    void advance();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void restartTimer();

    QString text_;
    QColor ledColor_;
    double speed_ = 40;
    double opacity_ = 1.0;
    QList<QList<bool>> bitmap_;
    int bitmapWidth_ = 0;
    int step_ = 0;
    QImage grid_;
    QImage lit_;
    QTimer timer_;
};
