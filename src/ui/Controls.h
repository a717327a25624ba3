#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// A 0...1 value that eases towards its target with springQuick; the shared
// controls use it for hover and press so every dependent value eases.
class QuickValue : public QObject {
    Q_OBJECT
public:
    explicit QuickValue(QWidget* owner, double initial = 0.0);
    double value() const { return value_; }
    double target() const { return target_; }
    void setTarget(double target);
    // Jumps to the target without animating.
    void finish();

private:
    QWidget* owner_;
    QVariantAnimation* animation_;
    double value_;
    double target_;
};

// The shared press feedback of buttons: the label drawn unchanged, scaled to
// 0.88 about its centre while the button is held down and 1.0 otherwise,
// easing with springQuick on each flip. No background, tint or hover of its
// own.
class PressStyle : public QObject {
    Q_OBJECT
public:
    explicit PressStyle(QAbstractButton* button);
    static constexpr double pressedScale = 0.88;
    // The current scale, 1.0 ... 0.88.
    double scale() const;
    bool pressed() const;
    // Scales `painter` about the centre of `rect` by scale() × `extra`.
    void apply(QPainter& painter, const QRectF& rect, double extra = 1.0) const;

private:
    QAbstractButton* button_;
    QuickValue press_;
};

// Base of the shared buttons: hover flag eased with springQuick, PressStyle,
// and one call of `action` per click (a press released inside).
class PressButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressButton(std::function<void()> action, QWidget* parent = nullptr);
    bool hovered() const { return hovered_; }
    // 0 ... 1 easing towards hovered().
    double hoverAmount() const { return hover_.value(); }
    const PressStyle& pressStyle() const { return press_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void()> action_;
    bool hovered_ = false;
    QuickValue hover_;
    PressStyle press_;
};

// A round symbol button.
class IconButton : public PressButton {
    Q_OBJECT
public:
    IconButton(const QString& symbol, bool active, const QColor& tint, double size, const QString& help,
               double frame, std::function<void()> action, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    bool active() const { return active_; }
    QColor tint() const { return tint_; }
    double symbolSize() const { return size_; }
    double frame() const { return frame_; }
    void setSymbol(const QString& symbol);
    void setActive(bool active);
    void setTint(const QColor& tint);
    void setHelp(const QString& help);

    // The drawn values for the current hover and active state.
    QColor circleColor() const;
    QColor symbolColor() const;
    double drawScale() const; // hover scale × press scale

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString symbol_;
    bool active_;
    QColor tint_;
    double size_;
    double frame_;
};

// A selectable pill.
class Chip : public PressButton {
    Q_OBJECT
public:
    Chip(const QString& title, const std::optional<QString>& symbol, bool selected, const QColor& tint,
         std::function<void()> action, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool selected() const { return selected_; }
    void setTitle(const QString& title);
    void setSymbol(const std::optional<QString>& symbol);
    void setSelected(bool selected);
    void setTint(const QColor& tint);

    QColor contentColor() const;
    QColor fillColor() const;
    QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int fixedHeight = Theme::chip.height;
    static constexpr double sidePadding = Theme::chip.padding;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QString title_;
    std::optional<QString> symbol_;
    bool selected_;
    QColor tint_;
};

// A small upper-case caption.
class SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QString shownText() const { return text_.toUpper(); }
    void setText(const QString& text);
    static QFont font();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A framed panel: the shared card around one content widget, or, with a
// style of its own, the ground of children the caller lays out.
class Card : public QWidget {
    Q_OBJECT
public:
    Card(double padding, QWidget* content, QWidget* parent = nullptr);
    explicit Card(const Theme::CardStyle& style, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }
    const Theme::CardStyle& style() const { return style_; }
    static constexpr double cornerRadius = Theme::card.radius;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme::CardStyle style_;
    QPointer<QWidget> content_;
};

// A keyboard-key label.
class KeyCap : public QWidget {
    Q_OBJECT
public:
    explicit KeyCap(const QString& keys, QWidget* parent = nullptr);
    QString keys() const { return keys_; }
    void setKeys(const QString& keys);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString keys_;
};

// A circular progress indicator filling the largest circle that fits.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(double progress, const QColor& color, double lineWidth, QWidget* parent = nullptr);
    double progress() const { return progress_; }
    void setProgress(double progress);
    void setColor(const QColor& color);
    // `progress` limited to 0.001 ... 1: the share of the circle drawn.
    static double drawnFraction(double progress);
    // Draws the ring into `rect`; used by views that paint it themselves.
    static void paint(QPainter& painter, const QRectF& rect, double progress, const QColor& color,
                      double lineWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_;
    QColor color_;
    double lineWidth_;
};

// A pop-up menu drawn as its label alone: an optional dot, then the current
// choice. A click opens the menu that `build` makes, below the label.
class MenuButton : public QAbstractButton {
    Q_OBJECT
public:
    using Builder = std::function<QMenu*(QWidget* parent)>;
    explicit MenuButton(Builder build, QWidget* parent = nullptr);

    QString label() const { return text(); }
    void setLabel(const QString& label);
    std::optional<QColor> dot() const { return dot_; }
    void setDot(const std::optional<QColor>& dot);
    // The menu while it is open; it deletes itself when closed.
    QMenu* openMenu() const { return menu_; }
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QFont labelFont();

    static constexpr double dotSize = Theme::menuButton.dotSize;
    static constexpr double dotSpacing = Theme::menuButton.dotSpacing;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Builder build_;
    std::optional<QColor> dot_;
    QPointer<QMenu> menu_;
};

// A small on/off switch. A click flips it and emits clicked(bool);
// setChecked() from code emits nothing the page listens to.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {Theme::toggleSwitch.width, Theme::toggleSwitch.height}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The track's colour while on (the accent unless set).
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_ = Theme::accent;
};

// The colours of an accent pill: its content, its fill at rest and hovered,
// and its 1-point border (transparent for none).
struct PillColors {
    QColor content;
    QColor fill;
    QColor hoverFill;
    QColor border;
    // Everything in `accent`, at the pill style's opacities.
    static PillColors accent(const QColor& accent);
    // White at 60 % on a faint white capsule, without a border.
    static PillColors neutral();
};

// A small filled circle in one colour (a status light).
class Dot : public QWidget {
    Q_OBJECT
public:
    Dot(int diameter, const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The header's pills (focus, keep awake): a capsule of one or more clickable
// parts side by side, each a symbol, a text with an optional running number
// and an optional chevron, parted by a thin line in the border colour. A
// click on a part emits partClicked with its index.
class AccentPill : public QWidget {
    Q_OBJECT
public:
    struct Part {
        QString symbol; // none when empty
        QString text;   // none when empty
        QString number; // after the text, with tabular digits
        bool chevron = false;
        double chevronOpacity = 0.6;
        double leading = Theme::pill.padding;
        double trailing = Theme::pill.padding;
        QString toolTip;
        bool operator==(const Part&) const = default;
    };

    explicit AccentPill(QWidget* parent = nullptr);
    void setParts(const QList<Part>& parts);
    const QList<Part>& parts() const { return parts_; }
    void setColors(const PillColors& colors);
    const PillColors& colors() const { return colors_; }

    // The clickable rectangle of part `index`, in the pill's coordinates.
    QRectF partRect(int index) const;
    bool hovered() const { return hovered_; }
    QColor fillColor() const;
    QColor contentColor() const { return colors_.content; }
    QColor borderColor() const { return colors_.border; }
    static QFont labelFont();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void partClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double partWidth(const Part& part) const;
    int partAt(const QPointF& pos) const;

    QList<Part> parts_;
    PillColors colors_;
    QuickValue* hover_;
    bool hovered_ = false;
    int pressedPart_ = -1;
};

// A heading inside a menu (a disabled item, so it reads as a caption and
// keeps its whole text, which a section separator would clip).
QAction* addMenuHeading(QMenu* menu, const QString& title);

// `menu` popped up below `anchor`'s bottom-left corner offset by `x`; it
// deletes itself when closed.
void popupBelow(QMenu* menu, QWidget* anchor, double x = 0);

// `color` at `pressedDim` of its opacity while `down`.
QColor dimmedWhenDown(const QColor& color, bool down);

// A capsule filled with `fill` and a 1-point border drawn inside it in
// `border` (either may be transparent): the pills of the header and chips.
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border);

// A rounded rectangle of `radius` filled with `fill` and edged by a 1-point
// line drawn inside it in `border` (either may be transparent).
void paintRoundedPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                       const QColor& border);

// `color` with its alpha replaced by `opacity` (0...1).
QColor withOpacity(const QColor& color, double opacity);
// White at `opacity`.
QColor whiteAt(double opacity);
// Linear blend of two colours, a at 0 and b at 1.
QColor mixColor(const QColor& a, const QColor& b, double t);

// A scroll area that draws nothing of its own: no frame, no scroll bars
// (wheel and trackpad still scroll), no background, its content as wide as
// the area.
QScrollArea* quietScrollArea(QWidget* parent);

// `label` set to show plain text in `font` and `color`; returns it.
QLabel* styledLabel(QLabel* label, const QFont& font, const QColor& color);

// A small turning arc while something is on its way; it turns only while shown.
class Spinner : public QWidget {
public:
    Spinner(int size, const QColor& color, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QTimer timer_;
    int angle_ = 0;
};
