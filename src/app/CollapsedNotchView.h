#pragma once

#include "app/NotchTools.h"
#include "platform/FrameClock.h"
#include "platform/FramePresenter.h"
#include "ui/Motion.h"
#include "ui/CollapsedBanners.h"
#include "ui/StatusWings.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <map>
#include <tuple>
#include <vector>
#include <functional>
#include <optional>

class Clock;
class QWindow;
class NotchModel;
class Store;
class ToolModels;

// The closed notch: the wings row beside the camera housing and the banners
// below it. Redraws on model changes; only a wing that shows a running time
// keeps a one-second clock (a minute clock for the task dot and bat), and
// each second repaints only the time; a live dot keeps a pulse clock that
// repaints only its wing. While the notch stands still, both go straight to
// the window as frames instead (the pulse's steps rendered once), with no
// repaint; a second's rolling digits are drawn on the wing's surface,
// rendered once, and only frames that change the window go out.
class CollapsedNotchView : public QWidget {
    Q_OBJECT
public:
    // Builds a banner owner's view for a kind; none leaves the banner out.
    using BannerFactory = std::function<QWidget*(CollapsedBanner::Kind, QWidget* parent)>;

    CollapsedNotchView(NotchModel& model, Store& store, ToolModels& features, const Clock& clock,
                       BannerFactory banners = {}, QWidget* parent = nullptr,
                       FramePresenter& presenter = FramePresenter::system(),
                       FrameClock& frames = FrameClock::shared());
    ~CollapsedNotchView() override;

    // True while the surface under the strip moves (the panel's spring):
    // the pulse then repaints, as a frame rendered now would soon be stale.
    std::function<bool()> surfaceMoving;

    WingInput wingInput() const;
    Wings wings() const { return wings_; }
    QList<CollapsedBanner> banners() const { return banners_; }
    bool secondClockRunning() const { return secondTimer_.isActive(); }
    bool minuteClockRunning() const { return minuteTimer_.isActive(); }
    bool keepAwakeClockRunning() const { return keepAwakeTimer_.isActive(); }
    bool pulseClockRunning() const { return pulseTimer_.isActive(); }

    // Where the left wing's primary item is (its tooltip and click target);
    // empty while it shows none.
    QRectF leftItemRect() const;
    // The area the one-second clock repaints: the running time and the
    // focus ring.
    QRegion secondRegion() const;
    // The pulse's brightness now, 0.3 to 1, and the area each step repaints.
    double pulseLevel() const;
    QRect pulseRect() const;
    // The right wing's text, whose changed digits roll.
    const DigitRoll& rightRoll() const { return *rightRoll_; }

    QSize sizeHint() const override;

    // The width of the collapsed notch whose toast line shows `text` whole.
    static double toastLineWidth(const QString& text);

public Q_SLOTS:
    // Re-reads the models and redraws.
    void refresh();
    // One second passed: a changed time repaints only itself.
    void secondTick();
    // One step of the live dots' pulse.
    void pulseTick();
    // The minute's (or keep-awake's) clock: what changed with the time redraws.
    void minuteTick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateClocks();
    QList<CollapsedBanner> currentBanners() const;
    bool pulses() const;
    bool framesMayGo() const;
    // Where a strip of this view (`rect`) lies in the window, in its
    // coordinates and in device pixels.
    struct Placement {
        QRect strip;
        double ratio = 1;
        QRect device;
    };
    std::optional<Placement> place(const QRect& rect) const;
    QImage renderFrame(const Placement& at);
    bool put(const QImage& frame, const Placement& at, const QRect& rect);
    // After a frame went out over `rect` (or was refused).
    bool wentOut(bool shown, const QRect& rect);
    bool presentPulse();
    // The second's frames: the right wing's text and the focus ring's progress.
    bool presentSecond();
    bool presentWing();
    bool presentRing();
    QRect wingRect() const;
    // The same for a wing of width `wing` (the model works it out anew each time).
    QRect wingRect(double wing) const;
    QRect ringRect() const;
    // The wing's surface with its text drawn on as the roll stands.
    QImage drawWing();
    // The surface with the characters that stand through the roll drawn on.
    void updateWingHead();
    // The same frame composed by the display from what it keeps: the
    // surface with the standing characters, and the image of each other
    // piece of text at its place and opacity. Whether it went out (or was
    // already shown); none where the display cannot compose it, and the
    // frame is drawn. `wing`: the wing's width.
    std::optional<bool> composeWing(const Placement& at, const QRect& rect, double wing);
    // A piece's text as the paint draws it, kept on the display: `origin`
    // (device pixels in the image) is where the text's place falls, its
    // baseline on a row and `phase` of a pixel right of a column.
    struct WingGlyph {
        QString text;
        double phase = 0;
        QPoint origin;
        QSize size;
        QImage image;
        FramePresenter::Kept kept = 0;
        // Whether the image over an opaque ground gives what the text drawn
        // on it at full opacity gives.
        bool overIsOpaqueDraw = true;
    };
    const WingGlyph* wingGlyph(const QString& text, double phase, double ratio);
    QImage renderGlyph(const WingGlyph& glyph, double ratio, QColor ground) const;
    // The one opaque colour the ground has under the glyph's pixels at `place`.
    std::optional<QRgb> groundUnder(const WingGlyph& glyph, QPoint place) const;
    // The glyph drawn at full opacity on `ground`, clear where it does not cover.
    FramePresenter::Kept wingPatch(const WingGlyph& glyph, QRgb ground, double ratio);
    void dropWingGlyphs();
    // The pieces of the roll running now, laid out once for its texts, the
    // wing's box and place, scale and colour: each frame only moves and
    // fades them. False where a glyph could not be kept.
    struct WingPiece {
        DigitRoll::Slot slot;
        const WingGlyph* glyph = nullptr;
        // The device column the glyph's image goes to, and whether it lies
        // between the clip's sides there.
        int left = 0;
        bool inside = false;
        // The ground under its pixels and the patch for it, per row its
        // image stood at.
        struct Ground {
            int top = 0;
            std::optional<QRgb> under;
            FramePresenter::Kept patch = 0;
        };
        std::vector<Ground> grounds;
    };
    struct WingRoll {
        QString text;
        QString previous;
        bool still = true;
        qsizetype from = 0;
        QRectF box;
        QPointF offset;
        double ratio = 0;
        QRgb colour = 0;
        double line = 0;
        std::vector<WingPiece> pieces;
        bool valid = false;
    };
    bool layWingRoll(const QRectF& box, QPointF offset, double ratio, int left, int right);
    // Where the right wing's text stands in `box` (its top left).
    QPointF rightTextOrigin(const QRectF& box) const;
    // Draws the right wing's text on `image` (the wing's strip) from its
    // `from`-th character on, or only its first `to` characters (0: none).
    void paintOnWing(QImage& image, qsizetype from, qsizetype to) const;
    bool coveredAbove(const QRect& rect) const;
    void dropWing();
    void dropFrames();
    void watchExposes(QWindow* window);
    void rebuildBanners(const QList<CollapsedBanner>& previous);
    void fetchLyricsIfWanted();
    void paintLeft(QPainter& p, const QRectF& box) const;
    // The wing's text from its `from`-th character, or its first `to` (0: none, -1: all).
    void paintRight(QPainter& p, const QRectF& box, qsizetype from, qsizetype to) const;

    NotchModel& model_;
    Store& store_;
    ToolModels& features_;
    const Clock& clock_;
    NotchToolContext tools_;
    BannerFactory bannerFactory_;
    Wings wings_;
    QList<CollapsedBanner> banners_;
    QList<QWidget*> bannerWidgets_;
    // On the frame clock, so that they share their wake-ups with the cat.
    FrameClock::Timer secondTimer_;
    QTimer minuteTimer_;
    QTimer keepAwakeTimer_;
    FrameClock::Timer pulseTimer_;
    int pulseStep_ = 0;
    FramePresenter& presenter_;
    // The pulse's steps as the window shows them, rendered on first use for
    // the strip `frameStrip_` (window coordinates) at `frameRatio_` and kept
    // on the display server.
    KeptFrames keptPulse_;
    std::array<FramePresenter::Kept, 6> pulseFrames_{};
    QRect frameStrip_;
    double frameRatio_ = 0;
    bool renderingFrame_ = false;
    bool framesRefused_ = false;
    // Where frames went out since the last paint: the backing store holds
    // older pixels there, which an expose would show.
    QRegion storeBehind_;
    // The strips added to it since its last change by a paint.
    std::vector<QRect> storeAdded_;
    QPointer<QWindow> watchedWindow_;
    // The right wing's strip as the window shows it without the text,
    // rendered once for `wingStrip_` at `wingRatio_`: each frame of a roll
    // is that surface with the text drawn on it, and only a frame that
    // differs from the last one shown (`wingShown_`) goes out.
    QImage wingSurface_;
    // The surface with the text's first characters, those that stand
    // through the roll (`wingHeadText_`), drawn on it.
    QImage wingHead_;
    QString wingHeadText_;
    QImage wingShown_;
    QRect wingStrip_;
    double wingRatio_ = 0;
    // The surface with the standing characters, kept on the display, and
    // the layers of the frame last composed from it (none: a frame drawn).
    FramePresenter::Kept wingGround_ = 0;
    std::vector<FramePresenter::Layer> wingLayers_;
    // The next frame's layers, built in place of the last ones'.
    std::vector<FramePresenter::Layer> wingFrame_;
    WingRoll wingRoll_;
    // The wing's width, rectangle and place in the window, as the last of
    // them found: kept until the wing is dropped or the next second.
    struct WingPlace {
        double width = 0;
        QRect rect;
        Placement at;
        // The view's top left in the window.
        QPoint inWindow;
    };
    std::optional<WingPlace> wingPlace_;
    // The pulse's place, kept with its frames.
    std::optional<Placement> pulseAt_;
    // Where the text stood for the box last asked.
    mutable QString originText_;
    mutable QRectF originBox_;
    mutable QPointF origin_;
    mutable bool originKept_ = false;
    // Counts the times the kept glyphs were dropped.
    int glyphsDropped_ = 0;
    // Each piece's image, by its text, phase, scale and colour; a roll's
    // pieces stand at the same phases every second.
    using WingGlyphKey = std::tuple<QString, double, double, QRgb>;
    std::map<WingGlyphKey, WingGlyph> wingGlyphs_;
    std::map<std::pair<FramePresenter::Kept, QRgb>, FramePresenter::Kept> wingPatches_;
    // Something painted over the wing's text: each frame is rendered whole.
    bool wingCovered_ = false;
    bool omitWingText_ = false;
    bool finishingRoll_ = false;
    std::optional<QString> lyricsKey_;
    DigitRoll* rightRoll_ = nullptr;
    bool refreshing_ = false;
};
