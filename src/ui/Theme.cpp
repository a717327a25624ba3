/*
 * Turns the palette and the text styles into what Qt needs: fonts, mixed or translucent colours,
 * and one dark look for the widgets Qt draws itself. applyDarkStyle lays that look on the
 * application in layers: DarkStyle over Fusion, the palette, the font, then a style sheet whose
 * colours are written by rgba. setSliderFill overrides one rule of that sheet for a single slider.
 */
#include "ui/Theme.h"

#include "ui/ScrollArea.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace Theme {

QFont font(const TextStyle& style) {
    return Symbols::systemFont(style.size, style.weight, style.design == Design::rounded);
}

QColor grey(double level) {
    const float l = float(std::clamp(level, 0.0, 1.0));
    return QColor::fromRgbF(l, l, l);
}

// Without compositing the tint stays fully opaque and blurOffered has no effect. With it, the
// glass is 0.80 opaque where blur is offered and 0.96 where it is not.
QColor glassFill(bool blurOffered, bool composited) {
    QColor c = glassTint;
    if (composited)
        c.setAlphaF(float(blurOffered ? glassOpacity : unblurredGlassOpacity));
    return c;
}

// Mixes each channel by the opacity of `color`: white at 0.25 over black gives 0.25 in each. The
// opacity of `ground` is not read, and the result is opaque.
QColor opaqueOver(const QColor& color, const QColor& ground) {
    const double a = color.alphaF();
    const auto mix = [a](double over, double under) { return over * a + under * (1 - a); };
    return QColor::fromRgbF(float(mix(color.redF(), ground.redF())), float(mix(color.greenF(), ground.greenF())),
                            float(mix(color.blueF(), ground.blueF())));
}

// The channels are written as 0 to 255 but the opacity as a fraction with three decimals, so white
// at 0.12 becomes rgba(255, 255, 255, 0.120).
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

namespace {

QPalette darkPalette() {
    QPalette p;
    const QColor white(Qt::white);
    QColor placeholder = white;
    placeholder.setAlphaF(0.4f);
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, white);
    p.setColor(QPalette::Base, fieldGround);
    p.setColor(QPalette::AlternateBase, menuGround);
    p.setColor(QPalette::Text, white);
    p.setColor(QPalette::Button, menuGround);
    p.setColor(QPalette::ButtonText, white);
    p.setColor(QPalette::BrightText, white);
    p.setColor(QPalette::PlaceholderText, placeholder);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::ToolTipBase, menuGround);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, grey(0.30));
    p.setColor(QPalette::Midlight, grey(0.24));
    p.setColor(QPalette::Mid, grey(0.18));
    p.setColor(QPalette::Dark, grey(0.10));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, blue);
    // setColor without a group writes a role for all groups, so the disabled colours must come
    // after the calls above or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimText);
    return p;
}

// Only what Qt draws itself is named here: menus, tool tips, scroll bars,
// sliders, line fields and the spin and date fields with their calendar. The notch's own controls
// paint themselves and match no rule.
QString darkStyleSheet() {
    QColor border(Qt::white);
    border.setAlphaF(0.12f);
    QColor handle(Qt::white);
    handle.setAlphaF(0.28f);
    QColor handleHover(Qt::white);
    handleHover.setAlphaF(0.45f);
    QColor track(Qt::white);
    track.setAlphaF(0.14f);
    const QString g = rgba(menuGround);
    const QString b = rgba(border);
    // The arguments at the end fill the places by position: %1 menu ground, %2 text, %3 border, %4
    // highlight, %5 dim text, %6 handle, %7 hovered handle, %8 field ground, %9 track, %10 accent.
    // Add a new colour last, or the numbers in the rules shift.
    return QStringLiteral(
               "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
               " padding: 5px 0px; }"
               "QMenu::item { padding: 4px 22px 4px 14px; margin: 0px 5px; border-radius: 5px;"
               " background: transparent; }"
               "QMenu::item:selected { background: %4; color: white; }"
               "QMenu::item:disabled { color: %5; }"
               "QMenu::separator { height: 1px; background: %3; margin: 5px 10px; }"
               "QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
               " padding: 4px 7px; }"
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 0px; }"
               "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0px; }"
               "QScrollBar::handle { background: %6; border-radius: 3px; margin: 1px; }"
               "QScrollBar::handle:hover { background: %7; }"
               "QScrollBar::handle:vertical { min-height: 24px; }"
               "QScrollBar::handle:horizontal { min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"
               // A frameless field lies on the pill or card its page draws;
               // its own ground would show as a box of another shade inside.
               "QLineEdit[frame=\"false\"] { background: transparent; }"
               // The slider: a thin track filled in the accent up to a round
               // white knob.
               "QSlider:horizontal { min-height: 16px; }"
               "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %9; }"
               "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %10; }"
               "QSlider::add-page:horizontal { height: 4px; border-radius: 2px; background: %9; }"
               "QSlider::handle:horizontal { width: 14px; height: 14px; margin: -5px 0px; border-radius: 7px;"
               " background: white; }"
               "QSlider::handle:horizontal:pressed { background: %2; }"
               "QSlider::sub-page:horizontal:disabled { background: %6; }"
               "QAbstractSpinBox { background: %8; color: white; border: 1px solid %3; border-radius: 6px;"
               " padding: 1px 6px; selection-background-color: %4; selection-color: white; }"
               "QCalendarWidget QWidget { background: %1; color: %2; alternate-background-color: %1; }"
               "QCalendarWidget QAbstractItemView:enabled { selection-background-color: %4;"
               " selection-color: white; }"
               "QCalendarWidget QAbstractItemView:disabled { color: %5; }"
               "QCalendarWidget QToolButton { background: transparent; color: %2; border: none;"
               " padding: 2px 6px; }")
        .arg(g, rgba(text), b, rgba(highlight), rgba(dimText), rgba(handle), rgba(handleHover),
             rgba(fieldGround), rgba(track), rgba(accent));
}

} // namespace

namespace {

// Fusion with the few indicators a style sheet cannot draw: a spin field's
// steps as light chevrons (Fusion's dark ones vanish into the dark ground,
// leaving two black squares).
class DarkStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Plus and minus share the chevrons of up and down, so a spin field looks the same with
        // either kind of button symbol.
        if (element != PE_IndicatorSpinUp && element != PE_IndicatorSpinDown &&
            element != PE_IndicatorSpinPlus && element != PE_IndicatorSpinMinus) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool up = element == PE_IndicatorSpinUp || element == PE_IndicatorSpinPlus;
        // A step is drawn as enabled only with State_Enabled set and State_Off clear; otherwise it
        // gets 0.28 and hovering changes nothing.
        const bool enabled = (option->state & State_Enabled) && !(option->state & State_Off);
        QColor ink(Qt::white);
        ink.setAlphaF(enabled ? ((option->state & State_MouseOver) ? 0.95f : 0.75f) : 0.28f);
        const QPointF m = QRectF(option->rect).center();
        const double halfWidth = 3.0;
        const double halfHeight = 1.75;
        // y grows downwards, so an up chevron has a negative tip: around a centre at y 10 its ends
        // lie at 11.75 and its point at 8.25. Down mirrors this.
        const double tip = up ? -halfHeight : halfHeight;
        QPainterPath chevron;
        chevron.moveTo(m.x() - halfWidth, m.y() - tip);
        chevron.lineTo(m.x(), m.y() + tip);
        chevron.lineTo(m.x() + halfWidth, m.y() - tip);
        // The painter is the caller's, so the pen, brush and render hint set here must be undone
        // by restore().
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(ink, 1.4);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(chevron);
        painter->restore();
    }
};

} // namespace

// DarkStyle takes ownership of the Fusion style, and the application of DarkStyle, so neither is
// deleted here. If Fusion cannot be created the current style stays, and the rest still applies.
// The style goes before the palette because switching styles may reset the application's palette.
void applyDarkStyle(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new DarkStyle(fusion));
    app.setPalette(darkPalette());
    // Inter for every text; emoji in user text come from the colour emoji
    // font instead of showing as boxes.
    QFont font = app.font();
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Color Emoji")});
    app.setFont(font);
    app.setStyleSheet(darkStyleSheet());
    clearScrollContents(app);
}

// A sheet set on the widget wins over the application's, so this rule replaces the accent while
// the groove and knob rules still come from there. It also replaces any sheet the slider had
// before.
void setSliderFill(QSlider& slider, const QColor& fill) {
    slider.setStyleSheet(
        QStringLiteral("QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %1; }")
            .arg(rgba(fill)));
}

} // namespace Theme
