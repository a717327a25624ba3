/*
 * Draws a two-column grid of health reminder tiles and lets the user switch each kind on or off
 * and pick its interval. The tiles keep no copy of a preference: they read it from the Store,
 * falling back to the kind's defaults. A click or a menu choice only writes the Store, and the
 * watchSettings callbacks then bring the tiles and the grid's count up to date. The countdown
 * comes from Reminders and is refreshed by dueChanged and by a timer that runs while the tile is
 * shown.
 */
#include "reminders/HealthGrid.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "reminders/ReminderControls.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/SymbolMotion.h"
#include "ui/SymbolReplace.h"
#include "ui/Symbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

// A stored entry wins as a whole; the defaults apply only when the kind has no entry at all, so a
// stored "off" is never overridden by defaultOn.
HealthPref healthPref(const Preferences& settings, Reminders::Kind kind) {
    const Reminders::KindInfo& info = Reminders::info(kind);
    const auto it = settings.health.find(info.raw);
    if (it != settings.health.end())
        return *it;
    return HealthPref{info.defaultOn, info.defaultMinutes};
}

// Copies the whole settings, replaces this kind's entry and writes everything back. The entry is
// replaced in full, so callers start from the current pref and change one field. The first change
// to a kind therefore stores its other default too.
void setHealthPref(Store& store, Reminders::Kind kind, const HealthPref& pref) {
    Preferences p = store.settings();
    p.health[Reminders::info(kind).raw] = pref;
    store.setSettings(std::move(p));
}

// The choices are in minutes. They only fill the menu and do not limit what is stored: a stored 25
// would still show as the tile's interval. The lists are static, so the returned reference stays
// valid.
const QList<qint64>& healthChoices(Reminders::Kind kind) {
    static const QList<qint64> water{30, 45, 60, 90, 120, 180};
    static const QList<qint64> walk{30, 45, 60, 90, 120};
    static const QList<qint64> eyes{20, 30, 45, 60};
    static const QList<qint64> posture{15, 20, 30, 45, 60};
    switch (kind) {
    case Reminders::Kind::walk:
        return walk;
    case Reminders::Kind::eyes:
        return eyes;
    case Reminders::Kind::posture:
        return posture;
    default:
        return water;
    }
}

// Takes seconds. 61 gives "in " and the formatted duration, while 60, 0 or a negative value gives
// "soon". No value gives an empty string, which makes refresh() hide the label.
QString healthCountdownText(const std::optional<double>& remaining) {
    if (!remaining)
        return {};
    if (*remaining > 60)
        return QStringLiteral("in ") + formatDuration(*remaining);
    return QStringLiteral("soon");
}

HealthTile::HealthTile(Store& store, Reminders& reminders, Reminders::Kind kind, QWidget* parent)
    : QWidget(parent), store_(store), reminders_(reminders), kind_(kind),
      hover_(new SpringValue(this, springQuick(), 0.0)), bounce_(new Bounce(this, 4)),
      mark_(new SymbolReplace(springQuick(), this)) {
    mark_->setSymbol(QStringLiteral("circle"), whiteAt(0.25), false);
    setObjectName(QStringLiteral("healthTile_") + Reminders::info(kind).raw);
    hover_->animation()->setObjectName(QStringLiteral("hover"));
    setToolTip(Reminders::info(kind).detail);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(86 + 2 * growRoom);
    auto* column = new QVBoxLayout(this);
    // These margins and the two spacings below reserve the area that paintEvent draws by hand, so
    // a change to its icon or title rectangles has to be repeated here.
    column->setContentsMargins(10 + growRoom, 10 + growRoom, 10 + growRoom, 10 + growRoom);
    column->setSpacing(0);
    column->addSpacing(30 + 6); // the icon line is painted
    column->addSpacing(18);     // the title is painted
    column->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 2, 0, 0);
    bottom->setSpacing(4);
    menu_ = new MenuButton(
        [this](QWidget* parent) {
            auto* m = new QMenu(parent);
            for (qint64 minutes : healthChoices(kind_))
                m->addAction(formatMinutes(minutes), this, [this, minutes] {
                    // Read when the choice is picked rather than when the menu is built, so an
                    // on/off change made in between is kept.
                    HealthPref pref = this->pref();
                    pref.minutes = minutes;
                    setHealthPref(store_, kind_, pref);
                });
            return m;
        },
        this);
    menu_->setObjectName(QStringLiteral("interval"));
    menu_->setToolTip(QStringLiteral("How often"));
    bottom->addWidget(menu_);
    bottom->addStretch(1);
    countdown_ = new QLabel(this);
    countdown_->setObjectName(QStringLiteral("countdown"));
    styledLabel(countdown_, Symbols::systemFont(10.5, QFont::Medium), whiteAt(0.4));
    bottom->addWidget(countdown_);
    column->addLayout(bottom);
    // Only set up here; showEvent starts it. Ten coarse seconds are enough for a countdown that
    // turns to "soon" in its last minute.
    timer_.setInterval(10'000);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &HealthTile::refresh);
    connect(&reminders, &Reminders::dueChanged, this, &HealthTile::refresh);
    watchSettings(store, this, [](const Preferences& p) { return p.health; }, [this] { refresh(); });
    refresh();
}

HealthPref HealthTile::pref() const {
    return healthPref(store_.settings(), kind_);
}

QString HealthTile::intervalLabel() const {
    return menu_->label();
}

// isVisibleTo asks whether the label would show if the tile did, so the answer holds even while
// the tile itself is off screen.
QString HealthTile::countdown() const {
    return countdown_->isVisibleTo(this) ? countdown_->text() : QString();
}

double HealthTile::hoverLevel() const {
    return hover_->value();
}

void HealthTile::refresh() {
    const HealthPref p = pref();
    const QColor tint = Reminders::color(kind_);
    menu_->setLabel(formatMinutes(p.minutes));
    MenuButton::Decor decor;
    decor.font = Symbols::systemFont(11, QFont::Medium, true);
    decor.ink = p.on ? tint : whiteAt(0.4);
    decor.trailing = QStringLiteral("chevron.up.chevron.down");
    decor.trailingSize = 7;
    decor.spacing = 3;
    menu_->setDecor(decor);
    // A switch hops the icon and replaces the mark; the first look does not.
    mark_->setSymbol(p.on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                     p.on ? tint : whiteAt(0.25));
    // shownOn_ is empty until the first refresh, so building a tile plays no hop. Later refreshes
    // from the timer or an interval change find the same state and stay still too.
    if (shownOn_ && *shownOn_ != p.on)
        bounce_->play();
    shownOn_ = p.on;
    const QString text = p.on ? healthCountdownText(reminders_.remaining(kind_)) : QString();
    countdown_->setText(text);
    countdown_->setVisible(p.on && !text.isEmpty());
    update();
}

void HealthTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const HealthPref pr = pref();
    const QColor tint = Reminders::color(kind_);
    // Hovered, the tile grows to 1.02 about its centre and its fill rises.
    const double h = std::clamp(hover_->value(), 0.0, 1.2);
    // Painter transforms apply last to first: the centre moves to the origin, the scale acts
    // there, and the centre moves back.
    p.translate(QRectF(rect()).center());
    p.scale(scale(), scale());
    p.translate(-QRectF(rect()).center());
    // The tile stands `growRoom` inside its widget, so it grows without clipping.
    const QRectF box = QRectF(rect()).adjusted(growRoom + 0.5, growRoom + 0.5, -growRoom - 0.5, -growRoom - 0.5);
    p.translate(growRoom, growRoom);
    const QColor fill = pr.on ? withOpacity(tint, 0.10 + 0.04 * h) : whiteAt(0.04 + 0.03 * h);
    const QColor border = pr.on ? withOpacity(tint, 0.3) : whiteAt(0.06);
    paintRoundedPanel(p, box, 14, fill, border);
    const QRectF icon(10, 10, 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(tint, pr.on ? 0.18 : 0.06));
    p.drawEllipse(icon);
    const Reminders::KindInfo& info = Reminders::info(kind_);
    // Only the symbol rides the bounce; the disc behind it stays put.
    Symbols::draw(p, icon.translated(0, -bounce_->lift()), info.symbol, 14, QFont::Bold,
                  pr.on ? tint : whiteAt(0.35));
    // The width without the growRoom on both sides. An inner width of 160 puts the mark from 134
    // to 150, 10 short of the right edge.
    const double inner = width() - 2 * growRoom;
    mark_->paint(p, QRectF(inner - 10 - 16, 10, 16, 16), 13, QFont::DemiBold);
    p.setFont(Symbols::systemFont(12.5, QFont::DemiBold));
    p.setPen(whiteAt(pr.on ? 0.95 : 0.55));
    const QRectF title(10, 10 + 30 + 6, inner - 20, 18);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(info.title, Qt::ElideRight, int(title.width())));
}

// Acts on release, so dragging off the widget before letting go cancels the click. The repaint
// comes through the settings watch, not from here.
void HealthTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    HealthPref p = pref();
    p.on = !p.on;
    setHealthPref(store_, kind_, p);
}

void HealthTile::enterEvent(QEnterEvent*) {
    hover_->setTarget(1.0);
}

void HealthTile::leaveEvent(QEvent*) {
    hover_->setTarget(0.0);
}

void HealthTile::showEvent(QShowEvent*) {
    // The timer stood still while hidden, so the countdown may be stale and is renewed before the
    // first tick.
    refresh();
    timer_.start();
}

void HealthTile::hideEvent(QHideEvent*) {
    timer_.stop();
}

HealthGrid::HealthGrid(Store& store, Reminders& reminders, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("healthGrid"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8 - HealthTile::growRoom);
    // captionRow supplies count_, which refresh() writes to, so the header has to be built before
    // the refresh at the end.
    QHBoxLayout* header = captionRow(QStringLiteral("Health"), count_, this);
    header->setContentsMargins(HealthTile::growRoom, 0, HealthTile::growRoom, 0);
    auto* info =
        new SymbolLabel(QStringLiteral("info.circle"), 11, QFont::Normal, whiteAt(0.35), QSize(14, 14), this);
    // A widget transparent to mouse events gets no tooltip, so the attribute is turned off for
    // this label.
    info->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    info->setToolTip(QStringLiteral("Only counts time you're at your computer. Stepping away 5+ minutes "
                                    "counts as a walk and rests your eyes."));
    header->addWidget(info);
    column->addLayout(header);
    auto* grid = new QGridLayout;
    // Neighbouring tiles each bring growRoom of their own, so twice that is taken off to leave a
    // gap of 8. A growRoom above 4 would make this negative, which Qt treats as unset.
    grid->setSpacing(8 - 2 * HealthTile::growRoom);
    const QList<Reminders::Kind>& kinds = Reminders::allKinds();
    for (int i = 0; i < kinds.size(); ++i) {
        auto* tile = new HealthTile(store, reminders, kinds[i], this);
        tiles_ << tile;
        // Fills row by row: index 3 lands in row 1, column 1. An odd number of kinds leaves the
        // last cell empty.
        grid->addWidget(tile, i / 2, i % 2);
    }
    column->addLayout(grid, 1);
    watchSettings(store, this, [](const Preferences& p) { return p.health; }, [this] { refresh(); });
    refresh();
}

QString HealthGrid::countText() const {
    return count_->text();
}

// Counts through healthPref, so a kind with nothing stored counts by its default. The tiles
// refresh themselves; only the caption is updated here.
void HealthGrid::refresh() {
    const Preferences p = store_.settings();
    int on = 0;
    for (Reminders::Kind k : Reminders::allKinds())
        on += healthPref(p, k).on ? 1 : 0;
    count_->setText(QStringLiteral("%1 on").arg(on));
}
