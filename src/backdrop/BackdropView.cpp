#include "backdrop/BackdropView.h"
#include "ui/SymbolView.h"

#include "backdrop/Backdrop.h"
#include "backdrop/BackdropPacks.h"
#include "model/Json.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar kDot = QChar(0x00B7);

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from sight now, freed once its events are done.
            w->hide();
            w->deleteLater();
        }
        // A nested layout is its own item.
        if (QLayout* l = item->layout()) {
            clear(l);
            delete l;
            continue;
        }
        delete item;
    }
}

// A symbol in a frame `frame` wide.
SymbolView* symbolView(const QString& symbol, double size, QFont::Weight weight, const QColor& color,
                       double frame, QWidget* parent) {
    return new SymbolView(symbol, size, weight, color,
                          QSize(int(std::ceil(frame)), int(std::ceil(std::max(frame, size)))), parent);
}

QString rawHours(BackdropDaypart part) {
    switch (part) {
    case BackdropDaypart::morning:
        return QStringLiteral("5\u201312");
    case BackdropDaypart::afternoon:
        return QStringLiteral("12\u201317");
    case BackdropDaypart::evening:
        return QStringLiteral("17\u201322");
    case BackdropDaypart::night:
        break;
    }
    return QStringLiteral("22\u20135");
}

} // namespace

// The round play/pause button in the mix's colour.
class PlayButton : public PressButton {
public:
    PlayButton(std::function<void()> action, QWidget* parent) : PressButton(std::move(action), parent) {
        setFixedSize(30, 30);
    }
    void set(bool playing, const QColor& tint) {
        playing_ = playing;
        tint_ = tint;
        update();
    }
    QColor tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dimmedWhenDown(tint_, isDown()));
        p.drawEllipse(rect());
        Symbols::draw(p, rect(), playing_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 12,
                      QFont::Bold, Qt::black);
    }
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= width() / 2.0;
    }

private:
    bool playing_ = false;
    QColor tint_ = Qt::white;
};

// A saved mix's row: a button on a rounded ground, lit while active.
class MixRow : public PressButton {
public:
    MixRow(bool active, std::function<void()> action) : PressButton(std::move(action)), active_(active) {
        setFixedHeight(30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!active_ && !isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, whiteAt(active_ ? 0.08 : 0.04));
    }

private:
    bool active_;
};

// The two-segment switch of the side panel.
class SegmentSwitch : public QWidget {
public:
    SegmentSwitch(std::function<void(int)> pick, QWidget* parent) : QWidget(parent), pick_(std::move(pick)) {
        setFixedHeight(22);
    }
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
        const int index = e->position().x() < width() / 2.0 ? 0 : 1;
        if (index != current_)
            pick_(index);
    }

private:
    std::function<void(int)> pick_;
    int current_ = 0;
};

// MARK: VolumeBar

VolumeBar::VolumeBar(double value, const QColor& tint, std::function<void(double)> set, QWidget* parent)
    : QWidget(parent), value_(value), tint_(tint), set_(std::move(set)) {
    setFixedHeight(12);
    setMinimumWidth(20);
    setCursor(Qt::PointingHandCursor);
}

void VolumeBar::setValue(double value) {
    if (value_ != value) {
        value_ = value;
        update();
    }
}

void VolumeBar::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

double VolumeBar::fillWidth(double width, double value) {
    return value <= 0 ? 0 : std::max(width * value, 5.0);
}

void VolumeBar::setOpacity(double opacity) {
    if (opacity_ != opacity) {
        opacity_ = opacity;
        update();
    }
}

void VolumeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRectF track(0, (height() - 5) / 2.0, width(), 5);
    paintCapsule(p, track, whiteAt(0.10), Qt::transparent);
    const double fill = fillWidth(width(), value_);
    if (fill > 0)
        paintCapsule(p, QRectF(track.left(), track.top(), std::min(fill, double(width())), 5), tint_,
                     Qt::transparent);
}

void VolumeBar::setAt(double x) {
    const double w = width();
    const double v = w <= 1 ? x : x / w;
    if (set_)
        set_(std::clamp(v, 0.0, 1.0));
}

void VolumeBar::mousePressEvent(QMouseEvent* event) {
    setAt(event->position().x());
    event->accept();
}

void VolumeBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        setAt(event->position().x());
    event->accept();
}

// MARK: BackdropTile

BackdropTile::BackdropTile(Backdrop& backdrop, BackdropLayer layer, QWidget* parent)
    : QWidget(parent), backdrop_(backdrop), layer_(std::move(layer)) {
    setAttribute(Qt::WA_Hover);
    setMinimumWidth(104);
    setFixedHeight(50);
    const QString id = layer_.id;
    Backdrop* b = &backdrop_;
    bar_ = new VolumeBar(
        0, layer_.tint, [b, id](double v) { b->setLevel(v, id); }, this);
    refresh();
}

bool BackdropTile::on() const {
    return backdrop_.level(layer_.id) > 0;
}

bool BackdropTile::live() const {
    return on() && backdrop_.playing();
}

bool BackdropTile::lead() const {
    const QList<BackdropLayer> layers = backdrop_.mixLayers();
    return live() && !layers.isEmpty() && layers.first().id == layer_.id;
}

QColor BackdropTile::fill() const {
    if (live())
        return withOpacity(layer_.tint, 0.16);
    if (on())
        return withOpacity(layer_.tint, 0.08);
    return whiteAt(hover_ ? 0.07 : 0.04);
}

void BackdropTile::refresh() {
    bar_->setValue(backdrop_.level(layer_.id));
    // The bar dims while the sound is off and the pointer is elsewhere.
    bar_->setOpacity(on() || hover_ ? 1.0 : 0.35);
    setToolTip(on() ? QStringLiteral("Click to remove \u00b7 drag the bar to set its level")
                    : QStringLiteral("Click to add to the mix"));
    const int right = layer_.headphones ? 9 + 14 : 9;
    bar_->setGeometry(9, 29, std::max(20, width() - 9 - right), 12);
    update();
}

void BackdropTile::paintEvent(QPaintEvent*) {
    bar_->setGeometry(9, 29, std::max(20, width() - 9 - (layer_.headphones ? 23 : 9)), 12);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 12, 12);
    p.fillPath(shape, fill());
    if (on()) {
        p.setPen(QPen(withOpacity(layer_.tint, 0.30), 1));
        p.drawPath(shape);
    }
    const bool isOn = on();
    Symbols::draw(p, QRectF(9, 7, 14, 16), layer_.symbol, 11, QFont::DemiBold,
                  isOn ? layer_.tint : whiteAt(0.5));
    p.setFont(Symbols::systemFont(11.5, QFont::Medium));
    p.setPen(whiteAt(isOn ? 0.92 : 0.60));
    const QRectF title(29, 7, width() - 29 - 9, 16);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(layer_.title, Qt::ElideRight, title.width()));
    if (layer_.headphones)
        Symbols::draw(p, QRectF(width() - 9 - 10, 29, 10, 12), QStringLiteral("headphones"), 8.5,
                      QFont::DemiBold, whiteAt(0.35));
}

void BackdropTile::mousePressEvent(QMouseEvent* event) {
    if (!bar_->geometry().contains(event->position().toPoint()))
        backdrop_.toggleLayer(layer_.id);
}

void BackdropTile::enterEvent(QEnterEvent*) {
    hover_ = true;
    refresh();
}

void BackdropTile::leaveEvent(QEvent*) {
    hover_ = false;
    refresh();
}

// MARK: BackdropView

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
    status_ = textLabel({}, {Theme::type::smallMedium, whiteAt(0.4)}, this);
    status_->setMinimumWidth(8);
    header->addWidget(status_, 1);
    auto* volume = new QWidget(this);
    volume->setToolTip(QStringLiteral("Backdrop volume"));
    auto* vrow = new QHBoxLayout(volume);
    vrow->setContentsMargins(0, 0, 0, 0);
    vrow->setSpacing(6);
    vrow->addWidget(symbolView(QStringLiteral("speaker.fill"), 9, QFont::Normal, whiteAt(0.35), 10, volume));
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
            const bool set = b->sleepUntil().has_value();
            menu->addAction(set ? QStringLiteral("Never") : QStringLiteral("\u2713 Never"),
                            [b] { b->setSleepTimer(std::nullopt); });
            for (const int m : {15, 25, 45, 60, 90, 120})
                menu->addAction(formatMinutes(m), [b, m] { b->setSleepTimer(m); });
            return menu;
        },
        sleep);
    srow->addWidget(sleepMenu_);
    mixesCol->addWidget(sleep);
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
    sleepTimer_->setInterval(30000);
    connect(sleepTimer_, &QTimer::timeout, this, &BackdropView::refreshSleep);

    connect(&c_.backdrop, &Backdrop::changed, this, &BackdropView::refresh);
    watchSettings(c_.store, this, backdropSettings, [this] { refresh(); });
    connect(&c_.store, &Store::categoriesChanged, this, &BackdropView::refresh);
    refresh();
}

QString BackdropView::playHelp() const {
    return QStringLiteral("Play / pause  ") + c_.shortcut;
}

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
    volume_->setValue(c_.store.settings().backdropVolume);
    play_->set(b.playing(), mixTint());
    rebuildTiles();
    rebuildPacks();
    rebuildMixes();
    rebuildRules();
    refreshSleep();
}

void BackdropView::rebuildTiles() {
    const QList<BackdropLayer> layers = c_.backdrop.allLayers();
    QStringList ids;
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
            grid->addWidget(tile, int(i / columns), int(i % columns));
        }
        for (int col2 = 0; col2 < columns; ++col2)
            grid->setColumnStretch(col2, 1);
        col->addLayout(grid);
        groups_->addWidget(section);
    }
    // The sound packs after the groups.
    auto* packs = new QWidget(groupsHost_);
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
    if (!packsBox_)
        return;
    BackdropPacks& packs = c_.backdrop.packs();
    clear(packsBox_);
    packRows_.clear();
    packActions_.clear();
    packsBox_->addWidget(
        textLabel(QStringLiteral("Sound packs"), {Theme::type::footnoteSemibold, whiteAt(0.4)}, nullptr));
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
                               u' ' +
                               QLocale().formattedDataSize(pack.totalBytes(), 1, QLocale::DataSizeSIFormat) +
                               u' ' + kDot + u' ' + pack.blurb;
        QLabel* d = textLabel(detail, {Theme::type::footnote, whiteAt(0.45)}, row);
        d->setMinimumWidth(1);
        texts->addWidget(d);
        h->addLayout(texts, 1);
        QString control;
        const bool sameId = std::any_of(packs.installed().cbegin(), packs.installed().cend(),
                                        [&](const BackdropPack& p) { return p.id == pack.id; });
        Backdrop* b = &c_.backdrop;
        const auto toast = c_.toast;
        if (packs.progress().contains(pack.id)) {
            control = QStringLiteral("progress");
            auto* ring = new ProgressRing(packs.progress().value(pack.id), tint, 2.5, row);
            ring->setFixedSize(18, 18);
            h->addWidget(ring);
        } else if (packs.isInstalled(pack)) {
            control = QStringLiteral("Remove");
            packActions_.insert(pack.id, [b, pack] { b->remove(pack); });
        } else {
            control = sameId ? QStringLiteral("Update") : QStringLiteral("Get");
            BackdropPacks* lib = &packs;
            packActions_.insert(pack.id, [lib, pack, toast] {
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
            h->addWidget(new Chip(
                control, remove ? QStringLiteral("trash") : QStringLiteral("arrow.down.circle"), !remove,
                remove ? QColor(Qt::white) : tint, [action] { QTimer::singleShot(0, action); }, row));
        }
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
    if (const auto action = packActions_.value(id))
        action();
}

void BackdropView::rebuildMixes() {
    Backdrop& b = c_.backdrop;
    clear(mixesBox_);
    mixRows_.clear();
    const auto active = b.activePreset();
    for (const BackdropPreset& preset : b.availablePresets()) {
        const bool isActive = active && active->id == preset.id;
        mixRows_ << preset.name + (isActive ? QStringLiteral("*") : QString());
        if (renaming_ == preset.id) {
            auto* field = new QLineEdit(preset.name);
            field->setFrame(false);
            field->setFont(Symbols::systemFont(12, QFont::Normal));
            field->setFixedHeight(30);
            const QUuid id = preset.id;
            connect(field, &QLineEdit::returnPressed, this, [this, field, id] {
                const QString text = field->text();
                renaming_.reset();
                c_.backdrop.rename(id, text);
                refresh();
            });
            mixesBox_->addWidget(field);
            QTimer::singleShot(0, field, [field] { field->setFocus(); });
            continue;
        }
        // Tinted by its loudest layer.
        QColor tint = Qt::white;
        double loudest = -1;
        QString loudestId;
        for (auto it = preset.mix.cbegin(); it != preset.mix.cend(); ++it)
            if (it.value() > loudest) {
                loudest = it.value();
                loudestId = it.key();
            }
        if (const auto layer = b.layer(loudestId))
            tint = layer->tint;
        auto* row = new MixRow(isActive, [this, preset] { c_.backdrop.apply(preset, 3.0f); });
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 0, 10, 0);
        h->setSpacing(9);
        h->addWidget(symbolView(preset.symbol, 10.5, QFont::DemiBold, tint, 16, row));
        h->addWidget(textLabel(preset.name, {Theme::type::body, whiteAt(0.88)}, row), 1);
        if (isActive)
            h->addWidget(
                symbolView(b.playing() ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("checkmark"),
                           9.5, QFont::Bold, tint, 12, row));
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        const QUuid id = preset.id;
        connect(row, &QWidget::customContextMenuRequested, row, [this, preset, id, row](const QPoint& at) {
            QMenu menu(row);
            menu.addAction(QStringLiteral("Play"), [this, preset] { c_.backdrop.apply(preset, 3.0f); });
            menu.addAction(QStringLiteral("Rename"), [this, id] {
                renaming_ = id;
                QTimer::singleShot(0, this, &BackdropView::refresh);
            });
            menu.addAction(QStringLiteral("Replace with Current Mix"), [this, id] {
                c_.store.updateSettings([&](Preferences& p) {
                    for (BackdropPreset& x : p.backdropPresets)
                        if (x.id == id) {
                            x.mix = p.backdropMix;
                            break;
                        }
                });
            });
            menu.addSeparator();
            menu.addAction(QStringLiteral("Delete"), [this, id] { c_.backdrop.deletePreset(id); });
            menu.exec(row->mapToGlobal(at));
        });
        mixesBox_->addWidget(row);
    }

    clear(saveBox_);
    offersSave_ = false;
    if (naming_) {
        auto* field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("Name this mix"));
        field->setFont(Symbols::systemFont(12, QFont::Normal));
        field->setFixedHeight(30);
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        h->addWidget(field, 1);
        auto* save = new Chip(QStringLiteral("Save"), std::nullopt, true, mixTint(), [this, field] {
            QTimer::singleShot(0, this, [this, text = field->text()] { saveNamed(text); });
        });
        h->addWidget(save);
        connect(field, &QLineEdit::returnPressed, this, [this, field] {
            QTimer::singleShot(0, this, [this, text = field->text()] { saveNamed(text); });
        });
        saveBox_->addLayout(h);
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
    } else if (!active && !b.mixLayers().isEmpty()) {
        offersSave_ = true;
        saveBox_->addWidget(new Chip(QStringLiteral("Save this mix"), QStringLiteral("plus"), true, mixTint(),
                                     [this] { QTimer::singleShot(0, this, &BackdropView::startNaming); }));
    }
}

void BackdropView::startNaming() {
    naming_ = true;
    rebuildMixes();
}

void BackdropView::saveNamed(const QString& name) {
    naming_ = false;
    c_.backdrop.saveMix(name);
    if (!name.trimmed().isEmpty() && c_.toast)
        c_.toast(QStringLiteral("Saved \u201c") + name + QStringLiteral("\u201d"));
    rebuildMixes();
}

QStringList BackdropView::mixRows() const {
    return mixRows_;
}

bool BackdropView::offersSave() const {
    return offersSave_;
}

void BackdropView::refreshSleep() {
    const auto until = c_.backdrop.sleepUntil();
    if (until) {
        const double seconds = std::max(60.0, double(c_.clock.now().msecsTo(*until)) / 1000.0);
        sleepLabel_->setText(QStringLiteral("Stops in ") + formatDuration(seconds));
    } else {
        sleepLabel_->setText(QStringLiteral("Stop after"));
    }
    sleepMenu_->setLabel(until ? QStringLiteral("Change") : QStringLiteral("Never"));
}

QString BackdropView::sleepText() const {
    return sleepLabel_->text() + u'|' + sleepMenu_->label();
}

void BackdropView::showRules(bool rules) {
    segments_->setCurrent(rules ? 1 : 0);
    side_->setCurrentIndex(rules ? 1 : 0);
    if (rules) {
        naming_ = false;
        renaming_.reset();
    }
    rebuildMixes();
}

QWidget* BackdropView::switchRow(const QString& title, const QString& help, bool Preferences::*key) {
    auto* row = new QWidget;
    row->setFixedHeight(26);
    row->setToolTip(help);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    QLabel* t = textLabel(title, {Theme::TextStyle{11.5, QFont::Normal}, whiteAt(0.7)}, row);
    t->setWordWrap(true);
    h->addWidget(t, 1);
    auto* toggle = new ToggleSwitch(row);
    toggle->setTint(c_.backdrop.mixLayers().isEmpty() ? Theme::blue : mixTint());
    toggle->setChecked(c_.store.settings().*key);
    connect(toggle, &ToggleSwitch::clicked, this, [this, key](bool on) {
        QTimer::singleShot(0, this, [this, key, on] {
            c_.store.updateSettings([&](Preferences& p) { p.*key = on; });
            c_.backdrop.rulesChanged();
        });
    });
    h->addWidget(toggle);
    ruleRows_ << title + (c_.store.settings().*key ? QStringLiteral(" [on]") : QStringLiteral(" [off]"));
    return row;
}

QWidget* BackdropView::picker(QMap<QString, QUuid> Preferences::*map, const QString& key,
                              const QString& none) {
    const auto stored = (c_.store.settings().*map).value(key);
    std::optional<BackdropPreset> selected;
    const QList<BackdropPreset> offered = c_.backdrop.availablePresets();
    for (const BackdropPreset& p : offered)
        if ((c_.store.settings().*map).contains(key) && p.id == stored) {
            selected = p;
            break;
        }
    auto* button = new MenuButton([this, map, key, none, offered, selected](QWidget* parent) {
        auto* menu = new QMenu(parent);
        menu->addAction((selected ? QString() : QStringLiteral("\u2713 ")) + none, [this, map, key] {
            c_.store.updateSettings([&](Preferences& p) { (p.*map).remove(key); });
            c_.backdrop.rulesChanged();
        });
        menu->addSeparator();
        for (const BackdropPreset& preset : offered) {
            const bool chosen = selected && selected->id == preset.id;
            menu->addAction(
                (chosen ? QStringLiteral("\u2713 ") : QString()) + preset.name, [this, map, key, preset] {
                    c_.store.updateSettings([&](Preferences& p) { (p.*map).insert(key, preset.id); });
                    c_.backdrop.rulesChanged();
                });
        }
        return menu;
    });
    button->setLabel(selected ? selected->name : none);
    return button;
}

void BackdropView::rebuildRules() {
    clear(rulesBox_);
    ruleRows_.clear();
    const Preferences p = c_.store.settings();
    auto indented = [this](const QString& text, const std::optional<QColor>& dot, QWidget* pick) {
        auto* row = new QWidget;
        row->setFixedHeight(22);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 0, 0, 0);
        h->setSpacing(6);
        if (dot) {
            auto* d = symbolView({}, 6, QFont::Normal, *dot, 6, row);
            d->setFixedSize(6, 6);
            d->setAutoFillBackground(true);
            QPalette pal = d->palette();
            pal.setColor(QPalette::Window, *dot);
            d->setPalette(pal);
            h->addWidget(d);
        }
        h->addWidget(textLabel(text, {Theme::type::small, whiteAt(0.5)}, row), 1);
        pick->setParent(row);
        h->addWidget(pick);
        ruleRows_ << QStringLiteral("  ") + text;
        rulesBox_->addWidget(row);
    };
    rulesBox_->addWidget(switchRow(
        QStringLiteral("Start with the task timer"),
        QStringLiteral("Plays when a task timer or focus session starts and fades out when it stops"),
        &Preferences::backdropFollowTimer));
    if (p.backdropFollowTimer)
        for (const TaskCategory& category : c_.store.categories())
            indented(category.name, colorFromHex(category.colorHex),
                     picker(&Preferences::backdropCategoryPresets, json::uuidText(category.id),
                            QStringLiteral("Current mix")));
    rulesBox_->addWidget(switchRow(
        QStringLiteral("Change with the time of day"),
        QStringLiteral("Crossfades to a different mix in the morning, afternoon, evening and night"),
        &Preferences::backdropSchedule));
    if (p.backdropSchedule)
        for (const BackdropDaypart part : allBackdropDayparts())
            indented(title(part) + u' ' + kDot + u' ' + rawHours(part), std::nullopt,
                     picker(&Preferences::backdropDayparts, rawValue(part), QStringLiteral("Keep playing")));
    auto* divider = new QWidget;
    divider->setFixedHeight(9);
    rulesBox_->addWidget(divider);
    rulesBox_->addWidget(switchRow(QStringLiteral("Quieter while music plays"),
                                   QStringLiteral("Drops to a third while music is playing"),
                                   &Preferences::backdropDuckMusic));
    rulesBox_->addWidget(switchRow(QStringLiteral("Pause during calls"),
                                   QStringLiteral("Fades out when a call app is using the microphone"),
                                   &Preferences::backdropPauseForCalls));
    rulesBox_->addWidget(switchRow(QStringLiteral("Pause when the computer sleeps"),
                                   QStringLiteral("Also when the displays turn off or the screen locks"),
                                   &Preferences::backdropPauseWhenAway));
    rulesBox_->addWidget(switchRow(
        QStringLiteral("Jorv joins in"),
        QStringLiteral("An umbrella in the rain, a fire to sit by, a coffee in the caf\u00e9\u2026"),
        &Preferences::backdropReactions));
    rulesBox_->addWidget(switchRow(QStringLiteral("Show in the closed notch"),
                                   QStringLiteral("A small visualiser beside the notch while Backdrop plays"),
                                   &Preferences::backdropInNotch));
}

QStringList BackdropView::ruleRows() const {
    return ruleRows_;
}

void BackdropView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sleepTimer_->start();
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
    const int columns = std::max(1, (width + 8) / (104 + 8));
    if (columns != columns_) {
        columns_ = columns;
        tileIds_.clear();
        rebuildTiles();
        rebuildPacks();
    }
}

void BackdropView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    sleepTimer_->stop();
}
