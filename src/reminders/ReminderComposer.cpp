/*
 * Edits a copy of a reminder draft in a card with a colour dot and title, a row of rule chips, and
 * a detail row whose parts depend on the rule. User input goes through change(), which edits the
 * draft, calls refresh() to bring the widgets in line with it, and then reports the draft to the
 * owner. A draft set by the owner takes the refresh() path alone, so it is not reported back. The
 * draft is the single source of truth: widgets are rewritten from it, and refreshing_ keeps the
 * time field from treating such a rewrite as input.
 */
#include "reminders/ReminderComposer.h"

#include "platform/Calendar.h"
#include "reminders/ReminderControls.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Read by the same index as CustomReminder::allRules(), so both lists need the same order and at
// least as many titles as rules.
const QStringList ruleTitles{QStringLiteral("Once"), QStringLiteral("Every day"), QStringLiteral("Weekdays"),
                             QStringLiteral("Every\u2026")};

// The draft's colour; a click steps through the palette.
class ColorDot : public PressButton {
public:
    ColorDot(std::function<void()> action, QWidget* parent) : PressButton(std::move(action), parent) {
        setFixedSize(12, 12);
        setToolTip(QStringLiteral("Change colour"));
        setCursor(Qt::PointingHandCursor);
        blend_->animation()->setObjectName(QStringLiteral("colourBlend"));
    }
    // A new colour blends in from the old one on springQuick.
    void setColor(const QColor& c) {
        if (c == color_)
            return;
        // Taken before color_ changes, so a click in mid-blend starts from the colour on screen.
        // With red going from 1 to 0 and the blend at 0.25, the next blend starts at 0.75. The
        // first colour finds nothing valid to start from and is shown at once.
        from_ = shown();
        color_ = c;
        if (!from_.isValid()) {
            blend_->jump(1.0);
        } else {
            blend_->jump(0.0);
            blend_->setTarget(1.0);
        }
        update();
    }
    // The clamp keeps each channel between its two ends even if the spring's value leaves 0 to 1.
    // Alpha is not blended, so colours between the ends are opaque.
    QColor shown() const {
        const double t = std::clamp(blend_->value(), 0.0, 1.0);
        if (!from_.isValid() || t >= 1.0)
            return color_;
        return QColor::fromRgbF(float(from_.redF() + (color_.redF() - from_.redF()) * t),
                                float(from_.greenF() + (color_.greenF() - from_.greenF()) * t),
                                float(from_.blueF() + (color_.blueF() - from_.blueF()) * t));
    }
    SpringValue* blend() const { return blend_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pressStyle().apply(p, rect());
        p.setPen(Qt::NoPen);
        p.setBrush(shown());
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
    QColor from_;
    SpringValue* blend_ = new SpringValue(this, springQuick(), 1.0);
};

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    return styledLabel(label, Symbols::systemFont(11.5, QFont::Normal), whiteAt(0.4));
}

} // namespace

ReminderComposer::ReminderComposer(const ReminderDraft& draft, bool editing, Actions actions, QWidget* parent)
    : QWidget(parent), draft_(draft), editing_(editing), actions_(std::move(actions)),
      focus_(new SpringValue(this, springQuick(), 0.0)) {
    setObjectName(QStringLiteral("reminderComposer"));
    focus_->animation()->setObjectName(QStringLiteral("focus"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* dot = new ColorDot(
        [this] { change([](ReminderDraft& d) { d.colorHex = nextPaletteColor(d.colorHex); }); }, this);
    dot->setObjectName(QStringLiteral("colour"));
    colorDot_ = dot;
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFrame(false);
    title_->setFont(Symbols::systemFont(12.5, QFont::Normal));
    title_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = title_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, whiteAt(0.3));
    title_->setPalette(pal);
    title_->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so refresh() can rewrite the
    // field without coming back here.
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& text) { change([&](ReminderDraft& d) { d.title = text; }); });
    connect(title_, &QLineEdit::returnPressed, this, [this] {
        if (actions_.submit)
            actions_.submit();
    });
    titleRow->addWidget(colorDot_);
    titleRow->addWidget(title_, 1);
    column->addLayout(titleRow);

    auto* rules = new QHBoxLayout;
    rules->setSpacing(6);
    for (int i = 0; i < CustomReminder::allRules().size(); ++i) {
        // Copied for each chip's callback, which runs long after this loop has ended.
        const CustomReminder::Rule rule = CustomReminder::allRules()[i];
        auto* chip = new Chip(
            ruleTitles[i], std::nullopt, false, Qt::white,
            [this, rule] { change([rule](ReminderDraft& d) { d.rule = rule; }); }, this);
        chip->setObjectName(QStringLiteral("rule_") + CustomReminder::ruleRaw(rule));
        chip->animateSelection(springQuick());
        chips_ << chip;
        rules->addWidget(chip);
    }
    rules->addStretch(1);
    column->addLayout(rules);

    auto* detail = new QHBoxLayout;
    detail->setSpacing(8);
    interval_ = new MenuButton(
        [this](QWidget* parent) {
            auto* m = new QMenu(parent);
            for (qint64 minutes : reminderIntervalChoices)
                m->addAction(formatMinutes(minutes), this, [this, minutes] {
                    change([minutes](ReminderDraft& d) { d.minutes = minutes; });
                });
            return m;
        },
        this);
    interval_->setObjectName(QStringLiteral("interval"));
    MenuButton::Decor intervalLook;
    intervalLook.font = Symbols::systemFont(11.5, QFont::Medium, true);
    intervalLook.ink = Theme::mint;
    intervalLook.trailing = QStringLiteral("chevron.up.chevron.down");
    intervalLook.trailingSize = 8;
    intervalLook.spacing = 4;
    interval_->setDecor(intervalLook);
    intervalNote_ = note(QStringLiteral("of time at your computer"), this);
    day_ = new SegmentedChoice({QStringLiteral("Today"), QStringLiteral("Tomorrow")}, 10, 8, this);
    day_->setObjectName(QStringLiteral("day"));
    connect(day_, &SegmentedChoice::picked, this, [this](int index) {
        // Picking a segment drops any fixed day in the draft. While one is set, refresh() selects
        // neither segment.
        change([index](ReminderDraft& d) {
            d.tomorrow = index == 1;
            d.day.reset();
        });
    });
    at_ = note(QStringLiteral("at"), this);
    time_ = new QTimeEdit(this);
    time_->setObjectName(QStringLiteral("time"));
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    time_->setFont(Symbols::systemFont(11.5, QFont::Medium));
    connect(time_, &QTimeEdit::timeChanged, this, [this](const QTime& t) {
        // Unlike textEdited, timeChanged also fires when refresh() calls setTime. Without this
        // guard that would edit the draft and start a second refresh inside the first.
        if (refreshing_)
            return;
        change([&](ReminderDraft& d) {
            // Only the clock time counts; the draft's day stays.
            const Calendar cal = Calendar::current();
            // A draft without a valid time has no day to keep and is left as it is. The new moment
            // is built from hour and minute alone, so 14:30:20 changed to 15:05 becomes 15:05:00.
            if (d.time.isValid())
                d.time = cal.moment(cal.date(d.time), QTime(t.hour(), t.minute()));
        });
    });
    cancel_ = new TextButton(
        QStringLiteral("Cancel"), {.text = Theme::type::callout, .color = whiteAt(0.5)},
        [this] {
            if (actions_.cancel)
                actions_.cancel();
        },
        this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    submit_ = new CapsuleButton(
        QStringLiteral("Add"), reminderCapsule(Qt::white),
        [this] {
            if (actions_.submit)
                actions_.submit();
        },
        this);
    submit_->setObjectName(QStringLiteral("submit"));
    detail->addWidget(interval_);
    detail->addWidget(intervalNote_);
    detail->addWidget(day_);
    detail->addWidget(at_);
    detail->addWidget(time_);
    detail->addStretch(1);
    detail->addWidget(cancel_);
    detail->addWidget(submit_);
    column->addLayout(detail);
    // The chips and the button take the new colour as the dot does.
    connect(dot->blend(), &SpringValue::changed, this, &ReminderComposer::showTint);
    // Comes last because it touches the parts built above. The card is not visible yet, so parts
    // are shown or hidden here without transitions.
    refresh();
}

// Reads the dot's blended colour, not the draft's, so that the chips and button keep step with it.
// It runs on the blend's changes and also from refresh(), which covers a refresh in which no blend
// starts.
void ReminderComposer::showTint() {
    const QColor tint = static_cast<ColorDot*>(colorDot_)->shown();
    for (Chip* chip : chips_)
        chip->setTint(tint);
    submit_->setFill(tint);
}

// Replaces the whole draft without calling actions_.changed, so an owner may call it in answer to
// its own state changing.
void ReminderComposer::setDraft(const ReminderDraft& draft, bool editing) {
    draft_ = draft;
    editing_ = editing;
    refresh();
}

// The one way for the card's own controls to edit the draft. The widgets are refreshed before the
// owner hears of the change, so a callback that looks at the card finds it up to date.
void ReminderComposer::change(const std::function<void(ReminderDraft&)>& edit) {
    edit(draft_);
    refresh();
    if (actions_.changed)
        actions_.changed(draft_);
}

// Writes the draft into the widgets and animates the detail row if the card is visible. The order
// matters: old places are recorded first, leaving parts are handed to their transition while still
// shown, visibility and texts change next, and only then is the layout settled for the arrivals
// and slides. Going from once to interval, the day, "at" and time leave, the interval and its note
// arrive, and the submit button slides.
void ReminderComposer::refresh() {
    refreshing_ = true;
    const QColor tint = colorFromHex(draft_.colorHex);
    static_cast<ColorDot*>(colorDot_)->setColor(tint);
    // setText moves the cursor to the end, so writing back an equal title would disturb typing in
    // the middle of the text.
    if (title_->text() != draft_.title)
        title_->setText(draft_.title);
    title_->setPlaceholderText(editing_ ? QStringLiteral("Reminder") : QStringLiteral("Remind me to\u2026"));
    for (int i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(CustomReminder::allRules()[i] == draft_.rule);
    showTint();
    const bool interval = draft_.rule == CustomReminder::Rule::interval;
    const bool once = draft_.rule == CustomReminder::Rule::once;
    // The detail row's parts that come or go fade on springQuick, and those
    // that stay slide to their new place.
    const QList<std::pair<QWidget*, bool>> parts{{interval_, interval}, {intervalNote_, interval}, {day_, once},
                                                 {at_, !interval},      {time_, !interval},        {cancel_, editing_},
                                                 {submit_, true}};
    QList<QWidget*> shown;
    for (const auto& [part, on] : parts)
        if (part->isVisible())
            shown << part;
    // Must be read before any part is shown or hidden, since slideMoved below needs the old places
    // to start from.
    const QHash<QWidget*, QPoint> before = motion::placesOf(shown);
    const bool animate = isVisible();
    QList<QWidget*> arriving;
    bool changed = false;
    // Every snapshot of a leaving part first: showing a part lays the row out anew at once.
    for (const auto& [part, on] : parts)
        if (!on && part->isVisibleTo(this) && animate)
            transitions::leave(part, hoverFade());
    for (const auto& [part, on] : parts) {
        // isVisibleTo asks whether the part would show if the card did. With isVisible, each part
        // of a hidden card would count as hidden already, so one that should be off would be
        // skipped here and appear together with the card.
        if (on == part->isVisibleTo(this))
            continue;
        changed = true;
        part->setVisible(on);
        if (on)
            arriving << part;
    }
    interval_->setLabel(formatMinutes(draft_.minutes));
    // A fixed day selects no segment, given as -1; otherwise 0 is today and 1 tomorrow.
    day_->setSelected(draft_.day ? -1 : (draft_.tomorrow ? 1 : 0));
    // An invalid time leaves the field at its last value.
    if (draft_.time.isValid())
        time_->setTime(Calendar::current().time(draft_.time));
    submit_->setText(editing_ ? QStringLiteral("Save") : QStringLiteral("Add"));
    // A title of nothing but blanks counts as empty and disables the button.
    submit_->setEnabled(!draft_.trimmedTitle().isEmpty());
    submit_->updateGeometry();
    if (animate && changed) {
        // The new places must be final before the fades and slides start. The labels set above
        // count too, since "Save" and "Add" differ in width.
        motion::settleLayouts(this);
        for (QWidget* part : arriving)
            transitions::arrive(part, hoverFade());
        motion::slideMoved(shown, before, ViewTransition::Timing::quick);
    }
    refreshing_ = false;
    update();
}

// Only watches the title's focus: the event is passed on, so the field still handles it. focused_
// flips at once, while focus_ moves there over time for the painting.
bool ReminderComposer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == title_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        focused_ = event->type() == QEvent::FocusIn;
        focus_->setTarget(focused_ ? 1.0 : 0.0);
    }
    return QWidget::eventFilter(watched, event);
}

void ReminderComposer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Focused, the card brightens and takes a border, on springQuick.
    const double f = std::clamp(focus_->value(), 0.0, 1.0);
    // Unfocused, the fill is at 0.05 and the border at 0, thus unseen. Halfway they are 0.065 and
    // 0.07, and with full focus 0.08 and 0.14.
    paintRoundedPanel(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, whiteAt(0.05 + 0.03 * f),
                      whiteAt(0.14 * f));
}
