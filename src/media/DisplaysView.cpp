/*
 * Builds the page that shows one card per monitor, with sliders and buttons that send what the
 * user does to the DisplayManager. Control goes one way through lambdas that hold the manager and
 * a monitor's id, and comes back through monitorsChanged, which runs rebuild. There each card
 * compares its stored monitor with the new one: if only levels differ, the sliders are moved in
 * place, otherwise all cards are made anew. Object names such as "brightness" and "slider" tie the
 * building of a row to its later update, so both sides must use the same strings. Showing the page
 * starts the manager and a one-second timer, and hiding it stops the timer.
 */
#include "media/DisplaysView.h"

#include "media/MediaParts.h"
#include "platform/CompositorPresence.h"
#include "ui/Controls.h"
#include "ui/FigureLabel.h"
#include "ui/LiteralText.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>

#include <cmath>

namespace {

using mediaparts::symbol;

// The method's badge: a capsule of faint white.
class Badge : public QWidget {
public:
    // The size is fixed here from the text: 7 pixels of padding on each side, plus 12 for the arc
    // while probing. Text and probing state have no setters, which works because a change in
    // either the method or probing makes sameShape fail and the card is built again.
    Badge(const QString& text, bool probing, QWidget* parent) : QWidget(parent), text_(text), probing_(probing) {
        setFixedHeight(17);
        const QFontMetricsF fm(font());
        setFixedWidth(int(std::ceil(fm.horizontalAdvance(text_) + 14 + (probing_ ? 12 : 0))));
    }
    // Hides QWidget::font(), so that the constructor measures with the same font that paintEvent
    // draws with. If the two differed, the text could be cut off.
    QFont font() const { return Theme::font(Theme::type::tiny); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(0.07));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        double x = 7;
        if (probing_) {
            p.setPen(QPen(whiteAt(0.5), 1.2));
            p.setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The
            // arc starts at twelve and runs 270 degrees clockwise to nine, which leaves the upper
            // left quarter open.
            p.drawArc(QRectF(x, 4.5, 8, 8), 90 * 16, -270 * 16);
            x += 12;
        }
        p.setFont(font());
        p.setPen(whiteAt(0.5));
        p.drawText(QRectF(x, 0, width() - x - 7, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }

private:
    QString text_;
    bool probing_;
};

// Symbol, slider 0 ... 1 and its percentage.
QWidget* sliderRow(const QString& level, const std::optional<QString>& name, double value, QColor tint,
                   std::function<void(double)> changed, QWidget* parent, double opacity = 1.0) {
    // The opacity scales the tint's own alpha and the percentage's white alike: at 0.45 the text
    // goes from 0.6 to 0.27. It only changes the look; the slider still works unless the caller
    // disables the row.
    tint.setAlphaF(float(tint.alphaF() * opacity));
    auto* row = new QWidget(parent);
    // setLevels finds the row by this name, so it must be unique within a card.
    row->setObjectName(level);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (name)
        layout->addWidget(symbol(*name, 11, QFont::Normal, whiteAt(0.45), 20, row));
    auto* slider = new QSlider(Qt::Horizontal, row);
    // QSlider holds whole numbers, so a level is kept in thousandths: 0.456 becomes 456, is passed
    // on as 0.456 and reads 46%.
    slider->setRange(0, 1000);
    slider->setValue(int(std::round(value * 1000)));
    Theme::setSliderFill(*slider, tint);
    layout->addWidget(slider, 1);
    QLabel* percent = figureLabel(MonitorCard::percentText(value),
                                  {{11, QFont::Medium, Theme::Design::rounded}, whiteAt(0.6 * opacity)}, row);
    percent->setFixedWidth(36);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(percent);
    slider->setObjectName(QStringLiteral("slider"));
    percent->setObjectName(QStringLiteral("percent"));
    // Connected only after the first setValue, so building a row never sends a level to the
    // monitor. The label is updated here as well, without waiting for the manager to publish.
    QObject::connect(slider, &QSlider::valueChanged, row, [percent, changed = std::move(changed)](int v) {
        percent->setText(MonitorCard::percentText(v / 1000.0));
        changed(v / 1000.0);
    });
    return row;
}

} // namespace

QString MonitorCard::badgeText(const DisplayManager::Monitor& m) {
    // Probing comes before the method, since the method may still change once the monitor has
    // answered.
    if (m.probing)
        return QStringLiteral("Checking DDC…");
    switch (m.method) {
    case DisplayManager::Method::native:
        return QStringLiteral("Backlight");
    case DisplayManager::Method::ddc:
        return QStringLiteral("DDC");
    // Covers both gamma and shade, which look the same to the user.
    default:
        return QStringLiteral("Software dim");
    }
}

QString MonitorCard::explanation(DisplayManager::Method method) {
    switch (method) {
    case DisplayManager::Method::native:
        return QStringLiteral("Controls the display's backlight directly.");
    case DisplayManager::Method::ddc:
        return QStringLiteral("Talks to the monitor over the cable (DDC/CI), like its own buttons.");
    default:
        return QStringLiteral("This monitor doesn't answer DDC (common through USB-C adapters and docks), so tallyo "
                              "dims the picture instead. It can't go brighter than the monitor's own setting.");
    }
}

QString MonitorCard::percentText(double value) {
    return QString::number(qint64(std::round(value * 100))) + QLatin1Char('%');
}

// The shade is the only method that depends on a compositor. The answer can change while the
// monitor stays the same, so each card remembers what it was when built.
bool MonitorCard::dimmingShows(const DisplayManager::Monitor& m) {
    return m.method != DisplayManager::Method::shade || CompositorPresence::system().compositing();
}

QString MonitorCard::dimmingUnavailableText() {
    return QStringLiteral("Software dimming needs a compositor: without one the desktop cannot show the shade "
                          "that darkens this screen.");
}

// The height must exceed the width by more than 5%, so nearly square screens don't count: 1000 by
// 1040 fails, as 1050 is not below 1040, while 1080 by 1920 passes.
bool MonitorCard::portrait(const QRectF& frame) {
    return frame.width() * 1.05 < frame.height();
}

// The order is fixed: the constructor ties the first entry to hardware control and the second to
// software dimming. Only the tick moves with the method.
QStringList MonitorCard::menuItems() const {
    const bool soft =
        monitor_.method == DisplayManager::Method::gamma || monitor_.method == DisplayManager::Method::shade;
    return soft ? QStringList{QStringLiteral("Hardware (DDC)"), QStringLiteral("✓ Software dimming")}
                : QStringList{QStringLiteral("✓ Hardware (DDC)"), QStringLiteral("Software dimming")};
}

// Lays out the card from one snapshot of the monitor. Which rows exist, the badge, the menu and
// the mute symbol are settled here and never altered later, so anything new that the layout
// depends on must also be compared in sameShape.
MonitorCard::MonitorCard(const DisplayManager::Monitor& monitor, DisplayManager& displays, const QColor& amber,
                         QWidget* parent)
    : QWidget(parent), monitor_(monitor), dimmingShows_(dimmingShows(monitor)) {
    // Has no parent yet; adding it to the card's layout at the end hands it over to the card.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbol(monitor.builtin ? QStringLiteral("laptopcomputer") : QStringLiteral("display"), 13,
                             QFont::DemiBold, whiteAt(0.6), 20, content));
    header->addWidget(textLabel(monitor.name, {Theme::type::headline, Qt::white}, content));
    auto* badge = new Badge(badgeText(monitor), monitor.probing, content);
    badge->setToolTip(explanation(monitor.method));
    header->addWidget(badge);
    if (const auto frame = displays.frame(monitor.id); frame && portrait(*frame)) {
        QLabel* p = symbol(QStringLiteral("rectangle.portrait"), 10, QFont::DemiBold, whiteAt(0.5), 0, content);
        p->setToolTip(QStringLiteral("Portrait: windows snap to thirds stacked along the sides"));
        header->addWidget(p);
    }
    header->addStretch(1);
    // The handlers capture the id and the manager's pointer, not the monitor, because the
    // reference points into the manager's list, which may have changed by the time they run.
    const quint32 id = monitor.id;
    DisplayManager* d = &displays;
    if (monitor.canDDC) {
        const QStringList items = menuItems();
        auto* menu = new IconButton(QStringLiteral("ellipsis"), false, Qt::white, 11,
                                    QStringLiteral("How tallyo controls this monitor"), 22, {}, content);
        // Set after construction because the action needs the button itself, as the menu's parent
        // and to open the menu along its lower edge.
        menu->setAction([menu, items, d, id] {
            QMenu m(menu);
            m.addAction(literalText(items[0]), [d, id] { d->setSoftware(id, false); });
            m.addAction(literalText(items[1]), [d, id] { d->setSoftware(id, true); });
            m.exec(menu->mapToGlobal(QPoint(0, menu->height())));
        });
        header->addWidget(menu);
    }
    column->addLayout(header);
    const bool dims = dimmingShows(monitor);
    QWidget* brightness = sliderRow(QStringLiteral("brightness"), QStringLiteral("sun.max.fill"), monitor.brightness,
                                    amber, [d, id](double v) { d->setBrightness(id, v); }, content, dims ? 1.0 : 0.45);
    column->addWidget(brightness);
    if (!dims) {
        // The shade would be drawn opaque black, so it is never shown: a
        // slider that moves it would do nothing the user sees.
        brightness->setEnabled(false);
        QLabel* reason = textLabel(dimmingUnavailableText(), {Theme::type::footnote, whiteAt(0.35)}, content);
        reason->setObjectName(QStringLiteral("dimmingUnavailable"));
        reason->setWordWrap(true);
        column->addWidget(reason);
    }
    // Contrast and volume rows need DDC as the current method, and each also needs a value. After
    // a switch to software dimming they are gone even if the values are still held.
    if (monitor.method == DisplayManager::Method::ddc) {
        if (monitor.contrast)
            column->addWidget(sliderRow(QStringLiteral("contrast"), QStringLiteral("circle.lefthalf.filled"), *monitor.contrast, Qt::white,
                                        [d, id](double v) { d->setContrast(id, v); }, content));
        if (monitor.volume) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            // The mute button takes the place of the row's symbol, which is why the slider below
            // gets no name. Its symbol, tint and tooltip are fixed, so a change of muted builds a
            // new card.
            row->addWidget(new IconButton(
                monitor.muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill"),
                monitor.muted, Theme::red, 11,
                monitor.muted ? QStringLiteral("Unmute speakers") : QStringLiteral("Mute speakers"), 20,
                [d, id] { d->toggleMute(id); }, content));
            // Dimmed while muted.
            QWidget* volume = sliderRow(
                QStringLiteral("volume"), std::nullopt, *monitor.volume, Qt::white,
                [d, id](double v) { d->setVolume(id, v); }, content, monitor.muted ? 0.45 : 1.0);
            row->addWidget(volume, 1);
            column->addLayout(row);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(Theme::card, this);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(12, 12, 12, 12);
    inside->addWidget(content);
    layout->addWidget(card);
}

// Tells whether this card can show the given monitor by moving its sliders alone. Contrast and
// volume are compared by presence, not value: 0.3 to 0.4 keeps the card, none to 0.4 needs a new
// row. Brightness is left out because its row is always there.
bool MonitorCard::sameShape(const DisplayManager::Monitor& b) const {
    const DisplayManager::Monitor& a = monitor_;
    return a.id == b.id && a.method == b.method && a.probing == b.probing && a.canDDC == b.canDDC &&
           a.muted == b.muted && a.contrast.has_value() == b.contrast.has_value() &&
           a.volume.has_value() == b.volume.has_value() && a.name == b.name && a.builtin == b.builtin &&
           dimmingShows_ == dimmingShows(b);
}

// Expects a monitor for which sameShape is true; other differences would be stored but not shown.
void MonitorCard::setLevels(const DisplayManager::Monitor& monitor) {
    monitor_ = monitor;
    const auto show = [this](const char* level, std::optional<double> value) {
        // A row the card doesn't have, such as volume without DDC, is skipped.
        QWidget* row = findChild<QWidget*>(QString::fromLatin1(level));
        if (!row || !value)
            return;
        // Every row has a child called "slider" and one called "percent", so the search must start
        // at the row and not at the card.
        auto* slider = row->findChild<QSlider*>(QStringLiteral("slider"));
        auto* percent = row->findChild<QLabel*>(QStringLiteral("percent"));
        // A slider the user is holding is left alone, or it would jump under the pointer. For the
        // others the signal is blocked, since valueChanged would send the level back to the
        // manager as if the user had set it.
        if (slider && !slider->isSliderDown()) {
            const QSignalBlocker block(slider);
            slider->setValue(int(std::round(*value * 1000)));
        }
        // Needed because the blocked signal would otherwise have updated the label.
        if (percent)
            percent->setText(percentText(*value));
    };
    show("brightness", monitor.brightness);
    show("contrast", monitor.contrast);
    show("volume", monitor.volume);
}

DisplaysView::DisplaysView(DisplayManager& displays, const QColor& amber, QWidget* parent)
    : QWidget(parent), displays_(displays), amber_(amber) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionLabel(QStringLiteral("Screens"), this));
    header->addStretch(1);
    DisplayManager* d = &displays_;
    header->addWidget(new IconButton(QStringLiteral("arrow.clockwise"), false, Qt::white, 11.5,
                                     QStringLiteral("Look for displays again"), 22, [d] { d->refresh(); }, this));
    column->addLayout(header);

    QScrollArea* scroll = quietScrollArea(this);
    cardsHost_ = new QWidget(scroll);
    cards_ = new QVBoxLayout(cardsHost_);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    scroll->setWidget(cardsHost_);
    column->addWidget(scroll, 1);

    // The keys row.
    auto* keys = new QWidget(this);
    keys->setFixedHeight(42);
    auto* k = new QHBoxLayout(keys);
    k->setContentsMargins(12, 0, 12, 0);
    k->setSpacing(10);
    k->addWidget(symbol(QStringLiteral("keyboard"), 12, QFont::Normal, whiteAt(0.45), 0, keys));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(textLabel(QStringLiteral("Brightness & volume keys for monitors"),
                               {Theme::type::body, Qt::white}, keys));
    texts->addWidget(textLabel(keysSubtitle(), {Theme::type::footnote, whiteAt(0.35)}, keys));
    k->addLayout(texts);
    k->addStretch(1);
    auto* toggle = new ToggleSwitch(keys);
    toggle->setCheckable(true);
    toggle->setTint(Theme::brightGreen);
    toggle->setChecked(displays_.brightnessKeys());
    // Connected after setChecked, so opening the page doesn't switch the keys. The comparison
    // skips a call that would change nothing.
    connect(toggle, &QAbstractButton::toggled, this, [d](bool on) {
        if (d->brightnessKeys() != on)
            d->setBrightnessKeys(on);
    });
    k->addWidget(toggle);
    keys->setAutoFillBackground(false);
    auto* ground = new Card(Theme::detailCard, this);
    auto* groundLayout = new QVBoxLayout(ground);
    groundLayout->setContentsMargins(0, 0, 0, 0);
    groundLayout->addWidget(keys);
    column->addWidget(ground);
    outer->addLayout(column, 1);

    // Only set up here; showEvent starts it, so a page that isn't visible doesn't poll.
    sync_.setInterval(1000);
    sync_.setTimerType(Qt::CoarseTimer);
    connect(&sync_, &QTimer::timeout, this, [d] { d->syncNative(); });
    connect(&displays_, &DisplayManager::monitorsChanged, this, &DisplaysView::rebuild);
    // A compositor that starts or ends makes the shade show or not.
    connect(&CompositorPresence::system(), &CompositorPresence::compositingChanged, this, &DisplaysView::rebuild);
    // The manager may already have been started, in which case its monitors are known and no
    // signal would announce them.
    rebuild();
}

QString DisplaysView::keysSubtitle() const {
    // The X server hands the keys to any client: there is no permission to ask for.
    return QStringLiteral("Follow the pointer and the sound");
}

// Returns the cards in the order they were created, which is the order of the manager's list.
// rebuild relies on this when it pairs cards and monitors by index.
QList<MonitorCard*> DisplaysView::cards() const {
    return cardsHost_->findChildren<MonitorCard*>(Qt::FindDirectChildrenOnly);
}

void DisplaysView::rebuild() {
    // Changes of level reach the cards in place: the manager publishes on
    // every step of a slider, which must not lose the slider it comes from.
    const QList<MonitorCard*> old = cards();
    const QList<DisplayManager::Monitor>& monitors = displays_.monitors();
    // With no cards yet the full path is taken, even for an empty list, so the layout still gets
    // its stretch.
    bool same = !old.isEmpty() && old.size() == monitors.size();
    for (qsizetype i = 0; same && i < old.size(); ++i)
        same = old[i]->sameShape(monitors[i]);
    if (same) {
        for (qsizetype i = 0; i < old.size(); ++i)
            old[i]->setLevels(monitors[i]);
        return;
    }
    for (MonitorCard* card : old) {
        card->hide();
        // Takes the card out of cardsHost_ at once, so cards() no longer returns it although it
        // still exists.
        card->setParent(nullptr);
        // Deletion waits for the event loop, because the change may come from one of this card's
        // own controls, such as the mute button, whose handler is still running.
        card->deleteLater();
    }
    // Clears what is left in the layout, including the stretch, which would otherwise pile up with
    // each rebuild. Deleting an item does not delete a widget it holds.
    while (QLayoutItem* item = cards_->takeAt(0))
        delete item;
    for (const DisplayManager::Monitor& m : monitors)
        cards_->addWidget(new MonitorCard(m, displays_, amber_, cardsHost_));
    // Takes up the spare height, so that a few cards stay at the top.
    cards_->addStretch(1);
}

void DisplaysView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs at each showing, which is fine as only the first call has an effect. That call
    // refreshes the monitors and can lead straight back into rebuild.
    displays_.start();
    displays_.updateKeyTap();
    sync_.start();
}

void DisplaysView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    sync_.stop();
}
