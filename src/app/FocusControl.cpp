#include "app/FocusControl.h"

#include "model/Store.h"
#include "platform/Sounds.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {
constexpr double symbolSize = 10.5;
constexpr double chevronSize = 7;
constexpr double spacing = 5;
constexpr double leadPadding = 9;
constexpr double mainTrail = 5;
constexpr double dividerWidth = 1;
constexpr double menuLead = 5;
constexpr double menuTrail = 8;
constexpr int pillHeight = 24;
constexpr int maxTasks = 8;

QFont labelFont() {
    return Symbols::systemFont(11, QFont::DemiBold);
}

QList<JorvTask> openTasks(const Store& store) {
    QList<JorvTask> open;
    for (const JorvTask& t : store.todayTasks())
        if (!t.completedAt)
            open.append(t);
    return open;
}
} // namespace

FocusControl::FocusControl(Store& store, Sounds& sounds, QWidget* parent)
    : QWidget(parent), store_(store), sounds_(sounds), hover_(new QuickValue(this, 0.0)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&store_, &Store::settingsChanged, this, &FocusControl::refresh);
    connect(&store_, &Store::tasksChanged, this, &FocusControl::refresh);
    refresh();
}

QColor FocusControl::red() {
    return colorFromHex(QStringLiteral("#FF8787"));
}

const QList<qint64>& FocusControl::lengths() {
    static const QList<qint64> values{15, 25, 45, 50, 90};
    return values;
}

qint64 FocusControl::minutes() const {
    return store_.settings().focusMinutes;
}

QString FocusControl::mainText() const {
    return "Focus " + QString::number(minutes()) + "m";
}

QString FocusControl::mainToolTip() const {
    const QString n = QString::number(minutes());
    if (!openTasks(store_).isEmpty())
        return "Start a " + n +
               "-minute focus session on your current task. Time is tracked to it automatically.";
    return "Start a " + n + "-minute focus session. Add a task to track the time to it.";
}

QMenu* FocusControl::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const QString n = QString::number(minutes());
    const QList<JorvTask> open = openTasks(store_);
    if (!open.isEmpty()) {
        menu->addSection("Focus " + n + " min on…");
        for (const JorvTask& t : open.mid(0, maxTasks)) {
            const QUuid id = t.id;
            menu->addAction(t.isRunning() ? t.title + "  (tracking)" : t.title, this,
                            [this, id] { start(id); });
        }
    }
    menu->addSection(QStringLiteral("Length"));
    for (const qint64 k : lengths()) {
        const QString title = QString::number(k) + " min";
        menu->addAction(k == minutes() ? "✓ " + title : title, this, [this, k] { setLength(k); });
    }
    return menu;
}

void FocusControl::start(std::optional<QUuid> task) {
    store_.startFocus(task);
    sounds_.play(QStringLiteral("Tink"));
}

void FocusControl::setLength(qint64 minutes) {
    store_.updateSettings([minutes](Preferences& p) { p.focusMinutes = minutes; });
}

void FocusControl::refresh() {
    setFixedSize(sizeHint());
    update();
}

double FocusControl::mainWidth() const {
    return leadPadding + symbolSize + spacing + QFontMetricsF(labelFont()).horizontalAdvance(mainText()) +
           mainTrail;
}

QRectF FocusControl::mainRect() const {
    return {0, 0, mainWidth(), double(pillHeight)};
}

QRectF FocusControl::menuRect() const {
    return {mainWidth() + dividerWidth, 0, menuLead + chevronSize + menuTrail, double(pillHeight)};
}

QSize FocusControl::sizeHint() const {
    return {int(std::ceil(mainWidth() + dividerWidth + menuLead + chevronSize + menuTrail)), pillHeight};
}

QColor FocusControl::fillColor() const {
    return withOpacity(red(), 0.15 + 0.09 * hover_->value());
}

void FocusControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QColor accent = red();
    paintCapsule(p, r, fillColor(), withOpacity(accent, 0.30));
    double x = leadPadding;
    Symbols::draw(p, QRectF(x, 0, symbolSize, r.height()), QStringLiteral("brain.head.profile"), symbolSize,
                  QFont::Bold, accent);
    x += symbolSize + spacing;
    p.setFont(labelFont());
    p.setPen(accent);
    p.drawText(QRectF(x, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, mainText());
    const double dividerX = mainWidth();
    p.fillRect(QRectF(dividerX, (r.height() - 12) / 2, dividerWidth, 12), withOpacity(accent, 0.30));
    Symbols::draw(p, QRectF(dividerX + dividerWidth + menuLead, 0, chevronSize, r.height()),
                  QStringLiteral("chevron.down"), chevronSize, QFont::Bold, withOpacity(accent, 0.70));
}

bool FocusControl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPointF pos = help->pos();
        if (mainRect().contains(pos))
            QToolTip::showText(help->globalPos(), mainToolTip(), this);
        else if (menuRect().contains(pos))
            QToolTip::showText(help->globalPos(), menuToolTip(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void FocusControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF pos = event->position();
    pressedPart_ = mainRect().contains(pos) ? 1 : menuRect().contains(pos) ? 2 : 0;
    if (pressedPart_ == 2) {
        pressedPart_ = 0;
        QMenu* menu = buildMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(int(menuRect().left()), pillHeight)));
    }
    event->accept();
}

void FocusControl::mouseReleaseEvent(QMouseEvent* event) {
    const int part = pressedPart_;
    pressedPart_ = 0;
    if (event->button() == Qt::LeftButton && part == 1 && mainRect().contains(event->position()))
        start();
    event->accept();
}

void FocusControl::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    hover_->setTarget(1.0);
    QWidget::enterEvent(event);
}

void FocusControl::leaveEvent(QEvent* event) {
    hovered_ = false;
    hover_->setTarget(0.0);
    QWidget::leaveEvent(event);
}
