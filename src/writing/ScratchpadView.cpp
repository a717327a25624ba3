/*
 * Builds the Notes page and passes its commands on to the Scratchpad, which owns the text and does
 * the formatting. The editor is attached to the note's document in the constructor and taken off
 * it in the destructor, so pages can come and go while the note stays. Link entry is a small mode
 * of its own: beginLink notes the selection and swaps the format buttons for the link row,
 * submitLink hands the noted range and the typed text to the note, and endLink swaps the buttons
 * back.
 */
#include "writing/ScratchpadView.h"

#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "writing/Ground.h"
#include "writing/Scratchpad.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The format buttons fade; the link row fades in from the leading edge and
// goes back that way. Both on springQuick.
ViewTransition buttonsFade() {
    ViewTransition t;
    t.timing = ViewTransition::Timing::quick;
    return t;
}

ViewTransition linkRowSlide() {
    ViewTransition t = ViewTransition::slide(Qt::LeftEdge);
    t.timing = ViewTransition::Timing::quick;
    return t;
}

} // namespace

ScratchpadView::ScratchpadView(Scratchpad& pad, QWidget* parent) : QWidget(parent), pad_(pad) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto* caption = new SectionLabel(QStringLiteral("Scratchpad"), this);
    bar->addWidget(caption);
    bar->addSpacing(10);

    formatButtons_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(formatButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    auto add = [&](const char* symbol, const char* help, std::function<void()> action) {
        auto* b = new IconButton(QString::fromLatin1(symbol), false, Qt::white, 11.5, QString::fromUtf8(help),
                                 26, std::move(action), formatButtons_);
        // The symbol is also the object name, which formatButton searches by, so it has to be
        // unique among these buttons.
        b->setObjectName(QString::fromLatin1(symbol));
        buttons->addWidget(b);
    };
    // The style is captured by value, because the action runs long after the constructor's locals
    // are gone.
    auto style = [this](Scratchpad::Style s) { return [this, s] { pad_.apply(s); }; };
    add("bold", "Bold  Ctrl+B", style(Scratchpad::Style::bold));
    add("italic", "Italic  Ctrl+I", style(Scratchpad::Style::italic));
    add("underline", "Underline  Ctrl+U", style(Scratchpad::Style::underline));
    add("strikethrough", "Strikethrough", style(Scratchpad::Style::strike));
    buttons->addWidget(new Rule(16, 4, whiteAt(0.1), formatButtons_));
    add("textformat.size.larger", "Heading", style(Scratchpad::Style::heading));
    add("list.bullet", "Bullet list", style(Scratchpad::Style::bullet));
    buttons->addWidget(new Rule(16, 4, whiteAt(0.1), formatButtons_));
    add("link", "Add link", [this] { beginLink(); });
    add("eraser", "Clear formatting", style(Scratchpad::Style::clear));
    bar->addWidget(formatButtons_);

    linkRow_ = new Ground(8, whiteAt(0.08), Qt::transparent, this);
    linkRow_->setFixedSize(380, 26);
    auto* row = new QHBoxLayout(linkRow_);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    auto* linkSymbol = new QLabel(linkRow_);
    linkSymbol->setPixmap(
        Symbols::pixmap(QStringLiteral("link"), 11, QFont::Bold, Theme::blue, devicePixelRatioF()));
    row->addWidget(linkSymbol);
    linkField_ = plainField(12, QFont::Normal, QStringLiteral("Paste a link, then Return"), linkRow_);
    // Sends the field's key presses through eventFilter, which picks out Escape.
    linkField_->installEventFilter(this);
    connect(linkField_, &QLineEdit::returnPressed, this, &ScratchpadView::submitLink);
    row->addWidget(linkField_, 1);
    row->addWidget(new TextButton(
        QStringLiteral("Cancel"), {.text = Theme::type::small, .color = whiteAt(0.5), .padX = 2, .disabledShare = 1},
        [this] { endLink(); }, linkRow_));
    linkRow_->hide();
    bar->addWidget(linkRow_);

    bar->addStretch(1);
    bar->addWidget(
        textLabel(QStringLiteral("Saved automatically"), {{10.5, QFont::Normal}, whiteAt(0.25)}, this));
    column->addLayout(bar);

    auto* box = new Ground(14, whiteAt(0.04), whiteAt(0.06), this);
    auto* boxLayout = new QVBoxLayout(box);
    // 6 points around the text view, then its own inset of 4 by 8.
    boxLayout->setContentsMargins(10, 8, 10, 8);
    editor_ = new JorvTextView(box);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setAutoFillBackground(false);
    editor_->setAttribute(Qt::WA_TranslucentBackground);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette editorPalette = editor_->palette();
    // A clear base lets the rounded ground of the box show through behind the text.
    editorPalette.setColor(QPalette::Base, Qt::transparent);
    editorPalette.setColor(QPalette::Text, Scratchpad::defaultColor());
    editor_->setPalette(editorPalette);
    pad_.setTextView(editor_);
    // Has to follow setTextView, which puts the note's document in the editor; the cursor then
    // starts behind the existing text.
    editor_->moveCursor(QTextCursor::End);
    boxLayout->addWidget(editor_);
    column->addWidget(box, 1);
}

ScratchpadView::~ScratchpadView() {
    // The note's document outlives every editor that shows it.
    editor_->setDocument(nullptr);
}

IconButton* ScratchpadView::formatButton(const QString& symbol) const {
    return formatButtons_->findChild<IconButton*>(symbol);
}

void ScratchpadView::beginLink() {
    const QTextCursor c = editor_->textCursor();
    // Kept as numbers for insertLink. A selection from 4 to 9 gives location 4 and length 5; a
    // bare cursor gives length 0, which makes insertLink insert the address as new text.
    linkLocation_ = c.selectionStart();
    linkLength_ = c.selectionEnd() - c.selectionStart();
    linkField_->clear();
    linkMode_ = true;
    // A page that is not on screen swaps the two rows without motion.
    const bool animated = isVisible();
    if (animated)
        transitions::leave(formatButtons_, buttonsFade());
    formatButtons_->hide();
    linkRow_->show();
    if (animated) {
        // The layout has to settle between showing the row and starting its arrival, so that the
        // row already has its final place.
        motion::settleLayouts(this);
        transitions::arrive(linkRow_, linkRowSlide(), linkRowClip());
    }
    // Waits for the next turn of the event loop, when the click that opened the row has been dealt
    // with. With the field as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, linkField_, [field = linkField_] { field->setFocus(Qt::OtherFocusReason); });
}

void ScratchpadView::submitLink() {
    // Text that forms no address leaves the note unchanged, and the row closes all the same.
    pad_.insertLink(linkField_->text(), linkLocation_, linkLength_);
    endLink();
    editor_->setFocus(Qt::OtherFocusReason);
}

std::function<QPainterPath()> ScratchpadView::linkRowClip() const {
    // The row comes out from under the caption, not over it.
    return [row = QPointer<QWidget>(linkRow_)] {
        QPainterPath path;
        if (row && row->parentWidget())
            path.addRect(QRectF(row->x(), 0, row->parentWidget()->width() - row->x(), row->parentWidget()->height()));
        return path;
    };
}

void ScratchpadView::endLink(bool animated) {
    // Makes a call outside link entry harmless to the rows: nothing is hidden or animated twice.
    if (!linkMode_)
        return;
    linkMode_ = false;
    animated = animated && isVisible();
    if (animated)
        transitions::leave(linkRow_, linkRowSlide(), linkRowClip());
    linkRow_->hide();
    formatButtons_->show();
    if (animated) {
        motion::settleLayouts(this);
        transitions::arrive(formatButtons_, buttonsFade());
    }
}

bool ScratchpadView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == linkField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Returning true uses the key up, so neither the field nor a parent widget acts on Escape
        // as well.
        endLink(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
