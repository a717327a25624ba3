/*
 * Turns a typed line into a task, and shows a centred hint with a mascot and a shortcut key cap.
 * In the field, focus events of the inner line edit set the target of one animated value between 0
 * and 1, from which the fill, the edge, the plus colour and the plus angle are computed. Return
 * leads to submit(), which parses the text and hands the result to the store. The hint builds its
 * labels once; refresh() then brings the key cap and the mascot in line with the store's settings,
 * at construction and through the settings watch.
 */
#include "tasks/AddTaskField.h"
#include "model/SettingsWatch.h"

#include "platform/Clock.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double cornerRadius = Theme::rowRadius;
constexpr int sidePadding = 12;
constexpr int rowSpacing = 8;
constexpr double plusSize = 11;

} // namespace

// ---- AddTaskField

AddTaskField::AddTaskField(Store& store, const Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock), focus_(new QuickValue(this, 0.0)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(fieldHeight);

    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setFont(Symbols::systemFont(12.5, QFont::Normal));
    edit_->setPlaceholderText(placeholder());
    // Only a click brings the keyboard here, never the panel's activation.
    edit_->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.3));
    edit_->setPalette(palette);
    // Focus events go to the line edit, not to this widget, so the filter is how the field learns
    // of them.
    edit_->installEventFilter(this);

    auto* row = new QHBoxLayout(this);
    // The plus sign is drawn by the field in the leading gap.
    row->setContentsMargins(sidePadding + int(plusSize) + rowSpacing, 0, sidePadding, 0);
    row->setSpacing(rowSpacing);
    row->addWidget(edit_, 1, Qt::AlignVCenter);

    connect(edit_, &QLineEdit::returnPressed, this, &AddTaskField::submit);
}

QString AddTaskField::placeholder() {
    return QStringLiteral("Add a task…   #tag  !!  tomorrow 3pm");
}

QString AddTaskField::text() const {
    return edit_->text();
}

bool AddTaskField::focused() const {
    return edit_->hasFocus();
}

QColor AddTaskField::fillColor() const {
    // Opacity runs from 0.05 at rest to 0.09 with focus.
    return whiteAt(0.05 + 0.04 * focus_->value());
}

QColor AddTaskField::strokeColor() const {
    return whiteAt(0.14 * focus_->value());
}

QColor AddTaskField::plusColor() const {
    return whiteAt(0.4 + 0.4 * focus_->value());
}

double AddTaskField::plusAngle() const {
    // A plus looks the same after a quarter turn, so the turn is seen only while the value is
    // moving.
    return 90.0 * focus_->value();
}

void AddTaskField::submit() {
    // The clock and the store's calendar go in with the text because words such as "tomorrow" mean
    // something only relative to a moment and a time zone.
    const QuickDraft draft = QuickDraft::parse(edit_->text(), clock_.now(), store_.calendar());
    store_.addQuickTask(newTaskFrom(draft), false);
    // Through the edit history, so an undo brings the line back.
    edit_->clear();
}

QSize AddTaskField::sizeHint() const {
    return {240, fieldHeight};
}

QSize AddTaskField::minimumSizeHint() const {
    return {80, fieldHeight};
}

bool AddTaskField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn) {
            focus_->setTarget(1.0);
        } else if (event->type() == QEvent::FocusOut) {
            focus_->setTarget(0.0);
        }
    }
    // The base filter returns false, so the line edit still handles its own focus events.
    return QWidget::eventFilter(watched, event);
}

void AddTaskField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(r, cornerRadius, cornerRadius);
    const QColor stroke = strokeColor();
    if (stroke.alpha() > 0) {
        // Half a pixel inwards, a 1-pixel pen covers whole pixels instead of straddling the
        // widget's edge; the radius shrinks by the same half to stay concentric.
        const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(stroke, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner, cornerRadius - 0.5, cornerRadius - 0.5);
    }
    const QRectF plus(sidePadding, (height() - plusSize) / 2.0, plusSize, plusSize);
    // Moves the origin to the middle of the plus, so that it turns in place and not around the
    // widget's corner.
    p.translate(plus.center());
    p.rotate(plusAngle());
    p.translate(-plus.center());
    Symbols::draw(p, plus, QStringLiteral("plus"), plusSize, QFont::Bold, plusColor());
}

// ---- EmptyToday

EmptyToday::EmptyToday(Store& store, MascotFactory mascot, QWidget* parent)
    : QWidget(parent), store_(store), makeMascot_(std::move(mascot)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    column_ = new QVBoxLayout;
    column_->setSpacing(10);
    outer->addLayout(column_);
    outer->addStretch(1);

    column_->addWidget(styledLabel(new QLabel(QStringLiteral("Nothing planned yet"), this),
                                   Symbols::systemFont(13, QFont::DemiBold), whiteAt(0.7)),
                       0, Qt::AlignHCenter);
    auto* hint = new QHBoxLayout;
    hint->setSpacing(5);
    const QFont hintFont = Symbols::systemFont(11.5, QFont::Normal);
    hint->addStretch(1);
    hint->addWidget(
        styledLabel(new QLabel(QStringLiteral("Type below, or press"), this), hintFont, whiteAt(0.4)), 0,
        Qt::AlignVCenter);
    keyCap_ = new KeyCap(QString(), this);
    hint->addWidget(keyCap_, 0, Qt::AlignVCenter);
    hint->addWidget(styledLabel(new QLabel(QStringLiteral("from anywhere"), this), hintFont, whiteAt(0.4)), 0,
                    Qt::AlignVCenter);
    hint->addStretch(1);
    column_->addLayout(hint);

    // The tuple holds the three settings that refresh() reads, so the two belong together when
    // either changes.
    watchSettings(store_, this, [](const Preferences& p) { return std::tuple(p.shortcuts, p.showJorv, p.jorvCoat); }, [this] { refresh(); });
    refresh();
}

QString EmptyToday::shortcutText() const {
    return keyCap_->keys();
}

// Can be called at any time: it touches the key cap and the mascot only where they differ from the
// settings.
void EmptyToday::refresh() {
    const Preferences settings = store_.settings();
    const QString keys = store_.shortcutLabel(comboFor(ShortcutAction::quickTask, settings.shortcuts));
    if (keys != keyCap_->keys())
        keyCap_->setKeys(keys);

    // An empty factory counts as false, so without one there is no mascot whatever the settings
    // say.
    const bool wanted = settings.showJorv && makeMascot_;
    if (mascot_ && (!wanted || mascotCoat_ != settings.jorvCoat)) {
        column_->removeWidget(mascot_);
        // deleteLater() waits for the event loop, so the old mascot is hidden now. With the
        // pointer cleared, a change of coat goes on to build the new one in the same call.
        mascot_->hide();
        mascot_->deleteLater();
        mascot_ = nullptr;
    }
    if (wanted && !mascot_) {
        mascot_ = makeMascot_(settings.jorvCoat, this);
        mascotCoat_ = settings.jorvCoat;
        // The factory may return null; mascot_ then stays null and the next refresh() asks again.
        if (mascot_) {
            mascot_->setFixedSize(72, 54);
            column_->insertWidget(0, mascot_, 0, Qt::AlignHCenter);
            // A child made after its parent is on screen starts out hidden.
            mascot_->show();
        }
    }
}
