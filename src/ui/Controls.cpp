#include "ui/Controls.h"

#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

QColor withOpacity(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QColor whiteAt(double opacity) {
    return withOpacity(Qt::white, opacity);
}

QColor mixColor(const QColor& a, const QColor& b, double t) {
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    QColor c;
    c.setRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
              lerp(a.alphaF(), b.alphaF()));
    return c;
}

// ---- QuickValue

QuickValue::QuickValue(QWidget* owner, double initial)
    : QObject(owner), owner_(owner), animation_(new QVariantAnimation(this)), value_(initial),
      target_(initial) {
    applySpringQuick(animation_);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        value_ = v.toDouble();
        owner_->update();
    });
}

void QuickValue::setTarget(double target) {
    if (target == target_)
        return;
    target_ = target;
    animation_->stop();
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->start();
}

void QuickValue::finish() {
    animation_->stop();
    value_ = target_;
    owner_->update();
}

// ---- PressStyle

PressStyle::PressStyle(QAbstractButton* button) : QObject(button), button_(button), press_(button, 0.0) {
    connect(button, &QAbstractButton::pressed, this, [this] { press_.setTarget(1.0); });
    connect(button, &QAbstractButton::released, this, [this] { press_.setTarget(0.0); });
}

double PressStyle::scale() const {
    return 1.0 + (pressedScale - 1.0) * press_.value();
}

bool PressStyle::pressed() const {
    return button_->isDown();
}

void PressStyle::apply(QPainter& painter, const QRectF& rect, double extra) const {
    const double s = scale() * extra;
    const QPointF c = rect.center();
    painter.translate(c);
    painter.scale(s, s);
    painter.translate(-c);
}

// ---- PressButton

PressButton::PressButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)), hover_(this, 0.0), press_(this) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
}

void PressButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    hover_.setTarget(1.0);
    QAbstractButton::enterEvent(event);
}

void PressButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    hover_.setTarget(0.0);
    QAbstractButton::leaveEvent(event);
}

void PressButton::hideEvent(QHideEvent* event) {
    hovered_ = false;
    hover_.setTarget(0.0);
    hover_.finish();
    QAbstractButton::hideEvent(event);
}

// ---- IconButton

IconButton::IconButton(const QString& symbol, bool active, const QColor& tint, double size,
                       const QString& help, double frame, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), symbol_(symbol), active_(active), tint_(tint), size_(size),
      frame_(frame) {
    setToolTip(help);
    const int side = int(std::ceil(frame));
    setFixedSize(side, side);
}

void IconButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}
void IconButton::setActive(bool active) {
    active_ = active;
    update();
}
void IconButton::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}
void IconButton::setHelp(const QString& help) {
    setToolTip(help);
}

QColor IconButton::circleColor() const {
    if (active_)
        return whiteAt(0.15);
    return whiteAt(0.09 * hoverAmount());
}

QColor IconButton::symbolColor() const {
    if (active_)
        return tint_;
    return whiteAt(0.55 + (0.95 - 0.55) * hoverAmount());
}

double IconButton::drawScale() const {
    return (1.0 + 0.08 * hoverAmount()) * pressStyle().scale();
}

QSize IconButton::sizeHint() const {
    const int side = int(std::ceil(frame_));
    return {side, side};
}

bool IconButton::hitButton(const QPoint& pos) const {
    const QPointF c(width() / 2.0, height() / 2.0);
    const QPointF d = QPointF(pos) - c;
    return std::hypot(d.x(), d.y()) <= frame_ / 2.0;
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square((width() - frame_) / 2, (height() - frame_) / 2, frame_, frame_);
    pressStyle().apply(p, square, 1.0 + 0.08 * hoverAmount());
    const QColor circle = circleColor();
    if (circle.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(circle);
        p.drawEllipse(square);
    }
    Symbols::draw(p, square, symbol_, size_, QFont::DemiBold, symbolColor());
}

// ---- Chip

namespace {
constexpr double chipSpacing = Theme::chip.spacing;
constexpr double chipSymbolSize = Theme::chip.symbolSize;

QFont chipFont() {
    return Symbols::systemFont(Theme::chip.fontSize, QFont::Medium);
}

} // namespace

void paintRoundedPanel(QPainter& p, const QRectF& rect, double radius, const QColor& fill,
                       const QColor& border) {
    p.save();
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect, radius, radius);
    }
    if (border.alpha() > 0) {
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner, std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
    }
    p.restore();
}

void paintCapsule(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& border) {
    paintRoundedPanel(p, rect, rect.height() / 2, fill, border);
}

Chip::Chip(const QString& title, const std::optional<QString>& symbol, bool selected, const QColor& tint,
           std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), title_(title), symbol_(symbol), selected_(selected),
      tint_(tint) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void Chip::setTitle(const QString& title) {
    title_ = title;
    setFixedSize(sizeHint());
    update();
}
void Chip::setSymbol(const std::optional<QString>& symbol) {
    symbol_ = symbol;
    setFixedSize(sizeHint());
    update();
}
void Chip::setSelected(bool selected) {
    selected_ = selected;
    update();
}
void Chip::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

QColor Chip::contentColor() const {
    if (selected_)
        return tint_;
    return whiteAt(0.60 + 0.30 * hoverAmount());
}
QColor Chip::fillColor() const {
    if (selected_)
        return withOpacity(tint_, 0.20);
    return whiteAt(0.05 + 0.05 * hoverAmount());
}
QColor Chip::borderColor() const {
    if (selected_)
        return withOpacity(tint_, 0.35);
    return Qt::transparent;
}

QSize Chip::sizeHint() const {
    double w = 2 * sidePadding + QFontMetricsF(chipFont()).horizontalAdvance(title_);
    if (symbol_)
        w += Symbols::sizeOf(*symbol_, chipSymbolSize).width() + chipSpacing;
    return {int(std::ceil(w)), fixedHeight};
}

bool Chip::hitButton(const QPoint& pos) const {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), fixedHeight / 2.0, fixedHeight / 2.0);
    return capsule.contains(QPointF(pos));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    pressStyle().apply(p, r);
    paintCapsule(p, r, fillColor(), borderColor());
    const QColor content = contentColor();
    double x = sidePadding;
    if (symbol_) {
        const double side = Symbols::sizeOf(*symbol_, chipSymbolSize).width();
        Symbols::draw(p, QRectF(x, 0, side, r.height()), *symbol_, chipSymbolSize, QFont::Bold, content);
        x += side + chipSpacing;
    }
    p.setFont(chipFont());
    p.setPen(content);
    p.drawText(QRectF(x, 0, r.width() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
}

// ---- SectionLabel

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont SectionLabel::font() {
    QFont f = Symbols::systemFont(10, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.3);
    return f;
}

void SectionLabel::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

QSize SectionLabel::sizeHint() const {
    const QFontMetricsF m(font());
    return {int(std::ceil(m.horizontalAdvance(shownText()))), int(std::ceil(m.height()))};
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(whiteAt(0.38));
    p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// ---- Card

Card::Card(double padding, QWidget* content, QWidget* parent)
    : QWidget(parent), style_(Theme::card), content_(content) {
    auto* layout = new QHBoxLayout(this);
    const int m = int(std::lround(padding));
    layout->setContentsMargins(m, m, m, m);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

Card::Card(const Theme::CardStyle& style, QWidget* parent) : QWidget(parent), style_(style) {}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, QRectF(rect()), style_.radius, whiteAt(style_.fillOpacity),
                      whiteAt(style_.borderOpacity));
}

// ---- KeyCap

namespace {
QFont keyCapFont() {
    return Symbols::systemFont(11, QFont::Medium, true);
}
} // namespace

KeyCap::KeyCap(const QString& keys, QWidget* parent) : QWidget(parent), keys_(keys) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCap::setKeys(const QString& keys) {
    keys_ = keys;
    updateGeometry();
    update();
}

QSize KeyCap::sizeHint() const {
    return {int(std::ceil(14 + QFontMetricsF(keyCapFont()).horizontalAdvance(keys_))), 20};
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(0.08));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setFont(keyCapFont());
    p.setPen(whiteAt(0.75));
    p.drawText(QRectF(rect()).adjusted(7, 0, -7, 0), Qt::AlignCenter, keys_);
}

// ---- ProgressRing

ProgressRing::ProgressRing(double progress, const QColor& color, double lineWidth, QWidget* parent)
    : QWidget(parent), progress_(progress), color_(color), lineWidth_(lineWidth) {}

void ProgressRing::setProgress(double progress) {
    progress_ = progress;
    update();
}

void ProgressRing::setColor(const QColor& color) {
    color_ = color;
    update();
}

double ProgressRing::drawnFraction(double progress) {
    if (std::isnan(progress))
        return 0.001;
    return std::clamp(progress, 0.001, 1.0);
}

void ProgressRing::paint(QPainter& p, const QRectF& rect, double progress, const QColor& color,
                         double lineWidth) {
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    // The line is centred on the circle that fits the given space.
    const QRectF circle(rect.center().x() - side / 2 + lineWidth / 2,
                        rect.center().y() - side / 2 + lineWidth / 2, side - lineWidth, side - lineWidth);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    QPen track(withOpacity(color, 0.22 * color.alphaF()), lineWidth);
    track.setCapStyle(Qt::FlatCap);
    p.setPen(track);
    p.drawEllipse(circle);
    QPen arc(color, lineWidth);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt angles run counter-clockwise from 3 o'clock in 1/16 degrees: start
    // at 12 o'clock and sweep clockwise (negative).
    const int span = -int(std::lround(drawnFraction(progress) * 360.0 * 16));
    if (span == 0) {
        // Too short for an arc: the round cap alone, a dot at the top.
        p.drawPoint(QPointF(circle.center().x(), circle.top()));
    } else {
        p.drawArc(circle, 90 * 16, span);
    }
    p.restore();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), progress_, color_, lineWidth_);
}

namespace {
class ClearContent : public QObject {
public:
    using QObject::QObject;

protected:
    // Polished before or after setWidget(), the content is cleared at the
    // latest when the viewport paints, before the content does.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished || event->type() == QEvent::Paint ||
            event->type() == QEvent::Show)
            for (QWidget* child : watched->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                child->setAutoFillBackground(false);
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

QScrollArea* quietScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // setWidget() turns the content's background on: turn it off again, so
    // the ground below shows through.
    area->viewport()->installEventFilter(new ClearContent(area));
    return area;
}

QLabel* styledLabel(QLabel* label, const QFont& font, const QColor& color) {
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QColor dimmedWhenDown(const QColor& color, bool down) {
    return down ? withOpacity(color, color.alphaF() * Theme::pressedDim) : color;
}

QAction* addMenuHeading(QMenu* menu, const QString& title) {
    QAction* heading = menu->addAction(title);
    heading->setEnabled(false);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    return heading;
}

void popupBelow(QMenu* menu, QWidget* anchor, double x) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor->mapToGlobal(QPoint(int(std::lround(x)), anchor->height())));
}

// ---- MenuButton

MenuButton::MenuButton(Builder build, QWidget* parent) : QAbstractButton(parent), build_(std::move(build)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &MenuButton::showMenu);
}

QFont MenuButton::labelFont() {
    return Symbols::systemFont(Theme::menuButton.fontSize, QFont::Medium);
}

void MenuButton::setLabel(const QString& label) {
    if (label == text())
        return;
    setText(label);
    updateGeometry();
    update();
}

void MenuButton::setDot(const std::optional<QColor>& dot) {
    dot_ = dot;
    updateGeometry();
    update();
}

void MenuButton::showMenu() {
    if (menu_ || !build_)
        return;
    QMenu* menu = build_(this);
    if (!menu)
        return;
    menu_ = menu;
    popupBelow(menu, this);
}

QSize MenuButton::sizeHint() const {
    double w = QFontMetricsF(labelFont()).horizontalAdvance(text());
    if (dot_)
        w += dotSize + dotSpacing;
    return {int(std::ceil(w)), Theme::menuButton.height};
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dot_);
        p.drawEllipse(QRectF(0, (height() - dotSize) / 2, dotSize, dotSize));
        x += dotSize + dotSpacing;
    }
    p.setFont(labelFont());
    p.setPen(dimmedWhenDown(whiteAt(Theme::menuButton.textOpacity), isDown()));
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- ToggleSwitch

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& style = Theme::toggleSwitch;
    const QRectF track(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    paintCapsule(p, track, dimmedWhenDown(isChecked() ? tint_ : whiteAt(style.offOpacity), isDown()),
                 Qt::transparent);
    const double knob = track.height() - 2 * style.knobInset;
    const double x = isChecked() ? track.right() - style.knobInset - knob : track.left() + style.knobInset;
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(style.knobOpacity));
    p.drawEllipse(QRectF(x, track.top() + style.knobInset, knob, knob));
}

// ---- AccentPill

PillColors PillColors::accent(const QColor& accent) {
    return {accent, withOpacity(accent, Theme::pill.fillOpacity),
            withOpacity(accent, Theme::pill.hoverFillOpacity),
            withOpacity(accent, Theme::pill.borderOpacity)};
}

PillColors PillColors::neutral() {
    return {whiteAt(0.60), whiteAt(0.05), whiteAt(0.10), Qt::transparent};
}

AccentPill::AccentPill(QWidget* parent)
    : QWidget(parent), colors_(PillColors::neutral()), hover_(new QuickValue(this, 0.0)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QFont AccentPill::labelFont() {
    return Symbols::systemFont(Theme::pill.fontSize, QFont::DemiBold);
}

void AccentPill::setParts(const QList<Part>& parts) {
    if (parts == parts_)
        return;
    parts_ = parts;
    setFixedSize(sizeHint());
    update();
}

void AccentPill::setColors(const PillColors& colors) {
    colors_ = colors;
    update();
}

QColor AccentPill::fillColor() const {
    return mixColor(colors_.fill, colors_.hoverFill, hover_->value());
}

double AccentPill::partWidth(const Part& part) const {
    const auto& s = Theme::pill;
    const QFont font = labelFont();
    QList<double> items;
    if (!part.symbol.isEmpty())
        items << s.symbolSize;
    if (!part.text.isEmpty() || !part.number.isEmpty()) {
        double w = QFontMetricsF(font).horizontalAdvance(part.text);
        if (!part.number.isEmpty())
            w += (part.text.isEmpty() ? 0 : s.innerSpacing) + Symbols::tabularWidth(part.number, font);
        items << w;
    }
    if (part.chevron)
        items << s.chevronSize;
    double w = part.leading + part.trailing;
    for (int i = 0; i < items.size(); ++i)
        w += items[i] + (i > 0 ? s.spacing : 0);
    return w;
}

QRectF AccentPill::partRect(int index) const {
    double x = 0;
    for (int i = 0; i < parts_.size(); ++i) {
        const double w = partWidth(parts_[i]);
        if (i == index)
            return {x, 0, w, double(Theme::pill.height)};
        x += w + 1; // the dividing line
    }
    return {};
}

int AccentPill::partAt(const QPointF& pos) const {
    for (int i = 0; i < parts_.size(); ++i)
        if (partRect(i).contains(pos))
            return i;
    return -1;
}

QSize AccentPill::sizeHint() const {
    double w = 0;
    for (int i = 0; i < parts_.size(); ++i)
        w += partWidth(parts_[i]) + (i > 0 ? 1 : 0);
    return {int(std::ceil(w)), Theme::pill.height};
}

void AccentPill::paintEvent(QPaintEvent*) {
    const auto& s = Theme::pill;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintCapsule(p, r, fillColor(), colors_.border);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QColor content = colors_.content;
    for (int i = 0; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        const QRectF box = partRect(i);
        if (i > 0)
            p.fillRect(QRectF(box.left() - 1, (r.height() - s.dividerHeight) / 2, 1, s.dividerHeight),
                       colors_.border);
        double x = box.left() + part.leading;
        if (!part.symbol.isEmpty()) {
            Symbols::draw(p, QRectF(x, 0, s.symbolSize, r.height()), part.symbol, s.symbolSize, QFont::Bold,
                          content);
            x += s.symbolSize + s.spacing;
        }
        if (!part.text.isEmpty() || !part.number.isEmpty()) {
            const double top = (r.height() - metrics.height()) / 2;
            p.setPen(content);
            p.setFont(font);
            p.drawText(QPointF(x, top + metrics.ascent()), part.text);
            x += metrics.horizontalAdvance(part.text);
            if (!part.number.isEmpty()) {
                x += part.text.isEmpty() ? 0 : s.innerSpacing;
                Symbols::drawTabular(p, QPointF(x, top), part.number, font);
                x += Symbols::tabularWidth(part.number, font);
            }
            x += s.spacing;
        }
        if (part.chevron)
            Symbols::draw(p, QRectF(x, 0, s.chevronSize, r.height()), QStringLiteral("chevron.down"),
                          s.chevronSize, QFont::Bold,
                          withOpacity(content, content.alphaF() * part.chevronOpacity));
    }
}

bool AccentPill::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int part = partAt(help->pos());
        // A part without a tip of its own shows the pill's.
        if (part < 0 || parts_[part].toolTip.isEmpty())
            return QWidget::event(event);
        QToolTip::showText(help->globalPos(), parts_[part].toolTip, this);
        return true;
    }
    return QWidget::event(event);
}

void AccentPill::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressedPart_ = partAt(event->position());
    event->accept();
}

void AccentPill::mouseReleaseEvent(QMouseEvent* event) {
    const int part = pressedPart_;
    pressedPart_ = -1;
    if (event->button() == Qt::LeftButton && part >= 0 && partRect(part).contains(event->position()))
        Q_EMIT partClicked(part);
    event->accept();
}

void AccentPill::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    hover_->setTarget(1.0);
    QWidget::enterEvent(event);
}

void AccentPill::leaveEvent(QEvent* event) {
    hovered_ = false;
    hover_->setTarget(0.0);
    QWidget::leaveEvent(event);
}

Dot::Dot(int diameter, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(diameter, diameter);
}

void Dot::setColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(rect());
}

Spinner::Spinner(int size, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(size, size);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}
