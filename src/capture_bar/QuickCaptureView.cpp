/*
 * Builds the capture card and keeps it in step with the shared state and the engine. Typing goes
 * from the field into the state, whose signals lead back to refresh, which asks the engine for
 * rows and decides which hint, strip, guide or list shows. The rows are thrown away and built anew
 * on each refresh, so what must outlast one, such as a slide under way, is kept by key and not by
 * widget. Springs move the caption, height, scroll and row order, and after each layout pass the
 * sliding rows are put back where their motion has them.
 */
#include "capture_bar/QuickCaptureView.h"

#include "capture_bar/FileFilterChips.h"
#include "capture_bar/FileSearchGuide.h"
#include "capture_bar/PowerRow.h"
#include "capture_bar/TintedGlass.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/DrawnShape.h"
#include "ui/LiteralText.h"
#include "ui/Motion.h"
#include "ui/Spring.h"
#include "ui/SpringValue.h"
#include "ui/SymbolReplace.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor yellow = Theme::yellow;

// The named families replace those of the system font, while its size and weight stay; the style
// hint asks for a fixed-width face should neither family be installed.
QFont monoFont(QFont::Weight weight) {
    QFont font = Symbols::systemFont(11, weight);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// "chevron.right", or the green check while a confirmation shows; the two
// replace each other with the confirmation's spring.
class StatusSymbol final : public QWidget {
public:
    explicit StatusSymbol(QWidget* parent) : QWidget(parent), symbol_(new SymbolReplace(springSnappy(), this)) {
        setFixedSize(20, 34);
        setDone(false);
    }
    void setDone(bool done) {
        symbol_->setSymbol(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("chevron.right"),
                           done ? Theme::green : whiteAt(0.4));
    }
    const SymbolReplace& symbol() const { return *symbol_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        symbol_->paint(p, QRectF(rect()), 16, QFont::Bold);
    }

private:
    SymbolReplace* symbol_;
};

// The caption line: a new text cross-fades with the one before.
class CaptionLine final : public QWidget {
public:
    explicit CaptionLine(QWidget* parent) : QWidget(parent), fade_(new SpringValue(this, springSnappy(), 1.0)) {
        fade_->animation()->setObjectName(QStringLiteral("captionFade"));
        setFixedHeight(int(std::ceil(QFontMetricsF(font()).height())));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    static QFont font() { return Symbols::systemFont(12.5, QFont::Medium); }
    QString text() const { return text_; }
    QString previous() const { return previous_; }
    const SpringValue& fade() const { return *fade_; }
    // refresh calls this every time, so an unchanged text must return early, or each keystroke
    // would start the fade again. The first text has no predecessor and simply fades in.
    void setText(const QString& text) {
        if (text == text_)
            return;
        previous_ = text_;
        text_ = text;
        fade_->jump(0.0);
        fade_->setTarget(1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(whiteAt(0.55));
        // The clamp keeps the two opacities a proper pair even when the spring's value passes its
        // end. At 0.3 the old text is drawn at 0.7 and the new one at 0.3.
        const double t = std::clamp(fade_->value(), 0.0, 1.0);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        if (t < 1.0 && !previous_.isEmpty()) {
            p.setOpacity(1.0 - t);
            p.drawText(rect(), flags, previous_);
        }
        p.setOpacity(t);
        p.drawText(rect(), flags, text_);
    }

private:
    SpringValue* fade_;
    QString text_;
    QString previous_;
};

// An example chip of the strip.
class ExampleChip final : public QAbstractButton {
public:
    ExampleChip(const QString& shown, QWidget* parent) : QAbstractButton(parent) {
        setLiteralText(*this, shown);
        setCursor(Qt::PointingHandCursor);
        // The 12 leaves 6 on each side of the centred text. It is measured in the font that
        // paintEvent draws with, so the two must change together.
        setFixedSize(int(std::ceil(QFontMetricsF(monoFont(QFont::Medium)).horizontalAdvance(shown) + 12)), 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(whiteAt(isDown() ? 0.1 : 0.06));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        p.setFont(monoFont(QFont::Medium));
        p.setPen(whiteAt(0.6));
        p.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

// "Try" and as many examples as fit, never fewer than three.
class ExampleStrip final : public QWidget {
public:
    ExampleStrip(const std::function<void(const QString&)>& pick, QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(textLabel(QStringLiteral("Try"), {{11, QFont::Normal}, whiteAt(0.3)}, this));
        for (const auto& example : QuickCaptureView::examples()) {
            auto* chip = new ExampleChip(example.shown, this);
            const QString text = example.text;
            // The handler holds its own copies of the callback and the text, because a click comes
            // long after the constructor's reference to pick has ended.
            connect(chip, &QAbstractButton::clicked, this, [pick, text] { pick(text); });
            layout->addWidget(chip);
            chips_.append(chip);
        }
        layout->addStretch(1);
        setFixedHeight(20);
    }
    int shown() const {
        int n = 0;
        for (QWidget* chip : chips_)
            n += chip->isVisibleTo(this) ? 1 : 0;
        return n;
    }
    // A width of zero lets the card's layout give the strip less room than all its chips want; fit
    // then hides those that go over. The layout's own minimum would ask for every visible chip.
    QSize minimumSizeHint() const override { return {0, 20}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        fit(event->size().width());
        QWidget::resizeEvent(event);
    }

private:
    // Drops chips from the end until the rest fit, and stops at three without measuring those. The
    // 6 repeats the layout's spacing. With "Try" taking 20 and chips of 80 each, four need 20 + 4
    // * 86 = 364, so a width of 360 leaves three.
    void fit(int width) {
        const int tryWidth = int(QFontMetricsF(Symbols::systemFont(11, QFont::Normal)).horizontalAdvance("Try")) + 1;
        qsizetype count = chips_.size();
        for (; count > 3; --count) {
            int need = tryWidth;
            for (qsizetype i = 0; i < count; ++i)
                need += 6 + chips_[i]->width();
            if (need <= width)
                break;
        }
        for (qsizetype i = 0; i < chips_.size(); ++i)
            chips_[i]->setVisible(i < count);
    }
    QList<QWidget*> chips_;
};

// One chip of the task hint: the example in monospace, then its label.
QWidget* hintChip(const QString& example, const QString& label, QWidget* parent) {
    auto* chip = new QWidget(parent);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->setSpacing(3);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* ex = new QLabel(example, chip);
    ex->setFont(monoFont(QFont::DemiBold));
    QPalette palette = ex->palette();
    palette.setColor(QPalette::WindowText, whiteAt(0.6));
    ex->setPalette(palette);
    layout->addWidget(ex);
    layout->addWidget(textLabel(label, {{11, QFont::Normal}, whiteAt(0.3)}, chip));
    return chip;
}

// The task hint, dropping the estimate chip when the full form does not fit.
class TaskHint final : public QWidget {
public:
    explicit TaskHint(QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(hintChip(QStringLiteral("#tag"), QStringLiteral("category"), this));
        layout->addWidget(hintChip(QStringLiteral("!!!"), QStringLiteral("priority"), this));
        layout->addWidget(hintChip(QStringLiteral("fri 3pm \u00B7 30 sept"), QStringLiteral("plan"), this));
        estimate_ = hintChip(QStringLiteral("~45m"), QStringLiteral("estimate"), this);
        layout->addWidget(estimate_);
        layout->addStretch(1);
        layout->addSpacing(8);
        layout->addWidget(new KeyCap(QStringLiteral("Ctrl+\u21A9"), this));
        layout->addWidget(
            textLabel(QStringLiteral("create & start"), {{11, QFont::Normal}, whiteAt(0.4)}, this));
    }
    QSize minimumSizeHint() const override { return {0, 20}; }
    bool full() const { return estimate_->isVisibleTo(this); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // A layout leaves hidden widgets out of its size hint, so the estimate chip is shown
        // before measuring. Otherwise, once hidden, it would be missing from the sum and the test
        // would answer for the short form.
        estimate_->setVisible(true);
        const int need = layout()->sizeHint().width();
        estimate_->setVisible(need <= event->size().width());
        QWidget::resizeEvent(event);
    }

private:
    QWidget* estimate_;
};

// "Search tips": a yellow capsule.
class TipsButton final : public QAbstractButton {
public:
    explicit TipsButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("How to search: plain English or filters (or type f ?)"));
        // Left padding 8, symbol 11, gap 4, the text, right padding 8. paintEvent uses the same
        // numbers, which start the text at 8 + 11 + 4 = 23, so a change here needs one there.
        const double w = 8 + 11 + 4 + QFontMetricsF(Symbols::systemFont(11, QFont::DemiBold)).horizontalAdvance(label()) + 8;
        setFixedSize(int(std::ceil(w)), 22);
    }
    static QString label() { return QStringLiteral("Search tips"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            // Moving the origin to the centre and back makes the pressed button shrink around its
            // middle instead of towards its top left corner.
            p.translate(rect().center());
            p.scale(0.88, 0.88);
            p.translate(-rect().center());
        }
        paintCapsule(p, QRectF(rect()), withOpacity(yellow, 0.12), withOpacity(yellow, 0.25));
        Symbols::draw(p, QRectF(8, 0, 11, height()), QStringLiteral("lightbulb.fill"), 9.5, QFont::DemiBold, yellow);
        p.setFont(Symbols::systemFont(11, QFont::DemiBold));
        p.setPen(yellow);
        p.drawText(QRectF(8 + 11 + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    }
};

// A 1-point line the view paints across the whole card.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }
};

// The dynamic property that holds a list widget's key: the item's id for a row, "section:" and the
// raw section name for a header. The prefix keeps a header's key apart from an id that reads the
// same as the section.
constexpr const char* slideKeyProperty = "tallyoSlideKey";

// The rows' column: a layout pass puts every row at its place, and a row
// sliding to a new one is put back where its motion has it.
class RowList final : public QWidget {
public:
    explicit RowList(std::function<void()> afterLayout) : afterLayout_(std::move(afterLayout)) {}

protected:
    bool event(QEvent* event) override {
        // The base handling goes first, so the callback finds the rows at the places the layout
        // gave them. Moves made before the layout's pass would be overwritten by it.
        const bool done = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            afterLayout_();
        return done;
    }

private:
    std::function<void()> afterLayout_;
};

// A section's title in capitals. Every header but the first has 8 of space above it, which makes
// it 8 + 13 + 2 = 23 high against 15 for the first. The height is fixed, as rowPlaces and the
// list's total height add up real widget heights.
class SectionHeader final : public QWidget {
public:
    SectionHeader(const QString& text, bool first, QWidget* parent) : QWidget(parent), text_(text.toUpper()) {
        top_ = first ? 0 : 8;
        setFixedHeight(top_ + 13 + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont font = Symbols::systemFont(10, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        p.setFont(font);
        p.setPen(whiteAt(0.35));
        p.drawText(QRectF(8, top_, width() - 16, 13), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    int top_;
};

} // namespace

// The shown text and the text set can differ: "> commands" sets only "> " and "/ n2n" only "/",
// which leaves the rest for the user to type. The list is built once and lives on, so the returned
// reference stays valid.
const QList<QuickCaptureView::Example>& QuickCaptureView::examples() {
    static const QList<Example> list{
        {"128*1.18", "128*1.18"},
        {"3pm PST in IST", "3pm PST in IST"},
        {"pw github", "pw github"},
        {"remind 5m tea", "remind 5m tea"},
        {"f in:downloads .pdf", "f in:downloads .pdf"},
        {"> commands", "> "},
        {"/ n2n", "/"},
    };
    return list;
}

QuickCaptureView::QuickCaptureView(CaptureState& state, PowerEngine& engine, const CaptureSources& sources,
                                   std::function<void(const PowerItem&)> perform,
                                   std::function<void(const ClipItem&)> pin, QWidget* parent)
    : QWidget(parent), state_(state), engine_(engine), sources_(sources), perform_(std::move(perform)),
      pin_(std::move(pin)) {
    setFixedWidth(cardWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    // Where nothing composites, the bar's window shows the card alone.
    new DrawnShape(*this, [this] { return DrawnShape::outlineOf(cardShape(QRectF(rect()))); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(12);

    caption_ = new CaptionLine(this);
    layout->addWidget(caption_);

    auto* input = new QHBoxLayout;
    input->setSpacing(10);
    auto* status = new StatusSymbol(this);
    status_ = status;
    input->addWidget(status);
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setFont(Symbols::systemFont(24, QFont::Medium));
    field_->setFixedHeight(34);
    field_->setPlaceholderText(QStringLiteral("Fix checkout bug"));
    QPalette palette = field_->palette();
    // All three groups are set, so the field's ground stays clear when the window is inactive or
    // the field disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, whiteAt(0.92));
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.25));
    field_->setPalette(palette);
    // The application's style sheet paints fields their ground; this one
    // lies on the card itself (a leaf, so nothing inside inherits it).
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    input->addWidget(field_, 1);
    layout->addLayout(input);

    taskHint_ = new TaskHint(this);
    layout->addWidget(taskHint_);
    helpHint_ = new QWidget(this);
    {
        auto* row = new QHBoxLayout(helpHint_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(textLabel(QStringLiteral("Search tips \u00B7 click an example to try it"),
                                 {{11, QFont::Normal}, whiteAt(0.45)}, helpHint_));
        row->addStretch(1);
        row->addWidget(new KeyCap(QStringLiteral("\u232B"), helpHint_));
        row->addWidget(
            textLabel(QStringLiteral("back to files"), {{11, QFont::Normal}, whiteAt(0.4)}, helpHint_));
    }
    layout->addWidget(helpHint_);
    searchHint_ = new QWidget(this);
    {
        auto* row = new QHBoxLayout(searchHint_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        chips_ = new FileFilterChips(searchHint_);
        row->addWidget(chips_, 1);
        row->addSpacing(8);
        auto* tips = new TipsButton(searchHint_);
        connect(tips, &QAbstractButton::clicked, this, [this] { state_.setText(QStringLiteral("f ?")); });
        row->addWidget(tips);
        row->addWidget(new KeyCap(QStringLiteral("Ctrl+\u21A9"), searchHint_));
        row->addWidget(textLabel(QStringLiteral("show in file manager"), {{11, QFont::Normal}, whiteAt(0.4)},
                                 searchHint_));
    }
    layout->addWidget(searchHint_);

    divider_ = new Divider(this);
    layout->addWidget(divider_);
    strip_ = new ExampleStrip([this](const QString& text) { state_.setText(text); }, this);
    layout->addWidget(strip_);
    guide_ = new FileSearchGuide([this](const QString& text) { state_.setText(QStringLiteral("f ") + text); }, this);
    layout->addWidget(guide_);

    scroll_ = quietScrollArea(this);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list can get layout events before reorder_ is made further down. placeMovingRows returns
    // while moveFrom_ is empty, and that keeps it from reading the spring too early.
    list_ = new RowList([this] { placeMovingRows(); });
    list_->setAttribute(Qt::WA_TranslucentBackground);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(2);
    scroll_->setWidget(list_);
    auto* scrollRow = new QHBoxLayout;
    scrollRow->setContentsMargins(-8, 0, -8, 0);
    scrollRow->addWidget(scroll_);
    layout->addLayout(scrollRow);

    empty_ = textLabel(QString(), {{12, QFont::Normal}, whiteAt(0.3)}, this);
    empty_->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(empty_);
    // While the card's height springs to a shorter one, the room left over
    // stays below the content.
    layout->addStretch(1);

    scrolling_ = new SpringValue(scroll_->viewport(), springQuick());
    scrolling_->animation()->setObjectName(QStringLiteral("selectionScroll"));
    connect(scrolling_, &SpringValue::changed, this,
            [this](double v) { scroll_->verticalScrollBar()->setValue(int(std::lround(v))); });
    height_ = new SpringValue(this, springSnappy());
    height_->animation()->setObjectName(QStringLiteral("cardHeight"));
    // Only a running motion may fix the height. fitHeight also sets this spring, by a jump, and
    // pinning the card then would undo the free height it has just restored.
    connect(height_, &SpringValue::changed, this, [this](double v) {
        if (height_->moving())
            setFixedHeight(int(std::ceil(v)));
    });
    // The motion leaves the card at a fixed height, so fitHeight has to release it at the end for
    // the content to size the card again.
    connect(height_, &SpringValue::settled, this, [this] { fitHeight(); });
    reorder_ = new SpringValue(list_, springQuick(), 1.0);
    reorder_->animation()->setObjectName(QStringLiteral("rowsReorder"));
    connect(reorder_, &SpringValue::changed, this, [this] { placeMovingRows(); });
    // The last placement comes before the clearing, since placeMovingRows does nothing once
    // moveFrom_ is empty.
    connect(reorder_, &SpringValue::settled, this, [this] {
        placeMovingRows();
        moveFrom_.clear();
    });

    field_->installEventFilter(this);
    // textEdited fires for the user's edits but not for setText, so text written back from the
    // state does not return to it in a loop.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.setText(text); });
    connect(&state_, &CaptureState::textChanged, this, [this] {
        // Setting an equal text would still throw the cursor to the end and clear the undo
        // history, so typing in the middle of the text depends on this test.
        if (field_->text() != state_.text())
            field_->setText(state_.text());
        // New text selects the first row, and blank text selects none. Index 0 is set even when no
        // row exists; rebuildRows then marks nothing and scrollToSelection returns.
        state_.setSelection(PowerEngine::trimBlanks(state_.text()).isEmpty() ? std::nullopt : std::optional<int>(0));
        refresh();
    });
    connect(&state_, &CaptureState::addedChanged, this, [this] {
        refresh();
        if (!state_.added())
            focusField();
    });
    // The refresh comes first because it replaces the row widgets, and the scroll has to measure
    // the new ones.
    connect(&state_, &CaptureState::selectionChanged, this, [this] {
        refresh();
        scrollToSelection();
    });
    connect(&engine_.files(), &FileSearch::hitsChanged, this, &QuickCaptureView::refresh);
    connect(&engine_.files(), &FileSearch::searchingChanged, this, &QuickCaptureView::refresh);
    connect(&engine_.apps(), &AppIndex::appsChanged, this, &QuickCaptureView::refresh);
    if (sources_.watch)
        sources_.watch(this, [this] { refresh(); });
    refresh();
}

// The connections to this object would otherwise last until the QObject base is destroyed. The
// base destructors delete the children before that, when members such as moveFrom_ are already
// gone, so a late signal would run a handler on dead members.
QuickCaptureView::~QuickCaptureView() {
    // Hiding the children on the way out ends their motions: nothing of
    // the card is left to follow them.
    for (SpringValue* v : {scrolling_, height_, reorder_})
        v->disconnect(this);
}

// Watches the field's events without taking them, so the field still handles each one. A
// composition counts as open while the preedit text is not empty; a commit or a cancel sends an
// empty one.
bool QuickCaptureView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        if (event->type() == QEvent::InputMethod)
            composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
            composing_ = false; // the input method resets its composition
    }
    return QWidget::eventFilter(watched, event);
}

// Starts a drag by storing where in the window's frame the pointer holds it. A card that is its
// own window is not dragged, and the press goes on to the base class.
void QuickCaptureView::mousePressEvent(QMouseEvent* event) {
    // Only a press that no control took: the card's ground, the caption, the hints.
    if (event->button() == Qt::LeftButton && window() != this) {
        dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void QuickCaptureView::mouseMoveEvent(QMouseEvent* event) {
    if (dragOffset_ && event->buttons().testFlag(Qt::LeftButton)) {
        // Pressed at (500, 300) with the window at (400, 250), the offset is (100, 50); a move to
        // (520, 310) then puts the window at (420, 260). Global positions are needed, as local
        // ones shift along with the window.
        window()->move(event->globalPosition().toPoint() - *dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void QuickCaptureView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragOffset_ && event->button() == Qt::LeftButton) {
        dragOffset_.reset();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void QuickCaptureView::focusField() {
    field_->setFocus(Qt::OtherFocusReason);
}

void QuickCaptureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    focusField();
}

// The member is a plain QWidget pointer because the real type is local to this source file. The
// cast holds as long as the constructor puts a CaptionLine there; the status symbol and the strip
// follow the same pattern.
QString QuickCaptureView::caption() const {
    return static_cast<CaptionLine*>(caption_)->text();
}

const SpringValue& QuickCaptureView::captionFade() const {
    return static_cast<CaptionLine*>(caption_)->fade();
}

const SymbolReplace& QuickCaptureView::statusSymbol() const {
    return static_cast<StatusSymbol*>(status_)->symbol();
}

QList<PowerRow*> QuickCaptureView::rows() const {
    return rows_;
}

QStringList QuickCaptureView::headers() const {
    return headers_;
}

// isVisibleTo tells whether the line would show once the card does, so this and the similar
// getters also answer while the card itself is hidden.
QString QuickCaptureView::emptyLine() const {
    return empty_->isVisibleTo(this) ? empty_->text() : QString();
}

bool QuickCaptureView::guideShown() const {
    return guide_->isVisibleTo(this);
}

int QuickCaptureView::examplesShown() const {
    return strip_->isVisibleTo(this) ? static_cast<ExampleStrip*>(strip_)->shown() : 0;
}

void QuickCaptureView::refresh() {
    // A signal raised by the work below could call this again halfway through, with the rows half
    // replaced. Such a nested call is dropped.
    if (refreshing_)
        return;
    refreshing_ = true;
    const QString text = state_.text();
    const QList<PowerItem> rows = engine_.items(text);
    const std::optional<FileQuery> query = engine_.fileQuery(PowerEngine::trimBlanks(text));
    // Judged on the text as the engine reads it, so a leading blank still shows the guide.
    const bool help = engine_.wantsFileHelp(PowerEngine::trimBlanks(text));
    const std::optional<QString> added = state_.added();

    // True when a confirmation appears, changes or ends since the last refresh, and not for
    // ordinary typing. Only then does the card start springing to its new height.
    const bool confirming = added != shownAdded_;
    shownAdded_ = added;
    static_cast<CaptionLine*>(caption_)->setText(added ? *added
                                                 : query ? QStringLiteral("Find files")
                                                         : QStringLiteral("What do you need to do?"));
    static_cast<StatusSymbol*>(status_)->setDone(added.has_value());
    if (field_->text() != text)
        field_->setText(text);

    // Exactly one of the three hints shows: help wins over a file query, and the task hint is left
    // for text that is neither.
    helpHint_->setVisible(help);
    searchHint_->setVisible(!help && query.has_value());
    taskHint_->setVisible(!help && !query);
    if (query)
        chips_->setQuery(*query, engine_.files().searching());

    const bool results = !added;
    divider_->setVisible(results);
    // This tests the raw text, so a single blank already hides the strip, while help and the file
    // query are judged on the trimmed text.
    strip_->setVisible(results && text.isEmpty());
    // The guide comes down from under the divider and goes back up there,
    // never over the field above it.
    const bool guideWas = guide_->isVisibleTo(this);
    const bool guideNow = results && help;
    const auto guideClip = [this] {
        QPainterPath below;
        below.addRect(QRectF(0, divider_->geometry().bottom() + 1, width(), height()));
        return below;
    };
    // The leaving motion is started while the guide is still visible and in its place, before the
    // line below hides it.
    if (guideWas && !guideNow && isVisible())
        transitions::leave(guide_, FileSearchGuide::transition(), guideClip);
    guide_->setVisible(guideNow);
    const bool listed = results && !help && !rows.isEmpty();
    scroll_->setVisible(listed);
    empty_->setVisible(results && !help && rows.isEmpty());
    // Without a count source the number is taken as 0, which picks the line that invites the user
    // to copy something.
    const qsizetype clips = sources_.clipCount ? sources_.clipCount() : 0;
    empty_->setText(clips == 0 ? QStringLiteral("Copy something and it shows up here, ready to paste.")
                               : QStringLiteral("Nothing here yet."));
    // With nothing to list, an empty list is passed on purpose, so rows() and headers() do not
    // report rows that are no longer drawn.
    rebuildRows(listed ? rows : QList<PowerItem>{});
    refreshing_ = false;
    // The card's height follows its content at once, not a turn later; a
    // confirmation coming or going springs it there.
    layout()->activate();
    const int natural = layout()->totalSizeHint().height();
    if (confirming && isVisible() && natural != height()) {
        // At rest the spring starts from the card's present height. If it is already moving, it
        // keeps its value and only gets a new target, so a confirmation that ends early turns
        // around without a jump.
        if (!height_->moving())
            height_->jump(height());
        height_->setTarget(natural);
    } else if (height_->moving()) {
        // Content that changes during a motion moves the goal; fitting at once would cut the
        // motion short.
        height_->setTarget(natural);
    } else {
        fitHeight();
    }
    if (guideNow && !guideWas && isVisible()) {
        // The guide has only just been shown, so the layouts are settled first to give it its real
        // place before it arrives.
        motion::settleLayouts(this);
        transitions::arrive(guide_, FileSearchGuide::transition(), guideClip);
    }
    update();
}

// Undoes the fixed height left by a motion, sizes the card to its content and sets the spring to
// the result, so the next motion starts from the true height. The limits must go first, or
// adjustSize would be held to the old height.
void QuickCaptureView::fitHeight() {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    layout()->activate();
    adjustSize();
    height_->jump(height());
}

bool QuickCaptureView::cardMoving() const {
    return height_->moving();
}

// The places are added up from the heights, because a sliding row's own y includes its motion.
// With the spacing of 2, a first header 15 high puts the next row at 17, and if that is 40 high,
// the one after at 59.
QHash<QWidget*, int> QuickCaptureView::rowPlaces() const {
    // Where the list's layout puts each of its widgets (they stack, each at
    // its fixed height).
    QHash<QWidget*, int> places;
    int y = 0;
    for (int i = 0; i < listLayout_->count(); ++i) {
        QWidget* w = listLayout_->itemAt(i)->widget();
        places.insert(w, y);
        y += w->height() + listLayout_->spacing();
    }
    return places;
}

// Draws each widget at its place plus what is left of its distance. A row that was at 100 and
// belongs at 17 has 83 stored: at spring value 0 it is at 100, at 0.5 at 59, at 1 at 17. A widget
// without an entry has distance 0 and stands still.
void QuickCaptureView::placeMovingRows() {
    if (moveFrom_.isEmpty())
        return;
    const double left = 1.0 - reorder_->value();
    const QHash<QWidget*, int> places = rowPlaces();
    for (auto it = places.begin(); it != places.end(); ++it) {
        const double from = moveFrom_.value(slideKey(it.key()), 0.0);
        it.key()->move(it.key()->x(), int(std::lround(it.value() + from * left)));
    }
}

QString QuickCaptureView::slideKey(const QWidget* w) {
    return w->property(slideKeyProperty).toString();
}

// Replaces all row widgets, then decides whether the new ones slide. The old positions and ids
// must be read before the widgets are removed.
void QuickCaptureView::rebuildRows(const QList<PowerItem>& rows) {
    // Where each row is drawn now, by id, so a reorder of the same rows
    // (a clipping pinned) can move them from there.
    QHash<QString, int> drawnAt;
    for (int i = 0; i < listLayout_->count(); ++i) {
        const QWidget* w = listLayout_->itemAt(i)->widget();
        // y() is the drawn position, motion included, so a second reorder during a slide goes on
        // from where the rows are seen.
        drawnAt.insert(slideKey(w), w->y());
    }
    QStringList before;
    for (PowerRow* row : rows_)
        before << row->item().id;
    while (QLayoutItem* child = listLayout_->takeAt(0)) {
        if (QWidget* w = child->widget()) {
            // deleteLater leaves the widget alive until control is back in the event loop, as a
            // row's own click may be what led here. Until then it has to be hidden, or it would
            // still be painted among the new rows.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item, which must be deleted here; the widget is separate
        // and is not deleted with it.
        delete child;
    }
    rows_.clear();
    headers_.clear();
    const std::optional<int> selection = state_.selection();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PowerItem& item = rows[i];
        // A header is added wherever the section differs from the row before, so the rows of a
        // section must come in one run. A section split in two would get two headers with the same
        // key.
        if (i == 0 || rows[i - 1].section != item.section) {
            headers_ << PowerItem::sectionRaw(item.section).toUpper();
            auto* header = new SectionHeader(PowerItem::sectionRaw(item.section), i == 0, list_);
            header->setProperty(slideKeyProperty, QString(u"section:" + PowerItem::sectionRaw(item.section)));
            listLayout_->addWidget(header);
            header->show();
        }
        // Stays empty for items that are not pastes, so the row gets no pin action. The handlers
        // copy the item, since the list passed in does not outlive this call.
        std::function<void()> pin;
        if (item.action.kind == PowerItem::Action::Kind::paste) {
            pin = [this, item] {
                const auto clip = engine_.clipFor(item);
                if (clip && pin_)
                    pin_(*clip);
            };
        }
        auto* row = new PowerRow(item, selection && *selection == i, pin,
                                 [this, item] {
                                     if (perform_)
                                         perform_(item);
                                 },
                                 list_);
        row->setProperty(slideKeyProperty, item.id);
        listLayout_->addWidget(row);
        row->show();
        rows_.append(row);
    }
    // Spacing counts only between widgets: a header of 15 and three rows of 40 make 15 + 3 * 42 =
    // 141. The scroll area takes the same height up to 340, beyond which the list scrolls.
    int height = 0;
    for (int i = 0; i < listLayout_->count(); ++i)
        height += listLayout_->itemAt(i)->widget()->height() + (i > 0 ? listLayout_->spacing() : 0);
    list_->setFixedHeight(height);
    scroll_->setFixedHeight(std::min(340, height));
    listLayout_->activate();

    QStringList after;
    for (PowerRow* row : rows_)
        after << row->item().id;
    // The sorted copies tell a pure reorder from a change of content: a, b, c to b, a, c slides,
    // while a, b, c to a, b does not.
    QStringList sortedBefore = before;
    QStringList sortedAfter = after;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    if (after != before && sortedAfter == sortedBefore && list_->isVisible()) {
        // The same rows in a new order slide from where they were drawn.
        moveFrom_.clear();
        // A section header that was there slides with its rows; a new one stands.
        const QHash<QWidget*, int> places = rowPlaces();
        for (auto it = places.begin(); it != places.end(); ++it) {
            const QString key = slideKey(it.key());
            if (drawnAt.contains(key))
                moveFrom_.insert(key, double(drawnAt.value(key) - it.value()));
        }
        // Starting from 0 draws each row that has a stored distance exactly where it was, and the
        // motion to 1 brings it to its new place.
        reorder_->jump(0.0);
        reorder_->setTarget(1.0);
    } else if (after != before) {
        // Rows came or went, so any slide under way is dropped and the new rows stand at once.
        // When the ids and their order are unchanged neither branch runs, and a slide goes on with
        // the new widgets.
        moveFrom_.clear();
        reorder_->jump(1.0);
    }
    placeMovingRows();
}

void QuickCaptureView::scrollToSelection() {
    const std::optional<int> s = state_.selection();
    if (!s || *s < 0 || *s >= rows_.size())
        return;
    // Just far enough to show the row where the layout puts it.
    const QRect row = listLayout_->itemAt(listLayout_->indexOf(rows_[*s]))->geometry();
    const int visible = scroll_->viewport()->height();
    QScrollBar* bar = scroll_->verticalScrollBar();
    // At rest the spring may lag behind a bar that was moved by other means, so it takes over the
    // bar's value before its target is read.
    if (!scrolling_->moving())
        scrolling_->jump(bar->value());
    // Measured from the target and not the present position, so quick steps through the rows build
    // on each other while the scroll still runs.
    const double at = scrolling_->target();
    double to = at;
    if (row.top() < at)
        to = row.top();
    else if (row.bottom() + 1 > at + visible)
        to = row.bottom() + 1 - visible;
    to = std::clamp(to, double(bar->minimum()), double(bar->maximum()));
    if (to != at)
        scrolling_->setTarget(to);
}

int QuickCaptureView::scrollTarget() const {
    return int(std::lround(scrolling_->target()));
}

const SpringValue& QuickCaptureView::scrolling() const {
    return *scrolling_;
}

const SpringValue& QuickCaptureView::reordering() const {
    return *reorder_;
}

QPainterPath QuickCaptureView::cardShape(const QRectF& rect) {
    QPainterPath card;
    card.addRoundedRect(rect, 26, 26);
    return card;
}

// The card's rectangle is mapped into the window's coordinates, as the blur is set on the window.
// A card that is its own window sets none.
void QuickCaptureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The desktop blurs behind the card only, never the clear rest of the panel.
    if (window() != this)
        applyGlassBlur(*window(), cardShape(QRectF(QRect(mapTo(window(), QPoint()), size()))));
}

void QuickCaptureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintTintedGlass(p, cardShape(QRectF(rect())), blackAt(int(0.35 * 255) / 255.0));
    if (divider_->isVisible()) {
        // A pen of width 1 is centred on its line, so the half point makes it cover one whole
        // pixel row: a divider at 100 is drawn at 100.5 and fills 100 to 101. The view draws it,
        // since the divider widget ends at the layout's margins.
        const double y = divider_->geometry().top() + 0.5;
        p.setPen(QPen(whiteAt(0.06 + 0.06), 1));
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
}
