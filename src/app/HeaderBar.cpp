/*
 * Keeps the header band in step with the store, the model and the clock. Changes from any of them,
 * and a timer that runs while the bar is shown, meet in refresh(), which adds or removes the
 * mascot, lets rebuildControls() renew the right-hand row if its shape changed, and asks for a
 * repaint. Painting keeps no text of its own: it asks for the late-night state and the greeting
 * afresh, and takes its room from the same textLeft() and textLimit() that textRight() measures
 * with.
 */
#include "app/HeaderBar.h"
#include "model/SettingsWatch.h"

#include "app/HeaderMascot.h"
#include "app/TabButton.h"
#include "model/Store.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"
#include "ui/Theme.h"
#include "ui/Paint.h"
#include "ui/BatEmblem.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int sidePadding = 22;
constexpr int mascotWidth = 38;
constexpr int mascotHeight = 28;

// Strips spaces and tabs at both ends and leaves other whitespace, such as a line break, in place.
// For a wholly blank text, start runs up to end, the second loop has nothing left to do and the
// result is empty.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

HeaderBar::HeaderBar(Store& store, NotchModel& model, const Clock& clock, Parts parts, QWidget* parent)
    : QWidget(parent), store_(store), model_(model), clock_(clock), parts_(std::move(parts)) {
    controls_ = new QHBoxLayout;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch comes first and takes the spare width, which pushes the controls to the right
    // edge.
    row->addStretch(1);
    row->addLayout(controls_);

    minuteTimer_.setInterval(60 * 1000);
    connect(&minuteTimer_, &QTimer::timeout, this, &HeaderBar::refresh);
    watchSettings(store_, this, [](const Preferences& p) { return std::tuple(p.userName, p.showJorv); }, [this] { refresh(); });
    connect(&store_, &Store::pomodoroChanged, this, &HeaderBar::refresh);
    connect(&store_, &Store::tasksChanged, this, &HeaderBar::refresh);
    connect(&model_, &NotchModel::changed, this, &HeaderBar::refresh);
    // The first refresh builds the controls, so controls_ has to be in the layout by now.
    refresh();
}

QString HeaderBar::greeting(const QDateTime& date, const QString& userName, const Calendar& calendar) {
    // The hour is read through the calendar passed in. The bounds are exclusive: 4:59 is still
    // late night, 5:00 is morning, 12:00 afternoon and 17:00 evening.
    const int h = calendar.time(date).hour();
    QString salutation;
    if (h < 5)
        salutation = QStringLiteral("Late night");
    else if (h < 12)
        salutation = QStringLiteral("Good morning");
    else if (h < 17)
        salutation = QStringLiteral("Good afternoon");
    else
        salutation = QStringLiteral("Good evening");
    const QString name = trimSpacesAndTabs(userName);
    // A blank name leaves out the comma too: " Ann " at 9:00 gives "Good morning, Ann", while a
    // name of spaces gives "Good morning".
    return name.isEmpty() ? salutation : salutation + QStringLiteral(", ") + name;
}

bool HeaderBar::showsText() const {
    return model_.panelSize().width() >= 760;
}

bool HeaderBar::showsLateNight() const {
    return store_.isLateNightTracking(clock_.now());
}

QString HeaderBar::shownText() const {
    if (!showsText())
        return {};
    // Late-night tracking wins over the greeting at whatever hour. textRight() and paintEvent()
    // spell these words out themselves, so all three must change together for the measured width
    // to fit what is drawn.
    if (showsLateNight())
        return QStringLiteral("Batman mode");
    return greeting(clock_.now(), store_.settings().userName, Calendar::current());
}

bool HeaderBar::mascotWanted() const {
    return store_.settings().showJorv && !store_.pomodoro().isFocus() && !model_.jorvRoaming();
}

void HeaderBar::refresh() {
    if (parts_.mascot) {
        const bool wanted = mascotWanted();
        if (wanted && !mascot_) {
            mascot_ = parts_.mascot(this);
            mascot_->setToolTip(QStringLiteral("Jorv"));
            mascot_->setGeometry(sidePadding, (height() - mascotHeight) / 2, mascotWidth, mascotHeight);
            mascot_->show();
            transitions::arrive(mascot_, ViewTransition::grow(0.00001));
        } else if (!wanted && mascot_) {
            transitions::leave(mascot_, ViewTransition::grow(0.00001));
            mascot_->hide();
            // Deletion waits for the event loop, so the pointer is cleared by hand: textLeft()
            // gives the room back at once, and a later refresh can build a new mascot.
            mascot_->deleteLater();
            mascot_ = nullptr;
        }
    }
    rebuildControls();
    if (mascot_) {
        // The bar's height may have changed since the mascot was made, so its vertical centre is
        // worked out again on each refresh.
        mascot_->move(sidePadding, (height() - mascotHeight) / 2);
        if (auto* cat = qobject_cast<HeaderMascot*>(mascot_))
            cat->sync();
    }
    update();
}

void HeaderBar::rebuildControls() {
    const bool roomy = model_.isRoomy();
    const bool idle = store_.pomodoro().phase == Pomodoro::Phase::idle;
    const bool focusWanted = roomy && idle && parts_.focusControl;
    // Unset before the first build, builtRoomy_ equals neither value, so that build always runs.
    // Later, refreshes that change nothing here keep the existing widgets. When a pomodoro starts
    // in a roomy panel, focusWanted turns false while focus_ is still set, and the row is rebuilt
    // without it.
    if (builtRoomy_ == roomy && bool(focus_) == focusWanted)
        return;
    // Later: the click that changed the panel may still be inside one of them.
    while (QLayoutItem* item = controls_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it does not delete its widget.
        delete item;
    }
    compactButtons_.clear();
    // The old widgets live on until the event loop deletes them, so the QPointers would not be
    // null yet.
    focus_ = nullptr;
    keepAwake_ = nullptr;
    builtRoomy_ = roomy;
    if (roomy) {
        controls_->setSpacing(6);
        controls_->setContentsMargins(0, 0, sidePadding, 0);
        if (focusWanted)
            controls_->addWidget(focus_ = parts_.focusControl(this));
        if (parts_.keepAwakeControl)
            controls_->addWidget(keepAwake_ = parts_.keepAwakeControl(this));
    } else {
        controls_->setSpacing(2);
        controls_->setContentsMargins(0, 0, 16, 0);
        auto* prompter = new TabButton(store_, model_, NotchModel::Tab::prompter, std::nullopt, std::nullopt,
                                       false, false, this);
        auto* all = new TabButton(store_, model_, NotchModel::Tab::today, QStringLiteral("square.grid.2x2"),
                                  QStringLiteral("All tools"), false, false, this);
        controls_->addWidget(prompter);
        controls_->addWidget(all);
        compactButtons_ = {prompter, all};
    }
}

namespace {

constexpr double emblemWidth = 22;
constexpr double emblemGap = 8;

QFont lateNightFont() {
    return Symbols::systemFont(12.5, QFont::Bold);
}

QFont greetingFont() {
    return Symbols::systemFont(12.5, QFont::DemiBold);
}

} // namespace

double HeaderBar::textLeft() const {
    // With a mascot the text starts at 22 + 38 + 8 = 68, without one at 22.
    return sidePadding + (mascot_ ? mascotWidth + 8 : 0);
}

double HeaderBar::textLimit(bool withToast) const {
    // The left half up to the notch's gap.
    double limit = std::max(0.0, (width() - model_.metrics().width) / 2.0 - 6);
    if (textEnd_ && withToast)
        limit = std::min(limit, *textEnd_);
    // Never left of the text's start, so the room is zero at worst: a toast at 40 beside a mascot
    // gives 68.
    return std::max(limit, textLeft());
}

// In a bar 800 wide with a notch of 200, the limit is 300 - 6 = 294. Beside a mascot that leaves
// 226 of room, so a greeting 120 wide ends at 188 and one 300 wide at 294.
double HeaderBar::textRight() const {
    if (!showsText())
        return textLeft();
    const double x = textLeft();
    // Its own length, whether or not a toast cuts it now.
    const double room = textLimit(false) - x;
    if (showsLateNight()) {
        const double words = QFontMetricsF(lateNightFont()).horizontalAdvance(QStringLiteral("Batman mode"));
        return x + std::min(room, emblemWidth + emblemGap + words);
    }
    return x + std::min(room, QFontMetricsF(greetingFont()).horizontalAdvance(shownText()));
}

void HeaderBar::setTextEnd(std::optional<double> x) {
    if (x == textEnd_)
        return;
    textEnd_ = x;
    update();
}

void HeaderBar::paintEvent(QPaintEvent*) {
    if (!showsText())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double x = textLeft();
    const QRectF line(x, 0, std::max(0.0, textLimit() - x), height());
    if (showsLateNight()) {
        // The emblem is not scaled down: with less room than its width nothing is drawn at all.
        if (line.width() < emblemWidth)
            return;
        BatEmblem::paint(p, QPointF(x, height() / 2.0 - BatEmblem::height(emblemWidth) / 2), emblemWidth);
        const QFont font = lateNightFont();
        p.setFont(font);
        // The fade spans 16 pixels around the middle line, about the height of the words, rather
        // than the whole bar, where they would show just a slice of it.
        QLinearGradient gradient(0, height() / 2.0 - 8, 0, height() / 2.0 + 8);
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, Theme::grey(0.6));
        p.setPen(QPen(QBrush(gradient), 1));
        const QRectF words = line.adjusted(emblemWidth + emblemGap, 0, 0, 0);
        p.drawText(words, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(font).elidedText(QStringLiteral("Batman mode"), Qt::ElideRight, words.width()));
        return;
    }
    const QFont font = greetingFont();
    p.setFont(font);
    p.setPen(whiteAt(0.85));
    const QString text = QFontMetricsF(font).elidedText(shownText(), Qt::ElideRight, line.width());
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void HeaderBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    minuteTimer_.start();
    // No tick came while the bar was hidden, so the greeting and the mask may be out of date.
    refresh();
}

void HeaderBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    minuteTimer_.stop();
}
