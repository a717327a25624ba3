/*
 * Builds and paints one row of the reminder list and passes its clicks on. The switch and the
 * trash button act on Reminders directly by id, while a left click released on the row calls the
 * edit callback. Three springs carry the hover, the selection and the on look: paintEvent reads
 * the first two, showOnLook the third. The row shows its own copy of the reminder, so a change in
 * the store appears once setReminder hands it over.
 */
#include "reminders/ReminderRow.h"

#include "reminders/ReminderControls.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "reminders/ReminderText.h"
#include "ui/Paint.h"
#include "ui/Symbols.h"
#include "ui/SpringValue.h"
#include "ui/Transition.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QString ruleSymbol(CustomReminder::Rule rule) {
    switch (rule) {
    case CustomReminder::Rule::once:
        return QStringLiteral("bell.fill");
    case CustomReminder::Rule::daily:
    case CustomReminder::Rule::weekdays:
        return QStringLiteral("repeat");
    case CustomReminder::Rule::interval:
        return QStringLiteral("arrow.clockwise");
    }
    // Reached only by a value outside the enum, which gets an empty symbol name.
    return {};
}

} // namespace

// An interval reminder has active seconds left, taken from the engine's count; the others have
// wall-clock time up to their stored firing. With neither, the text is empty.
QString nextFireText(const Reminders& reminders, const CustomReminder& reminder, const QDateTime& at) {
    std::optional<double> seconds;
    if (reminder.rule == CustomReminder::Rule::interval)
        seconds = reminders.remaining(reminder.id);
    else if (reminder.nextFire)
        seconds = at.msecsTo(*reminder.nextFire) / 1000.0;
    if (!seconds)
        return {};
    // Exactly 60 seconds, anything less and an overdue, negative value all read as now.
    if (*seconds > 60)
        return QStringLiteral("· in ") + formatDuration(*seconds);
    return QStringLiteral("· now");
}

// The selection and on springs start at the values they would otherwise move to, so a new row
// appears in its final look. The schedule label starts empty and needs setReminder or
// refreshNextFire to fill it.
ReminderRow::ReminderRow(Reminders& reminders, const CustomReminder& reminder, bool selected,
                         std::function<void()> edit, QWidget* parent)
    : QWidget(parent), reminders_(reminders), reminder_(reminder), selected_(selected),
      edit_(std::move(edit)), hoverLevel_(new SpringValue(this, springQuick(), 0.0)),
      selectedLevel_(new SpringValue(this, springQuick(), selected ? 1.0 : 0.0)),
      onLevel_(new SpringValue(this, springQuick(), reminder.enabled ? 1.0 : 0.0)) {
    setObjectName(QStringLiteral("reminderRow"));
    hoverLevel_->animation()->setObjectName(QStringLiteral("hover"));
    selectedLevel_->animation()->setObjectName(QStringLiteral("selection"));
    onLevel_->animation()->setObjectName(QStringLiteral("onLook"));
    setToolTip(QStringLiteral("Click to edit"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(10);
    icon_ = new SymbolLabel(ruleSymbol(reminder.rule), 11, QFont::Bold, Qt::white, QSize(24, 24), this);
    icon_->setObjectName(QStringLiteral("icon"));
    row->addWidget(icon_);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    title_ = textLabel(reminder.title, {Theme::type::headlineRegular, whiteAt(0.95)}, this);
    title_->setObjectName(QStringLiteral("title"));
    schedule_ = textLabel(QString(), {Theme::type::footnoteMedium, whiteAt(0.4)}, this);
    schedule_->setObjectName(QStringLiteral("schedule"));
    text->addWidget(title_);
    text->addWidget(schedule_);
    row->addLayout(text, 1);
    trash_ = new IconButton(
        QStringLiteral("trash"), false, whiteAt(0.45), 10.5, QStringLiteral("Delete reminder"), 22,
        [this] { reminders_.remove(reminder_.id); }, this);
    trash_->setObjectName(QStringLiteral("delete"));
    trash_->setVisible(false);
    row->addWidget(trash_);
    switch_ = new ToggleSwitch(this);
    switch_->setObjectName(QStringLiteral("switch"));
    switch_->setTint(Theme::brightGreen);
    switch_->setChecked(reminder.enabled);
    switch_->animateToggle(springQuick());
    // clicked is not emitted by setChecked, so setReminder can move the switch without writing the
    // state back to the engine.
    connect(switch_, &QAbstractButton::clicked, this,
            [this](bool checked) { reminders_.setEnabled(reminder_.id, checked); });
    row->addWidget(switch_);
    connect(onLevel_, &SpringValue::changed, this, &ReminderRow::showOnLook);
    // The spring has not changed yet, so the first colours must be set by hand.
    showOnLook();
}

void ReminderRow::setReminder(const CustomReminder& reminder, const QDateTime& at) {
    reminder_ = reminder;
    icon_->setSymbol(ruleSymbol(reminder.rule));
    title_->setText(reminder.title);
    switch_->setChecked(reminder.enabled);
    onLevel_->setTarget(reminder.enabled ? 1.0 : 0.0);
    // Needed besides the spring's signal: an edit that changes just the colour leaves the spring
    // at its target.
    showOnLook();
    refreshNextFire(at);
    // The border painted by paintEvent takes the reminder's colour too.
    update();
}

// The icon and title between their off and on looks, as far as the switch has come.
void ReminderRow::showOnLook() {
    // Keeps the mix within its two ends should the spring swing past them.
    const double on = std::clamp(onLevel_->value(), 0.0, 1.0);
    const auto between = [on](const QColor& off, const QColor& lit) {
        return on >= 1.0 ? lit : on <= 0.0 ? off : mixColor(off, lit, on);
    };
    const QColor tint = colorFromHex(reminder_.colorHex);
    icon_->setColor(between(whiteAt(0.3), tint));
    icon_->setCircle(between(withOpacity(tint, 0.05), withOpacity(tint, 0.16)));
    // Starting from the label's own palette leaves its other colour roles as they were.
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, between(whiteAt(0.45), whiteAt(0.95)));
    title_->setPalette(pal);
}

QString ReminderRow::scheduleLine(const QDateTime& at) const {
    QString line = scheduleText(reminder_, at);
    if (reminder_.enabled) {
        const QString next = nextFireText(reminders_, reminder_, at);
        if (!next.isEmpty())
            line += QStringLiteral("  ") + next;
    } else if (reminder_.rule == CustomReminder::Rule::once) {
        // Shown for a one-off that is off, whether it was answered with Done or switched off by
        // hand.
        line += QStringLiteral("  · done");
    }
    return line;
}

void ReminderRow::refreshNextFire(const QDateTime& at) {
    schedule_->setText(scheduleLine(at));
}

void ReminderRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // 0.05 hovered, 0.10 selected whatever the hover; both move on springQuick.
    const double sel = std::clamp(selectedLevel_->value(), 0.0, 1.0);
    const double hov = std::clamp(hoverLevel_->value(), 0.0, 1.0);
    // The hover's share fades as the selection grows, so the two never add up beyond 0.10. Hovered
    // and half selected gives 0.05 * 0.5 + 0.10 * 0.5 = 0.075.
    const double fill = 0.05 * hov * (1 - sel) + 0.10 * sel;
    paintRoundedPanel(p, box, 11, whiteAt(fill), withOpacity(colorFromHex(reminder_.colorHex), 0.4 * sel));
}

void ReminderRow::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the row and released outside it does not open the editor.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && edit_)
        edit_();
}

void ReminderRow::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    selectedLevel_->setTarget(selected ? 1.0 : 0.0);
}

void ReminderRow::enterEvent(QEnterEvent*) {
    hover_ = true;
    hoverLevel_->setTarget(1.0);
    // A button that is already visible is not faded in a second time.
    if (!trash_->isVisible()) {
        trash_->setVisible(true);
        transitions::arrive(trash_, hoverFade());
    }
}

void ReminderRow::leaveEvent(QEvent*) {
    hover_ = false;
    hoverLevel_->setTarget(0.0);
    if (trash_->isVisible()) {
        // The fade is started while the button is still visible; only then is it hidden.
        transitions::leave(trash_, hoverFade());
        trash_->setVisible(false);
    }
}
