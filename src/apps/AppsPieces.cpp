/*
 * Supplies the shared parts the app manager's pages are built from: icon labels, scrolling
 * columns, row panels, a spinner, and text cleaned for one line. Formatting goes through the page
 * hooks, with a plain fallback when a hook is not set. Icons are looked up by desktop entry and
 * end at one generic icon, so a row has a picture even for an unknown path. The widgets made here
 * belong to the parent passed in.
 */
#include "apps/AppsPieces.h"
#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Theme.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The desktop's icon for any program, drawn when the icon theme has none:
// a window with a title bar.
QIcon genericAppIcon() {
    // Made once, at the first call, and shared from then on. It may draw pixmaps, so that call
    // needs a running GUI application.
    static const QIcon icon = [] {
        QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
        if (!themed.isNull())
            return themed;
        QIcon drawn;
        for (const int side : {16, 22, 26, 36, 48, 64, 128}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // Everything scales with the side: at 48 the frame is inset by 3.84 left and right and
            // 6.72 above and below, leaving 40.32 by 34.56.
            const QRectF frame =
                QRectF(0, 0, side, side).adjusted(side * 0.08, side * 0.14, -side * 0.08, -side * 0.14);
            const double radius = side * 0.12;
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::slate);
            p.drawRoundedRect(frame, radius, radius);
            p.setBrush(Theme::darkSlate);
            // The inner pane starts 20% of the side below the frame's top but only 7% from its
            // other edges; the strip left over on top reads as the title bar.
            p.drawRoundedRect(frame.adjusted(side * 0.07, side * 0.2, -side * 0.07, -side * 0.07),
                              radius * 0.6, radius * 0.6);
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }();
    return icon;
}

} // namespace

namespace appsPieces {

const QString dot = QStringLiteral(" \u00B7 ");

// An app's icon, or the generic one when it has none.
QLabel* iconLabel(const QIcon& icon, int side, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("appIcon"));
    l->setFixedSize(side, side);
    l->setPixmap((icon.isNull() ? genericAppIcon() : icon).pixmap(side, side));
    return l;
}

QString bytes(const AppsPageHooks& hooks, qint64 value) {
    return hooks.formatBytes ? hooks.formatBytes(value) : QString::number(value);
}

QString clockText(const AppsPageHooks& hooks, const QDateTime& at) {
    return hooks.clock ? hooks.clock(at) : formatClock(at);
}

// A scroll area whose content is a column with `spacing`.
std::pair<QScrollArea*, QVBoxLayout*> scrollingColumn(QWidget* parent, int spacing, QMargins margins) {
    QScrollArea* area = quietScrollArea(parent);
    auto* content = new QWidget(area);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    area->setWidget(content);
    // Lets the content take the viewport's width, so rows stretch with the window instead of
    // staying at their size hint.
    area->setWidgetResizable(true);
    return {area, column};
}

// Replaces whatever `layout` holds by one empty page with a column.
QWidget* freshPage(QVBoxLayout* layout, QWidget* owner) {
    // takeAt only detaches an item, so the widget in it needs its own delete. That happens at
    // once, not through deleteLater: pointers into the old page are dead when this returns.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    auto* page = new QWidget(owner);
    layout->addWidget(page);
    // Callers reach this column through the page's layout().
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    return page;
}

// A one-line row on a rounded panel: the panel and the row inside it.
std::pair<AppsPanel*, QHBoxLayout*> rowPanel(double radius, const QColor& fill, int height, int inset,
                                             int spacing, QWidget* parent) {
    auto* panel = new AppsPanel(radius, fill, parent);
    panel->setFixedHeight(height);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(inset, 0, inset, 0);
    line->setSpacing(spacing);
    return {panel, line};
}

QString plainLine(const QString& raw) {
    QString text;
    text.reserve(std::min<qsizetype>(raw.size(), 4096));
    // The cut at 4096 comes before the cleaning, so a huge string costs no more than its first
    // part.
    for (const QChar c : QStringView(raw).left(4096)) {
        // Controls and line breaks would break the line; the direction
        // marks and overrides (format characters) would show it reversed.
        const bool breaks = c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                            c == QChar::ParagraphSeparator;
        // Breaks become spaces so that the words around them stay apart; format characters vanish
        // without a gap. "1.2", two line breaks and "beta" end as "1.2 beta", because simplified()
        // folds the run of spaces and trims the ends.
        if (breaks)
            text += u' ';
        else if (c.category() != QChar::Other_Format)
            text += c;
    }
    return text.simplified();
}

// Measured with the label's font at this moment, so set the font first. The text is not elided
// anew when the label is resized.
void setPlainLine(QLabel* label, const QString& raw, int width, Qt::TextElideMode mode) {
    label->setText(label->fontMetrics().elidedText(plainLine(raw), mode, width));
}

} // namespace appsPieces

// MARK: small pieces

QIcon appIcon(const QString& path) {
    QString id;
    if (path.endsWith(QLatin1String(".desktop"))) {
        // Only the last suffix goes: "org.example.Maps.desktop" gives "org.example.Maps", where
        // baseName() would stop at "org".
        id = QFileInfo(path).completeBaseName();
    } else if (const qsizetype at = path.indexOf(QLatin1String("/flatpak/app/")); at >= 0) {
        // 13 is the length of "/flatpak/app/". The folder after it is the id:
        // "/var/lib/flatpak/app/org.example.Maps/x86_64" gives "org.example.Maps".
        id = path.mid(at + 13).section(u'/', 0, 0);
    }
    // A path of neither form, such as an AppImage's, has no id and gets the generic icon, as does
    // an entry without an icon.
    if (!id.isEmpty()) {
        if (const auto entry = DesktopEntries::system().forId(id)) {
            const QIcon icon = DesktopEntries::icon(*entry);
            if (!icon.isNull())
                return icon;
        }
    }
    return genericAppIcon();
}

AppsSpinner::AppsSpinner(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
    // Twelve steps of 80 ms make one turn in just under a second.
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
}

void AppsSpinner::showEvent(QShowEvent*) {
    timer_.start();
}

void AppsSpinner::hideEvent(QHideEvent*) {
    timer_.stop();
}

void AppsSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = side_ / 2.0;
    for (int i = 0; i < 12; ++i) {
        // How many steps ago the wheel's head passed spoke i. At step 2, spoke 2 has age 0 and
        // opacity 0.85, spoke 1 has 0.79, and spoke 3, next in line, has age 11 and 0.19. Adding
        // 12 keeps the remainder from going negative.
        const int age = (step_ - i + 12) % 12;
        p.setPen(QPen(whiteAt(0.85 - age * 0.06), std::max(1.5, side_ / 9.0), Qt::SolidLine, Qt::RoundCap));
        const double a = i * M_PI / 6;
        // Angles run clockwise from the top; y grows downwards, hence the minus before the cosine.
        p.drawLine(QPointF(std::sin(a) * r * 0.45, -std::cos(a) * r * 0.45),
                   QPointF(std::sin(a) * r * 0.9, -std::cos(a) * r * 0.9));
    }
}

AppsPanel::AppsPanel(double radius, QColor fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)) {}

void AppsPanel::setFill(const QColor& fill) {
    fill_ = fill;
    update();
}

void AppsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the one-pixel border lies on whole pixels and is not clipped
    // at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A transparent hover fill, the default, means the panel looks the same under the pointer.
    const QColor fill = hover_ && hoverFill_.alpha() > 0 ? hoverFill_ : fill_;
    p.setPen(border_.alpha() > 0 ? QPen(border_, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius_, radius_);
}

void AppsPanel::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
    Q_EMIT hoverChanged(true);
}

void AppsPanel::leaveEvent(QEvent*) {
    hover_ = false;
    update();
    Q_EMIT hoverChanged(false);
}

void AppsPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The button must come up inside the panel, so dragging off before release cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
