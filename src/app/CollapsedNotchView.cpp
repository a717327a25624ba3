#include "app/CollapsedNotchView.h"

#include "tool/ToolModels.h"
#include "media/NowPlaying.h"
#include "tool/NotchModel.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "ui/BatEmblem.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

QFont pixelFont(int px, QFont::Weight weight) {
    return Symbols::systemFont(px, weight);
}

// Draws one of the wings' symbols in a square of `size` centred on `c`; a
// plain shape stands in when the icon font lacks it.
void drawGlyph(QPainter& p, const QString& name, const QPointF& c, double size, const QColor& color,
               QFont::Weight weight = QFont::Normal) {
    if (!Symbols::glyph(name).isEmpty()) {
        const double box = size * 1.4;
        Symbols::draw(p, QRectF(c.x() - box / 2, c.y() - box / 2, box, box), name, size, weight, color);
        return;
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double r = size / 2;
    if (name == QLatin1String("circle.fill")) {
        p.drawEllipse(c, r, r);
    } else if (name == QLatin1String("pause.fill")) {
        p.drawRect(QRectF(c.x() - r, c.y() - r, size * 0.35, size));
        p.drawRect(QRectF(c.x() + r - size * 0.35, c.y() - r, size * 0.35, size));
    } else if (name == QLatin1String("sun.max.fill")) {
        p.drawEllipse(c, r * 0.55, r * 0.55);
        p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + std::cos(a) * r * 0.75, c.y() + std::sin(a) * r * 0.75),
                       QPointF(c.x() + std::cos(a) * r, c.y() + std::sin(a) * r));
        }
    } else {
        // A rounded square for symbols without a stand-in shape.
        p.drawRoundedRect(QRectF(c.x() - r, c.y() - r, size, size), size * 0.25, size * 0.25);
    }
    p.restore();
}

void drawBars(QPainter& p, const QRectF& box, const QColor& color) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double heights[] = {0.5, 1.0, 0.7, 0.35};
    const double w = box.width() / 7;
    for (int i = 0; i < 4; ++i) {
        const double h = box.height() * heights[i];
        p.drawRoundedRect(QRectF(box.left() + i * 2 * w, box.bottom() - h, w, h), w / 2, w / 2);
    }
    p.restore();
}

// The live transcription's waveform, its bars lit one after another from the
// left: `lit` of the five are fully coloured.
void drawWave(QPainter& p, const QPointF& c, double size, const QColor& color, int lit) {
    p.save();
    const double r = size / 2;
    const double hs[] = {0.4, 0.8, 1.0, 0.6, 0.3};
    for (int i = 0; i < 5; ++i) {
        QColor bar = color;
        if (i >= lit)
            bar.setAlphaF(color.alphaF() * 0.35f);
        p.setPen(QPen(bar, 1.6, Qt::SolidLine, Qt::RoundCap));
        const double x = c.x() - r + i * size / 4;
        p.drawLine(QPointF(x, c.y() - hs[i] * r), QPointF(x, c.y() + hs[i] * r));
    }
    p.restore();
}

// The width of the left wing's primary item.
double primaryWidth(LeftWing::Primary primary) {
    switch (primary) {
    case LeftWing::Primary::none:
        return 0;
    case LeftWing::Primary::focusRing:
        return 18;
    case LeftWing::Primary::breakCup:
        return 11;
    case LeftWing::Primary::bat:
        return 26;
    case LeftWing::Primary::artwork:
        return 20;
    case LeftWing::Primary::backdropSymbol:
    case LeftWing::Primary::shelfTray:
        return 10.5;
    case LeftWing::Primary::taskDot:
        return 7;
    case LeftWing::Primary::room:
        return 9;
    }
    return 0;
}

constexpr double leftInset = 12;

bool sameWings(const Wings& a, const Wings& b) {
    return a.width == b.width && a.left == b.left && a.right == b.right && a.secondClock == b.secondClock &&
           a.minuteClock == b.minuteClock && a.keepAwakeClock == b.keepAwakeClock;
}

// Exactly equal: what is kept for one place must not serve a place a
// rounding away (the toolkit's own comparisons are fuzzy).
bool sameRect(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool samePoint(QPointF a, QPointF b) {
    return a.x() == b.x() && a.y() == b.y();
}

// The right wing's texts.
// Made once: a roll asks for it in every frame.
const QFont& wingFont() {
    static const QFont* const font = new QFont(Theme::font({12, QFont::DemiBold, Theme::Design::rounded}));
    return *font;
}

double wingAscent() {
    static const double ascent = QFontMetricsF(wingFont()).ascent();
    return ascent;
}

QFont toastFont() {
    return pixelFont(12, QFont::Medium);
}

// The toast's one line: a text wider than the strip ends in an ellipsis
// rather than losing both ends.
class ToastLine final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(whiteAt(0.9));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};
// One pulse in 1.2 s, in few steps: it runs as long as a task does. Steps
// of 200 ms fall on the cat's frames and the clock's seconds.
constexpr int pulseSteps = 6;
constexpr int pulseStepMs = 200;

QString primarySymbol(LeftWing::Primary primary) {
    switch (primary) {
    case LeftWing::Primary::breakCup:
        return QStringLiteral("cup.and.saucer.fill");
    case LeftWing::Primary::taskDot:
        return QStringLiteral("circle.fill");
    case LeftWing::Primary::room:
        return QStringLiteral("person.2.fill");
    case LeftWing::Primary::shelfTray:
        return QStringLiteral("tray.full.fill");
    default:
        return {};
    }
}

} // namespace

CollapsedNotchView::CollapsedNotchView(NotchModel& model, Store& store, ToolModels& features,
                                       const Clock& clock, BannerFactory banners, QWidget* parent,
                                       FramePresenter& presenter, FrameClock& frames)
    : QWidget(parent), model_(model), store_(store), features_(features),
      clock_(clock), tools_{store, features, clock}, bannerFactory_(std::move(banners)),
      secondTimer_(
          1000, 0, [this] { secondTick(); }, frames),
      pulseTimer_(
          pulseStepMs, 0, [this] { pulseTick(); }, frames),
      presenter_(presenter), keptPulse_(presenter) {
    setObjectName(QStringLiteral("collapsedNotchView"));
    // The wing's text rolls inside the wing: each step of a roll goes out
    // like a second's new time, and only while a digit changes.
    rightRoll_ = new DigitRoll(springQuick(), DigitRoll::Direction::up, this);
    rightRoll_->animation()->setObjectName(QStringLiteral("rightWingRoll"));
    rightRoll_->repaint = [this] {
        if (!refreshing_ && !finishingRoll_ && !presentWing())
            update(wingRect());
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    minuteTimer_.setInterval(60 * 1000);
    keepAwakeTimer_.setInterval(30 * 1000);
    connect(&keepAwakeTimer_, &QTimer::timeout, this, &CollapsedNotchView::minuteTick);
    connect(&minuteTimer_, &QTimer::timeout, this, &CollapsedNotchView::minuteTick);

    const auto r = [this] { refresh(); };
    connect(&model_, &NotchModel::changed, this, r);
    // Every tool's wings and banners read settings of their own through the
    // tool table, so any change may move them.
    connect(&store_, &Store::settingsChanged, this, r);
    watchNotchTools(tools_, this, r);
    refresh();
}

CollapsedNotchView::~CollapsedNotchView() {
    // What the display keeps for the wing goes with the view.
    dropFrames();
}

WingInput CollapsedNotchView::wingInput() const {
    return notchWingInput(tools_);
}

void CollapsedNotchView::refresh() {
    dropFrames();
    const RightWing before = wings_.right;
    wings_ = statusWings(wingInput());
    // A text of the same kind rolls to its new value; anything else stands.
    refreshing_ = true;
    rightRoll_->setText(wings_.right.text, before.kind == wings_.right.kind);
    refreshing_ = false;
    const auto banners = currentBanners();
    if (banners != banners_) {
        const QList<CollapsedBanner> previous = banners_;
        banners_ = banners;
        rebuildBanners(previous);
    } else if (model_.toast()) {
        // A new text over a toast already shown changes in place.
        if (auto* label = findChild<QLabel*>(QStringLiteral("toast")))
            label->setText(*model_.toast());
    }
    updateClocks();
    if (isVisible())
        fetchLyricsIfWanted();
    updateGeometry();
    update();
}

namespace {

constexpr const char* bannerKindProperty = "tallyoBannerKind";

bool hasKind(const QList<CollapsedBanner>& banners, int kind) {
    return std::any_of(banners.begin(), banners.end(),
                       [kind](const CollapsedBanner& b) { return int(b.kind) == kind; });
}

ViewTransition bannerTransition(const QList<CollapsedBanner>& banners, int kind) {
    for (const CollapsedBanner& b : banners)
        if (int(b.kind) == kind && b.transition == CollapsedBanner::Transition::fade)
            return ViewTransition{}; // a plain fade on the panel's spring
    return ViewTransition::blurReplace();
}

} // namespace

void CollapsedNotchView::rebuildBanners(const QList<CollapsedBanner>& previous) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // A banner whose condition ended blurs or fades away; the others are
    // rebuilt in place.
    for (QWidget* w : bannerWidgets_) {
        const int kind = w->property(bannerKindProperty).toInt();
        if (!hasKind(banners_, kind))
            transitions::leave(w, bannerTransition(previous, kind));
        delete w;
    }
    bannerWidgets_.clear();
    while (QLayoutItem* item = column->takeAt(0))
        delete item;
    column->addSpacing(int(std::lround(model_.metrics().height)));
    for (const auto& banner : banners_) {
        QWidget* content = nullptr;
        if (banner.kind == CollapsedBanner::Kind::toast) {
            auto* label = new ToastLine(model_.toast().value_or(QString()), this);
            label->setObjectName(QStringLiteral("toast"));
            label->setTextFormat(Qt::PlainText);
            label->setFont(toastFont());
            label->setAlignment(Qt::AlignCenter);
            content = label;
        } else if (bannerFactory_) {
            content = bannerFactory_(banner.kind, this);
        }
        if (!content)
            continue;
        const QMargins m = banner.insets.toMargins();
        if (banner.height) {
            content->setFixedHeight(int(std::lround(*banner.height)));
        }
        auto* holder = new QWidget(this);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(m);
        box->setSpacing(0);
        content->setParent(holder);
        box->addWidget(content);
        holder->setProperty(bannerKindProperty, int(banner.kind));
        column->addWidget(holder, 0, Qt::AlignHCenter);
        bannerWidgets_.append(holder);
    }
    column->addStretch(1);
    if (!isVisible())
        return;
    column->activate();
    for (QWidget* w : bannerWidgets_) {
        w->show();
        const int kind = w->property(bannerKindProperty).toInt();
        if (!hasKind(previous, kind))
            transitions::arrive(w, bannerTransition(banners_, kind));
    }
}

void CollapsedNotchView::updateClocks() {
    const bool shown = isVisible();
    if (shown && wings_.secondClock) {
        if (!secondTimer_.isActive())
            secondTimer_.start();
    } else {
        secondTimer_.stop();
    }
    if (shown && wings_.minuteClock) {
        if (!minuteTimer_.isActive())
            minuteTimer_.start();
    } else {
        minuteTimer_.stop();
    }
    if (shown && wings_.keepAwakeClock) {
        if (!keepAwakeTimer_.isActive())
            keepAwakeTimer_.start();
    } else {
        keepAwakeTimer_.stop();
    }
    if (shown && pulses()) {
        if (!pulseTimer_.isActive())
            pulseTimer_.start();
    } else {
        pulseTimer_.stop();
    }
}

bool CollapsedNotchView::pulses() const {
    const LeftWing& w = wings_.left;
    if (model_.wingWidth() <= 0)
        return false;
    return w.kind == LeftWing::Kind::recording || w.kind == LeftWing::Kind::notes ||
           (w.kind == LeftWing::Kind::row &&
            (w.primary == LeftWing::Primary::taskDot || w.primary == LeftWing::Primary::room));
}

void CollapsedNotchView::pulseTick() {
    pulseStep_ = (pulseStep_ + 1) % pulseSteps;
    if (!presentPulse())
        update(pulseRect());
}

bool CollapsedNotchView::framesMayGo() const {
    // A frame is the strip as it stands: anything moving over or under it
    // would show through it stale.
    return !framesRefused_ && isVisible() && !model_.expanded() && !graphicsEffect() &&
           transitions::running() == 0 && !(surfaceMoving && surfaceMoving());
}

std::optional<CollapsedNotchView::Placement> CollapsedNotchView::place(const QRect& rect) const {
    QWidget* panel = window();
    Placement at;
    at.strip = QRect(mapTo(panel, rect.topLeft()), rect.size());
    at.ratio = panel->devicePixelRatioF();
    const QRectF exact(QPointF(at.strip.topLeft()) * at.ratio, QSizeF(at.strip.size()) * at.ratio);
    at.device = exact.toAlignedRect();
    // At a fractional ratio a strip's edge can split a device pixel with
    // its neighbours; only the ordinary repaint draws those.
    if (QRectF(at.device) != exact)
        return std::nullopt;
    return at;
}

QImage CollapsedNotchView::renderFrame(const Placement& at) {
    // The panel's own paint of the strip: its surface and the wings on it.
    QImage frame(at.device.size(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(at.ratio);
    frame.fill(Qt::transparent);
    renderingFrame_ = true;
    window()->render(&frame, QPoint(), QRegion(at.strip), QWidget::DrawChildren);
    renderingFrame_ = false;
    return frame;
}

bool CollapsedNotchView::put(const QImage& frame, const Placement& at, const QRect& rect) {
    return wentOut(presenter_.present(*this, frame, at.device.topLeft()), rect);
}

bool CollapsedNotchView::wentOut(bool shown, const QRect& rect) {
    if (shown) {
        // The same strips go out again and again: a union of regions each
        // time costs more than the look-up.
        if (std::find(storeAdded_.begin(), storeAdded_.end(), rect) == storeAdded_.end()) {
            storeBehind_ += rect;
            storeAdded_.push_back(rect);
        }
        watchExposes(window()->windowHandle());
        return true;
    }
    // The window takes no frames (no 32-bit colour); until it is shown
    // anew, the wings repaint.
    framesRefused_ = true;
    dropFrames();
    return false;
}

bool CollapsedNotchView::presentPulse() {
    static_assert(std::tuple_size_v<decltype(pulseFrames_)> == pulseSteps);
    if (!framesMayGo())
        return false;
    // The place is found again only once the frames were dropped: whatever
    // moves the strip in the window repaints it, which drops them.
    if (!pulseAt_) {
        const std::optional<Placement> at = place(pulseRect());
        if (!at)
            return false;
        if (at->strip != frameStrip_ || at->ratio != frameRatio_) {
            dropFrames();
            frameStrip_ = at->strip;
            frameRatio_ = at->ratio;
        }
        pulseAt_ = at;
    }
    const std::optional<Placement> at = pulseAt_;
    // Each step goes to the server once; then a step is one copy there.
    FramePresenter::Kept& kept = pulseFrames_[size_t(pulseStep_)];
    if (!kept) {
        const QImage frame = renderFrame(*at);
        kept = keptPulse_.keep(*this, frame);
        if (!kept)
            return put(frame, *at, pulseRect());
    }
    return wentOut(keptPulse_.show(*this, kept, at->device.topLeft()), pulseRect());
}

bool CollapsedNotchView::presentSecond() {
    return presentWing() && presentRing();
}

bool CollapsedNotchView::presentWing() {
    if (!framesMayGo())
        return false;
    // A roll's frames find the wing where its first one did.
    if (!wingPlace_) {
        const double wingWidth = model_.wingWidth();
        const QRect wing = wingRect(wingWidth);
        const std::optional<Placement> at = place(wing);
        if (!at)
            return false;
        if (wingStrip_.isNull() || at->strip != wingStrip_ || at->ratio != wingRatio_) {
            dropWing();
            wingStrip_ = at->strip;
            wingRatio_ = at->ratio;
            const RightWing::Kind kind = wings_.right.kind;
            const bool text = kind != RightWing::Kind::none && kind != RightWing::Kind::musicBars &&
                              kind != RightWing::Kind::backdropBars;
            wingCovered_ = !text || coveredAbove(wing);
            if (!wingCovered_) {
                omitWingText_ = true;
                wingSurface_ = renderFrame(*at);
                omitWingText_ = false;
            }
        }
        wingPlace_ = WingPlace{wingWidth, wing, *at, mapTo(window(), QPoint())};
    }
    const WingPlace kept = *wingPlace_;
    const double wingWidth = kept.width;
    const QRect wing = kept.rect;
    const std::optional<Placement> at = kept.at;
    // The last part of a roll moves its text by less than a device pixel
    // and fades it by less than a step: it ends there, rather than wake
    // the program for frames of a text that stands.
    if (rightRoll_->rolling() && rightRoll_->leftBelowResolution(wingFont(), at->ratio)) {
        finishingRoll_ = true;
        rightRoll_->finish();
        finishingRoll_ = false;
    }
    if (!wingCovered_)
        if (const std::optional<bool> composed = composeWing(*at, wing, wingWidth))
            return *composed;
    const QImage frame = wingCovered_ ? renderFrame(*at) : drawWing();
    // A frame the window already shows (a roll's first) does not go out.
    if (frame != wingShown_ || !wingLayers_.empty()) {
        if (!put(frame, *at, wing))
            return false;
        wingShown_ = frame;
        wingLayers_.clear();
    }
    return true;
}

bool CollapsedNotchView::presentRing() {
    const QRect ring = ringRect();
    if (ring.isEmpty())
        return true;
    if (!framesMayGo())
        return false;
    const std::optional<Placement> at = place(ring);
    return at && put(renderFrame(*at), *at, ring);
}

void CollapsedNotchView::updateWingHead() {
    // The characters that stand through the roll are drawn once on the
    // surface; each frame draws the rest after them, as the paint does.
    const QString& text = rightRoll_->text();
    const qsizetype standing = rightRoll_->standingHead();
    const qsizetype head = wingHeadText_.size();
    if (wingHead_.isNull() || standing < head || QStringView(text).left(head) != wingHeadText_) {
        wingHeadText_ = text.left(standing);
        wingHead_ = wingSurface_;
        paintOnWing(wingHead_, 0, wingHeadText_.size());
        presenter_.release(wingGround_);
        wingGround_ = 0;
        // The grounds under the pieces changed with it.
        wingRoll_.valid = false;
    }
}

QImage CollapsedNotchView::drawWing() {
    updateWingHead();
    QImage frame = wingHead_;
    paintOnWing(frame, wingHeadText_.size(), -1);
    return frame;
}

namespace {

// The device row the toolkit's raster painter sets a text's baseline on:
// it keeps glyph positions in 1/64 of a pixel and rounds them vertically
// to whole pixels (horizontally it keeps the fraction).
int baselineRow(double deviceY) {
    const int fixed = int(deviceY * 64);
    return (fixed + 32) >> 6;
}

// Whether two images of one size differ by at most 1 in every channel.
bool withinOne(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)) > 1)
                    return false;
    }
    return true;
}

} // namespace

std::optional<bool> CollapsedNotchView::composeWing(const Placement& at, const QRect& rect, double wing) {
    if (!presenter_.composes(*this))
        return std::nullopt;
    updateWingHead();
    if (!wingGround_)
        wingGround_ = presenter_.keep(*this, wingHead_);
    if (!wingGround_)
        return std::nullopt;
    const double ratio = at.ratio;
    const QRectF box(width() - wing, 0, wing, model_.metrics().height);
    const QPointF offset(wingPlace_->inWindow - wingStrip_.topLeft());
    // The paint clips the text to the wing: the frame's own edges clip the
    // same where they are the clip's, above and below. Sideways the glyphs
    // must lie inside it.
    const QRectF clip(QPointF(box.topLeft() + offset) * ratio, box.size() * ratio);
    if (clip.top() != 0 || clip.bottom() != at.device.height())
        return std::nullopt;
    const int left = int(std::ceil(clip.left()));
    const int right = int(std::floor(clip.right()));
    if (!layWingRoll(box, offset, ratio, left, right))
        return std::nullopt;
    const double ascent = wingAscent();
    std::vector<FramePresenter::Layer>& layers = wingFrame_;
    layers.clear();
    layers.push_back({wingGround_, QPoint()});
    bool drawn = false;
    for (WingPiece& laid : wingRoll_.pieces) {
        const DigitRoll::Slot::Role role = laid.slot.role;
        // The painter keeps its opacity in 256 steps: the lowest draws nothing.
        const int steps = qRound(std::clamp(rightRoll_->rollOpacity(role), 0.0, 1.0) * 256);
        if (steps == 0)
            continue;
        const WingGlyph* glyph = laid.glyph;
        if (!glyph) {
            // Not kept: tried again with the next frame.
            wingRoll_.valid = false;
            return std::nullopt;
        }
        // Where the painter of the paint would set the piece, as its
        // transform maps it: the view's offset, then the point, scaled.
        const double y = laid.slot.at.y() + rightRoll_->rollOffset(role) * wingRoll_.line;
        const double baseline = ratio * offset.y() + ratio * (y + ascent);
        const QPoint place(laid.left, baselineRow(baseline) - glyph->origin.y());
        if (!laid.inside)
            return std::nullopt;
        if (steps == 256 && !glyph->overIsOpaqueDraw) {
            // An opaque text is blended in another way than its image over
            // the ground would be (the painter corrects some fonts' edges
            // for gamma): over a ground of one colour it is kept as drawn
            // on that colour; elsewhere the frame is drawn.
            auto ground = std::find_if(laid.grounds.begin(), laid.grounds.end(),
                                       [&](const WingPiece::Ground& g) { return g.top == place.y(); });
            if (ground == laid.grounds.end()) {
                const std::optional<QRgb> under = groundUnder(*glyph, place);
                const FramePresenter::Kept patch = under ? wingPatch(*glyph, *under, ratio) : 0;
                if (under && !patch)
                    return std::nullopt;
                ground = laid.grounds.insert(laid.grounds.end(), {place.y(), under, patch});
            }
            drawn = drawn || !ground->under;
            layers.push_back({ground->patch ? ground->patch : glyph->kept, place, 1.0});
            continue;
        }
        layers.push_back({glyph->kept, place, steps / 256.0});
    }
    // A frame the window already shows does not go out.
    if (layers == wingLayers_)
        return true;
    if (drawn) {
        const QImage frame = drawWing();
        if (frame != wingShown_ && !put(frame, at, rect))
            return false;
        wingShown_ = frame;
    } else {
        if (!presenter_.compose(*this, at.device.size(), layers, at.device.topLeft()))
            return std::nullopt;
        wentOut(true, rect);
        if (!wingShown_.isNull())
            wingShown_ = QImage();
    }
    std::swap(wingLayers_, wingFrame_);
    return true;
}

bool CollapsedNotchView::layWingRoll(const QRectF& box, QPointF offset, double ratio, int left, int right) {
    const QString text = rightRoll_->text();
    const bool still = !rightRoll_->rolling() || rightRoll_->previous().isNull();
    const QString previous = still ? QString() : rightRoll_->previous();
    const qsizetype from = wingHeadText_.size();
    const QRgb colour = wings_.right.color.rgba();
    WingRoll& roll = wingRoll_;
    if (roll.valid && roll.text == text && roll.previous == previous && roll.still == still &&
        roll.from == from && sameRect(roll.box, box) && samePoint(roll.offset, offset) && roll.ratio == ratio &&
        roll.colour == colour)
        return true;
    const QFont& font = wingFont();
    // Keeping a glyph may start the kept set over, which drops those found
    // before it: then the pieces are laid out again, once, in the new set.
    for (int attempt = 0; attempt < 2; ++attempt) {
        roll = WingRoll{text, previous, still, from, box, offset, ratio, colour, DigitRoll::rollLine(font), {}, true};
        const int dropped = glyphsDropped_;
        for (const DigitRoll::Slot& slot : rightRoll_->tabularSlots(rightTextOrigin(box), font, from)) {
            WingPiece laid;
            laid.slot = slot;
            const double x = ratio * offset.x() + ratio * slot.at.x();
            const double column = std::floor(x);
            laid.glyph = wingGlyph(slot.text, x - column, ratio);
            if (laid.glyph) {
                laid.left = int(column) - laid.glyph->origin.x();
                laid.inside = laid.left >= left && laid.left + laid.glyph->size.width() <= right;
            }
            roll.pieces.push_back(std::move(laid));
        }
        if (dropped == glyphsDropped_) {
            roll.valid = true;
            return true;
        }
    }
    roll.valid = false;
    return false;
}

QImage CollapsedNotchView::renderGlyph(const WingGlyph& glyph, double ratio, QColor ground) const {
    const QFont& font = wingFont();
    QImage image(glyph.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(wings_.right.color);
    // The text drawn as the paint draws it, its place's top left at its
    // phase of a device pixel right of a pixel's edge and its baseline on a row.
    Symbols::drawTabular(p,
                         QPointF((glyph.origin.x() + glyph.phase) / ratio,
                                 glyph.origin.y() / ratio - QFontMetricsF(font).ascent()),
                         glyph.text, font);
    return image;
}

const CollapsedNotchView::WingGlyph* CollapsedNotchView::wingGlyph(const QString& text, double phase,
                                                                   double ratio) {
    const WingGlyphKey key{text, phase, ratio, wings_.right.color.rgba()};
    if (const auto found = wingGlyphs_.find(key); found != wingGlyphs_.end())
        return &found->second;
    // A roll's glyphs come back every second; other texts (a tick of a
    // longer time, another wing) start the set over.
    if (wingGlyphs_.size() >= 256)
        dropWingGlyphs();
    const QFont& font = wingFont();
    const QFontMetricsF metrics(font);
    WingGlyph glyph;
    glyph.text = text;
    glyph.phase = phase;
    const int pad = int(std::ceil(2 * ratio)) + 1;
    glyph.origin = QPoint(pad, pad + int(std::ceil(metrics.ascent() * ratio)));
    glyph.size = QSize(int(std::ceil(Symbols::tabularWidth(text, font) * ratio)) + 2 * pad + 1,
                       glyph.origin.y() + int(std::ceil(metrics.descent() * ratio)) + pad);
    glyph.image = renderGlyph(glyph, ratio, Qt::transparent);
    // Drawn straight onto an opaque ground, the text must give what its
    // image over that ground gives.
    const QImage direct = renderGlyph(glyph, ratio, Qt::black);
    QImage over(glyph.size, QImage::Format_ARGB32_Premultiplied);
    over.fill(Qt::black);
    {
        QPainter p(&over);
        QImage plain = glyph.image;
        plain.setDevicePixelRatio(1);
        p.drawImage(0, 0, plain);
    }
    glyph.overIsOpaqueDraw = withinOne(direct, over);
    glyph.kept = presenter_.keep(*this, glyph.image);
    if (!glyph.kept)
        return nullptr;
    return &wingGlyphs_.emplace(key, std::move(glyph)).first->second;
}

std::optional<QRgb> CollapsedNotchView::groundUnder(const WingGlyph& glyph, QPoint place) const {
    // Only the pixels the text covers: those a patch replaces.
    std::optional<QRgb> colour;
    const QRect bounds = wingHead_.rect();
    for (int y = 0; y < glyph.image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(glyph.image.constScanLine(y));
        for (int x = 0; x < glyph.image.width(); ++x) {
            const QPoint at = place + QPoint(x, y);
            if (!qAlpha(line[x]) || !bounds.contains(at))
                continue;
            const QRgb ground = wingHead_.pixel(at);
            if (qAlpha(ground) != 255 || (colour && *colour != ground))
                return std::nullopt;
            colour = ground;
        }
    }
    return colour;
}

FramePresenter::Kept CollapsedNotchView::wingPatch(const WingGlyph& glyph, QRgb ground, double ratio) {
    const auto key = std::make_pair(glyph.kept, ground);
    if (const auto found = wingPatches_.find(key); found != wingPatches_.end())
        return found->second;
    // The text as drawn on that colour, where it covers; clear elsewhere,
    // so the pixels beside it stay as the layers under it made them.
    QImage patch = renderGlyph(glyph, ratio, QColor::fromRgba(ground));
    for (int y = 0; y < patch.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(patch.scanLine(y));
        const auto* covered = reinterpret_cast<const QRgb*>(glyph.image.constScanLine(y));
        for (int x = 0; x < patch.width(); ++x)
            if (!qAlpha(covered[x]))
                line[x] = 0;
    }
    const FramePresenter::Kept kept = presenter_.keep(*this, patch);
    if (kept)
        wingPatches_.emplace(key, kept);
    return kept;
}

void CollapsedNotchView::dropWingGlyphs() {
    ++glyphsDropped_;
    wingRoll_.valid = false;
    for (const auto& [key, glyph] : wingGlyphs_)
        presenter_.release(glyph.kept);
    wingGlyphs_.clear();
    for (const auto& [key, patch] : wingPatches_)
        presenter_.release(patch);
    wingPatches_.clear();
}

void CollapsedNotchView::paintOnWing(QImage& image, qsizetype from, qsizetype to) const {
    // The same painter as the view's own paint: its offset in the window,
    // the strip's scale and hints, so the text lands on the same pixels.
    QPainter p(&image);
    p.translate(QPointF(mapTo(window(), QPoint()) - wingStrip_.topLeft()));
    p.setRenderHint(QPainter::Antialiasing);
    const double wing = wingPlace_ ? wingPlace_->width : model_.wingWidth();
    paintRight(p, QRectF(width() - wing, 0, wing, model_.metrics().height), from, to);
}

bool CollapsedNotchView::coveredAbove(const QRect& rect) const {
    const QWidget* top = window();
    const QRect area(mapTo(top, rect.topLeft()), rect.size());
    const auto covers = [&](const QObjectList& list, qsizetype from) {
        for (qsizetype i = from; i < list.size(); ++i) {
            const auto* other = qobject_cast<const QWidget*>(list[i]);
            if (other && !other->isWindow() && other->isVisible() &&
                QRect(other->mapTo(top, QPoint()), other->size()).intersects(area))
                return true;
        }
        return false;
    };
    // Children paint after their parent, and later siblings after earlier ones.
    if (covers(children(), 0))
        return true;
    for (const QWidget* w = this; w != top && w->parentWidget(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        if (covers(siblings, siblings.indexOf(const_cast<QWidget*>(w)) + 1))
            return true;
    }
    return false;
}

void CollapsedNotchView::dropWing() {
    wingSurface_ = QImage();
    wingHead_ = QImage();
    wingHeadText_.clear();
    wingShown_ = QImage();
    wingStrip_ = QRect();
    presenter_.release(wingGround_);
    wingGround_ = 0;
    wingLayers_.clear();
    wingRoll_.valid = false;
    wingPlace_.reset();
}

void CollapsedNotchView::watchExposes(QWindow* window) {
    if (window == watchedWindow_)
        return;
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window)
        window->installEventFilter(this);
}

bool CollapsedNotchView::eventFilter(QObject* watched, QEvent* event) {
    // An expose shows the backing store as it is when nothing is dirty: the
    // strips it holds older pixels of are marked first, so it shows them as
    // they are now.
    if (watched == watchedWindow_ && event->type() == QEvent::Expose && !storeBehind_.isEmpty())
        update(storeBehind_);
    return QWidget::eventFilter(watched, event);
}

void CollapsedNotchView::dropFrames() {
    pulseAt_.reset();
    pulseFrames_.fill(0);
    keptPulse_.clear();
    dropWing();
    dropWingGlyphs();
}

QRect CollapsedNotchView::pulseRect() const {
    // The dot, the waveform or the person: each at the wing's leading inset.
    return QRectF(leftInset - 1, 0, 14, model_.metrics().height).toAlignedRect();
}

double CollapsedNotchView::pulseLevel() const {
    return 0.3 + 0.7 * (0.5 + 0.5 * std::cos(2 * M_PI * pulseStep_ / pulseSteps));
}

void CollapsedNotchView::secondTick() {
    Wings next = statusWings(wingInput());
    // Only the running time and the focus ring move on their own; anything
    // else that changed takes a full refresh.
    Wings same = next;
    same.right.text = wings_.right.text;
    same.left.progress = wings_.left.progress;
    if (!sameWings(same, wings_)) {
        refresh();
        return;
    }
    const Wings before = wings_;
    wings_ = next;
    // Once a second the wing's place is found anew, as a check on what
    // the roll's frames keep of it.
    wingPlace_.reset();
    if (next.right.text != before.right.text)
        rightRoll_->setText(next.right.text); // its first frame goes out as the second's
    if (next.left.progress != before.left.progress && !presentRing())
        update(ringRect());
}

double CollapsedNotchView::toastLineWidth(const QString& text) {
    BannerInput in;
    in.toast = true;
    const QList<CollapsedBanner> banners = collapsedBanners(in);
    const QMarginsF insets = banners.isEmpty() ? QMarginsF() : banners.first().insets;
    // Whole pixels, and one spare for the rounding of the text's advance.
    return std::ceil(QFontMetricsF(toastFont()).horizontalAdvance(text)) + 1 + insets.left() + insets.right();
}

QList<CollapsedBanner> CollapsedNotchView::currentBanners() const {
    using Kind = CollapsedBanner::Kind;
    BannerInput b;
    b.showsMessage = model_.showsBanner(Kind::notchSign);
    b.showsLyrics = model_.showsBanner(Kind::lyrics);
    b.affirmation = model_.showsBanner(Kind::affirmation);
    b.reminderDue = model_.showsBanner(Kind::reminder);
    b.lockPrompt = model_.showsBanner(Kind::unlockPrompt);
    b.callOffer = model_.showsBanner(Kind::callOffer);
    b.showsCaptions = model_.showsBanner(Kind::captions);
    b.recorderActive = model_.showsBanner(Kind::recordingControls);
    b.toast = model_.showsBanner(Kind::toast);
    return collapsedBanners(b);
}

void CollapsedNotchView::minuteTick() {
    // These clocks are for what the time changes in the wings (the bat
    // after midnight, keep-awake's minutes left): a tick that changed
    // nothing there redraws nothing, and the kept frames stay.
    Wings next = statusWings(wingInput());
    if (wings_.secondClock) {
        // The second's clock moves those.
        next.right.text = wings_.right.text;
        next.left.progress = wings_.left.progress;
    }
    if (sameWings(next, wings_) && currentBanners() == banners_)
        return;
    refresh();
}

QRegion CollapsedNotchView::secondRegion() const {
    return QRegion(wingRect()) + ringRect();
}

QRect CollapsedNotchView::wingRect() const {
    return wingRect(model_.wingWidth());
}

QRect CollapsedNotchView::wingRect(double wing) const {
    return QRectF(width() - wing, 0, wing, model_.metrics().height).toAlignedRect();
}

QRect CollapsedNotchView::ringRect() const {
    if (wings_.left.kind != LeftWing::Kind::row || wings_.left.primary != LeftWing::Primary::focusRing)
        return {};
    return QRectF(leftInset - 1, model_.metrics().height / 2 - 10, 20, 20).toAlignedRect();
}

QRectF CollapsedNotchView::leftItemRect() const {
    const double wing = model_.wingWidth();
    if (wing <= 0 || wings_.left.kind != LeftWing::Kind::row)
        return {};
    const double w = primaryWidth(wings_.left.primary);
    return w > 0 ? QRectF(leftInset, 0, w, model_.metrics().height) : QRectF();
}

bool CollapsedNotchView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QRectF item = leftItemRect();
        if (item.contains(help->pos()) && !wings_.left.tooltip.isEmpty()) {
            QToolTip::showText(help->globalPos(), wings_.left.tooltip, this, item.toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void CollapsedNotchView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && leftItemRect().contains(event->position())) {
        if (const auto tab = wingClickTab(wings_.left.primary)) {
            model_.expand(*tab);
            event->accept();
            return;
        }
    }
    // Anywhere else the notch opens as a whole.
    event->ignore();
}

void CollapsedNotchView::fetchLyricsIfWanted() {
    // Once per track while the setting is on; the key resets when it is off.
    const std::optional<QString> key =
        store_.settings().lyricsInNotch ? features_.get<NowPlaying>().trackKey() : std::optional<QString>();
    if (key == lyricsKey_)
        return;
    lyricsKey_ = key;
    if (key)
        features_.get<NowPlaying>().fetchLyricsIfNeeded();
}

void CollapsedNotchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    framesRefused_ = false;
    lyricsKey_.reset();
    refresh();
}

void CollapsedNotchView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    secondTimer_.stop();
    minuteTimer_.stop();
    keepAwakeTimer_.stop();
    pulseTimer_.stop();
    rightRoll_->animation()->stop();
    dropFrames();
}

void CollapsedNotchView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    dropFrames();
}

void CollapsedNotchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dropFrames();
}

QSize CollapsedNotchView::sizeHint() const {
    const QSizeF size = model_.collapsedSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void CollapsedNotchView::paintEvent(QPaintEvent* event) {
    // Whatever repainted the strip may have changed what lies under the
    // dot: its frames are rendered anew at the next step.
    if (!renderingFrame_) {
        if (event->region().intersects(pulseRect()))
            dropFrames();
        else if (event->region().intersects(wingRect()))
            dropWing();
        storeBehind_ -= event->region();
        storeAdded_.clear();
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double wing = model_.wingWidth();
    if (wing <= 0)
        return;
    const double h = model_.metrics().height;
    // Only the side the repaint reaches (a wing's content may run past the
    // wing, never past the middle): the time's text is the costliest part,
    // and the pulse's repaint has no need of it.
    const int middle = width() / 2;
    if (event->region().intersects(QRect(0, 0, middle, height())))
        paintLeft(p, QRectF(0, 0, wing, h));
    if (event->region().intersects(QRect(middle, 0, width() - middle, height())))
        paintRight(p, QRectF(width() - wing, 0, wing, h), 0, omitWingText_ ? 0 : -1);
}

void CollapsedNotchView::paintLeft(QPainter& p, const QRectF& box) const {
    const LeftWing& w = wings_.left;
    double x = box.left() + leftInset;
    const double cy = box.center().y();
    auto text = [&](const QString& s, const QFont& font, const QColor& color) {
        p.setFont(font);
        p.setPen(color);
        const double tw = QFontMetricsF(font).horizontalAdvance(s);
        p.drawText(QRectF(x, box.top(), tw + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, s);
        x += tw;
    };
    switch (w.kind) {
    case LeftWing::Kind::none:
        return;
    case LeftWing::Kind::recording:
    case LeftWing::Kind::paused: {
        const bool rec = w.kind == LeftWing::Kind::recording;
        const double size = rec ? 8 : 9;
        // The dot pulses while recording and stands still while paused.
        QColor dot = w.color;
        if (rec)
            dot.setAlphaF(float(pulseLevel()));
        drawGlyph(p, rec ? QStringLiteral("circle.fill") : QStringLiteral("pause.fill"),
                  QPointF(x + size / 2, cy), size, dot);
        x += size + 5;
        text(rec ? QStringLiteral("REC") : QStringLiteral("Paused"), pixelFont(11, QFont::Bold), w.color);
        return;
    }
    case LeftWing::Kind::notes:
        drawWave(p, QPointF(x + 5, cy), 10, w.color, pulseStep_ * 6 / pulseSteps);
        x += 10 + 5;
        text(QStringLiteral("Notes"), pixelFont(11, QFont::Bold), w.color);
        return;
    case LeftWing::Kind::row:
        break;
    }
    bool any = false;
    switch (w.primary) {
    case LeftWing::Primary::none:
        break;
    case LeftWing::Primary::focusRing: {
        ProgressRing::paint(p, QRectF(x, cy - 9, 18, 18), w.progress, w.color, 2);
        drawGlyph(p, QStringLiteral("brain.head.profile"), QPointF(x + 9, cy), 8, w.color, QFont::Bold);
        x += 18 + 6;
        text(QStringLiteral("Focus"), pixelFont(11, QFont::DemiBold), w.color);
        any = true;
        break;
    }
    case LeftWing::Primary::breakCup:
        drawGlyph(p, primarySymbol(w.primary), QPointF(x + 5.5, cy), 11, w.color);
        x += 11 + 6;
        text(QStringLiteral("Break"), pixelFont(11, QFont::DemiBold), w.color);
        any = true;
        break;
    case LeftWing::Primary::bat: {
        const double bw = 26;
        BatEmblem::paint(p, QPointF(x, cy - BatEmblem::height(bw) / 2), bw);
        x += bw;
        any = true;
        break;
    }
    case LeftWing::Primary::artwork: {
        const QRectF art(x, cy - 10, 20, 20);
        QPainterPath path;
        path.addRoundedRect(art, 5, 5);
        const QImage image = features_.get<NowPlaying>().artwork();
        if (!image.isNull()) {
            p.save();
            p.setClipPath(path);
            p.drawImage(art, image);
            p.restore();
        } else {
            p.fillPath(path, whiteAt(0.15));
        }
        x += 20;
        any = true;
        break;
    }
    case LeftWing::Primary::backdropSymbol:
        drawGlyph(p, w.symbol, QPointF(x + 5.25, cy), 10.5, w.color, QFont::DemiBold);
        x += 10.5;
        any = true;
        break;
    case LeftWing::Primary::taskDot: {
        QColor dot = w.color;
        dot.setAlphaF(float(dot.alphaF() * pulseLevel()));
        drawGlyph(p, primarySymbol(w.primary), QPointF(x + 3.5, cy), 7, dot);
        x += 7;
        any = true;
        break;
    }
    case LeftWing::Primary::room: {
        QColor person = w.color;
        person.setAlphaF(float(person.alphaF() * pulseLevel()));
        drawGlyph(p, primarySymbol(w.primary), QPointF(x + 4.5, cy), 9, person);
        x += 9;
        any = true;
        break;
    }
    case LeftWing::Primary::shelfTray:
        drawGlyph(p, primarySymbol(w.primary), QPointF(x + 5.25, cy), 10.5, w.color);
        x += 10.5;
        any = true;
        break;
    }
    if (w.sun) {
        if (any)
            x += 6;
        drawGlyph(p, QStringLiteral("sun.max.fill"), QPointF(x + 5, cy), 10, Theme::yellow);
    }
}

QPointF CollapsedNotchView::rightTextOrigin(const QRectF& box) const {
    // Asked for in every frame of a roll, for one text in one box.
    const QString text = rightRoll_->text();
    if (originKept_ && sameRect(box, originBox_) && text == originText_)
        return origin_;
    static const double height = QFontMetricsF(wingFont()).height();
    const double right = box.right() - 14;
    const double top = box.center().y() - height / 2;
    origin_ = QPointF(right - Symbols::tabularWidth(text, wingFont()), top);
    originText_ = text;
    originBox_ = box;
    originKept_ = true;
    return origin_;
}

void CollapsedNotchView::paintRight(QPainter& p, const QRectF& box, qsizetype from, qsizetype to) const {
    const RightWing& w = wings_.right;
    const double right = box.right() - 14;
    switch (w.kind) {
    case RightWing::Kind::none:
        return;
    case RightWing::Kind::musicBars:
    case RightWing::Kind::backdropBars:
        drawBars(p, QRectF(right - 16, box.center().y() - 6, 16, 12), w.color);
        return;
    default:
        break;
    }
    if (to == 0)
        return;
    // Digits of one width, so a running time stands still but for its changes.
    const QFont& font = wingFont();
    const QString& text = rightRoll_->text();
    p.save();
    p.setClipRect(box);
    p.setPen(w.color);
    const QPointF origin = rightTextOrigin(box);
    if (to > 0)
        Symbols::drawTabular(p, origin, text.left(to), font);
    else
        rightRoll_->paintTabular(p, origin, font, from);
    p.restore();
}
