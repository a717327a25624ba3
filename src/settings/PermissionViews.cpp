/*
 * Shows each permission with its state and a control to act on it, as cards or as rows. While a
 * view is visible, a timer asks the center to refresh; the center's change signal leads to a
 * rebuild, which makes the entries and hands each one its status. An entry passes that status to
 * its action widget, which swaps in the chip or label, and paints the rest itself. A click travels
 * back through the callback to the center. The list and the grid call rebuild at the end of their
 * own constructors, because it reaches their virtual placement code.
 */
#include "settings/PermissionViews.h"

#include "model/Store.h"
#include "settings/SettingsRows.h"
#include "ui/Colors.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Kind = PermissionStatus::Kind;

// Used with the old kind for what leaves and the new kind for what arrives: going from notAsked to
// granted, the chip leaves by the default transition and the label arrives by growing.
ViewTransition actionTransition(Kind kind) {
    ViewTransition t = kind == Kind::granted ? ViewTransition::grow(0.00001) : ViewTransition{};
    t.timing = ViewTransition::Timing::quick;
    return t;
}

} // namespace

QColor permissionTint(Permission permission) {
    switch (permission) {
    case Permission::calendar:
        return Theme::brightRed;
    case Permission::microphone:
        return Theme::trackedOrange;
    case Permission::camera:
        return Theme::brightGreen;
    case Permission::screen:
        return Theme::blue;
    case Permission::accessibility:
        return Theme::yellow;
    case Permission::media:
        return Theme::pink;
    case Permission::location:
        return Theme::teal;
    case Permission::claude:
        return Theme::clay;
    }
    // Reached only by a value outside the enumerators.
    return Theme::blue;
}

// ---- action

PermissionAction::PermissionAction(Permission permission, std::function<void()> action, QWidget* parent)
    : QWidget(parent), permission_(permission), action_(std::move(action)), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString PermissionAction::text() const {
    return label_ ? label_->text() : QString();
}

void PermissionAction::setStatus(const PermissionStatus& status) {
    // Equal status is not enough to stop: a first status that matches the initial status_ must
    // still build its widget. Unavailable builds none, so for it equality suffices.
    if (status == status_ && (chip_ || label_ || status.kind == Kind::unavailable))
        return;
    status_ = status;
    // The chip being clicked may be the one replaced: it goes after its click.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, which stays a child of this one.
        // It is hidden at once because the deferred deletion only comes with a later turn of the
        // event loop.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Cleared before the switch, as some cases build neither; text() and the check at the top
    // would otherwise read pointers to widgets about to be deleted.
    chip_ = nullptr;
    label_ = nullptr;
    const auto run = [this] {
        if (action_)
            action_();
    };
    switch (status.kind) {
    case Kind::granted: {
        auto* icon = new QLabel(this);
        icon->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 11.5, QFont::DemiBold,
                                        Theme::brightGreen, devicePixelRatioF()));
        label_ = settingsLook::label(QStringLiteral("Allowed"), 11.5, QFont::DemiBold, 1.0, this);
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, Theme::brightGreen);
        label_->setPalette(palette);
        layout_->addWidget(icon);
        layout_->addWidget(label_);
        break;
    }
    case Kind::notAsked:
        chip_ =
            new Chip(permission_ == Permission::claude ? QStringLiteral("Connect") : QStringLiteral("Allow"),
                     std::nullopt, true, Qt::white, run, this);
        layout_->addWidget(chip_);
        break;
    case Kind::denied:
        // Only the calendar has a place in the desktop's settings; for the
        // others the chip tells what to do.
        if (permission_ == Permission::calendar) {
            chip_ = new Chip(QStringLiteral("Open Settings"), QStringLiteral("arrow.up.forward"), false,
                             Qt::white, run, this);
            chip_->setToolTip(QStringLiteral("tallyo can't ask again. Set up your calendars in Settings."));
        } else if (!status.text.isEmpty()) {
            chip_ = new Chip(QStringLiteral("How to allow"), std::nullopt, false, Qt::white, run, this);
            chip_->setToolTip(status.text);
        }
        // A denied permission other than the calendar, with no text to explain it, gets no chip
        // and the action stays empty.
        if (chip_)
            layout_->addWidget(chip_);
        break;
    case Kind::later:
        label_ = settingsLook::label(QStringLiteral("Later"), 11.5, QFont::Medium, 0.35, this);
        layout_->addWidget(label_);
        break;
    case Kind::unavailable:
        break;
    }
    // Shown now, not on the next turn, so the size and a snapshot are of them.
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* w = layout_->itemAt(i)->widget())
            w->show();
    // The size policy is fixed, so the widget takes its new size itself and then tells a layout
    // around it. In a card there is no such layout and PermissionEntry::placeAction moves it.
    adjustSize();
    updateGeometry();
}

// ---- entries

PermissionEntry::PermissionEntry(Permission permission, Shape shape, std::function<void()> action,
                                 QWidget* parent)
    : QWidget(parent), permission_(permission), shape_(shape),
      action_(new PermissionAction(permission, action, this)), granted_(new SpringValue(this, springQuick())) {
    granted_->animation()->setObjectName(QStringLiteral("grantedLook"));
    // A card has no layout: its action is placed by hand and its height follows from how the
    // capsules wrap, so the policy must announce height-for-width for the grid to ask.
    if (shape_ == Shape::card) {
        action_->setFixedHeight(26);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setToolTip(permissionInfo(permission).purpose);
        setAccessibleName(permissionRaw(permission));
        placeAction();
        return;
    }
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    if (shape_ == Shape::row) {
        layout->setContentsMargins(12, 0, 12, 0);
        setFixedHeight(46);
    } else {
        layout->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(34);
    }
    // The stretch pushes the action to the right edge; paintEvent fills the space to its left.
    layout->addStretch(1);
    layout->addWidget(action_, 0, Qt::AlignVCenter);
    setAccessibleName(permissionRaw(permission));
}

namespace {

// The card's measures: 11 and 10 of padding, the head row 26 high, 7 down
// to the uses, capsules 17 high, 4 apart either way.
constexpr double cardPadX = 11;
constexpr double cardPadY = 10;
// Also the side of the card's icon and the fixed height given to action_, both written as plain
// 26, so the three have to change together.
constexpr double headHeight = 26;
constexpr double usesGap = 7;
constexpr double capsuleHeight = 17;
constexpr double capsuleGap = 4;



// Measured in the font paintEvent uses for the word, so the first capsule starts just after it.
double forWidth() {
    return QFontMetricsF(Theme::font(Theme::type::footnote)).horizontalAdvance(QStringLiteral("For"));
}

} // namespace

// Flows the uses into lines. At width 200 the right limit is 189 and the first line is at y 43. If
// "For" is 15 wide, lines start at 30; capsules of 60, 70 and 50 go to x 30, x 94 and, since 168 +
// 50 passes 189, to x 30 on the next line at y 64.
QList<PermissionEntry::Capsule> PermissionEntry::capsules(int width) const {
    QList<Capsule> list;
    const QFontMetricsF metrics(Theme::font(Theme::type::captionSemibold));
    const double start = cardPadX + forWidth() + capsuleGap;
    const double right = width - cardPadX;
    double x = start;
    double y = cardPadY + headHeight + usesGap;
    for (const QString& use : permissionInfo(permission_).usedBy) {
        const double natural = std::ceil(metrics.horizontalAdvance(use)) + 2 * capsulePadding;
        // The next line, unless this one is still empty.
        if (x > start && x + natural > right) {
            x = start;
            y += capsuleHeight + capsuleGap;
        }
        // A capsule too wide for a whole line is cut to the room left and its text elided; on a
        // very narrow card the width stops at 0 instead of going negative.
        const double w = std::max(0.0, std::min(natural, right - x));
        const QString shown =
            w >= natural ? use : metrics.elidedText(use, Qt::ElideRight, w - 2 * capsulePadding);
        list << Capsule{shown, QRectF(x, y, w, capsuleHeight)};
        x += w + capsuleGap;
    }
    return list;
}

// The last capsule ends lowest, so its bottom plus the padding is the height: a last line at y 64
// gives 64 + 17 + 10 = 91. Without uses it is 10 + 26 + 10 = 46. Rows return -1, Qt's value for no
// such dependency.
int PermissionEntry::heightForWidth(int width) const {
    if (shape_ != Shape::card)
        return -1;
    const QList<Capsule> uses = capsules(width);
    const double bottom = uses.isEmpty() ? cardPadY + headHeight : uses.last().rect.bottom();
    return int(std::ceil(bottom + cardPadY));
}

// Keeps the action against the right padding. Its width changes with the status and the card's
// with the grid, so this runs after either changes.
void PermissionEntry::placeAction() {
    if (shape_ != Shape::card)
        return;
    action_->adjustSize();
    action_->move(width() - int(cardPadX) - action_->width(), int(cardPadY));
}

void PermissionEntry::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAction();
}

void PermissionEntry::setStatus(const PermissionStatus& status) {
    // The first status, a change of text alone and a change while hidden are applied without
    // animation.
    const bool animated = statusShown_ && status.kind != status_.kind && isVisible();
    // Must come before action_->setStatus, while the old chip or label is still in place.
    if (animated)
        transitions::leave(action_, actionTransition(status_.kind));
    status_ = status;
    action_->setStatus(status);
    placeAction();
    const double granted = status.kind == Kind::granted ? 1.0 : 0.0;
    if (animated) {
        // In a row the layout positions the action, so it has to settle before the arrival starts
        // from the new place.
        motion::settleLayouts(this);
        transitions::arrive(action_, actionTransition(status.kind));
        granted_->setTarget(granted);
    } else {
        granted_->jump(granted);
    }
    statusShown_ = true;
    // Needed even without animation, since the painted detail may have changed.
    update();
}

// Only a status of later replaces the purpose with its own text. Rows paint this; a card has the
// purpose as its tooltip.
QString PermissionEntry::detail() const {
    return status_.kind == Kind::later ? status_.text : permissionInfo(permission_).purpose;
}

QSize PermissionEntry::sizeHint() const {
    if (shape_ == Shape::card)
        return {200, heightForWidth(200)};
    // The height was fixed in the constructor, 46 for a row and 34 for a dense one.
    return {320, height()};
}

void PermissionEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const PermissionInfo& info = permissionInfo(permission_);
    const QColor tint = permissionTint(permission_);
    // Painted text ends short of the action, so a wider chip leaves less room and the text is
    // elided sooner.
    const double actionLeft = action_->geometry().left();

    if (shape_ == Shape::card) {
        // A spring may run past its target; the clamp keeps the colour mix within its two ends.
        const double granted = std::clamp(granted_->value(), 0.0, 1.0);
        paintRoundedPanel(p, r, 14, mixColor(whiteAt(0.07), whiteAt(0.04), granted),
                          mixColor(whiteAt(0.08), withOpacity(Theme::brightGreen, 0.35), granted));
        const QRectF icon(11, 10, 26, 26);
        paintRoundedPanel(p, icon, 8, withOpacity(tint, 0.16), Qt::transparent);
        Symbols::draw(p, icon, info.symbol, 11.5, QFont::DemiBold, tint);
        const QFont title = Symbols::systemFont(12.5, QFont::DemiBold);
        p.setFont(title);
        p.setPen(Theme::text);
        // The icon ends at 37, so the title starts at 46 and stops 4 before the action: with the
        // action at 130 it is 80 wide.
        const QRectF titleRect(icon.right() + 9, icon.top(), std::max(0.0, actionLeft - 4 - icon.right() - 9),
                               26);
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(title).elidedText(info.shortTitle, Qt::ElideRight, titleRect.width()));
        // The uses: "For" and one capsule per feature.
        const double y = cardPadY + headHeight + usesGap;
        p.setFont(Theme::font(Theme::type::footnote));
        p.setPen(whiteAt(0.4));
        p.drawText(QRectF(cardPadX, y, forWidth() + 1, capsuleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("For"));
        p.setFont(Theme::font(Theme::type::captionSemibold));
        // The same flow that heightForWidth measures, so what is painted fits the height the card
        // was given.
        for (const Capsule& use : capsules(width())) {
            // With less than 8 left for text a capsule is not drawn, though it still counts in the
            // flow and the height.
            if (use.rect.width() < 2 * capsulePadding + 8)
                continue;
            paintCapsule(p, use.rect, whiteAt(0.08), Qt::transparent);
            p.setPen(whiteAt(0.7));
            p.drawText(use.rect, Qt::AlignCenter, use.text);
        }
        return;
    }

    const bool dense = shape_ == Shape::denseRow;
    if (!dense)
        paintRoundedPanel(p, r, 12, whiteAt(0.05), Qt::transparent);
    const double side = dense ? 22 : 28;
    const double left = dense ? 0 : 12;
    const QRectF icon(left, (r.height() - side) / 2, side, side);
    paintRoundedPanel(p, icon, dense ? 6 : 8, withOpacity(tint, 0.16), Qt::transparent);
    Symbols::draw(p, icon, info.symbol, dense ? 10.5 : 12, QFont::DemiBold, tint);
    // Text starts at 12 + 28 + 10 = 50 in a row and at 22 + 10 = 32 in a dense one.
    const double textLeft = icon.right() + 10;
    const double textWidth = std::max(0.0, actionLeft - 8 - textLeft);
    const QFont title = Symbols::systemFont(dense ? 12 : 13, QFont::DemiBold);
    const QFont detailFont = Symbols::systemFont(dense ? 10.5 : 11, QFont::Normal);
    const QFontMetricsF tm(title);
    const QFontMetricsF dm(detailFont);
    // Title and detail are centred as one block with 1 between them: heights of 16 and 14 make 31,
    // which starts at 7.5 in a row of 46.
    const double block = tm.height() + 1 + dm.height();
    const double top = (r.height() - block) / 2;
    p.setFont(title);
    p.setPen(Theme::text);
    p.drawText(QRectF(textLeft, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(info.title, Qt::ElideRight, textWidth));
    p.setFont(detailFont);
    p.setPen(whiteAt(0.45));
    p.drawText(QRectF(textLeft, top + tm.height() + 1, textWidth, dm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, dm.elidedText(detail(), Qt::ElideRight, textWidth));
}

// ---- views

PermissionView::PermissionView(Store& store, PermissionCenter& center, PermissionEntry::Shape shape,
                               Toast toast, QWidget* parent)
    : QWidget(parent), store_(store), center_(center), shape_(shape), toast_(std::move(toast)) {
    timer_.setInterval(refreshMs);
    connect(&timer_, &QTimer::timeout, this, &PermissionView::tick);
    // No rebuild here: during this constructor the virtual calls in it would not reach the derived
    // class, whose layouts do not exist yet either.
    connect(&center_, &PermissionCenter::statusChanged, this, &PermissionView::rebuild);
}

// Null for a permission without an entry, such as one that is unavailable.
PermissionEntry* PermissionView::entry(Permission p) const {
    for (PermissionEntry* e : entries_)
        if (e->permission() == p)
            return e;
    return nullptr;
}

void PermissionView::tick() {
    center_.refresh(store_.settings().aiClaudeLinked);
}

void PermissionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshes at once, so a view that reappears does not wait a full interval.
    tick();
    timer_.start();
}

void PermissionView::hideEvent(QHideEvent* event) {
    // Stops only the polling. The signal stays connected, so a hidden view still follows changes
    // the center reports.
    timer_.stop();
    QWidget::hideEvent(event);
}

void PermissionView::rebuild() {
    QList<Permission> shown;
    for (const Permission p : allPermissions())
        if (center_.statusOf(p).kind != PermissionStatus::Kind::unavailable)
            shown.append(p);
    // Entries are replaced only when the set of available permissions changes. Otherwise the same
    // widgets stay and can animate from their old status to the new one.
    if (shown != shown_ || entries_.isEmpty()) {
        shown_ = shown;
        for (PermissionEntry* e : entries_) {
            e->hide();
            // Deferred, because a status change signalled during center_.request would bring us
            // here from inside a click on one of these entries.
            e->deleteLater();
        }
        entries_.clear();
        for (const Permission p : shown) {
            auto* e = new PermissionEntry(p, shape_, [this, p] {
                // The inner callback holds the store and not the view, so it does not depend on
                // the view still existing if the center runs it later.
                Store* store = &store_;
                const std::optional<QString> sentence = center_.request(
                    p, [store] { store->updateSettings([](Preferences& s) { s.aiClaudeLinked = true; }); });
                if (sentence && toast_)
                    toast_(*sentence);
            });
            entries_.append(e);
        }
        place(entries_);
    }
    // Runs for kept and new entries alike; a new one takes its first status without animation.
    for (PermissionEntry* e : entries_)
        e->setStatus(center_.statusOf(e->permission()));
    // The view's own hook for subclasses, not the center's signal of the same name.
    statusChanged();
}

PermissionList::PermissionList(Store& store, PermissionCenter& center, bool dense, Toast toast,
                               QWidget* parent)
    : PermissionView(store, center, dense ? PermissionEntry::Shape::denseRow : PermissionEntry::Shape::row,
                     std::move(toast), parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dense ? 4 : 6);
    // The rows have a host of their own, so entries appended by a later rebuild stay above the
    // reopen hint.
    auto* rowsHost = new QWidget(this);
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(dense ? 4 : 6);
    layout->addWidget(rowsHost);

    reopen_ = new QWidget(this);
    auto* hint = new QHBoxLayout(reopen_);
    hint->setContentsMargins(0, 2, 0, 0);
    hint->setSpacing(8);
    QLabel* text = settingsLook::label(
        QStringLiteral("Just allowed Screen Recording? It takes effect after tallyo reopens."), 10.5,
        QFont::Normal, 0.4);
    hint->addWidget(text);
    hint->addSpacing(4);
    hint->addStretch(1);
    hint->addWidget(new Chip(QStringLiteral("Reopen tallyo"), QStringLiteral("arrow.clockwise"), false,
                             Qt::white, [] { relaunch::request(); }));
    layout->addWidget(reopen_);
    // Last, since place needs rows_ and statusChanged needs reopen_.
    rebuild();
}

bool PermissionList::reopenHintShown() const {
    // Asks whether the hint itself was hidden, so the answer also holds before the window is on
    // screen, when isVisible would be false.
    return !reopen_->isHidden();
}

void PermissionList::place(const QList<PermissionEntry*>& entries) {
    for (PermissionEntry* e : entries)
        rows_->addWidget(e);
}

void PermissionList::statusChanged() {
    // Both are needed: screen recording still reads as denied, and the center reports that it was
    // asked for.
    reopen_->setVisible(center().statusOf(Permission::screen).kind == PermissionStatus::Kind::denied &&
                        center().askedScreenRecording());
}

PermissionGrid::PermissionGrid(Store& store, PermissionCenter& center, Toast toast, QWidget* parent)
    : PermissionView(store, center, PermissionEntry::Shape::card, std::move(toast), parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    rebuild();
}

void PermissionGrid::place(const QList<PermissionEntry*>& entries) {
    // Relies on the constructor having installed a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(layout());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // An explicit minimum takes precedence over a minimum size hint, so columns can become
        // narrow; titles and capsules are elided to fit.
        entries[i]->setMinimumWidth(10);
        // Fills two columns row by row: the third entry, i = 2, goes to row 1, column 0.
        grid->addWidget(entries[i], int(i / 2), int(i % 2));
    }
}
