/*
 * Builds the mixer page and keeps it in step with the Backdrop model: header, tile groups and
 * sound packs on the left, a panel switching between mixes and rules on the right. Controls call
 * the model or the pack library directly. A change in the model, the watched settings or the
 * store's categories leads to refresh(), which reads everything again and updates each part. Tiles
 * survive a refresh as long as the list of layers is the same, while the pack rows are made anew
 * each time.
 */
#include "backdrop/BackdropView.h"

#include "backdrop/Backdrop.h"
#include "backdrop/BackdropPacks.h"
#include "backdrop/BackdropPieces.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/SymbolReplace.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace backdropPieces;

// The round play/pause button in the mix's colour.
class PlayButton : public PressButton {
public:
    PlayButton(std::function<void()> action, QWidget* parent)
        : PressButton(std::move(action), parent), symbol_(new SymbolReplace(springQuick(), this)) {
        setFixedSize(30, 30);
        symbol_->animation()->setObjectName(QStringLiteral("playSymbol"));
        symbol_->setSymbol(QStringLiteral("play.fill"), Qt::black, false);
    }
    // A change of state replaces the symbol.
    void set(bool playing, const QColor& tint) {
        playing_ = playing;
        tint_ = tint;
        symbol_->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Qt::black);
        update();
    }
    QColor tint() const { return tint_; }
    bool playing() const { return playing_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dimmedWhenDown(tint_, isDown()));
        p.drawEllipse(rect());
        symbol_->paint(p, QRectF(rect()), 12, QFont::Bold);
    }
    // Only presses inside the circle count. In the 30 point button the spot (2, 2) lies about 18.4
    // from the centre, beyond the radius of 15, so the corners of the square don't react.
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= width() / 2.0;
    }

private:
    bool playing_ = false;
    QColor tint_ = Qt::white;
    SymbolReplace* symbol_;
};

// The two-segment switch of the side panel.
class SegmentSwitch : public QWidget {
public:
    SegmentSwitch(std::function<void(int)> pick, QWidget* parent) : QWidget(parent), pick_(std::move(pick)) {
        setFixedHeight(22);
    }
    // Changes the look only and never calls pick_, so showRules() can call it from within the pick
    // callback without starting a loop.
    void setCurrent(int index) {
        current_ = index;
        update();
    }
    int current() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        paintCapsule(p, r, whiteAt(0.06), Qt::transparent);
        const QStringList titles{QStringLiteral("Mixes"), QStringLiteral("Automatic")};
        const double w = r.width() / 2;
        p.setFont(Symbols::systemFont(11, QFont::DemiBold));
        for (int i = 0; i < 2; ++i) {
            const QRectF seg(r.left() + i * w, r.top(), w, r.height());
            if (i == current_)
                paintCapsule(p, seg, whiteAt(0.85), Qt::transparent);
            p.setPen(i == current_ ? QColor(Qt::black) : whiteAt(0.55));
            p.drawText(seg, Qt::AlignCenter, titles[i]);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // In a switch 250 wide, x = 124 picks segment 0 and x = 125 picks segment 1. The highlight
        // doesn't move here; it waits for the callback to call setCurrent().
        const int index = e->position().x() < width() / 2.0 ? 0 : 1;
        if (index != current_)
            pick_(index);
    }

private:
    std::function<void(int)> pick_;
    int current_ = 0;
};

// MARK: BackdropView

BackdropStatus::BackdropStatus(QWidget* parent)
    : QWidget(parent), fade_(new SpringValue(this, springQuick(), 1.0)) {
    fade_->animation()->setObjectName(QStringLiteral("statusFade"));
    // A small minimum lets the header squeeze the status line when space is short; the text is
    // then elided as it is painted.
    setMinimumWidth(8);
    setFixedHeight(int(std::ceil(QFontMetricsF(Theme::font(Theme::type::smallMedium)).height())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BackdropStatus::setText(const QString& text) {
    // refresh() sets the text on every model change, so the same words must not start the fade
    // again.
    if (text == text_)
        return;
    previous_ = text_;
    text_ = text;
    // The jump back to 0 gives each new text a full fade, even if the one before was still
    // running. The text fading out is then the one last set.
    fade_->jump(0.0);
    fade_->setTarget(1.0);
    update();
}

void BackdropStatus::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(Theme::font(Theme::type::smallMedium));
    const QFontMetricsF m(p.font());
    const double v = std::clamp(fade_->value(), 0.0, 1.0);
    const auto draw = [&](const QString& words, double opacity) {
        if (words.isEmpty() || opacity <= 0)
            return;
        p.setPen(whiteAt(0.4 * opacity));
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(words, Qt::ElideRight, width()));
    };
    // The two opacities add up to 1. At v = 0.25 the old words are drawn at 0.4 * 0.75 = 0.3 and
    // the new ones at 0.4 * 0.25 = 0.1; at v = 1 the old ones are skipped.
    draw(previous_, 1.0 - v);
    draw(text_, v);
}

BackdropView::BackdropView(Context context, QWidget* parent) : QWidget(parent), c_(std::move(context)) {
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);

    // Left column: header, then the scrolling groups and packs.
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SectionLabel(QStringLiteral("Backdrop"), this));
    status_ = new BackdropStatus(this);
    header->addWidget(status_, 1);
    auto* volume = new QWidget(this);
    volume->setToolTip(QStringLiteral("Backdrop volume"));
    auto* vrow = new QHBoxLayout(volume);
    vrow->setContentsMargins(0, 0, 0, 0);
    vrow->setSpacing(6);
    vrow->addWidget(symbolView(QStringLiteral("speaker.fill"), 9, QFont::Normal, whiteAt(0.35), 10, volume));
    // The callbacks below hold this pointer and not the view. The model is used by reference
    // throughout the page, so it has to outlive it.
    Backdrop* b = &c_.backdrop;
    volume_ = new VolumeBar(
        c_.store.settings().backdropVolume, whiteAt(0.8), [b](double v) { b->setVolume(v); }, volume);
    volume_->setFixedWidth(90);
    vrow->addWidget(volume_);
    vrow->addWidget(
        symbolView(QStringLiteral("speaker.wave.3.fill"), 9, QFont::Normal, whiteAt(0.35), 10, volume));
    header->addWidget(volume);
    play_ = new PlayButton([b] { b->toggle(); }, this);
    play_->setToolTip(playHelp());
    header->addWidget(play_);
    left->addLayout(header);

    QScrollArea* scroll = quietScrollArea(this);
    groupsHost_ = new QWidget(scroll);
    groups_ = new QVBoxLayout(groupsHost_);
    groups_->setContentsMargins(0, 0, 0, 4);
    groups_->setSpacing(12);
    scroll->setWidget(groupsHost_);
    scroll->setWidgetResizable(true);
    left->addWidget(scroll, 1);
    page->addLayout(left, 1);

    // Right column: the side panel.
    auto* sideHost = new QWidget(this);
    // resizeEvent() takes this 250 and the page spacing of 16 off the width to count tile columns,
    // so a change to either number has to be made there as well.
    sideHost->setFixedWidth(250);
    auto* sideBox = new QVBoxLayout(sideHost);
    sideBox->setContentsMargins(0, 0, 0, 0);
    sideBox->setSpacing(10);
    segments_ = new SegmentSwitch([this](int i) { showRules(i == 1); }, sideHost);
    sideBox->addWidget(segments_);
    side_ = new QStackedWidget(sideHost);
    sideBox->addWidget(side_, 1);

    auto* mixes = new QWidget(side_);
    auto* mixesCol = new QVBoxLayout(mixes);
    mixesCol->setContentsMargins(0, 0, 0, 0);
    mixesCol->setSpacing(8);
    QScrollArea* mixScroll = quietScrollArea(mixes);
    auto* mixList = new QWidget(mixScroll);
    mixesBox_ = new QVBoxLayout(mixList);
    mixesBox_->setContentsMargins(0, 0, 0, 0);
    mixesBox_->setSpacing(2);
    // Keeps a short list at the top instead of spreading its rows over the full height.
    mixesBox_->setAlignment(Qt::AlignTop);
    mixScroll->setWidget(mixList);
    mixScroll->setWidgetResizable(true);
    mixesCol->addWidget(mixScroll, 1);
    saveBox_ = new QVBoxLayout;
    mixesCol->addLayout(saveBox_);
    auto* divider = new QWidget(mixes);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, whiteAt(0.3 * 0.2));
    divider->setPalette(pal);
    mixesCol->addWidget(divider);
    auto* sleep = new QWidget(mixes);
    sleep->setFixedHeight(24);
    sleep->setToolTip(QStringLiteral("Fade out after a while (handy with a Pomodoro)"));
    auto* srow = new QHBoxLayout(sleep);
    srow->setContentsMargins(0, 0, 0, 0);
    srow->setSpacing(8);
    srow->addWidget(
        symbolView(QStringLiteral("moon.zzz.fill"), 10.5, QFont::Normal, whiteAt(0.45), 14, sleep));
    sleepLabel_ = textLabel({}, {Theme::TextStyle{11.5, QFont::Normal}, whiteAt(0.55)}, sleep);
    srow->addWidget(sleepLabel_, 1);
    sleepMenu_ = new MenuButton(
        [b](QWidget* parent) {
            auto* menu = new QMenu(parent);
            // The tick is worked out when the menu is built: Never carries it while no sleep time
            // is set.
            const bool set = b->sleepUntil().has_value();
            menu->addAction(set ? QStringLiteral("Never") : QStringLiteral("\u2713 Never"),
                            [b] { b->setSleepTimer(std::nullopt); });
            for (const int m : {15, 25, 45, 60, 90, 120})
                menu->addAction(formatMinutes(m), [b, m] { b->setSleepTimer(m); });
            return menu;
        },
        sleep);
    MenuButton::Decor rounded;
    rounded.font = Symbols::systemFont(11.5, QFont::Medium, true);
    rounded.trailing = QStringLiteral("chevron.up.chevron.down");
    rounded.trailingSize = 8;
    rounded.spacing = 4;
    sleepMenu_->setDecor(rounded);
    srow->addWidget(sleepMenu_);
    mixesCol->addWidget(sleep);
    // The order in the stack matters. The mixes go in first as index 0 and the rules second as
    // index 1, the same numbers that showRules() and the segment switch use.
    side_->addWidget(mixes);

    QScrollArea* rulesScroll = quietScrollArea(side_);
    auto* rules = new QWidget(rulesScroll);
    rulesBox_ = new QVBoxLayout(rules);
    rulesBox_->setContentsMargins(0, 0, 0, 0);
    rulesBox_->setSpacing(4);
    rulesBox_->setAlignment(Qt::AlignTop);
    rulesScroll->setWidget(rules);
    rulesScroll->setWidgetResizable(true);
    side_->addWidget(rulesScroll);
    page->addWidget(sideHost);

    sleepTimer_ = new QTimer(this);
    // Updates the sleep row every 30 seconds, but only while the page is showing: showEvent()
    // starts the timer and hideEvent() stops it.
    sleepTimer_->setInterval(30000);
    connect(sleepTimer_, &QTimer::timeout, this, &BackdropView::refreshSleep);

    connect(&c_.backdrop, &Backdrop::changed, this, &BackdropView::refresh);
    watchSettings(c_.store, this, backdropSettings, [this] { refresh(); });
    connect(&c_.store, &Store::categoriesChanged, this, &BackdropView::refresh);
    // Has to come after all the widgets above are made, since refresh() writes to the status, the
    // volume bar, the play button and the boxes.
    refresh();
}

QString BackdropView::playHelp() const {
    return QStringLiteral("Play / pause  ") + c_.shortcut;
}

// The first layer gives the mix its colour. An empty mix gets white, which also keeps first() from
// being called on an empty list.
QColor BackdropView::mixTint() const {
    const QList<BackdropLayer> layers = c_.backdrop.mixLayers();
    return layers.isEmpty() ? QColor(Qt::white) : layers.first().tint;
}

QColor BackdropView::playTint() const {
    return play_->tint();
}

QString BackdropView::status() const {
    return status_->text();
}

void BackdropView::refresh() {
    Backdrop& b = c_.backdrop;
    const bool mixEmpty = b.mixLayers().isEmpty();
    QString text;
    // Ducking is only reported while playing. When paused, the text depends on whether there is a
    // mix to resume.
    if (b.playing()) {
        switch (b.duck()) {
        case Backdrop::Duck::none:
            text = b.mixSummary();
            break;
        case Backdrop::Duck::music:
            text = QStringLiteral("Quieter while music plays");
            break;
        case Backdrop::Duck::call:
            text = QStringLiteral("Paused for your call");
            break;
        }
    } else {
        text = mixEmpty ? QStringLiteral("Tap a sound to start") : QStringLiteral("Paused");
    }
    status_->setText(text);
    // The bar shows the stored setting and not the last drag position, so a volume changed
    // elsewhere appears here too.
    volume_->setValue(c_.store.settings().backdropVolume);
    play_->set(b.playing(), mixTint());
    // Tiles come before packs because a full tile rebuild replaces the box that rebuildPacks()
    // fills.
    rebuildTiles();
    rebuildPacks();
    rebuildMixes();
    rebuildRules();
    refreshSleep();
}

void BackdropView::rebuildTiles() {
    const QList<BackdropLayer> layers = c_.backdrop.allLayers();
    QStringList ids;
    // One key per layer, in order, made of id and title. Adding, removing, moving or renaming a
    // layer changes the list and forces a full rebuild, while a new level leaves it equal and
    // takes the short way below.
    for (const BackdropLayer& l : layers)
        ids << l.id + u'|' + l.title;
    if (ids == tileIds_) {
        // Updated in place, so a bar being dragged stays the same widget.
        for (const auto& tile : tiles_)
            if (tile)
                tile->refresh();
        return;
    }
    tileIds_ = ids;
    tiles_.clear();
    groupTitles_.clear();
    clear(groups_);
    for (const BackdropGroup group : allBackdropGroups()) {
        QList<BackdropLayer> members;
        for (const BackdropLayer& l : layers)
            if (l.group == group)
                members << l;
        // A group without layers gets neither a heading nor an entry in groupTitles_.
        if (members.isEmpty())
            continue;
        groupTitles_ << title(group);
        auto* section = new QWidget(groupsHost_);
        auto* col = new QVBoxLayout(section);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        col->addWidget(textLabel(title(group), {Theme::type::footnoteSemibold, whiteAt(0.4)}, section));
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        const int columns = columns_;
        for (qsizetype i = 0; i < members.size(); ++i) {
            auto* tile = new BackdropTile(c_.backdrop, members[i], section);
            tiles_ << tile;
            // Fills row by row: with 3 columns, the tile at i = 4 goes to row 1, column 1.
            grid->addWidget(tile, int(i / columns), int(i % columns));
        }
        // Equal stretch on every column, empty ones included, keeps the tiles of a short group as
        // wide as those of a full one.
        for (int col2 = 0; col2 < columns; ++col2)
            grid->setColumnStretch(col2, 1);
        col->addLayout(grid);
        groups_->addWidget(section);
    }
    // The sound packs after the groups.
    auto* packs = new QWidget(groupsHost_);
    // This box sits in the same column as the groups, so each full rebuild makes a new, empty one.
    // rebuildPacks() has to run afterwards to fill it, as refresh() and resizeEvent() both do.
    packsBox_ = new QVBoxLayout(packs);
    packsBox_->setContentsMargins(0, 0, 0, 0);
    packsBox_->setSpacing(6);
    groups_->addWidget(packs);
    groups_->addStretch(1);
}

QList<BackdropTile*> BackdropView::tiles() const {
    QList<BackdropTile*> out;
    for (const auto& t : tiles_)
        if (t)
            out << t;
    return out;
}

QStringList BackdropView::groupTitles() const {
    return groupTitles_;
}

void BackdropView::rebuildPacks() {
    // The box comes from rebuildTiles(), so there is nothing to fill before its first full build.
    if (!packsBox_)
        return;
    BackdropPacks& packs = c_.backdrop.packs();
    clear(packsBox_);
    packRows_.clear();
    packActions_.clear();
    packsBox_->addWidget(
        textLabel(QStringLiteral("Sound packs"), {Theme::type::footnoteSemibold, whiteAt(0.4)}, nullptr));
    // The library's packs come first, and an installed pack is added only if its id isn't among
    // them. Each id taken from the installed list therefore shows no second row, and installed
    // packs stay visible when the library can't be reached.
    QList<BackdropPack> shown = packs.available();
    for (const BackdropPack& p : packs.installed())
        if (std::none_of(shown.cbegin(), shown.cend(), [&](const BackdropPack& a) { return a.id == p.id; }))
            shown << p;
    switch (packs.listing()) {
    case BackdropPacks::Listing::idle:
    case BackdropPacks::Listing::loading:
        packsState_ = QStringLiteral("Looking for packs\u2026");
        packsBox_->addWidget(textLabel(packsState_, {Theme::type::small, whiteAt(0.4)}, nullptr));
        break;
    case BackdropPacks::Listing::loaded:
        packsState_ = packs.available().isEmpty() && packs.installed().isEmpty()
                          ? QStringLiteral("No packs yet. Recorded sound packs will show up here.")
                          : QString();
        if (!packsState_.isEmpty())
            packsBox_->addWidget(textLabel(packsState_, {Theme::type::small, whiteAt(0.4)}, nullptr));
        break;
    case BackdropPacks::Listing::failed: {
        packsState_ = QStringLiteral("Couldn't reach the pack library.");
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(textLabel(packsState_, {Theme::type::small, whiteAt(0.4)}, nullptr));
        BackdropPacks* lib = &packs;
        row->addWidget(new Chip(QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"), false, Qt::white,
                                [lib] { lib->fetchManifest(); }));
        row->addStretch(1);
        packsBox_->addLayout(row);
        break;
    }
    }
    for (const BackdropPack& pack : shown) {
        const QColor tint = pack.tint ? colorFromHex(*pack.tint) : Theme::lavender;
        auto* row = new Card(Theme::CardStyle{}, nullptr);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 8, 8, 8);
        h->setSpacing(10);
        h->addWidget(symbolView(pack.symbol, 13, QFont::DemiBold, tint, 28, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(textLabel(pack.name, {Theme::type::bodySemibold, Theme::text}, row));
        const QString detail = QString::number(pack.sounds.size()) + QStringLiteral(" sounds ") + kDot +
                               u' ' + formatFileSize(pack.totalBytes()) + u' ' + kDot + u' ' + pack.blurb;
        QLabel* d = textLabel(detail, {Theme::type::footnote, whiteAt(0.45)}, row);
        // Overrides the label's own minimum, so a long detail line can shrink instead of widening
        // the column.
        d->setMinimumWidth(1);
        texts->addWidget(d);
        h->addLayout(texts, 1);
        QString control;
        // isInstalled() is asked about the whole pack, so a listed pack can share its id with an
        // installed one and still fail that test. Such a pack is offered as Update, one with an
        // unknown id as Get.
        const bool sameId = std::any_of(packs.installed().cbegin(), packs.installed().cend(),
                                        [&](const BackdropPack& p) { return p.id == pack.id; });
        Backdrop* b = &c_.backdrop;
        const auto toast = c_.toast;
        // Progress is tested first: a pack being fetched shows a ring and gets no action, even if
        // it is also installed, so pressPack() does nothing for it.
        if (packs.progress().contains(pack.id)) {
            control = QStringLiteral("progress");
            auto* ring = new ProgressRing(packs.progress().value(pack.id), tint, 2.5, row);
            ring->setFixedSize(18, 18);
            h->addWidget(ring);
        } else if (packs.isInstalled(pack)) {
            control = QStringLiteral("Remove");
            // The pack is captured by copy because the loop's reference points into a local list
            // that ends with this function.
            packActions_.insert(pack.id, [b, pack] { b->remove(pack); });
        } else {
            control = sameId ? QStringLiteral("Update") : QStringLiteral("Get");
            BackdropPacks* lib = &packs;
            packActions_.insert(pack.id, [lib, pack, toast] {
                // The completion callback holds copies of the pack and the toast function and not
                // the view, so it doesn't rely on the page still being there when the download
                // ends.
                lib->install(pack, [pack, toast](bool ok) {
                    if (toast)
                        toast(ok ? pack.name + QStringLiteral(" is ready")
                                 : QStringLiteral("Couldn't download ") + pack.name);
                });
            });
        }
        if (packActions_.contains(pack.id)) {
            const bool remove = control == QStringLiteral("Remove");
            auto action = packActions_.value(pack.id);
            // The action waits for the next turn of the event loop. It can change the model, and
            // the refresh that follows clears these rows along with the pressed chip, so the click
            // has to finish first.
            h->addWidget(new Chip(
                control, remove ? QStringLiteral("trash") : QStringLiteral("arrow.down.circle"), !remove,
                remove ? QColor(Qt::white) : tint, [action] { QTimer::singleShot(0, action); }, row));
        }
        // Records the row as name, detail and control joined by bars, which is what packRows()
        // returns. The control part is "progress" while the ring is shown.
        packRows_ << pack.name + u'|' + detail + u'|' + control;
        packsBox_->addWidget(row);
    }
}

QString BackdropView::packsState() const {
    return packsState_;
}

QStringList BackdropView::packRows() const {
    return packRows_;
}

void BackdropView::pressPack(const QString& id) {
    // An id without an action yields an empty function, so pressing an unknown pack or one in
    // progress does nothing.
    if (const auto action = packActions_.value(id))
        action();
}

void BackdropView::showRules(bool rules) {
    segments_->setCurrent(rules ? 1 : 0);
    // The sub-pages cross-fade on springQuick.
    const int index = rules ? 1 : 0;
    ViewTransition fade;
    fade.timing = ViewTransition::Timing::quick;
    // Has to be read before the index changes. There is no fade when the page is already current
    // or the view is hidden; otherwise leave() needs the old page while it is still current, and
    // arrive() runs once the new one is in place.
    const bool switching = side_->currentIndex() != index && isVisible();
    if (switching)
        transitions::leave(side_->currentWidget(), fade);
    side_->setCurrentIndex(index);
    if (rules) {
        // Moving to the rules drops any naming or renaming under way, before the mixes are rebuilt
        // below.
        naming_ = false;
        renaming_.reset();
    }
    rebuildMixes();
    if (switching) {
        motion::settleLayouts(this);
        transitions::arrive(side_->currentWidget(), fade);
    }
}

// The pack list is requested only while the listing is idle. Showing the page again during a load,
// or after a success or a failure, asks for nothing; after a failure the Retry chip does that.
void BackdropView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sleepTimer_->start();
    // The first timer tick is 30 seconds away, so the row is brought up to date at once.
    refreshSleep();
    // The pack list is asked for when the page is first seen.
    if (c_.backdrop.packs().listing() == BackdropPacks::Listing::idle)
        c_.backdrop.packs().fetchManifest();
}

void BackdropView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Columns of at least 104 points, 8 apart, as many as fit.
    // The left column: the page less the side panel and the gap.
    const int width = this->width() - 250 - 16;
    // n columns need n * 104 + (n - 1) * 8 points, so one extra gap is added before dividing. A
    // page 800 wide leaves 534, and 542 / 112 gives 4 columns. A page too narrow for one tile
    // still gets one column.
    const int columns = std::max(1, (width + 8) / (104 + 8));
    if (columns != columns_) {
        columns_ = columns;
        // The layers are unchanged after a resize, so without clearing the keys rebuildTiles()
        // would keep the old grid.
        tileIds_.clear();
        rebuildTiles();
        rebuildPacks();
    }
}

void BackdropView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    sleepTimer_->stop();
}
