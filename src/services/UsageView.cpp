/*
 * Builds and refreshes the usage page: figures for the chosen day, a seven-day chart, a battery
 * card and one row per application. The tracker, the store and a tap on the chart all lead to one
 * refresh, which recomputes everything from the selected day; while the page is hidden, tracker
 * and store changes only mark it stale, and the next showing catches up. Battery readings take a
 * separate path, from a timer that runs while the page shows into the battery card. Rows read
 * their lock state from the store's settings and write changes back there, so the settings hold
 * the only lasting copy.
 */
#include "services/UsageView.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "services/UsageChart.h"
#include "services/UsageTracker.h"
#include "services/UsageViewParts.h"
#include "ui/Format.h"
#include "ui/LocalePattern.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Page.
constexpr int columnSpacing = 14;
constexpr int leftSpacing = 10;
constexpr int statsSpacing = 14;
// The screen time and application count blocks have fixed widths, so the most used application
// between them takes whatever room is left.
constexpr int screenTimeWidth = 96;
constexpr int appCountWidth = 52;
constexpr int legendSpacing = 8;
constexpr double dimOpacity = 0.35;

// App rows.
constexpr int rowSpacing = 3;
// Used at both ends of a row: before the icon and after the time. placeLock and paintEvent must
// use the same paddings and gaps, or the name would run under the lock.
constexpr double rowPadding = 8;
constexpr double rowGap = 8;
constexpr double nameMinGap = 6; // the least room between the name and what follows
constexpr double iconSide = 18;
constexpr double lockSide = 16;
constexpr double barRadius = 7;
constexpr double barOpacity = 0.07;

// Battery card.
constexpr int batteryPadding = 11;
constexpr int batterySpacing = 14;
constexpr int glyphSpacing = 8;
// A charge of exactly this many percent already counts as low.
constexpr double lowCharge = 20;
constexpr double glyphBody = 30;
constexpr double glyphHeight = 15;
constexpr double levelHeight = 9;
constexpr double levelInset = 2.5;
// The level's width at 100 %. With the inset it ends at 2.5 + 24 = 26.5, inside the 30 wide body.
constexpr double levelSpan = 24;



// Looks in the settings on each call instead of keeping a copy, so an answer follows any change to
// lockedApps at once.
bool isLocked(const Store& store, const QString& id) {
    return store.settings().lockedApps.contains(id);
}

// Until the app lock itself comes, the switch keeps the list it will guard.
void lockApp(Store& store, const QString& id) {
    // An application that is never counted is not locked either, and one already listed is not
    // appended twice.
    if (UsageTracker::isSkipped(id) || isLocked(store, id))
        return;
    store.updateSettings([&id](Preferences& p) { p.lockedApps.append(id); });
}

void removeLock(Store& store, const QString& id) {
    // Leaves the settings alone when there is nothing to take out, so no needless update is made.
    if (!isLocked(store, id))
        return;
    // removeAll also clears an id that is listed more than once; a single leftover would keep the
    // application locked.
    store.updateSettings([&id](Preferences& p) { p.lockedApps.removeAll(id); });
}

// The lock symbol of an application row, clickable over its whole square.
class LockSwitch final : public PressButton {
public:
    // Takes no keyboard focus, so clicking a lock does not pull the focus away from where it was.
    LockSwitch(std::function<void()> action, QWidget* parent) : PressButton(std::move(action), parent) {
        setFixedSize(int(lockSide), int(lockSide));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    void setLocked(bool locked) {
        // refreshLock calls this on every hover change, so an unchanged state returns before
        // asking for a repaint.
        if (locked == locked_)
            return;
        locked_ = locked;
        update();
    }
    QString symbol() const { return locked_ ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF r(rect());
        // The press style goes onto the painter before the symbol is drawn; applied afterwards it
        // could not affect it.
        pressStyle().apply(p, r);
        Symbols::draw(p, r, symbol(), 10, QFont::Bold, whiteAt(locked_ ? 0.6 : 0.35));
    }

private:
    bool locked_ = false;
};

// A thin upright line between the charge and the metrics.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), whiteAt(0.10));
    }
};

// The parent must not be null: its pixel ratio decides the pixmap's resolution, which keeps the
// symbol sharp on dense screens.
QLabel* symbolLabel(const QString& symbol, double size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, size, QFont::Normal, color, parent->devicePixelRatioF()));
    return label;
}

// Any unit other than milliwatt-hours reads as mAh. The leading space lets the result be appended
// straight to a number.
QString capacityUnit(BatteryInfo::CapacityUnit unit) {
    return unit == BatteryInfo::CapacityUnit::milliwattHours ? QStringLiteral(" mWh")
                                                             : QStringLiteral(" mAh");
}

Card* newCard(QWidget* parent) {
    auto* card = new Card(Theme::card, parent);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return card;
}

// Passing the card to the constructor installs the column as its layout. A widget holds one
// layout, so call this once for each card.
QVBoxLayout* cardColumn(Card* card, int padding, int spacing) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    return column;
}

} // namespace

// ---- BatteryGlyph

BatteryGlyph::BatteryGlyph(int percent, bool charging, QWidget* parent)
    : QWidget(parent), percent_(percent), charging_(charging) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Repaints only when the charge or the charging state differs, so the regular readings cost
// nothing while the battery stands still.
void BatteryGlyph::set(int percent, bool charging) {
    if (percent == percent_ && charging == charging_)
        return;
    percent_ = percent;
    charging_ = charging;
    update();
}

QColor BatteryGlyph::tint(int percent, bool charging) {
    // Charging is asked first, so 5 % on the charger is green. Without it the comparison is
    // strict: 21 % is white, 20 % is red.
    if (charging)
        return Theme::green;
    return percent > lowCharge ? QColor(Qt::white) : Theme::red;
}

double BatteryGlyph::levelWidth(int percent) {
    // Scales the charge to the level's span but keeps at least 2 units, so a nearly empty battery
    // still shows a sliver: 50 % gives 12, while 5 % would give 1.2 and becomes 2. There is no
    // upper clamp, so percent is expected to stay within 100.
    return std::max(double(percent) * levelSpan / 100.0, 2.0);
}

void BatteryGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the body vertically when the layout gives the widget more height than the drawing
    // needs.
    const double top = (height() - glyphHeight) / 2;
    const QRectF body(0, top, glyphBody, glyphHeight);
    const double line = 1.2;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(whiteAt(0.5), line));
    // Stroked inside its bounds.
    p.drawRoundedRect(body.adjusted(line / 2, line / 2, -line / 2, -line / 2), 4 - line / 2, 4 - line / 2);
    // The outline's pen must be off before the fills, or the level and the terminal would get a
    // border too.
    p.setPen(Qt::NoPen);
    p.setBrush(tint(percent_, charging_));
    p.drawRoundedRect(
        QRectF(levelInset, body.center().y() - levelHeight / 2, levelWidth(percent_), levelHeight), 2.2, 2.2);
    // Drawn after the level so that the black bolt lies on top of the green fill.
    if (charging_)
        Symbols::draw(p, body, QStringLiteral("bolt.fill"), 8, QFont::Black, Qt::black);
    p.setBrush(whiteAt(0.5));
    // The terminal starts one unit right of the body and is 2 wide, so it ends at 30 + 1 + 2 = 33,
    // the width sizeHint asks for.
    p.drawRoundedRect(QRectF(body.right() + 1, body.center().y() - 2.5, 2, 5), 1, 1);
}

// ---- BatteryCard

BatteryCard::BatteryCard(QWidget* parent) : Card(Theme::card, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(batteryPadding, batteryPadding, batteryPadding, batteryPadding);
    layout->setSpacing(0);

    // The card holds two alternative rows, none_ and reading_, in the same layout. setInfo shows
    // exactly one of them, and the hidden one takes no space.
    none_ = new QWidget(this);
    auto* noneRow = new QHBoxLayout(none_);
    noneRow->setContentsMargins(0, 0, 0, 0);
    noneRow->setSpacing(5);
    noneRow->addWidget(symbolLabel(QStringLiteral("powerplug"), 11.5, whiteAt(0.4), none_));
    noneRow->addWidget(styledLabel(new QLabel(noBatteryText(), none_),
                                   Symbols::systemFont(11.5, QFont::Normal), whiteAt(0.4)));
    noneRow->addStretch(1);
    layout->addWidget(none_, 1);

    reading_ = new QWidget(this);
    auto* row = new QHBoxLayout(reading_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(batterySpacing);
    auto* charge = new QHBoxLayout;
    charge->setSpacing(glyphSpacing);
    glyph_ = new BatteryGlyph(0, false, reading_);
    charge->addWidget(glyph_, 0, Qt::AlignVCenter);
    auto* chargeText = new QVBoxLayout;
    chargeText->setSpacing(0);
    percent_ = styledLabel(new QLabel(reading_), Symbols::systemFont(17, QFont::Bold, true), Qt::white);
    status_ = styledLabel(new QLabel(reading_), Symbols::systemFont(10, QFont::Normal), whiteAt(0.4));
    chargeText->addWidget(percent_);
    chargeText->addWidget(status_);
    charge->addLayout(chargeText);
    // The order of the items added to this row matters: the charge is item 0, the divider 1 and
    // the metrics 2, and setInfo fetches the metrics' layout by that index.
    row->addLayout(charge);
    row->addWidget(new Divider(reading_), 0, Qt::AlignVCenter);
    auto* metricRow = new QHBoxLayout;
    metricRow->setSpacing(batterySpacing);
    metricRow->setAlignment(Qt::AlignTop);
    row->addLayout(metricRow, 1);
    layout->addWidget(reading_, 1);

    // Starts in the state without a battery, so the card is consistent before the first reading
    // arrives.
    setInfo(std::nullopt);
}

QString BatteryCard::noBatteryText() {
    return QStringLiteral("No battery — this computer runs on mains power");
}

QString BatteryCard::statusText(const BatteryInfo& info) {
    // The cases run from most to least specific. Charging comes before plugged in, so a charging
    // battery never reads merely "Plugged in", and each estimate is tested before it is
    // dereferenced. Minutes become seconds for formatDuration: 90 minutes are passed as 5400.
    if (info.charging && !info.minutesRemaining)
        return QStringLiteral("Charging");
    if (info.charging)
        return QStringLiteral("Full in ") + formatDuration(double(*info.minutesRemaining) * 60);
    if (info.pluggedIn)
        return QStringLiteral("Plugged in");
    if (!info.minutesRemaining)
        return QStringLiteral("On battery");
    return formatDuration(double(*info.minutesRemaining) * 60) + QStringLiteral(" left");
}

QList<BatteryCard::Metric> BatteryCard::metrics(const BatteryInfo& info) {
    const QString none = QStringLiteral("—");
    const QColor white(Qt::white);
    const BatteryInfo::Verdict verdict = info.healthVerdict();
    QList<Metric> list;
    // Health and cycles are listed even when unknown, with a dash as value, so these two blocks
    // keep their places. Health is a fraction shown as a whole percentage: 0.874 reads 87%.
    list.append({QStringLiteral("Health"),
                 info.health ? QString::number(std::lround(*info.health * 100)) + u'%' : none, verdict.color,
                 verdict.label});
    list.append({QStringLiteral("Cycles"), info.cycles ? QString::number(*info.cycles) : none, white,
                 QStringLiteral("of 1,000 rated")});
    // Temperature and charger are left out when unknown, and the charger also while unplugged, so
    // the list has two to four entries. setInfo compares the titles to notice such a change.
    if (info.temperature)
        list.append({QStringLiteral("Temp"), QString::asprintf("%.0f°C", *info.temperature), white,
                     QStringLiteral("battery")});
    if (info.adapterWatts && info.pluggedIn)
        list.append({QStringLiteral("Charger"), QString::number(*info.adapterWatts) + u'W', white,
                     info.charging ? QStringLiteral("charging") : QStringLiteral("connected")});
    return list;
}

QString BatteryCard::capacityToolTip(const BatteryInfo& info) {
    // Both capacities must be present before they are dereferenced. An empty text means the row
    // gets no tooltip. With 5000 and 4200 mAh it reads "Full charge holds 4200 mAh of the original
    // 5000 mAh".
    if (!info.fullCapacity || !info.designCapacity)
        return {};
    const QString unit = capacityUnit(info.capacityUnit);
    return QStringLiteral("Full charge holds ") + QString::number(*info.fullCapacity) + unit +
           QStringLiteral(" of the original ") + QString::number(*info.designCapacity) + unit;
}

void BatteryCard::setInfo(const std::optional<BatteryInfo>& info) {
    info_ = info;
    none_->setVisible(!info);
    reading_->setVisible(info.has_value());
    if (!info) {
        // The metric blocks stay alive but hidden with their row, ready for reuse if a battery
        // reading returns; metricBlocks reports none meanwhile.
        reading_->setToolTip({});
        return;
    }
    glyph_->set(info->percent, info->charging);
    percent_->setText(QString::number(info->percent) + u'%');
    status_->setText(statusText(*info));
    reading_->setToolTip(capacityToolTip(*info));

    const QList<Metric> wanted = metrics(*info);
    // Index 2 is the metrics' layout from the constructor. The cast is unchecked, so adding an
    // item before it there means changing this index.
    auto* metricRow = static_cast<QHBoxLayout*>(reading_->layout()->itemAt(2)->layout());
    // The blocks stay while the same metrics show; a metric coming or going
    // lays the row out anew.
    bool same = blocks_.size() == wanted.size();
    // The loop stops at the first difference, and does not run at all when the sizes differ, so
    // blocks_[i] stays in range.
    for (qsizetype i = 0; same && i < wanted.size(); ++i)
        same = blocks_[i]->title() == wanted[i].title;
    if (!same) {
        // Deleting a widget also takes it out of its layout. The list must be cleared straight
        // after, as its pointers now dangle.
        qDeleteAll(blocks_);
        blocks_.clear();
        for (const Metric& m : wanted) {
            auto* block = new StatBlock(StatBlock::metric, m.title, reading_);
            // Equal shares where the row has room; where it has not, a
            // longer text keeps more of itself.
            block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            metricRow->addWidget(block, 1, Qt::AlignTop);
            block->show();
            blocks_.append(block);
        }
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const Metric& m = wanted[i];
        blocks_[i]->setValue(m.value, m.color);
        // White metrics get a faint white sub line; a coloured one, such as the health verdict,
        // keeps its hue at 70 % of its own opacity.
        const bool plain = m.color == QColor(Qt::white);
        blocks_[i]->setSubLine(m.subLine,
                               plain ? whiteAt(0.35) : withOpacity(m.color, m.color.alphaF() * 0.7));
    }
}

QString BatteryCard::percentText() const {
    return percent_->text();
}

QString BatteryCard::shownStatus() const {
    return status_->text();
}

QList<StatBlock*> BatteryCard::metricBlocks() const {
    return info_ ? blocks_ : QList<StatBlock*>();
}

bool BatteryCard::showsNoBattery() const {
    // Asks isHidden rather than isVisible, so the answer is right even while the page itself is
    // not on screen.
    return !none_->isHidden();
}

// ---- AppRow

AppRow::AppRow(UsageTracker& usage, Store& store, const QString& id, double seconds, double fraction,
               QWidget* parent)
    : QWidget(parent), usage_(usage), store_(store), id_(id), seconds_(seconds), fraction_(fraction) {
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The lock must exist before refreshLock runs, since that dereferences it. The row has no
    // layout, so placeLock positions the button by hand.
    lock_ = new LockSwitch([this] { toggleLock(); }, this);
    watchSettings(store_, this, [](const Preferences& p) { return p.lockedApps; }, [this] { refreshLock(); });
    refreshLock();
}

void AppRow::setUsage(double seconds, double fraction) {
    // Exact comparison is enough: it only spares work when a refresh brings the very same figures.
    if (seconds == seconds_ && fraction == fraction_)
        return;
    seconds_ = seconds;
    fraction_ = fraction;
    // A new time can be wider or narrower, and the lock stands directly left of it.
    placeLock();
    update();
}

bool AppRow::locked() const {
    return isLocked(store_, id_);
}

QString AppRow::name() const {
    return usage_.name(id_);
}

QString AppRow::durationText() const {
    return formatDuration(seconds_);
}

QString AppRow::lockSymbol() const {
    return static_cast<LockSwitch*>(lock_)->symbol();
}

QString AppRow::lockToolTip() const {
    return lock_->toolTip();
}

QRectF AppRow::barRect() const {
    const double w = width();
    // The bar is never shorter than the row is high, so small shares still show as a rounded
    // block, and never wider than the row. At width 270 a fraction of 0.5 gives 135, while 0.05
    // would give 13.5 and becomes 28.
    return QRectF(0, 0, std::min(w, std::max(w * fraction_, double(rowHeight))), height());
}

double AppRow::durationWidth() const {
    // Must measure with the font that paintEvent draws the time in; the lock's place and the
    // name's room both depend on this width.
    return Symbols::tabularWidth(durationText(), Theme::font(Theme::type::callout));
}

void AppRow::refreshLock() {
    const bool isLocked = locked();
    static_cast<LockSwitch*>(lock_)->setLocked(isLocked);
    const QString name = this->name();
    lock_->setToolTip(isLocked
                          ? QString(QStringLiteral("Stop locking ") + name)
                          : QString(QStringLiteral("Lock ") + name + QStringLiteral(" with your password")));
    // paintEvent reads this visibility to decide how much room the name gets, hence the repaint
    // below.
    lock_->setVisible(isLocked || hover_);
    placeLock();
    update();
}

void AppRow::toggleLock() {
    // With a removal callback set, the click only hands over the id and leaves the decision there.
    // The symbol does not change here in any case: it follows lockedApps through refreshLock.
    if (locked() && removeLock)
        removeLock(id_);
    else if (locked())
        ::removeLock(store_, id_);
    else
        lockApp(store_, id_);
}

void UsageView::setRemoveLock(std::function<void(const QString& id)> removeLock) {
    removeLock_ = std::move(removeLock);
    // Reaches the rows that already exist; refreshRows hands the stored callback to rows made or
    // kept later.
    for (AppRow* row : findChildren<AppRow*>())
        row->removeLock = removeLock_;
}

void AppRow::placeLock() {
    // The lock's right edge, counted from the row's right. At width 270 with a time 40 wide it is
    // 270 - 8 - 40 - 8 = 214, so the lock starts at 198 and, in a 28 high row, 6 from the top.
    const double right = width() - rowPadding - durationWidth() - rowGap;
    lock_->move(int(std::lround(right - lockSide)), int(std::lround((height() - lockSide) / 2)));
}

void AppRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLock();
}

void AppRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Moving on to the lock, a child widget, sends the row no leave event in Qt, so the lock stays
    // visible while the pointer is over it.
    hover_ = true;
    refreshLock();
}

void AppRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_ = false;
    refreshLock();
}

void AppRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(barOpacity));
    // Painted first, as the background for the icon, the name and the time.
    p.drawRoundedRect(barRect(), barRadius, barRadius);

    const double h = height();
    const QRectF icon(rowPadding, (h - iconSide) / 2, iconSide, iconSide);
    paintAppIcon(p, icon, usage_.icon(id_));

    const QFont timeFont = Theme::font(Theme::type::callout);
    const double timeWidth = durationWidth();
    const double timeLeft = width() - rowPadding - timeWidth;
    p.setPen(whiteAt(0.6));
    Symbols::drawTabular(p, QPointF(timeLeft, (h - QFontMetricsF(timeFont).height()) / 2), durationText(),
                         timeFont);

    // Whatever stands right of the name: the lock while shown, else the time.
    const double nextLeft = !lock_->isHidden() ? timeLeft - rowGap - lockSide : timeLeft;
    const double nameLeft = icon.right() + rowGap;
    // What remains for the name, never negative in a narrow row. At width 270 with a time 40 wide,
    // the name starts at 34 and gets 198 - 8 - 6 - 8 - 34 = 142 while the lock shows, and 166
    // without it. Longer names are elided to fit.
    const double nameWidth = std::max(0.0, nextLeft - rowGap - nameMinGap - rowGap - nameLeft);
    const QFont nameFont = Theme::font(Theme::type::bodyMedium);
    p.setFont(nameFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(nameLeft, 0, nameWidth, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(nameFont).elidedText(name(), Qt::ElideRight, nameWidth));
}

// ---- UsageView

UsageView::UsageView(UsageTracker& usage, Store& store, const Battery& battery, const Clock& clock,
                     QWidget* parent)
    : QWidget(parent), usage_(usage), store_(store), batterySource_(battery), clock_(clock) {
    const Calendar cal = Calendar::current();
    // Only this line and select set the day. Midnight does not move it: a page left open keeps its
    // day, and the caption changes from "Today" to the weekday.
    selected_ = cal.startOfDay(clock_.now());

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(columnSpacing);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(leftSpacing);
    left->addWidget(buildScreenTimeCard());
    left->addWidget(buildChartCard(), 1);
    batteryCard_ = new BatteryCard(this);
    left->addWidget(batteryCard_);
    page->addLayout(left, 1);
    page->addWidget(buildAppCard());

    // Only the interval is set here; showEvent starts the timer and hideEvent stops it, so no
    // battery is read for a hidden page.
    batteryTimer_.setInterval(60 * 1000);
    connect(&batteryTimer_, &QTimer::timeout, this, &UsageView::readBattery);

    // Recomputing the week and the rows for a page nobody sees is put off: the flag collects any
    // number of changes into one refresh in showEvent.
    const auto changed = [this] {
        if (isVisible())
            refresh();
        else
            stale_ = true;
    };
    connect(&usage_, &UsageTracker::daysChanged, this, changed);
    connect(&store_, &Store::tasksChanged, this, changed);
    connect(&store_, &Store::dayChanged, this, changed);
    // chart_ is created by buildChartCard, so this connection has to come after the cards are
    // built.
    connect(chart_, &UsageChart::daySelected, this, &UsageView::select);

    refresh();
}

QWidget* UsageView::buildScreenTimeCard() {
    Card* card = newCard(this);
    auto* column = cardColumn(card, 12, 8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    dayCaption_ = new CaptionLabel(QStringLiteral("hourglass"), QStringLiteral("Today"), card);
    header->addWidget(dayCaption_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    date_ = styledLabel(new QLabel(card), Symbols::systemFont(10.5, QFont::Normal), whiteAt(dimOpacity));
    header->addWidget(date_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(statsSpacing);
    screenTime_ = new StatBlock(StatBlock::stat, QStringLiteral("Screen time"), card);
    screenTime_->setFixedWidth(screenTimeWidth);
    mostUsed_ = new StatBlock(StatBlock::stat, QStringLiteral("Most used"), card);
    // Ignoring the size hint keeps a long application name from widening the card.
    mostUsed_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    appCount_ = new StatBlock(StatBlock::stat, QStringLiteral("Apps"), card);
    appCount_->setFixedWidth(appCountWidth);
    appCount_->setSubLine(QStringLiteral("used"), whiteAt(dimOpacity));
    stats->addWidget(screenTime_, 0, Qt::AlignTop);
    stats->addWidget(mostUsed_, 1, Qt::AlignTop);
    stats->addWidget(appCount_, 0, Qt::AlignTop);
    column->addLayout(stats);
    return card;
}

QWidget* UsageView::buildChartCard() {
    Card* card = newCard(this);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = cardColumn(card, 12, 6);

    auto* header = new QHBoxLayout;
    header->setSpacing(legendSpacing);
    header->addWidget(new CaptionLabel(QStringLiteral("chart.bar.fill"), QStringLiteral("Last 7 days"), card),
                      0, Qt::AlignVCenter);
    header->addStretch(1);
    screenLegend_ = new LegendItem(Theme::screenTimePurple, QStringLiteral("Screen"), card);
    trackedLegend_ = new LegendItem(Theme::trackedOrange, QStringLiteral("Tracked"), card);
    header->addWidget(screenLegend_, 0, Qt::AlignVCenter);
    header->addWidget(trackedLegend_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    chart_ = new UsageChart(card);
    column->addWidget(chart_, 1);
    return card;
}

QWidget* UsageView::buildAppCard() {
    Card* card = newCard(this);
    card->setFixedWidth(appCardWidth);
    card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = cardColumn(card, 10, 6);

    auto* caption = new QHBoxLayout;
    caption->setContentsMargins(2, 0, 0, 0);
    caption->addWidget(
        new CaptionLabel(QStringLiteral("square.grid.2x2.fill"), QStringLiteral("By app"), card));
    column->addLayout(caption);

    empty_ = styledLabel(new QLabel(emptyText(), card), Symbols::systemFont(11.5, QFont::Normal),
                         whiteAt(dimOpacity));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    column->addWidget(empty_, 1);

    scroll_ = quietScrollArea(card);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it and
    // the rows inside.
    auto* list = new QWidget;
    rowLayout_ = new QVBoxLayout(list);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(rowSpacing);
    // The stretch stays the last item and pushes the rows to the top; refreshRows inserts the rows
    // before it.
    rowLayout_->addStretch(1);
    scroll_->setWidget(list);
    list->setAutoFillBackground(false); // setWidget turns it on
    column->addWidget(scroll_, 1);
    return card;
}

QString UsageView::emptyText() const {
    return QStringLiteral("Nothing yet. tallyo counts the app in front while you're using your computer.");
}

void UsageView::select(const QDateTime& moment) {
    const QDateTime start = Calendar::current().startOfDay(moment);
    // Any moment of the day already shown changes nothing, so a second tap on the same bar does
    // not roll the legend again.
    if (start == selected_)
        return;
    selected_ = start;
    // Set only for the length of this refresh, in which refreshChart reads it. Refreshes from
    // ticks or task changes therefore set the legend without rolling.
    rollLegend_ = true;
    refresh();
    rollLegend_ = false;
}

QList<QDateTime> UsageView::lastSevenDays() const {
    const Calendar cal = Calendar::current();
    const QDate today = cal.date(clock_.now());
    QList<QDateTime> days;
    // Steps through calendar dates rather than subtracting 24 hours, so a day lengthened or
    // shortened by a clock change still yields its own start. If today is the 10th, this gives the
    // 4th to the 10th.
    for (int offset = -6; offset <= 0; ++offset)
        days.append(cal.startOfDay(today.addDays(offset)));
    return days;
}

double UsageView::tracked(const QDateTime& dayStart) const {
    const Calendar cal = Calendar::current();
    // The interval ends at the next day's start as the calendar counts it, not after a fixed 86400
    // seconds.
    return store_.trackedSeconds(DateInterval{dayStart, cal.addDays(dayStart, 1)}, clock_.now());
}

bool UsageView::selectedIsToday() const {
    return Calendar::current().isSameDay(selected_, clock_.now());
}

void UsageView::readBattery() {
    battery_ = BatteryInfo::read(batterySource_);
    batteryCard_->setInfo(battery_);
}

QString UsageView::dateText() const {
    return date_->text();
}

bool UsageView::showsEmptyList() const {
    return !empty_->isHidden();
}

void UsageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Clears the flag while reading it, so the catch-up runs once.
    if (std::exchange(stale_, false))
        refresh();
    // The timer stood still while hidden, so read now instead of showing an old charge for up to a
    // minute.
    readBattery();
    batteryTimer_.start();
}

void UsageView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    batteryTimer_.stop();
}

void UsageView::refresh() {
    refreshDay();
    refreshChart();
    refreshRows();
}

void UsageView::refreshDay() {
    const Calendar cal = Calendar::current();
    const QLocale& locale = cal.locale();
    const QDate day = cal.date(selected_);
    dayCaption_->setText(selectedIsToday() ? QStringLiteral("Today") : locale.dayName(day.dayOfWeek()));
    date_->setText(locale.toString(day, QStringLiteral("dddd, ") + monthDayPattern(locale)));

    const QList<UsageTracker::AppSeconds> apps = usage_.apps(selected_);
    screenTime_->setValue(formatDuration(usage_.total(selected_)), Qt::white);
    // The list comes most used first, so its first entry is the day's top application. It must be
    // tested for empty before first(), and the empty case clears the icon and the sub line left
    // from another day.
    if (apps.isEmpty()) {
        mostUsed_->setIcon(std::nullopt);
        mostUsed_->setValue(QStringLiteral("—"), Qt::white);
        mostUsed_->setSubLine(std::nullopt, whiteAt(dimOpacity));
    } else {
        mostUsed_->setIcon(usage_.icon(apps.first().id));
        mostUsed_->setValue(usage_.name(apps.first().id), Qt::white);
        mostUsed_->setSubLine(formatDuration(apps.first().seconds), whiteAt(dimOpacity));
    }
    appCount_->setValue(QString::number(apps.size()), Qt::white);
}

void UsageView::refreshChart() {
    const Calendar cal = Calendar::current();
    screenLegend_->setSeconds(usage_.total(selected_), rollLegend_);
    trackedLegend_->setSeconds(tracked(selected_), rollLegend_);
    QList<UsageChart::Day> days;
    // The chart takes hours, the legend above seconds: 5400 seconds become 1.5.
    for (const QDateTime& start : lastSevenDays())
        days.append({start, cal.date(start), usage_.total(start) / 3600.0, tracked(start) / 3600.0});
    chart_->setDays(days, cal.date(selected_), cal.locale());
}

void UsageView::refreshRows() {
    const QList<UsageTracker::AppSeconds> apps = usage_.apps(selected_);
    // The text and the list share one place in the card, so exactly one of them shows.
    empty_->setVisible(apps.isEmpty());
    scroll_->setVisible(!apps.isEmpty());

    // Reuses the rows of applications that are still listed, which keeps their hover state and
    // avoids rebuilding widgets on every tick.
    QHash<QString, AppRow*> kept;
    for (AppRow* row : std::as_const(rows_))
        kept.insert(row->id(), row);
    // The longest time is the full bar: 3600 and 900 seconds give fractions 1 and 0.25. The floor
    // of one second prevents a division by zero.
    const double most = apps.isEmpty() ? 1.0 : std::max(apps.first().seconds, 1.0);
    QList<AppRow*> rows;
    QWidget* list = scroll_->widget();
    for (const UsageTracker::AppSeconds& app : apps) {
        // take removes the row from the hash, so what is left after the loop belongs to
        // applications no longer listed.
        AppRow* row = kept.take(app.id);
        if (row)
            row->setUsage(app.seconds, app.seconds / most);
        else
            row = new AppRow(usage_, store_, app.id, app.seconds, app.seconds / most, list);
        row->removeLock = removeLock_;
        rows.append(row);
    }
    // Must come before the reordering: the deleted rows leave the layout, so the indexes below
    // count only rows still in use.
    qDeleteAll(kept);
    // Rows keep their places where the order holds; only moved ones are
    // taken out and put back.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Places before i are already right. Going from A, B, C to B, A, C moves only B: it is
        // taken out and put in at 0, after which A and C match. For a new row the removal does
        // nothing.
        QLayoutItem* item = rowLayout_->itemAt(int(i));
        if (item && item->widget() == rows[i])
            continue;
        rowLayout_->removeWidget(rows[i]);
        rowLayout_->insertWidget(int(i), rows[i]);
        rows[i]->show();
    }
    // Replaces the old list, which may still hold pointers to the rows deleted above.
    rows_ = rows;
}
