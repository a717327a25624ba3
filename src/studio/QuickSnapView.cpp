/*
 * Shows the Snap page: a live preview with its controls on the left, the recent photos on the
 * right. Controls never change their own look: they write a setting or call the engine, whose
 * change signal or the settings watcher then leads to refresh(), which sets every widget from the
 * current state. The photo column is rebuilt only when the list of files differs. Showing the page
 * starts the camera and hiding it stops it, so the camera is held no longer than the page is
 * visible.
 */
#include "studio/QuickSnapView.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/NamedFile.h"
#include "studio/QuickSnap.h"
#include "studio/StudioParts.h"
#include "ui/Controls.h"
#include "ui/LiteralText.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {

constexpr double previewRadius = 18;
// Not a symbol name: the overlay compares against it and draws an arc instead.
const QString spinner = QStringLiteral("spinner");

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Draws `image` to fill `target`, keeping its aspect and cropping the rest.
void drawFilled(QPainter& p, const QImage& image, const QRectF& target, bool mirrored) {
    // Also keeps the divisions below from meeting a zero size.
    if (image.isNull())
        return;
    // The larger ratio wins, so no gap is left: a 1280 by 720 frame in a 400 by 300 target takes
    // 300 / 720, is drawn about 533 by 300, and loses some 67 at each side.
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF drawn(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2,
                       size.width(), size.height());
    p.save();
    p.setClipPath(rounded(target, previewRadius));
    if (mirrored) {
        // Together these map x to 2 * centre - x, so the picture flips about the target's middle
        // and stays inside it.
        p.translate(target.center().x() * 2, 0);
        p.scale(-1, 1);
    }
    p.drawImage(drawn, image);
    p.restore();
}

// The countdown, the blink, the spinner and the border over the preview;
// a double click snaps.
class PreviewOverlay final : public QWidget {
public:
    explicit PreviewOverlay(QuickSnap& snap, QWidget* parent)
        : QWidget(parent), snap_(snap), count_(springQuick(), DigitRoll::Direction::down, this),
          presence_(this, springQuick()), blink_(new QVariantAnimation(this)) {
        setToolTip(QStringLiteral("Double-click to snap"));
        count_.animation()->setObjectName(QStringLiteral("countdownRoll"));
        presence_.animation()->setObjectName(QStringLiteral("countdownPresence"));
        blink_->setObjectName(QStringLiteral("shutterBlink"));
        // Equal ends, so the animation has nothing to show until sync() gives it a real range.
        blink_->setStartValue(0.0);
        blink_->setEndValue(0.0);
        connect(blink_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            blinkOpacity_ = v.toDouble();
            update();
        });
    }

    // Follows the engine: the count rolls and comes and goes on springQuick;
    // the blink fades on quickly and off slowly.
    void sync() {
        // The number rolls only if a count is already showing. That is why the text is set before
        // the target: in the other order the first number would roll in as well. At the end the
        // text is left alone, so the last number is still there to fade out.
        if (const auto n = snap_.countdown()) {
            count_.setText(QString::number(*n), presence_.target() > 0);
            presence_.setTarget(1);
        } else {
            presence_.setTarget(0);
        }
        const bool blink = snap_.shutterBlink();
        // sync() runs on every refresh, so the fade starts only when the state flips; otherwise
        // each unrelated change would restart it.
        if (blink != blinkOn_) {
            blinkOn_ = blink;
            blink_->stop();
            if (isVisible()) {
                blink_->setDuration(blink ? 80 : 350);
                blink_->setEasingCurve(QEasingCurve::OutCubic);
                // Starts from the opacity reached so far, so a blink that ends before it is fully
                // on turns round without a jump.
                blink_->setStartValue(blinkOpacity_);
                blink_->setEndValue(blink ? 1.0 : 0.0);
                blink_->start();
            } else {
                // Nobody would see a fade while hidden, so the end value is taken at once.
                blinkOpacity_ = blink ? 1.0 : 0.0;
            }
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QString indicator = QuickSnapView::previewIndicator(snap_);
        if (indicator == spinner) {
            // A small spinner: the camera is on its way.
            p.setPen(QPen(whiteAt(0.5), 2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this
            // starts at the top and runs 270 degrees, leaving the upper right quarter open.
            p.drawArc(QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16), 90 * 16, 270 * 16);
        } else if (!indicator.isEmpty()) {
            Symbols::draw(p, QRectF(r.center().x() - 16, r.center().y() - 16, 32, 32), indicator, 22,
                          QFont::Normal, whiteAt(0.35));
            // The symbol alone leaves the user guessing why nothing shows.
            const QString caption = QuickSnapView::previewCaption(snap_);
            if (!caption.isEmpty()) {
                p.setFont(Theme::font(Theme::type::footnoteMedium));
                p.setPen(whiteAt(0.5));
                p.drawText(QRectF(r.left() + 8, r.center().y() + 22, r.width() - 16, 20),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, caption);
            }
        }
        // The count grows from nothing about the centre as it fades in; the
        // spring's overshoot may carry it a little past full size.
        const double presence = presence_.value();
        if (presence > 0.001 && !count_.text().isEmpty()) {
            p.save();
            const double s = std::max(presence, 0.00001);
            p.translate(r.center());
            p.scale(s, s);
            p.translate(-r.center());
            // The scale may pass 1 with the spring, but an opacity may not.
            p.setOpacity(std::clamp(presence, 0.0, 1.0));
            p.setFont(Symbols::systemFont(88, QFont::Bold, true));
            p.setPen(blackAt(128 / 255.0));
            // Painted twice: a dark copy 3 lower serves as the shadow of the white one.
            count_.paintCentred(p, r.translated(0, 3));
            p.setPen(Qt::white);
            count_.paintCentred(p, r);
            p.restore();
        }
        if (blinkOpacity_ > 0) {
            p.setOpacity(std::clamp(blinkOpacity_, 0.0, 1.0));
            p.fillPath(rounded(r, previewRadius), Qt::white);
            p.setOpacity(1);
        }
        p.setPen(QPen(whiteAt(0.08), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(r, previewRadius));
    }
    // The same path as the button, so a double click during the countdown cancels it, and one
    // without a running camera does nothing.
    void mouseDoubleClickEvent(QMouseEvent*) override { snap_.shutter(); }

private:
    QuickSnap& snap_;
    DigitRoll count_;
    SpringValue presence_;
    QVariantAnimation* blink_;
    bool blinkOn_ = false;
    double blinkOpacity_ = 0;
};

// The round ring-light and mirror toggles.
class RoundToggle final : public PressButton {
public:
    RoundToggle(std::function<void()> action, QWidget* parent) : PressButton(std::move(action), parent) {
        setFixedSize(34, 34);
    }
    // The only way the look changes. A click runs the action, which alters the setting, and
    // refresh() then calls this with the new state.
    void set(const QString& symbol, bool on, const QColor& tint, const QString& tip) {
        symbol_ = symbol;
        on_ = on;
        tint_ = tint;
        setToolTip(tip);
        update();
    }
    bool on() const { return on_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pressStyle().apply(p, QRectF(rect()));
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(on_ ? QPen(withOpacity(tint_, 0.35), 1) : Qt::NoPen);
        p.setBrush(on_ ? withOpacity(tint_, 0.18) : whiteAt(0.06));
        p.drawEllipse(r);
        Symbols::draw(p, QRectF(rect()).adjusted(10, 10, -10, -10), symbol_, 13, QFont::DemiBold,
                      on_ ? tint_ : whiteAt(0.55));
    }

private:
    QString symbol_;
    bool on_ = false;
    QColor tint_;
};

// Morphs between a white disc and a red square as a countdown comes and goes. Enabling it is left
// to the page, and a disabled button skips the morph and draws a dim ring instead.
class ShutterButton final : public PressButton {
public:
    ShutterButton(QuickSnap& snap, QWidget* parent)
        : PressButton([&snap] { snap.shutter(); }, parent), snap_(snap) {
        setFixedSize(50, 50);
        look_.animation()->setObjectName(QStringLiteral("shutterLook"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pressStyle().apply(p, QRectF(rect()));
        if (!isEnabled()) {
            // Nothing to snap with: a faint empty ring, not a live shutter.
            p.setPen(QPen(whiteAt(0.25), 3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
            p.fillPath(rounded(QRectF(5, 5, 40, 40), 20), whiteAt(0.08));
            return;
        }
        p.setPen(QPen(whiteAt(0.9), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        // 0 the plain shutter, 1 the red stop square of a running timer.
        const double t = look_.value();
        // At t = 0 a side of 40 with radius 20 is a full circle; at t = 1 it is 22 with radius 5.
        // If the spring carries t past 4/3 the radius would turn negative, hence the floor at 0.
        const double size = 40 + (22 - 40) * t;
        const double radius = std::max(20 + (5 - 20) * t, 0.0);
        const QRectF core(25 - size / 2, 25 - size / 2, size, size);
        const QColor from(Qt::white);
        const QColor to = studio::recorderRed;
        // Size follows the spring's overshoot, but colour components must stay between those of
        // the two ends.
        const double c = std::clamp(t, 0.0, 1.0);
        const QColor fill = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * c,
                                             from.greenF() + (to.greenF() - from.greenF()) * c,
                                             from.blueF() + (to.blueF() - from.blueF()) * c);
        p.fillPath(rounded(core, radius), fill);
    }

public:
    // Follows the countdown, not the press, so it also turns back when the timer is cancelled
    // elsewhere or runs out.
    void sync() { look_.setTarget(snap_.countdown().has_value() ? 1.0 : 0.0); }

private:
    QuickSnap& snap_;
    SpringValue look_{this, springQuick(), 0.0};
};

} // namespace

// MARK: preview

CameraPreview::CameraPreview(QuickSnap& snap, QWidget* parent) : QWidget(parent), snap_(snap) {
    // The signal only asks for a repaint; paintEvent() fetches the newest frame itself. Several
    // frames arriving before one paint therefore cost a single drawing.
    connect(&snap_, &QuickSnap::frameReady, this, qOverload<>(&QWidget::update));
}

void CameraPreview::setMirrored(bool mirrored) {
    if (mirrored_ == mirrored)
        return;
    mirrored_ = mirrored;
    update();
}

void CameraPreview::resizeEvent(QResizeEvent*) {
    // What lies over the picture covers it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    // The base stays visible when there is no frame, as drawFilled() then draws nothing.
    p.fillPath(rounded(r, previewRadius), Theme::grey(0.06));
    drawFilled(p, snap_.frame(), r, mirrored_);
}

// MARK: thumbnails

QSize SnapThumb::thumbnailSize(const QSize& size) {
    // The longer side is brought down to 240: 1920 by 1080 becomes 240 by 135. Smaller pictures
    // keep their size, and an empty size uses a factor of 1 rather than dividing by zero.
    const double longer = std::max(size.width(), size.height());
    const double s = longer > 0 ? std::min(240.0 / longer, 1.0) : 1.0;
    return {int(size.width() * s), int(size.height() * s)};
}

SnapThumb::SnapThumb(QuickSnap& snap, const QString& path, const SnapCalls& calls, QWidget* parent)
    : QWidget(parent), snap_(snap), path_(path), calls_(calls) {
    setFixedHeight(64);
    setToolTip(QStringLiteral("Click to open · drag anywhere"));
    setCursor(Qt::PointingHandCursor);
    hoverAmount_ = new SpringValue(this, springQuick());
    hoverAmount_->animation()->setObjectName(QStringLiteral("thumbHover"));
}

void SnapThumb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (requested_)
        return;
    // Set before the work is queued and never cleared, so hiding and showing the tile does not
    // read the file again, even after a failed read.
    requested_ = true;
    // Read and scaled off the main thread; the tile shows its dark base until then.
    QPointer<SnapThumb> self(this);
    // The worker gets its own copy of the path and must not touch the widget; `self` is only
    // looked into back on the main thread.
    const QString path = path_;
    QThreadPool::globalInstance()->start([self, path] {
        // Any file of the snaps folder may be there: a FIFO would hold the
        // pool, and the quit with it. No photo comes near the bound.
        QFile file;
        // The bound is 268,435,456 bytes. The shift is done in 64 bits because the parameter is a
        // byte count. A file that cannot be opened leaves the tile at its dark base.
        if (!namedFile::open(file, path, qint64(256) << 20))
            return;
        QImageReader reader(&file);
        const QSize size = reader.size();
        // Asking for the small size before reading lets the decoder deliver it directly. If the
        // format does not tell its size up front, the picture is read in full.
        if (size.isValid())
            reader.setScaledSize(thumbnailSize(size));
        QImage image = reader.read();
        // Posted to the application object, so the code runs on the main thread. The tile may have
        // been deleted by a rebuild of the column meanwhile, hence the check. An unreadable
        // picture arrives as a null image, which paintEvent() passes over.
        QMetaObject::invokeMethod(qApp, [self, image] {
            if (self) {
                self->thumb_ = image;
                self->update();
            }
        });
    });
}

// The same entries, in the same order, as contextMenuEvent() builds; the two lists must be changed
// together.
QStringList SnapThumb::menuTitles() const {
    return {QStringLiteral("Open"), QStringLiteral("Copy"), QStringLiteral("Show in file manager"),
            QStringLiteral("Move to Trash")};
}

void SnapThumb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double h = hoverAmount_->value();
    // The whole tile grows about its centre, by 4 percent at full hover.
    const double scale = 1.0 + 0.04 * h;
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = rounded(r, 10);
    p.fillPath(shape, blackAt(77 / 255.0));
    if (!thumb_.isNull()) {
        p.save();
        p.setClipPath(shape);
        // Fills the tile and crops the rest, as the preview does with its frames.
        const double s = std::max(r.width() / thumb_.width(), r.height() / thumb_.height());
        const QSizeF size(thumb_.width() * s, thumb_.height() * s);
        p.drawImage(QRectF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2, size.width(),
                           size.height()),
                    thumb_);
        p.restore();
    }
    // The border goes from 0.08 to 0.3 opacity with the hover; the clamp holds that range when the
    // spring overshoots.
    p.setPen(QPen(whiteAt(0.08 + (0.3 - 0.08) * std::clamp(h, 0.0, 1.0)), 1));
    p.drawPath(shape);
}

void SnapThumb::enterEvent(QEnterEvent*) {
    hover_ = true;
    hoverAmount_->setTarget(1);
}

void SnapThumb::leaveEvent(QEvent*) {
    hover_ = false;
    hoverAmount_->setTarget(0);
}

// Starts a fresh gesture. Whether it is a click or a drag is decided later, by mouseMoveEvent()
// setting dragged_ or not.
void SnapThumb::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragged_ = false;
    drag_.press(event->position());
}

// The snap file itself goes out, as a file manager's drag carries it; a file
// that has gone leaves the drag empty.
void SnapThumb::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !drag_.moved(event->position()))
        return;
    // Set before the drag runs, so that a release arriving afterwards is not taken for a click.
    dragged_ = true;
    const QString path = QFileInfo::exists(path_) ? path_ : QString();
    FileDrag::run(this, {{path, thumb_}}, calls_.dragActive);
}

void SnapThumb::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const bool click = !dragged_;
    dragged_ = false;
    // Opening waits for the release, since at the press it is not yet known whether a drag will
    // follow.
    if (click && calls_.open)
        calls_.open(path_);
}

void SnapThumb::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions hold copies and the engine's address instead of the tile. "Move to Trash"
    // changes the recent list, which makes the page retire this very tile while the action is
    // still running.
    const QString path = path_;
    const SnapCalls calls = calls_;
    QuickSnap* snap = &snap_;
    menu->addAction(QStringLiteral("Open"), [calls, path] {
        if (calls.open)
            calls.open(path);
    });
    menu->addAction(QStringLiteral("Copy"), [snap, calls, path] {
        snap->copy(path);
        if (calls.toast)
            calls.toast(QStringLiteral("Copied"));
    });
    menu->addAction(QStringLiteral("Show in file manager"), [calls, path] {
        if (calls.reveal)
            calls.reveal(path);
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Move to Trash"), [snap, path] { snap->trash(path); });
    menu->popup(event->globalPos());
}

// MARK: page

QuickSnapView::QuickSnapView(QuickSnap& snap, Store& store, SnapCalls calls, QWidget* parent)
    : QWidget(parent), snap_(snap), store_(store), calls_(std::move(calls)) {
    // Needed for the Space key: keyPressEvent() is only called while the page or a child that
    // passes the key on has the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);

    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    preview_ = new CameraPreview(snap_, this);
    preview_->setMinimumSize(200, 150);
    // A child of the preview, so it is painted over the picture, and CameraPreview::resizeEvent()
    // keeps it the same size.
    overlay_ = new PreviewOverlay(snap_, preview_);
    left->addWidget(preview_, 1);

    auto* controls = new QWidget(this);
    controls->setFixedHeight(50);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(6);
    // Only the setting is flipped here. The watcher below notices it, updates the light and
    // repaints the button.
    lightToggle_ = new RoundToggle(
        [this] { store_.updateSettings([](Preferences& p) { p.snapLight = !p.snapLight; }); }, controls);
    mirrorToggle_ = new RoundToggle(
        [this] { store_.updateSettings([](Preferences& p) { p.snapMirror = !p.snapMirror; }); }, controls);
    toggles->addWidget(lightToggle_);
    toggles->addWidget(mirrorToggle_);
    toggles->addStretch();
    // The toggles and the timer chips get equal stretch on either side of the shutter, to hold it
    // near the middle.
    row->addLayout(toggles, 1);
    shutter_ = new ShutterButton(snap_, controls);
    row->addWidget(shutter_);
    auto* timers = new QHBoxLayout;
    timers->setSpacing(4);
    timers->addStretch();
    timers->addWidget(studio::symbol(QStringLiteral("timer"), 11, whiteAt(0.45)));
    // 0 stands for no timer, and the engine's shutter() takes any value below 1 as an immediate
    // photo.
    for (const int seconds : {0, 3, 10}) {
        auto* chip = new Chip(seconds == 0 ? QStringLiteral("Off") : QStringLiteral("%1s").arg(seconds), std::nullopt,
                              false, Qt::white,
                              [this, seconds] { store_.updateSettings([&](Preferences& p) { p.snapTimer = seconds; }); });
        // Read back in refresh() to find the chip that matches the stored timer.
        chip->setProperty("seconds", seconds);
        timerChips_ << chip;
        timers->addWidget(chip);
    }
    row->addLayout(timers, 1);
    left->addWidget(controls);
    page->addLayout(left, 1);

    auto* right = new QWidget(this);
    right->setFixedWidth(190);
    // This layout stays for the life of the page, while rebuildRight() swaps the widget inside it.
    rightHolder_ = new QVBoxLayout(right);
    rightHolder_->setContentsMargins(0, 0, 0, 0);
    page->addWidget(right);

    lastLight_ = store_.settings().snapLight;
    connect(&snap_, &QuickSnap::changed, this, &QuickSnapView::refresh);
    // Any of the three settings refreshes the controls, but the light is updated only when its own
    // setting changed and the page is showing. Comparing with lastLight_ keeps a mirror or timer
    // change from touching the light.
    watchSettings(
        store_, this, [](const Preferences& p) { return std::tuple(p.snapLight, p.snapMirror, p.snapTimer); },
        [this] {
            const bool light = store_.settings().snapLight;
            if (shown_ && light != lastLight_)
                snap_.updateLight();
            lastLight_ = light;
            refresh();
        });
    // Gives the controls their first state and builds the right column, as right_ is still empty.
    refresh();
}

void QuickSnapView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shown_ = true;
    // Noted before start(), which updates the light by itself, so the watcher does not take an
    // older value for a change.
    lastLight_ = store_.settings().snapLight;
    snap_.start();
    // Lets Space work at once, without a click on the page first.
    setFocus();
}

void QuickSnapView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    shown_ = false;
    // The camera is released and the light goes out while the page is away.
    snap_.stop();
}

void QuickSnapView::keyPressEvent(QKeyEvent* event) {
    // Plain Space is consumed even when the shutter is disabled; with a modifier it goes on to the
    // base class. During a countdown it cancels, like the button.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (shutterEnabled())
            snap_.shutter();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString QuickSnapView::previewIndicator(const QuickSnap& snap) {
    // Empty means draw nothing over the picture.
    if (snap.running())
        return {};
    // No camera to wait for: the camera-off symbol.
    return snap.cameraMissing() ? QStringLiteral("video.slash.fill") : spinner;
}

QString QuickSnapView::previewCaption(const QuickSnap& snap) {
    // The spinner state gets no caption, since a camera may still turn up.
    return !snap.running() && snap.cameraMissing() ? QStringLiteral("No camera found") : QString();
}

QString QuickSnapView::shutterTip() const {
    // Checked first, so a missing camera is explained rather than a shortcut offered that would do
    // nothing.
    if (snap_.cameraMissing())
        return QStringLiteral("No camera found");
    return snap_.countdown() ? QStringLiteral("Cancel the timer") : QStringLiteral("Snap  (Space)");
}

// Stays true during a countdown, as the button must then be able to cancel it. It turns false from
// the start of a capture until the file has been dealt with.
bool QuickSnapView::shutterEnabled() const {
    return snap_.running() && !snap_.busy();
}

QStringList QuickSnapView::cameraMenuTitles() const {
    QStringList titles;
    const auto cameras = snap_.cameras();
    // With fewer than two cameras there is nothing to choose; rebuildRight() leaves out the menu
    // button by the same rule.
    if (cameras.size() < 2)
        return titles;
    for (const auto& c : cameras)
        titles << (c.first == snap_.cameraID() ? QStringLiteral("✓ ") : QString()) + c.second;
    return titles;
}

QList<SnapThumb*> QuickSnapView::thumbs() const {
    // Empty until the first rebuild. The old column is never searched, as right_ already points to
    // the new one.
    return right_ ? right_->findChildren<SnapThumb*>() : QList<SnapThumb*>{};
}

// Sets everything from the engine and the settings and keeps no state of its own beyond
// shownRecent_. It may be called at any time and repeatedly, because each step either assigns a
// value or checks for a change first.
void QuickSnapView::refresh() {
    const Preferences prefs = store_.settings();
    // Also done in the preview's resize handler; here it covers an overlay that has not seen a
    // resize yet.
    overlay_->setGeometry(preview_->rect());
    static_cast<PreviewOverlay*>(overlay_)->sync();
    preview_->setMirrored(prefs.snapMirror);
    static_cast<RoundToggle*>(lightToggle_)
        ->set(prefs.snapLight ? QStringLiteral("lightbulb.max.fill") : QStringLiteral("lightbulb"), prefs.snapLight,
              Theme::ringLightYellow,
              prefs.snapLight ? QStringLiteral("Ring light on: white light around the notch, and a flash when you snap")
                              : QStringLiteral("Turn on the ring light"));
    static_cast<RoundToggle*>(mirrorToggle_)
        ->set(QStringLiteral("arrow.left.and.right"), prefs.snapMirror, Qt::white,
              prefs.snapMirror ? QStringLiteral("Mirrored, like a mirror. Photos are saved the same way.")
                               : QStringLiteral("Not mirrored: text reads the right way round"));
    for (QWidget* w : timerChips_)
        static_cast<Chip*>(w)->setSelected(w->property("seconds").toInt() == prefs.snapTimer);
    shutter_->setEnabled(shutterEnabled());
    shutter_->setToolTip(shutterTip());
    static_cast<ShutterButton*>(shutter_)->sync();
    // The engine signals many changes, such as each countdown step. Rebuilding on all of them
    // would throw away loaded thumbnails, hover states and open menus.
    if (!right_ || shownRecent_ != snap_.recent())
        rebuildRight();
}

void QuickSnapView::rebuildRight() {
    if (right_) {
        // Hidden at once so that old and new never show together, but deleted later: the call may
        // come from a menu action or button inside this column, which must outlive its own
        // handler.
        right_->hide();
        right_->deleteLater();
    }
    // Recorded before anything is built, and the grid is made from this copy, so the comparison in
    // refresh() matches what is on screen.
    shownRecent_ = snap_.recent();
    right_ = new QWidget;
    rightHolder_->addWidget(right_);
    auto* box = new QVBoxLayout(right_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(new SectionLabel(QStringLiteral("Recent")));
    header->addStretch();
    const auto cameras = snap_.cameras();
    if (cameras.size() >= 2) {
        auto* menuButton = new IconButton(QStringLiteral("camera.rotate"), false, whiteAt(0.55), 11,
                                          QStringLiteral("Choose camera"), 22, nullptr);
        // Set after construction because the action needs the button itself, both as the menu's
        // parent and as its anchor.
        menuButton->setAction([this, menuButton] {
            auto* menu = new QMenu(menuButton);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // Asked for anew at each opening, so the entries show the cameras present then.
            for (const auto& c : snap_.cameras())
                menu->addAction(
                    literalText((c.first == snap_.cameraID() ? QStringLiteral("✓ ") : QString()) + c.second),
                    [this, id = c.first] { snap_.selectCamera(id); });
            popupBelow(menu, menuButton);
        });
        header->addWidget(menuButton);
    }
    header->addWidget(new IconButton(QStringLiteral("folder"), false, Qt::white, 11,
                                     QStringLiteral("Show all snaps in the file manager"), 22, [this] {
                                         // Created first, because before the first photo the
                                         // folder may not exist yet.
                                         QDir().mkpath(snap_.folder());
                                         if (calls_.open)
                                             calls_.open(snap_.folder());
                                     }));
    box->addLayout(header);
    if (shownRecent_.isEmpty()) {
        box->addStretch();
        box->addWidget(studio::symbol(QStringLiteral("camera.aperture"), 20, whiteAt(0.25)), 0, Qt::AlignHCenter);
        auto* note = textLabel(
            QStringLiteral("Snaps land in Pictures › tallyo Snaps, on your clipboard and on the shelf."),
            {{11, QFont::Normal}, whiteAt(0.35)});
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        box->addWidget(note);
        box->addStretch();
        return;
    }
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Filled row by row in two columns: index 3 lands in row 1, column 1. The engine asks for six
    // files, which makes three rows.
    for (int i = 0; i < shownRecent_.size(); ++i)
        grid->addWidget(new SnapThumb(snap_, shownRecent_[i], calls_), i / 2, i % 2);
    box->addLayout(grid);
    box->addStretch();
}
