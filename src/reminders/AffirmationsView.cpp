/*
 * Builds the affirmations page: a composer above the list of lines on the left, a live preview and
 * the rotation's settings on the right. The store holds the lines and the timing; the widgets
 * write to it directly or through Affirmations, and settings watchers and currentChanged bring
 * changes back. The list is compared with a copy of what it last showed, so that rows of unchanged
 * lines stay and an open edit isn't disturbed by unrelated settings. Springs drive the composer's
 * height, the preview's banner and the dimming, with geometry and opacity worked out from their
 * present value.
 */
#include "reminders/AffirmationsView.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "reminders/AffirmationBanner.h"
#include "reminders/Affirmations.h"
#include "reminders/ReminderControls.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/DotMatrix.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/RollingLabel.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor pink = Theme::blush;

// A rounded card whose fill and border follow a flag.
class FocusCard : public QWidget {
public:
    using QWidget::QWidget;
    // Asked while painting, so a new answer shows only at the next paint. The owner has to call
    // update() when it changes, as refreshComposer does for the composer's card.
    std::function<bool()> focused;
    std::function<void()> tapped;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = focused && focused();
        // The half pixel taken off each side leaves room for the border's stroke inside the
        // widget. Without focus the border has zero opacity and only the fill shows.
        paintRoundedPanel(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, whiteAt(on ? 0.08 : 0.05),
                          whiteAt(on ? 0.14 : 0));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (tapped)
            tapped();
        // The base class ignores the press, so the card's parent gets it too after the callback
        // has run.
        QWidget::mousePressEvent(event);
    }
};

// The soft preview's line, its own widget so that a new line can
// blur-replace the old one.
class PreviewLine : public QWidget {
public:
    PreviewLine(std::function<double()> opacity, QWidget* parent)
        : QWidget(parent), opacity_(std::move(opacity)) {
        setObjectName(QStringLiteral("previewLine"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(Symbols::systemFont(10.5, QFont::Medium));
    }
    // The height of `text` at `width`: one line or two, no more.
    double textHeight(const QString& text, double width) const {
        const QFontMetricsF m(font());
        // The rectangle is far taller than any result, so only the width limits the wrapping. The
        // clamp then gives an empty text the height of one line and a text that wraps to five
        // lines the height of two.
        const double h = m.boundingRect(QRectF(0, 0, width, 1e4), Qt::TextWordWrap, text).height();
        return std::clamp(h, m.height(), 2 * m.lineSpacing());
    }
    QString text() const { return text_; }
    void setText(const QString& text) {
        text_ = text;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity is fetched at paint time and not stored, so the preview only has to call
        // update() here while its brightness moves.
        p.setOpacity(opacity_());
        p.setFont(font());
        p.setPen(whiteAt(0.9));
        const QRectF r(rect());
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   p.fontMetrics().elidedText(text_, Qt::ElideRight, int(r.width() * 2)));
    }

private:
    std::function<double()> opacity_;
    QString text_;
};

// The miniature notch with the banner under it.
class Preview : public QWidget {
public:
    Preview(Store& store, std::function<QString()> text, std::function<bool()> bright, QWidget* parent)
        : QWidget(parent), store_(store), text_(std::move(text)), bright_(std::move(bright)),
          sign_(new DotMatrixView(this)), level_(new SpringValue(this, springQuick(), bright_() ? 1.0 : 0.6)),
          line_(new PreviewLine([this] { return opacity(); }, this)),
          bannerHeight_(new SpringValue(this, springSnappy(), ledBannerHeight)) {
        setFixedHeight(68);
        sign_->setObjectName(QStringLiteral("previewSign"));
        level_->animation()->setObjectName(QStringLiteral("previewBright"));
        bannerHeight_->animation()->setObjectName(QStringLiteral("previewBanner"));
        // The sign is handed the new opacity, while the line reads it for itself when it repaints.
        connect(level_, &SpringValue::changed, this, [this] {
            sign_->setOpacity(opacity());
            line_->update();
        });
    }
    bool led() const { return store_.settings().affirmationStyle == QLatin1StringView("led"); }
    // Full while the rotation is on or a line shows, 60 % otherwise; it
    // moves with the switch, on springQuick.
    double opacity() const { return std::clamp(level_->value(), 0.0, 1.0); }
    PreviewLine* line() const { return line_; }
    // The LED style scrolls the sample on the sign's own display; the soft
    // one blur-replaces a new line, coming from below, on springSnappy.
    void refresh() {
        // The text and the brightness are asked for anew on each call. The owner calls this from a
        // timer, after a settings change and when the showing line changes, and doesn't have to
        // say what is different.
        const QString text = text_();
        level_->setTarget(bright_() ? 1.0 : 0.6);
        sign_->display(text, QStringLiteral("pink"), 1);
        sign_->setOpacity(opacity());
        sign_->setVisible(led());
        line_->setVisible(!led());
        // The banner grows or shrinks to the new line with it.
        bannerHeight_->setTarget(led() ? ledBannerHeight : softBannerHeight(text));
        // The blur needs an old text to replace and a line on screen. At the first text, in the
        // LED style or on a hidden page the text is simply swapped.
        if (text != line_->text() && !line_->text().isEmpty() && line_->isVisible()) {
            // A function and not a finished path, so that each call gives the banner's shape at
            // the height its spring has reached by then.
            const auto clip = [this] { return bannerShape(); };
            // The order matters: the old text has to leave while the widget still holds it, and
            // the new one can arrive only after setText.
            transitions::leave(line_, motion::blurReplaceDownUp(false), clip);
            line_->setText(text);
            transitions::arrive(line_, motion::blurReplaceDownUp(true), clip);
        } else {
            line_->setText(text);
        }
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // 18 is the banner's side margin and 12 its top, where the notch ends; 12 and 8 are the
        // padding inside. In a preview 250 wide the sign stands at 30, 20 and is 190 wide.
        sign_->setGeometry(QRect(18 + 12, 12 + 8, std::max(0, width() - 36 - 24), 14));
        // Room for two lines whatever the banner's height now; the text stands at the top.
        const QRectF b = banner();
        // 12 points on the left, 14 for the sparkle, 12 on the right: a width of 250 leaves 176
        // for the text. softBannerHeight measures with the same sum, and the two must stay equal
        // or the height would be worked out for a different wrapping from the one drawn.
        const double w = b.width() - 12 - 14 - 12;
        const double twoLines = std::ceil(2 * QFontMetricsF(line_->font()).lineSpacing());
        line_->setGeometry(QRectF(b.left() + 12 + 14, b.top() + 8, w, twoLines).toAlignedRect());
        // A new width can wrap the text differently. The banner takes its new height at once here,
        // where refresh() lets it spring.
        bannerHeight_->jump(led() ? ledBannerHeight : softBannerHeight(line_->text()));
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity());
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 14, 14);
        // The clip stays on for the rest of the painting, so the square gradient fill gets the
        // card's rounded corners and the notch and banner can't reach outside them.
        p.setClipPath(clip);
        QLinearGradient ground(0, 0, width(), height());
        ground.setColorAt(0, withOpacity(Theme::plum, 0.55));
        ground.setColorAt(1, withOpacity(Theme::umber, 0.40));
        p.fillRect(rect(), ground);
        paintRoundedPanel(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, Qt::transparent,
                          whiteAt(0.07));
        p.fillPath(bannerShape(), Qt::black);
        if (!led()) {
            const QRectF b = banner();
            // The sparkle is 10 wide at the start of the 14 points kept free to the left of the
            // text, which leaves a gap of 4.
            drawFilledSymbol(p, QRectF(b.left() + 12, b.top() + 8 + 2, 10, 12), QStringLiteral("sparkle"), 8.5,
                             QFont::Bold, sparkleGradient(), devicePixelRatioF());
        }
        // The notch: square on top, rounded below.
        QPainterPath notch;
        // The notch ends at 12, where banner() begins, so the two black shapes join. In a preview
        // 250 wide it runs from 93 to 157.
        const QRectF n((width() - 64) / 2.0, 0, 64, 12);
        notch.moveTo(n.topLeft());
        notch.lineTo(n.topRight());
        // arcTo first draws a straight line to where the arc starts, which makes the side and the
        // bottom edge. A box of 12 gives a radius of 6. The first arc turns from the right side to
        // the bottom, the second from the bottom to the left side.
        notch.arcTo(QRectF(n.right() - 12, n.bottom() - 12, 12, 12), 0, -90);
        notch.arcTo(QRectF(n.left(), n.bottom() - 12, 12, 12), 270, -90);
        notch.closeSubpath();
        p.fillPath(notch, Qt::black);
    }

private:
    // The sign's 14 points with 8 above and 8 below, to match the place resizeEvent gives it.
    static constexpr double ledBannerHeight = 14 + 16;
    // The soft banner: the line, 8 points above it and 9 below.
    double softBannerHeight(const QString& text) const {
        // A text 26 points high makes a banner of 43. Starting at 12 it ends at 55, inside the
        // card's fixed 68.
        return 8 + line_->textHeight(text, width() - 36 - 12 - 14 - 12) + 9;
    }
    // The height is the spring's present value and not its target, so the black shape and the clip
    // of a changing line grow together.
    QRectF banner() const { return QRectF(18, 12, width() - 36, bannerHeight_->value()); }
    // The banner's black: square on top, rounded 14 points below.
    QPainterPath bannerShape() const {
        const QRectF b = banner();
        QPainterPath shape;
        shape.moveTo(b.topLeft());
        shape.lineTo(b.topRight());
        // A corner box of 28 makes the radius of 14. It has to fit into the banner's height; the
        // LED banner's 30 leaves 2 to spare.
        shape.arcTo(QRectF(b.right() - 28, b.bottom() - 28, 28, 28), 0, -90);
        shape.arcTo(QRectF(b.left(), b.bottom() - 28, 28, 28), 270, -90);
        shape.closeSubpath();
        return shape;
    }

    // Members are initialised in this order. level_ calls bright_ for its first value, so bright_
    // has to stay above it; the callbacks given to the constructor must therefore work from the
    // start.
    Store& store_;
    std::function<QString()> text_;
    std::function<bool()> bright_;
    DotMatrixView* sign_;
    SpringValue* level_;
    PreviewLine* line_;
    SpringValue* bannerHeight_;
};

// Adds a row to `into` with the title at the left and the control at the right. The row's holder
// is a child of `parent`, so hiding or dimming that widget takes the whole row along.
QHBoxLayout* controlRow(const QString& title, QWidget* control, QWidget* parent, QVBoxLayout* into) {
    auto* holder = new QWidget(parent);
    holder->setFixedHeight(24);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(textLabel(title, {{11.5, QFont::Normal}, whiteAt(0.55)}, holder));
    row->addStretch(1);
    // The control may have been built on another widget. The style and order choices are made on
    // the controls themselves, and this move is what puts them under the timing group and its
    // dimming.
    control->setParent(holder);
    row->addWidget(control);
    into->addWidget(holder);
    return row;
}

// Reads the whole settings, lets `change` alter the copy and stores it back. `change` must touch
// nothing but its argument: a write to the store from inside it would be overwritten by the older
// copy.
void writeSettings(Store& store, const std::function<void(Preferences&)>& change) {
    Preferences p = store.settings();
    change(p);
    store.setSettings(std::move(p));
}

// Minutes here, seconds below. A stored value that isn't among the choices still shows as the
// button's label; the menu then just ticks no entry.
const QList<qint64> everyChoices{10, 15, 30, 45, 60, 90, 120, 180, 240};
const QList<qint64> staysChoices{5, 8, 10, 15, 20, 30};

// The Every and Stays for menus: the value and a chevron in pink.
MenuButton::Decor pickerLook() {
    MenuButton::Decor look;
    look.font = Symbols::systemFont(11.5, QFont::Medium, true);
    look.ink = pink;
    look.trailing = QStringLiteral("chevron.up.chevron.down");
    look.trailingSize = 8;
    look.spacing = 4;
    return look;
}

QString checked(const QString& title, bool on) {
    return on ? QStringLiteral("\u2713 ") + title : title;
}

} // namespace

// Names a pack with what it would still add. With 7 of a pack's 10 lines in the list the title
// ends in 3, and with all of them it ends in a tick. Lines are compared exactly, so a pack line
// the user has edited counts as missing again.
QString packMenuTitle(const QString& name, const QStringList& packLines, const QStringList& lines) {
    const auto missing = std::count_if(packLines.begin(), packLines.end(),
                                       [&](const QString& l) { return !lines.contains(l); });
    if (missing == 0)
        return name + QStringLiteral(" \u2713");
    return name + QStringLiteral(" \u00B7 ") + QString::number(missing);
}

QString composerCountText(int count) {
    if (count == 0)
        return QStringLiteral("Nothing to add yet");
    if (count == 1)
        return QStringLiteral("1 line");
    return QString::number(count) + QStringLiteral(" lines");
}

// Picks the toast after adding a draft of `total` lines of which `added` were new. 0 of 1 and 0 of
// 3 say that they are already there, and 2 of 5 gives "Added 2" with "3 already in". When all
// lines were new, or the draft held none, there is no message, as the list itself shows the
// outcome.
std::optional<QString> composerResult(int added, int total) {
    if (added == 0 && total == 1)
        return QStringLiteral("Already in your list");
    if (added == 0 && total >= 2)
        return QStringLiteral("Those are already in your list");
    if (added >= 1 && total > added)
        return QStringLiteral("Added %1 \u00B7 %2 already in").arg(added).arg(total - added);
    return std::nullopt;
}

// `seconds` is the wait until the next line, if there is one. At 60 it reads "Next one soon", at
// 61 it gives the duration. Without a wait a rotation that is on asks for a line, and one that is
// off reads "Off" whatever the wait.
QString affirmationStatus(const std::optional<double>& seconds, bool on) {
    if (seconds && on)
        return *seconds <= 60 ? QStringLiteral("Next one soon")
                              : QStringLiteral("Next in ") + formatDuration(*seconds);
    return on ? QStringLiteral("Add a line to begin") : QStringLiteral("Off");
}

// MARK: row

AffirmationRow::AffirmationRow(Affirmations& affirmations, const QString& line, bool showing,
                               std::function<void()> edit, QWidget* parent)
    : QWidget(parent), affirmations_(affirmations), line_(line), showing_(showing), edit_(std::move(edit)),
      hoverLevel_(new SpringValue(this, springQuick(), 0.0)) {
    setObjectName(QStringLiteral("affirmationRow"));
    hoverLevel_->animation()->setObjectName(QStringLiteral("hover"));
    setMinimumHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    mark_ = new SymbolLabel(QStringLiteral("quote.opening"), 9.5, QFont::Bold, whiteAt(0.25), QSize(14, 14), this);
    mark_->setObjectName(QStringLiteral("mark"));
    row->addWidget(mark_);
    // setShowing does nothing when the value stays the same. Starting from the opposite makes the
    // call below set the mark's symbol and colour the first time.
    showing_ = !showing;
    setShowing(showing);
    auto* text = textLabel(line, {{12.5, QFont::Normal}, whiteAt(0.88)}, this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2);
    // Centred in the row; a longer line keeps its first two lines.
    row->addWidget(text, 1, Qt::AlignVCenter);
    warning_ = new SymbolLabel(QStringLiteral("text.badge.minus"), 10, QFont::DemiBold, whiteAt(0.35),
                               QSize(16, 14), this);
    warning_->setObjectName(QStringLiteral("warning"));
    // The label has to receive the mouse itself for its tooltip to appear.
    warning_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    warning_->setToolTip(QStringLiteral("Too long to fit under the notch. It'll be cut off after 3 lines."));
    row->addWidget(warning_);
    buttons_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    // The buttons' callbacks keep a copy of the line. Removing it can rebuild the list, which
    // hides this row and queues its deletion while the click is still being handled.
    const QString l = line;
    buttons->addWidget(new IconButton(
        QStringLiteral("play.fill"), false, Qt::white, 9.5, QStringLiteral("Show it on the notch now"), 22,
        [this, l] { affirmations_.show(l); }, buttons_));
    buttons->addWidget(new IconButton(
        QStringLiteral("pencil"), false, Qt::white, 10, QStringLiteral("Edit"), 22,
        [this] {
            if (edit_)
                edit_();
        },
        buttons_));
    buttons->addWidget(new IconButton(
        QStringLiteral("trash"), false, Qt::white, 10, QStringLiteral("Remove"), 22,
        [this, l] { affirmations_.remove(l); }, buttons_));
    row->addWidget(buttons_);
    buttons_->setVisible(false);
    // Sets the warning's first state, which depends on the line's length and on the mouse being
    // away.
    refreshHover();
}

void AffirmationRow::setShowing(bool showing) {
    // Rows are reused from one rebuild to the next and get this call each time, so an unchanged
    // state ends here.
    if (showing == showing_)
        return;
    showing_ = showing;
    mark_->setSymbol(showing ? QStringLiteral("sparkle") : QStringLiteral("quote.opening"));
    mark_->setColor(showing ? QBrush(sparkleGradient()) : QBrush(whiteAt(0.25)));
}

bool AffirmationRow::showsWarning() const {
    // Asks whether the warning would show if the row did, so the answer doesn't depend on the page
    // being open.
    return warning_->isVisibleTo(this);
}

// The ground brightens on springQuick and the buttons fade in and out.
void AffirmationRow::refreshHover() {
    // The warning gives way to the buttons while the mouse is over the row and comes back when it
    // leaves.
    warning_->setVisible(!hover_ && Affirmations::overflows(line_));
    hoverLevel_->setTarget(hover_ ? 1.0 : 0.0);
    if (hover_ && !buttons_->isVisible()) {
        buttons_->setVisible(true);
        // The buttons need their final place before they fade in, so the layouts are settled
        // between showing them and starting the transition.
        motion::settleLayouts(this);
        transitions::arrive(buttons_, hoverFade());
    } else if (!hover_ && buttons_->isVisible()) {
        // The fade out starts before the buttons are hidden, while there is still something to
        // show leaving.
        transitions::leave(buttons_, hoverFade());
        buttons_->setVisible(false);
    }
    update();
}

void AffirmationRow::paintEvent(QPaintEvent*) {
    // The spring's value scales the fill: half way in, white is drawn at 0.025. At zero nothing is
    // painted at all.
    const double h = std::clamp(hoverLevel_->value(), 0.0, 1.0);
    if (h <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, QRectF(rect()), 11, whiteAt(0.05 * h), Qt::transparent);
}

void AffirmationRow::mouseDoubleClickEvent(QMouseEvent*) {
    if (edit_)
        edit_();
}

void AffirmationRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // exec() runs an event loop of its own in which the list can change, so the actions hold
    // copies and the model's pointer and don't go through the row.
    const QString l = line_;
    Affirmations* a = &affirmations_;
    auto edit = edit_;
    menu.addAction(QStringLiteral("Show Now"), [a, l] { a->show(l); });
    menu.addAction(QStringLiteral("Edit"), [edit] {
        if (edit)
            edit();
    });
    menu.addAction(QStringLiteral("Copy"), [l] { QApplication::clipboard()->setText(l); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Remove"), [a, l] { a->remove(l); });
    menu.exec(event->globalPos());
}

void AffirmationRow::enterEvent(QEnterEvent*) {
    hover_ = true;
    refreshHover();
}

void AffirmationRow::leaveEvent(QEvent*) {
    hover_ = false;
    refreshHover();
}

// MARK: controls

AffirmationControls::AffirmationControls(Store& store, Affirmations& affirmations, const Clock& clock,
                                         QWidget* parent)
    : QWidget(parent), store_(store), affirmations_(affirmations), clock_(clock) {
    setObjectName(QStringLiteral("affirmationControls"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The preview calls the second function while it is being built. The store and the
    // affirmations are already set then, as they come from the initialiser list.
    preview_ = new Preview(
        store, [this] { return previewText(); },
        [this] { return store_.settings().affirmationsOn || affirmations_.current().has_value(); }, this);
    column->addWidget(preview_);

    switch_ = new ToggleSwitch(this);
    switch_->setObjectName(QStringLiteral("showInNotch"));
    switch_->setTint(Theme::pink);
    switch_->animateToggle(springQuick());
    // clicked comes from the user and not from setChecked, so refresh() can bring the switch in
    // line with the settings without writing them again.
    connect(switch_, &QAbstractButton::clicked, this, &AffirmationControls::setOn);
    controlRow(QStringLiteral("Show in the notch"), switch_, this, column);

    timing_ = new QWidget(this);
    auto* timing = new QVBoxLayout(timing_);
    timing->setContentsMargins(0, 0, 0, 0);
    timing->setSpacing(10);
    every_ = new MenuButton(
        [this](QWidget* parent) {
            auto* m = new QMenu(parent);
            // Read inside the function that makes the menu, so the tick goes by the setting at
            // that moment and not by the one at construction.
            const qint64 now = store_.settings().affirmationMinutes;
            for (qint64 v : everyChoices)
                m->addAction(checked(formatMinutes(v), v == now), this, [this, v] {
                    writeSettings(store_, [v](Preferences& p) { p.affirmationMinutes = v; });
                });
            return m;
        },
        this);
    every_->setObjectName(QStringLiteral("every"));
    every_->setDecor(pickerLook());
    controlRow(QStringLiteral("Every"), every_, timing_, timing);
    stays_ = new MenuButton(
        [this](QWidget* parent) {
            auto* m = new QMenu(parent);
            const qint64 now = store_.settings().affirmationSeconds;
            for (qint64 v : staysChoices)
                m->addAction(checked(QStringLiteral("%1 sec").arg(v), v == now), this, [this, v] {
                    writeSettings(store_, [v](Preferences& p) { p.affirmationSeconds = v; });
                });
            return m;
        },
        this);
    stays_->setObjectName(QStringLiteral("stays"));
    stays_->setDecor(pickerLook());
    controlRow(QStringLiteral("Stays for"), stays_, timing_, timing);
    style_ = new SegmentedChoice({QStringLiteral("Soft"), QStringLiteral("LED sign")}, 10.5, 9, this);
    style_->setObjectName(QStringLiteral("style"));
    // Index 1 is the LED sign and anything else the soft style. refresh() maps the stored text
    // back to the same indexes, so the two must change together.
    connect(style_, &SegmentedChoice::picked, this, [this](int i) {
        writeSettings(store_, [i](Preferences& p) {
            p.affirmationStyle = i == 1 ? QStringLiteral("led") : QStringLiteral("soft");
        });
    });
    controlRow(QStringLiteral("Style"), style_, timing_, timing);
    order_ = new SegmentedChoice({QStringLiteral("Shuffle"), QStringLiteral("In order")}, 10.5, 9, this);
    order_->setObjectName(QStringLiteral("order"));
    connect(order_, &SegmentedChoice::picked, this, [this](int i) {
        writeSettings(store_, [i](Preferences& p) { p.affirmationShuffle = i == 0; });
        // The reset follows the write, so that a deck dealt afterwards already goes by the new
        // order.
        affirmations_.resetDeck();
    });
    controlRow(QStringLiteral("Order"), order_, timing_, timing);
    // One effect over the group fades all four rows together. They are dimmed and not disabled, so
    // the timing can still be changed while the rotation is off.
    auto* dim = new QGraphicsOpacityEffect(timing_);
    timing_->setGraphicsEffect(dim);
    // The rows dim and brighten with the switch, on springQuick.
    timingLevel_ = new SpringValue(this, springQuick(), store.settings().affirmationsOn ? 1.0 : 0.45);
    timingLevel_->animation()->setObjectName(QStringLiteral("timingOpacity"));
    dim->setOpacity(timingLevel_->value());
    // The effect is the connection's context, so the spring stops reaching for it once it is
    // destroyed.
    connect(timingLevel_, &SpringValue::changed, dim, [this, dim] { dim->setOpacity(timingOpacity()); });
    column->addWidget(timing_);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    status_ = textLabel(QString(), {{11, QFont::Medium}, whiteAt(0.4)}, this);
    status_->setObjectName(QStringLiteral("status"));
    statusRow->addWidget(status_);
    statusRow->addStretch(1);
    showOne_ = new Chip(
        QStringLiteral("Show one"), QStringLiteral("sparkles"), true, pink,
        [this] { affirmations_.showNext(); }, this);
    showOne_->setObjectName(QStringLiteral("showOne"));
    showOne_->setToolTip(QStringLiteral("Put the next one under the notch"));
    statusRow->addWidget(showOne_);
    column->addLayout(statusRow);
    auto* foot = textLabel(
        QStringLiteral("Only counts time you're at your computer. Stays quiet while you record, take "
                       "meeting notes or have tallyo open."),
        {{10.5, QFont::Normal}, whiteAt(0.3)}, this);
    foot->setWordWrap(true);
    column->addWidget(foot);
    column->addStretch(1);

    // Four seconds is also how long previewText stays on one line, so each tick brings the next.
    previewTimer_.setInterval(4000);
    connect(&previewTimer_, &QTimer::timeout, preview_, [this] { static_cast<Preview*>(preview_)->refresh(); });
    // The passing of time sends no signal, so the status text has to be asked for again now and
    // then.
    statusTimer_.setInterval(20'000);
    statusTimer_.setTimerType(Qt::CoarseTimer);
    connect(&statusTimer_, &QTimer::timeout, this, &AffirmationControls::refresh);
    // The tuple lists the settings this column shows, and a change in one of them leads to
    // refresh(). A setting that refresh() newly reads has to be added here too, or the column
    // would keep the old value until something else refreshes it.
    watchSettings(
        store, this,
        [](const Preferences& p) {
            return std::tuple(p.affirmations, p.affirmationsOn, p.affirmationMinutes, p.affirmationSeconds,
                              p.affirmationShuffle, p.affirmationStyle);
        },
        [this] { refresh(); });
    connect(&affirmations, &Affirmations::currentChanged, this, &AffirmationControls::refresh);
    refresh();
}

void AffirmationControls::setOn(bool on) {
    writeSettings(store_, [on](Preferences& p) { p.affirmationsOn = on; });
    // Turning the rotation on with an empty list puts the starter lines in, so there is something
    // to show. They are joined with line breaks because add() takes one text and splits it itself.
    if (on && store_.settings().affirmations.isEmpty())
        affirmations_.add(Affirmations::starterAffirmations().join(u'\n'));
}

QString AffirmationControls::previewText() const {
    // The line on the notch comes first. Otherwise the preview walks through the list by the
    // clock, in list order even when shuffle is on.
    if (const auto current = affirmations_.current())
        return *current;
    const QStringList lines = store_.settings().affirmations;
    if (lines.isEmpty())
        return QStringLiteral("Your affirmations appear here");
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Counts the quarters of a second's rate, one step for four seconds, since the reference date.
    // 42 seconds after it gives 10.5, cut to 10, and 46 seconds gives 11.
    const qint64 k = qint64(double(reference.msecsTo(clock_.now())) / 1000.0 * 0.25);
    // With 5 lines a count of 11 picks index 1. The second modulo covers a clock set before the
    // reference date: -3 leaves -3, and adding 5 makes it 2. The empty list has already returned,
    // so the divisor isn't zero.
    return lines[int(((k % lines.size()) + lines.size()) % lines.size())];
}

double AffirmationControls::timingOpacity() const {
    return std::clamp(timingLevel_->value(), 0.0, 1.0);
}

QWidget* AffirmationControls::previewLine() const {
    // preview_ is held as a plain widget because Preview is known in this source alone. The cast
    // holds because the constructor puts nothing but a Preview there.
    return static_cast<Preview*>(preview_)->line();
}

QString AffirmationControls::status() const {
    return status_->text();
}

// Brings all the controls in line with the settings and the rotation. It runs on settings changes,
// on a new current line, on the status timer and when the column appears, so it must stay free of
// writes to the store.
void AffirmationControls::refresh() {
    const Preferences p = store_.settings();
    switch_->setChecked(p.affirmationsOn);
    every_->setLabel(formatMinutes(p.affirmationMinutes));
    stays_->setLabel(QStringLiteral("%1 sec").arg(p.affirmationSeconds));
    // A stored style that is neither of the two selects no segment.
    style_->setSelected(p.affirmationStyle == QLatin1StringView("soft")  ? 0
                        : p.affirmationStyle == QLatin1StringView("led") ? 1
                                                                         : -1);
    order_->setSelected(p.affirmationShuffle ? 0 : 1);
    timingLevel_->setTarget(p.affirmationsOn ? 1.0 : 0.45);
    status_->setText(affirmationStatus(affirmations_.secondsUntilNext(), p.affirmationsOn));
    showOne_->setEnabled(!p.affirmations.isEmpty());
    static_cast<Preview*>(preview_)->refresh();
}

void AffirmationControls::showEvent(QShowEvent*) {
    // While the column is hidden its timers are stopped, so the status and the preview's line may
    // be out of date. They are brought up to date before the timers start again.
    refresh();
    previewTimer_.start();
    statusTimer_.start();
}

void AffirmationControls::hideEvent(QHideEvent*) {
    previewTimer_.stop();
    statusTimer_.stop();
}

// MARK: page

AffirmationsView::AffirmationsView(Store& store, Affirmations& affirmations, const Clock& clock,
                                   std::function<void(const QString&)> toast, QWidget* parent)
    : QWidget(parent), store_(store), affirmations_(affirmations), toast_(std::move(toast)) {
    setObjectName(QStringLiteral("affirmationsPage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->setSpacing(10);

    // The count rolls its digits as lines come and go.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionLabel(QStringLiteral("Affirmations"), this));
    count_ = new RollingLabel(Symbols::systemFont(11, QFont::Medium), whiteAt(0.35), DigitRoll::Direction::up,
                              springSnappy(), this);
    count_->setObjectName(QStringLiteral("count"));
    header->addWidget(count_);
    header->addStretch(1);
    packs_ = new MenuButton(
        [this](QWidget* parent) {
            auto* m = new QMenu(parent);
            addMenuHeading(m, QStringLiteral("Add a pack"));
            // The list is read as the menu is made, so the packs' counts fit what is in it now.
            // The entries below keep the pack's index, which addPack looks up again.
            const QStringList lines = store_.settings().affirmations;
            for (int i = 0; i < Affirmations::packs().size(); ++i) {
                const Affirmations::Pack& pack = Affirmations::packs()[i];
                m->addAction(Symbols::pixmap(pack.symbol, 12, QFont::Bold, Qt::white),
                             packMenuTitle(pack.name, pack.lines, lines), this, [this, i] { addPack(i); });
            }
            m->addSeparator();
            m->addAction(QStringLiteral("Restore the starter set"), this, [this] { restoreStarters(); });
            if (!lines.isEmpty())
                m->addAction(QStringLiteral("Remove all"), this, [this] { removeAll(); });
            return m;
        },
        this);
    packs_->setObjectName(QStringLiteral("packs"));
    packs_->setLabel(QStringLiteral("Packs"));
    MenuButton::Decor packsLook;
    packsLook.font = Symbols::systemFont(11.5, QFont::Medium);
    packsLook.ink = whiteAt(0.65);
    packsLook.leading = QStringLiteral("square.stack.3d.up.fill");
    packsLook.leadingSize = 10;
    packsLook.trailing = QStringLiteral("chevron.down");
    packsLook.trailingSize = 8;
    packsLook.spacing = 4;
    packsLook.capsule = whiteAt(0.06);
    packsLook.padding = 10;
    packs_->setDecor(packsLook);
    packs_->setToolTip(QStringLiteral("Add a themed set, or restore the starters"));
    header->addWidget(packs_);
    left->addLayout(header);

    auto* card = new FocusCard(this);
    card_ = card;
    // composer_ is created a few lines further down. Both functions use it only when the card is
    // painted or pressed, which is after the constructor.
    card->focused = [this] { return composer_->hasFocus(); };
    card->tapped = [this] { composer_->setFocus(Qt::MouseFocusReason); };
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(10, 10, 10, 10);
    cardColumn->setSpacing(6);
    composer_ = new QPlainTextEdit(card);
    composer_->setObjectName(QStringLiteral("composer"));
    composer_->setFrameShape(QFrame::NoFrame);
    composer_->setFont(Symbols::systemFont(12.5, QFont::Normal));
    composer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    composer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = composer_->palette();
    // The transparent base and the unfilled viewport together let the card's own fill show through
    // the editor.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, whiteAt(0.3));
    composer_->setPalette(pal);
    composer_->viewport()->setAutoFillBackground(false);
    // Focus changes have no signal here, so they come through the event filter; changes of the
    // text come through the connection below.
    composer_->installEventFilter(this);
    connect(composer_, &QPlainTextEdit::textChanged, this, &AffirmationsView::refreshComposer);
    cardColumn->addWidget(composer_);
    // The footer is placed by hand: it comes in from the top of its place
    // while the card grows into room for it.
    footerRoom_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    cardColumn->addItem(footerRoom_);
    footer_ = new QWidget(card);
    auto* footer = new QHBoxLayout(footer_);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(8);
    composerCount_ = new RollingLabel(Symbols::systemFont(11, QFont::Medium), whiteAt(0.4),
                                      DigitRoll::Direction::up, springSnappy(), footer_);
    composerCount_->setObjectName(QStringLiteral("composerCount"));
    footer->addWidget(composerCount_);
    footer->addStretch(1);
    clear_ = new TextButton(
        QStringLiteral("Clear"), {.text = Theme::type::callout, .color = whiteAt(0.5)},
        [this] { composer_->clear(); }, footer_);
    clear_->setObjectName(QStringLiteral("clear"));
    footer->addWidget(clear_);
    footer->addWidget(new KeyCap(QStringLiteral("Ctrl+\u21A9"), footer_));
    add_ = new CapsuleButton(
        QStringLiteral("Add"), reminderCapsule(Qt::white), [this] { addFromComposer(); }, footer_);
    add_->setFill(sparkleGradient());
    add_->setObjectName(QStringLiteral("add"));
    footer->addWidget(add_);
    footerFade_ = new QGraphicsOpacityEffect(footer_);
    // Off at rest, so the footer is drawn directly; showExpansion turns it on for as long as the
    // spring moves.
    footerFade_->setEnabled(false);
    footer_->setGraphicsEffect(footerFade_);
    footer_->hide();
    expansion_ = new SpringValue(card, springQuick(), 0.0);
    expansion_->animation()->setObjectName(QStringLiteral("composerExpand"));
    connect(expansion_, &SpringValue::changed, this, &AffirmationsView::showExpansion);
    // showExpansion asks whether the spring is still moving, so it has to run once more at the
    // end. That last run hides a collapsed footer and turns the fade off.
    connect(expansion_, &SpringValue::settled, this, &AffirmationsView::showExpansion);
    card->installEventFilter(this);
    left->addWidget(card);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(shortcut, &QShortcut::activated, this, [this] {
        // The shortcut knows nothing of the button's state, so this check keeps a draft without
        // usable lines from being added.
        if (add_->isEnabled())
            addFromComposer();
    });

    list_ = listScrollArea(listColumn_, this);
    left->addWidget(list_, 1);

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(new SymbolLabel(QStringLiteral("sparkles"), 22, QFont::Normal, sparkleGradient(),
                                           QSize(28, 28), empty_),
                           0, Qt::AlignHCenter);
    emptyColumn->addWidget(
        textLabel(QStringLiteral("Your list is empty"), {{13, QFont::DemiBold}, whiteAt(0.7)}, empty_), 0,
        Qt::AlignHCenter);
    emptyColumn->addWidget(textLabel(QStringLiteral("Paste your own above, or start from a pack."),
                                     {{11.5, QFont::Normal}, whiteAt(0.4)}, empty_),
                           0, Qt::AlignHCenter);
    auto* restore = new Chip(
        QStringLiteral("Restore the starter set"), QStringLiteral("arrow.counterclockwise"), true, pink,
        [this] { affirmations_.add(Affirmations::starterAffirmations().join(u'\n')); }, empty_);
    restore->setObjectName(QStringLiteral("restore"));
    emptyColumn->addSpacing(2);
    emptyColumn->addWidget(restore, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    left->addWidget(empty_, 1);
    row->addLayout(left, 1);

    controls_ = new AffirmationControls(store, affirmations, clock, this);
    controls_->setFixedWidth(250);
    row->addWidget(controls_);

    // Other settings change under the page too; an edit in progress must
    // survive them, so the list is rebuilt only when what it shows changed.
    auto follow = [this] {
        if (store_.settings().affirmations != shownLines_ || affirmations_.current() != shownCurrent_)
            rebuildList();
    };
    watchSettings(
        store, this, [](const Preferences& p) { return p.affirmations; }, follow);
    connect(&affirmations, &Affirmations::currentChanged, this, follow);
    rebuildList();
    // Also needed with nothing typed yet: it gives the editor its collapsed height, the footer its
    // place and the button its disabled state.
    refreshComposer();
}

AffirmationsView::~AffirmationsView() {
    // The card's spring ends as the card goes, after this page is gone.
    expansion_->disconnect(this);
}

QString AffirmationsView::headerCount() const {
    // The count is hidden for an empty list, and an empty text is returned then. Visibility is
    // asked relative to the page, so the answer holds while the page itself is hidden.
    return count_->isVisibleTo(this) ? count_->text() : QString();
}

bool AffirmationsView::showsEmptyState() const {
    return empty_->isVisibleTo(this);
}

QString AffirmationsView::composerCount() const {
    // expanded_ changes as soon as the composer starts to collapse, so this is already empty while
    // the footer is still fading.
    return expanded_ ? composerCount_->text() : QString();
}

double AffirmationsView::composerExpansion() const {
    return expansion_->value();
}

double AffirmationsView::footerOpacity() const {
    if (!footer_->isVisibleTo(this))
        return 0.0;
    // The effect counts only while it is on. At rest the footer is drawn without it, which is full
    // opacity.
    return footerFade_->isEnabled() ? footerFade_->opacity() : 1.0;
}

// The editor grows from one line to four, the card with it, and the footer
// fades in while it moves down from the top of its place; back the other
// way on collapsing. All on one spring, 0 collapsed ... 1 expanded.
void AffirmationsView::showExpansion() {
    const double v = expansion_->value();
    // The value isn't clamped, so a spring that overshoots carries the height a little past its
    // end and back.
    composer_->setFixedHeight(int(std::lround(collapsedHeight + (expandedHeight - collapsedHeight) * v)));
    const int footerHeight = footer_->sizeHint().height();
    // The room includes the 6 points between editor and footer. A footer 22 high gets 28 when
    // expanded and 14 half way. Below zero it stays at 0, since a spacer can't have a negative
    // height.
    footerRoom_->changeSize(0, int(std::lround(std::max(0.0, v) * (6 + footerHeight))), QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
    // A spacer doesn't tell its layout about a new size, so the old one would stay in use without
    // this.
    card_->layout()->invalidate();
    card_->updateGeometry();
    // Each frame laid out now, not a turn later: the card's height is the
    // spring's as it is drawn.
    if (layout())
        layout()->activate();
    const bool moving = expansion_->moving();
    // On collapsing expanded_ is already false, and the moving spring alone keeps the footer up
    // until it has faded.
    footer_->setVisible(expanded_ || moving);
    footerFade_->setEnabled(moving);
    footerFade_->setOpacity(std::clamp(v, 0.0, 1.0));
    placeFooter();
}

void AffirmationsView::placeFooter() {
    const int footerHeight = footer_->sizeHint().height();
    const double v = expansion_->value();
    // The footer's place when expanded: the card's top margin of 10, the editor at full height,
    // then 6 points of space.
    const double rest = 10 + expandedHeight + 6;
    // At 0 the footer sits its whole height above that place and at 1 right on it. One 22 high is
    // 11 points above it half way.
    footer_->setGeometry(10, int(std::lround(rest - (1.0 - v) * footerHeight)),
                         std::max(0, card_->width() - 20), footerHeight);
}

void AffirmationsView::refreshComposer() {
    const QString draft = composer_->toPlainText();
    // A draft keeps the composer open after the focus has gone, so text not yet added stays in
    // view.
    const bool expanded = composer_->hasFocus() || !draft.isEmpty();
    // Counted with the same function that splits a text for the list, so empty or unusable lines
    // don't add to the number on the button.
    const int count = int(Affirmations::lines(draft).size());
    composer_->setPlaceholderText(
        expanded ? QStringLiteral("One per line. Paste a whole list \u2014 bullets and numbers "
                                  "are tidied up.")
                 : QStringLiteral("Write or paste affirmations\u2026"));
    const bool changed = expanded != expanded_;
    expanded_ = expanded;
    composerCount_->setText(composerCountText(count));
    clear_->setVisible(!draft.isEmpty());
    // The number appears from two lines on: "Add" for one, "Add 3" for three.
    add_->setText(count < 2 ? QStringLiteral("Add") : QStringLiteral("Add %1").arg(count));
    add_->setEnabled(count > 0);
    add_->updateGeometry();
    if (changed)
        expansion_->setTarget(expanded ? 1.0 : 0.0);
    // Called even when the target stays the same, since a new button text can change the footer's
    // size, and the first call has to set the heights.
    showExpansion();
    // The card's fill and border depend on the focus, which may be what has changed.
    card_->update();
}

bool AffirmationsView::eventFilter(QObject* watched, QEvent* event) {
    // The footer isn't in the card's layout, so it has to be given its new width by hand.
    if (watched == card_ && event->type() == QEvent::Resize)
        placeFooter();
    // Qt moves the focus before it sends either event, so hasFocus() already gives the new answer
    // in refreshComposer.
    if (watched == composer_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshComposer();
    if (editField_ && watched == editField_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelEdit();
            // Escape ends the edit and goes no further, neither to the field nor to the widgets
            // around it.
            return true;
        }
        // Leaving the field saves the edit. The call is queued because saving rebuilds the list
        // and gives up this very field, which is still handling its event. If Return or Escape
        // ends the edit in the meantime, saveEdit finds none and returns.
        if (event->type() == QEvent::FocusOut && editing_) {
            QMetaObject::invokeMethod(this, &AffirmationsView::saveEdit, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AffirmationsView::addFromComposer() {
    const QString draft = composer_->toPlainText();
    const int added = affirmations_.add(draft);
    // The total counts all the draft's lines and `added` only those that were new; composerResult
    // words the difference. Both come from the copy taken above, as the composer is emptied next.
    const int total = int(Affirmations::lines(draft).size());
    composer_->clear();
    composer_->clearFocus();
    refreshComposer();
    if (const std::optional<QString> message = composerResult(added, total); message && toast_)
        toast_(*message);
}

// The index must be one of packs(), as it isn't checked here. Just the lines not yet in the list
// are counted, so choosing the same pack twice ends in the "already in" toast.
void AffirmationsView::addPack(int index) {
    const Affirmations::Pack& pack = Affirmations::packs()[index];
    const int n = affirmations_.add(pack.lines.join(u'\n'));
    if (toast_)
        toast_(n > 0 ? QStringLiteral("Added %1 from %2").arg(n).arg(pack.name)
                     : pack.name + " is already in");
}

void AffirmationsView::restoreStarters() {
    const int n = affirmations_.add(Affirmations::starterAffirmations().join(u'\n'));
    if (toast_)
        toast_(n > 0 ? QStringLiteral("Restored %1").arg(n) : QStringLiteral("All starters are already in"));
}

void AffirmationsView::removeAll() {
    writeSettings(store_, [](Preferences& p) { p.affirmations.clear(); });
    // The lines were cleared in the store without going through Affirmations, so its deck, which
    // lives in memory, has to be dropped separately.
    affirmations_.resetDeck();
}

void AffirmationsView::beginEdit(const QString& line) {
    editing_ = line;
    // The rebuild makes the editor: it puts a field where the row of the line named by editing_
    // would stand.
    rebuildList();
}

void AffirmationsView::saveEdit() {
    if (!editing_ || !editField_)
        return;
    // editing_ is emptied before replace(), which can change the settings and so rebuild the list
    // right away. That rebuild must find no open edit. It also makes a second call for the same
    // edit, such as the queued one, return above.
    const QString old = *std::exchange(editing_, std::nullopt);
    affirmations_.replace(old, editField_->text());
    // When the text was left as it was the settings don't change and no watcher runs, so this call
    // is what closes the editor.
    rebuildList();
}

void AffirmationsView::cancelEdit() {
    editing_.reset();
    rebuildList();
}

void AffirmationsView::rebuildList() {
    const QStringList lines = store_.settings().affirmations;
    // How often each line stood in the list before: a line beyond those is new.
    QHash<QString, int> before;
    for (const QString& line : shownLines_)
        ++before[line];
    const bool first = !listBuilt_;
    const bool listChanged = lines != shownLines_;
    listBuilt_ = true;
    // These copies are what the page's watcher compares with. They are stored before the widgets
    // are touched, so a nested change notice with the same content doesn't start another rebuild.
    shownLines_ = lines;
    shownCurrent_ = affirmations_.current();
    count_->setText(QStringLiteral("%1 in rotation").arg(lines.size()));
    count_->setVisible(!lines.isEmpty());
    list_->setVisible(!lines.isEmpty());
    empty_->setVisible(lines.isEmpty());
    // Rows of lines still listed stay (a hovered one keeps its buttons); a
    // line that left fades out where it stood.
    QList<AffirmationRow*> old = rows_;
    // The places have to be noted before the column is emptied and laid out again, as the slide at
    // the end starts from them.
    const QHash<QWidget*, QPoint> places = motion::placesOf(QList<QWidget*>(rows_.begin(), rows_.end()));
    rows_.clear();
    if (editField_) {
        // The filter goes first: hiding a field that has the focus sends it a FocusOut, which
        // could otherwise queue a save for an edit that has just been started or closed.
        editField_->removeEventFilter(this);
        editField_->parentWidget()->hide();
        // The parent is the card around the field and its Save button. It is deleted later because
        // this may run inside that button's own click.
        editField_->parentWidget()->deleteLater();
        editField_ = nullptr;
    }
    while (QLayoutItem* item = listColumn_->takeAt(0))
        delete item;
    QWidget* content = listColumn_->parentWidget();
    QList<AffirmationRow*> arriving;
    for (const QString& line : lines) {
        // With equal lines in the list the first one gets the editor. The field is set by then, so
        // the others keep their rows.
        if (editing_ == line && !editField_) {
            auto* holder = new FocusCard(content);
            holder->focused = [] { return true; };
            holder->setFixedHeight(34);
            auto* editRow = new QHBoxLayout(holder);
            editRow->setContentsMargins(10, 0, 10, 0);
            editRow->setSpacing(8);
            editField_ = new QLineEdit(line, holder);
            editField_->setObjectName(QStringLiteral("editField"));
            editField_->setFrame(false);
            editField_->setFont(Symbols::systemFont(12.5, QFont::Normal));
            connect(editField_, &QLineEdit::returnPressed, this, &AffirmationsView::saveEdit);
            editField_->installEventFilter(this);
            editRow->addWidget(editField_, 1);
            editRow->addWidget(new TextButton(
                QStringLiteral("Save"), {.text = Theme::type::calloutBold, .color = pink}, [this] { saveEdit(); },
                holder));
            listColumn_->addWidget(holder);
            editField_->setFocus();
            continue;
        }
        const bool showing = affirmations_.current() == line;
        // A row that is found is taken out of `old`, so each is used once and equal lines get a
        // row each. What remains in `old` has no place in the new list.
        const auto kept = std::find_if(old.begin(), old.end(), [&](AffirmationRow* r) { return r->line() == line; });
        AffirmationRow* r = nullptr;
        if (kept != old.end()) {
            r = *kept;
            old.erase(kept);
            r->setShowing(showing);
        } else {
            r = new AffirmationRow(affirmations_, line, showing, [this, line] { beginEdit(line); }, content);
            // A child added to a parent already on screen stays hidden until it is shown, and a
            // hidden row would get no room in the layout below.
            r->setVisible(true);
        }
        if (before.value(line) > 0)
            --before[line];
        else
            arriving << r;
        rows_ << r;
        listColumn_->addWidget(r);
    }
    listColumn_->addStretch(1);
    for (AffirmationRow* r : old) {
        // A leftover row whose line is still listed has made way for the editor and goes without a
        // fade. The fade of a removed line has to start before the row is hidden.
        if (!lines.contains(r->line()))
            transitions::leave(r, ViewTransition{});
        r->hide();
        r->deleteLater();
    }
    // A new line comes in from the top with a fade and the others make room,
    // on springSnappy; opening or closing the editor moves nothing.
    if (first || !listChanged || !isVisible())
        return;
    // The rows need their final places first, since the new ones slide into them and the kept ones
    // move there from the places noted at the start.
    motion::settleLayouts(this);
    for (AffirmationRow* r : arriving)
        transitions::arrive(r, ViewTransition::slide(Qt::TopEdge));
    motion::slideMoved(QList<QWidget*>(rows_.begin(), rows_.end()), places);
}
