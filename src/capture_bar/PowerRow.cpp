/*
 * Draws one result row of the bar and runs its action when it is clicked. PowerRow keeps its own
 * copy of the item and paints the background and icon itself, while child widgets show the text,
 * the pin and the key hints. Content and selection are fixed at construction. Only the hover state
 * changes afterwards, and it decides the background of an unselected row and whether the pin of an
 * unpinned one shows.
 */
#include "capture_bar/PowerRow.h"

#include "platform/DesktopEntries.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor highlightColor = Theme::yellow;

QFont titleFont(bool bold) {
    return Theme::font(bold ? Theme::type::headline : Theme::type::headlineRegular);
}

// The title line (title, then its tags) over the optional subtitle.
class RowText final : public QWidget {
public:
    explicit RowText(const PowerItem& item, QWidget* parent) : QWidget(parent), item_(item) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // 32 is the 18 title line, a gap of 1 and the 13 subtitle line; paintEvent uses the same three
    // numbers.
    QSize sizeHint() const override { return {120, item_.subtitle ? 32 : 18}; }
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool bold = item_.section == PowerItem::Section::answer;
        const QFont font = titleFont(bold);
        const QFontMetricsF fm(font);
        const double titleHeight = 18;
        // Centres the lines in the height the layout gives: a 42 high row with a subtitle starts
        // at (42 - 18 - 14) / 2 = 5, a 36 high one without at 9.
        const double top = item_.subtitle ? (height() - titleHeight - 1 - 13) / 2 : (height() - titleHeight) / 2;
        // The tags are never cut: the title gives way.
        double tagsWidth = 0;
        // Each tag takes a gap of 6, its text and 10 of padding, so text 20 wide needs 36. The
        // drawing loop below repeats this sum, so change both together or the room left for the
        // title will be wrong.
        for (const PowerItem::Tag& tag : item_.tags)
            tagsWidth += 6 + QFontMetricsF(Theme::font(Theme::type::footnoteSemibold)).horizontalAdvance(tag.text) + 10;
        const double room = std::max(0.0, width() - tagsWidth);
        const QString title = fm.elidedText(item_.title, Qt::ElideRight, room);
        // Centres the font's ascent and descent in the title line. With top 5, ascent 12 and
        // descent 4 the baseline is 5 + (18 + 12 - 4) / 2 = 18, leaving 1 free above and below.
        const double baseline = top + (titleHeight + fm.ascent() - fm.descent()) / 2;
        double x = 0;
        // The search runs on the elided title, so the offsets fit the text that is drawn; a match
        // that falls in the cut part gets no colour.
        const auto [start, length] = PowerRow::highlightRange(title, item_.highlight);
        const auto drawRun = [&](const QString& text, const QFont& f, const QColor& color) {
            p.setFont(f);
            p.setPen(color);
            p.drawText(QPointF(x, baseline), text);
            x += QFontMetricsF(f).horizontalAdvance(text);
        };
        if (length > 0) {
            drawRun(title.left(start), font, whiteAt(0.88));
            drawRun(title.mid(start, length), titleFont(true), highlightColor);
            drawRun(title.mid(start + length), font, whiteAt(0.88));
        } else {
            drawRun(title, font, whiteAt(0.88));
        }
        for (const PowerItem::Tag& tag : item_.tags) {
            x += 6;
            const double w = QFontMetricsF(Theme::font(Theme::type::footnoteSemibold)).horizontalAdvance(tag.text) + 10;
            const QRectF capsule(x, top + 1, w, 16);
            paintCapsule(p, capsule, whiteAt(0.07), Qt::transparent);
            p.setFont(Theme::font(Theme::type::footnoteSemibold));
            p.setPen(tag.color);
            p.drawText(capsule, Qt::AlignCenter, tag.text);
            x += w;
        }
        if (item_.subtitle) {
            p.setFont(Theme::font(Theme::type::footnote));
            p.setPen(whiteAt(0.35));
            const QFontMetricsF sm(Theme::font(Theme::type::footnote));
            p.drawText(QRectF(0, top + titleHeight + 1, width(), 13), Qt::AlignLeft | Qt::AlignVCenter,
                       sm.elidedText(*item_.subtitle, Qt::ElideRight, width()));
        }
    }

private:
    // Refers to the copy held by the parent PowerRow, not to the caller's item, which may be gone
    // by the time this paints.
    const PowerItem& item_;
};

// A left click is consumed by the button and does not reach the row's mouseReleaseEvent, so
// pinning does not run the row's action as well.
class PinButton final : public QAbstractButton {
public:
    PinButton(bool pinned, QWidget* parent) : QAbstractButton(parent), pinned_(pinned) {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setToolTip(pinned ? QStringLiteral("Unpin (Ctrl+P)") : QStringLiteral("Pin (Ctrl+P)"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(p, QRectF(rect()), pinned_ ? QStringLiteral("pin.fill") : QStringLiteral("pin"), 11,
                      QFont::DemiBold, pinned_ ? highlightColor : whiteAt(0.6));
    }

private:
    bool pinned_;
};

QLabel* hintLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Symbols::systemFont(11, QFont::Normal));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, whiteAt(0.5));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Finds the first match of the trimmed highlight, ignoring case: " fire " in "Open Firefox" gives
// {5, 4}. An absent or blank highlight and one not found give length 0, and RowText then draws the
// title in one run.
std::pair<qsizetype, qsizetype> PowerRow::highlightRange(const QString& title, const std::optional<QString>& highlight) {
    const QString h = highlight.value_or(QString()).trimmed();
    if (h.isEmpty())
        return {0, 0};
    const qsizetype at = title.indexOf(h, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {0, 0};
    return {at, h.size()};
}

PowerRow::PowerRow(const PowerItem& item, bool selected, std::function<void()> pin, std::function<void()> action,
                   QWidget* parent)
    : QWidget(parent), item_(item), selected_(selected), pin_(std::move(pin)), action_(std::move(action)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(item_.subtitle ? 42 : 36);
    auto* layout = new QHBoxLayout(this);
    // Leaves 44 free on the left: 8 to the edge, the 26 wide icon tile and a gap of 10. paintEvent
    // draws the tile there, so both must change together.
    layout->setContentsMargins(8 + 26 + 10, 0, 8, 0);
    layout->setSpacing(10);
    text_ = new RowText(item_, this);
    layout->addWidget(text_, 1);
    layout->addSpacing(8 - 10 + 10);
    if (pin_) {
        auto* button = new PinButton(item_.section == PowerItem::Section::pinned, this);
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (pin_)
                pin_();
        });
        pinButton_ = button;
        layout->addWidget(button);
        // hover_ is still false here, so at first the button shows only on pinned rows. While
        // hidden it takes no room in the layout, and the title widens into it.
        button->setVisible(pinShown());
    }
    if (selected_ && item_.alt) {
        layout->addWidget(new KeyCap(QStringLiteral("Ctrl+P"), this));
        layout->addWidget(hintLabel(*item_.alt, this));
    }
    if (selected_ && !item_.verb.isEmpty()) {
        layout->addWidget(hintLabel(item_.verb, this));
        layout->addWidget(new KeyCap(QStringLiteral("\u21A9"), this));
    }
    if (item_.key)
        layout->addWidget(new KeyCap(*item_.key, this));
    // Has to run after the last KeyCap is added. It lets a click on a cap fall through to the row.
    for (QObject* child : children()) {
        if (auto* cap = qobject_cast<KeyCap*>(child))
            cap->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

bool PowerRow::pinShown() const {
    return pin_ && (hover_ || item_.section == PowerItem::Section::pinned);
}

void PowerRow::setHovered(bool hover) {
    if (hover == hover_)
        return;
    hover_ = hover;
    if (pinButton_)
        pinButton_->setVisible(pinShown());
    update();
}

// Same heights as the setFixedHeight call in the constructor; keep the two in step.
QSize PowerRow::sizeHint() const {
    return {560, item_.subtitle ? 42 : 36};
}

void PowerRow::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void PowerRow::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PowerRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) {
        // The row may be rebuilt by its own action.
        auto action = action_;
        action();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PowerRow::paintIcon(QPainter& p, const QRectF& tile) const {
    QPainterPath clip;
    clip.addRoundedRect(tile, 6, 6);
    p.save();
    p.setClipPath(clip);
    switch (item_.icon.kind) {
    case PowerItem::Icon::Kind::symbol:
        p.fillPath(clip, whiteAt(0.06));
        Symbols::draw(p, tile, item_.icon.name, 12, QFont::DemiBold, item_.icon.tint);
        break;
    case PowerItem::Icon::Kind::image: {
        const QImage image = item_.icon.image.value_or(QImage());
        if (!image.isNull()) {
            // Scales the image to cover the tile and centres it; the clip cuts the overhang. A 100
            // x 50 image in a 26 x 26 tile becomes 52 x 26 and loses 13 on each side.
            const QSizeF size = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(tile.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
        }
        break;
    }
    case PowerItem::Icon::Kind::file: {
        QIcon icon;
        // A themed icon comes first; when no theme name is set or it yields a null icon, the
        // system's icon for the file path in name is used.
        if (!item_.icon.theme.isEmpty()) {
            DesktopEntry entry;
            entry.icon = item_.icon.theme;
            icon = DesktopEntries::icon(entry);
        }
        if (icon.isNull())
            icon = QFileIconProvider().icon(QFileInfo(item_.icon.name));
        icon.paint(&p, tile.toRect());
        break;
    }
    }
    p.restore();
}

void PowerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover, so a selected row does not dim under the pointer.
    const double fill = selected_ ? 0.12 : hover_ ? 0.06 : 0.0;
    if (fill > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(fill));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    paintIcon(p, QRectF(8, (height() - 26) / 2.0, 26, 26));
}
