/*
 * Keeps the note as one live QTextDocument, loads it from RTF and writes it back after edits. A
 * change makes scheduleSave turn the document into runs with textOf and hold them in pending_;
 * when the debouncer is due, or on flush, save encodes and writes that snapshot. At start-up
 * setText and formatOf go the other way. Shortcuts, format commands and links edit the same
 * document through cursors, so they reach the file by the same signal. apply and insertLink do
 * nothing until setTextView has given them a view.
 */
#include "writing/Scratchpad.h"

#include "platform/Clock.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace {

const QString bulletPrefix = QStringLiteral("\u2022 ");
// In pixels. It has to stay at or above the 16 that isActive tests for, or a heading could not be
// toggled off again.
constexpr int headingSize = 17;
constexpr int bodySize = 13;

// Pixels win because formatOf and applying set sizes in pixels. A point size is the fallback,
// rounded (12.5 gives 13), and a format with neither counts as body text.
int sizeOf(const QTextCharFormat& format) {
    const int pixels = format.property(QTextFormat::FontPixelSize).toInt();
    if (pixels > 0)
        return pixels;
    const double points = format.fontPointSize();
    return points > 0 ? int(std::lround(points)) : bodySize;
}

// What a link looks like in the note; the look goes with the text.
void markAsLink(QTextCharFormat& format, const QUrl& url) {
    format.setAnchor(true);
    format.setAnchorHref(url.toString());
    format.setForeground(Theme::linkBlue);
    format.setFontUnderline(true);
}

} // namespace

// MARK: the text view

JorvTextView::JorvTextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false); // pasted text comes in plain, in the note's style
    setMouseTracking(true);
}

// True means the key is used up and must not reach QTextEdit, which is also the answer when no pad
// is set.
bool JorvTextView::shortcut(QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    std::optional<Scratchpad::Style> style;
    switch (event->key()) {
    case Qt::Key_B:
        style = Scratchpad::Style::bold;
        break;
    case Qt::Key_I:
        style = Scratchpad::Style::italic;
        break;
    case Qt::Key_U:
        style = Scratchpad::Style::underline;
        break;
    default:
        return false;
    }
    if (pad)
        pad->apply(*style);
    return true;
}

void JorvTextView::keyPressEvent(QKeyEvent* event) {
    if (shortcut(event))
        return;
    const bool endsWord = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                          event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab;
    // Has to run before the key is handled: the cursor is then still right behind the word, where
    // linkTypedAddress looks for it.
    if (endsWord)
        linkTypedAddress();
    QTextEdit::keyPressEvent(event);
    if (endsWord) {
        // What follows a link is plain text again.
        QTextCharFormat f = currentCharFormat();
        // Typing takes over the format of the text before it, so without this the next word would
        // belong to the link too. Bold, italic and size carry on.
        if (f.isAnchor()) {
            f.setAnchor(false);
            f.setAnchorHref({});
            f.setForeground(Scratchpad::defaultColor());
            f.setFontUnderline(false);
            setCurrentCharFormat(f);
        }
    }
}

// The word just typed, when it is a web address, becomes a link.
void JorvTextView::linkTypedAddress() {
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    const QTextBlock block = c.block();
    // Counted from the start of the paragraph. Text behind the cursor is cut off, so the $ in the
    // pattern stands for the cursor even in mid-line.
    const int end = c.position() - block.position();
    const QString before = block.text().left(end);
    static const QRegularExpression address(QStringLiteral(R"((?:https?://|www\.)\S+$)"));
    const QRegularExpressionMatch m = address.match(before);
    if (!m.hasMatch() || (m.capturedStart() > 0 && !before[m.capturedStart() - 1].isSpace()))
        return;
    QString typed = m.captured();
    const QUrl url(typed.startsWith(QLatin1StringView("www.")) ? QStringLiteral("https://") + typed : typed);
    if (!url.isValid() || url.host().isEmpty())
        return;
    QTextCursor word(document());
    word.setPosition(block.position() + int(m.capturedStart()));
    word.setPosition(c.position(), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    markAsLink(f, url);
    word.mergeCharFormat(f);
}

void JorvTextView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

void JorvTextView::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    // A drag selects text and must not open a link. The distance is across plus down: a move of 2
    // and 1 is still a click, 2 and 2 is not.
    if (event->button() != Qt::LeftButton || (event->position().toPoint() - pressedAt_).manhattanLength() > 3)
        return;
    const QString href = anchorAt(event->position().toPoint());
    const QUrl url(href);
    if (!href.isEmpty() && url.isValid() && pad && pad->openLink)
        pad->openLink(url);
}

void JorvTextView::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                          : Qt::PointingHandCursor);
}

// MARK: the model

Scratchpad::Scratchpad(const QString& folder, const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), file_(folder + QStringLiteral("/scratchpad.rtf")) {
    document_.setDefaultFont(defaultFont());
    // Undo is off while loading, so that it can't take the loaded text back out of the note.
    document_.setUndoRedoEnabled(false);
    if (const std::optional<QByteArray> bytes = file_.read()) {
        if (const std::optional<rtf::Text> text = rtf::read(*bytes))
            setText(document_, *text);
        else
            file_.setDamaged(); // kept: the first save moves it aside
    }
    document_.setUndoRedoEnabled(true);
    document_.setModified(false);
    // Connected after loading, so filling the document does not schedule a save.
    connect(&saveTimer_, &SaveDebouncer::due, this, &Scratchpad::save);
    connect(&document_, &QTextDocument::contentsChanged, this, &Scratchpad::scheduleSave);
}

QFont Scratchpad::defaultFont() {
    return Symbols::systemFont(bodySize, QFont::Normal);
}

QColor Scratchpad::defaultColor() {
    // White at 0.9, in the 8 bits a channel has in RTF.
    return Theme::grey(230 / 255.0);
}

QTextCharFormat Scratchpad::defaultAttributes() {
    QTextCharFormat f;
    f.setFont(defaultFont(), QTextCharFormat::FontPropertiesAll);
    f.setForeground(defaultColor());
    return f;
}

void Scratchpad::scheduleSave() {
    // Taken at the change, not when the timer is due, so the write works on runs of its own. A
    // later change replaces them.
    pending_ = textOf(document_);
    saveTimer_.schedule();
}

void Scratchpad::flush() {
    if (pending_) {
        saveTimer_.cancel();
        save();
    }
}

void Scratchpad::save() {
    if (!pending_)
        return;
    // Emptied before the write, so a second call without a new edit returns above.
    const rtf::Text text = *std::exchange(pending_, std::nullopt);
    const FeatureFile::Written written = file_.write(rtf::write(text), clock_.now());
    if (written.written) {
        failureShown_ = false;
        return;
    }
    // One notice for a row of failures: fail, fail, succeed, fail posts at the first and the
    // fourth.
    if (!failureShown_)
        notices_->post(QStringLiteral("Couldn't save the scratchpad"));
    failureShown_ = true;
}

// MARK: runs

rtf::Text Scratchpad::textOf(const QTextDocument& document) {
    // One run for each fragment and a "\n" between blocks; normalized then joins neighbours of one
    // format, so two plain paragraphs "a" and "b" become the single run "a\nb".
    rtf::Text text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            rtf::Run br;
            br.text = QStringLiteral("\n");
            br.size = bodySize;
            br.color = defaultColor();
            // The break carries the format before it, so it joins that run.
            if (!text.isEmpty()) {
                br = text.last();
                br.text = QStringLiteral("\n");
            }
            text.append(br);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            rtf::Run run;
            run.text = fragment.text();
            // A line break inside a paragraph is stored like a paragraph's end, so after loading
            // the two lines are separate paragraphs.
            run.text.replace(QChar::LineSeparator, u'\n');
            run.size = sizeOf(f);
            run.bold = f.font().bold();
            run.italic = f.fontItalic();
            run.underline = f.fontUnderline();
            run.strike = f.fontStrikeOut();
            // rgb() drops the alpha. Without a brush the colour stays invalid, which formatOf
            // turns into the default colour.
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                run.color = QColor(f.foreground().color().rgb());
            if (f.isAnchor())
                run.link = f.anchorHref();
            text.append(run);
        }
    }
    return rtf::normalized(text);
}

QTextCharFormat Scratchpad::formatOf(const rtf::Run& run) {
    QTextCharFormat f;
    QFont font = defaultFont();
    // Run sizes serve as pixels, which sizeOf reads back first. The clamp keeps a size from a file
    // usable: 0 becomes 1, since setPixelSize needs a positive number, and 1000 becomes 400.
    font.setPixelSize(std::clamp(int(std::lround(run.size)), 1, 400));
    font.setBold(run.bold);
    font.setItalic(run.italic);
    font.setUnderline(run.underline);
    font.setStrikeOut(run.strike);
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    f.setForeground(run.color.isValid() ? run.color : defaultColor());
    if (!run.link.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(run.link);
    }
    return f;
}

void Scratchpad::setText(QTextDocument& document, const rtf::Text& text) {
    document.clear();
    QTextCursor c(&document);
    c.beginEditBlock();
    bool first = true;
    for (const rtf::Run& run : text) {
        const QTextCharFormat f = formatOf(run);
        if (first) {
            // Later paragraphs get their format from insertBlock; the first one already exists
            // after clear() and gets it here.
            c.setBlockCharFormat(f);
            first = false;
        }
        // "a\nb" splits in two, so one block is added between the parts; a lone "\n" gives two
        // empty parts, so one block and no text.
        const QStringList lines = run.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                c.insertBlock(QTextBlockFormat(), f);
            if (!lines[i].isEmpty())
                c.insertText(lines[i], f);
        }
    }
    c.endEditBlock();
}

// MARK: formatting

bool Scratchpad::isActive(Style style, const QTextCharFormat& format) {
    switch (style) {
    case Style::bold:
        return format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::DemiBold;
    case Style::italic:
        return format.fontItalic();
    case Style::underline:
        // Pasted text may bring a double or wavy line; any line counts.
        if (format.hasProperty(QTextFormat::TextUnderlineStyle))
            return format.underlineStyle() != QTextCharFormat::NoUnderline;
        return format.fontUnderline();
    case Style::strike:
        return format.fontStrikeOut();
    case Style::heading:
        // Text read from a file at 16 counts as a heading too; body text at 13 does not.
        return sizeOf(format) >= 16;
    case Style::bullet:
    case Style::clear:
        return false;
    }
    return false;
}

QTextCharFormat Scratchpad::applying(Style style, bool on, const QTextCharFormat& format) {
    QTextCharFormat f = format;
    switch (style) {
    case Style::bold:
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case Style::italic:
        f.setFontItalic(on);
        break;
    case Style::underline:
        f.setUnderlineStyle(on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
        break;
    case Style::strike:
        f.setFontStrikeOut(on);
        break;
    case Style::heading: {
        // The whole font is replaced, both on and off, so italic, underline and strikethrough go
        // as well. Colour and link address stay.
        QFont font = defaultFont();
        if (on) {
            font.setPixelSize(headingSize);
            font.setWeight(QFont::Bold);
        }
        f.setFont(font, QTextCharFormat::FontPropertiesAll);
        break;
    }
    case Style::clear:
        f = defaultAttributes();
        break;
    case Style::bullet:
        break;
    }
    if (!f.hasProperty(QTextFormat::ForegroundBrush))
        f.setForeground(defaultColor());
    return f;
}

void Scratchpad::setTextView(JorvTextView* view) {
    view_ = view;
    if (view) {
        view->pad = this;
        view->setFont(defaultFont());
        view->setDocument(&document_);
        // Has to follow setDocument, which starts the view with a new cursor.
        view->setCurrentCharFormat(defaultAttributes());
    }
}

void Scratchpad::apply(Style style) {
    JorvTextView* view = view_;
    if (!view)
        return;
    view->setFocus(Qt::OtherFocusReason);
    const QTextCursor selection = view->textCursor();
    int from = selection.selectionStart();
    int to = selection.selectionEnd();
    if (style == Style::heading || style == Style::bullet) {
        const QTextBlock first = document_.findBlock(from);
        const QTextBlock last = document_.findBlock(to);
        // With paragraphs "ab" and "cd" and the cursor in the first, the range is 0 to 3,
        // terminator included; in the second it is 3 to 5, as position 5 is the document's last.
        from = first.position();
        // Whole paragraphs, with the last one's terminator when it has one.
        to = last.position() + last.length() - (last.next().isValid() ? 0 : 1);
    }
    if (from == to) {
        const QTextCharFormat typing = view->currentCharFormat();
        view->setCurrentCharFormat(applying(style, !isActive(style, typing), typing));
        return;
    }
    QTextCursor c(&document_);
    // Makes the command one undo step, including the edits toggleBullets makes through its own
    // cursors.
    c.beginEditBlock();
    if (style == Style::clear) {
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.setCharFormat(defaultAttributes());
    } else if (style == Style::bullet) {
        toggleBullets(from, to);
    } else {
        QTextCursor at(&document_);
        // charFormat() describes the character before the cursor, so from + 1 reads the range's
        // first character. That one decides for the whole range: if it is bold, bold comes off
        // throughout.
        at.setPosition(from + 1);
        const bool on = !isActive(style, at.charFormat());
        // Each run of one format in the range keeps its other attributes.
        int pos = from;
        // With "ab" italic and "cd" plain at 5 to 9, the first stretch ends at 7 and the second at
        // 9; Bold gives bold italic and bold. Formatting moves no positions, so from and to stay
        // valid.
        while (pos < to) {
            QTextCursor probe(&document_);
            probe.setPosition(pos + 1);
            const QTextCharFormat runFormat = probe.charFormat();
            int end = pos + 1;
            while (end < to) {
                QTextCursor next(&document_);
                next.setPosition(end + 1);
                if (next.charFormat() != runFormat)
                    break;
                ++end;
            }
            c.setPosition(pos);
            c.setPosition(end, QTextCursor::KeepAnchor);
            c.setCharFormat(applying(style, on, runFormat));
            pos = end;
        }
    }
    c.endEditBlock();
}

void Scratchpad::toggleBullets(int from, int to) {
    QList<QTextBlock> blocks;
    for (QTextBlock b = document_.findBlock(from); b.isValid() && b.position() < std::max(to, from + 1);
         b = b.next())
        blocks.append(b);
    if (blocks.isEmpty())
        return;
    // Bullets come off when every paragraph has one. In a mixed range they are added where
    // missing, so it becomes a full list.
    const bool all = std::all_of(blocks.begin(), blocks.end(),
                                 [](const QTextBlock& b) { return b.text().startsWith(bulletPrefix); });
    // From last to first, so an edit does not shift the paragraphs still to be done.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        QTextCursor c(&document_);
        c.setPosition(it->position());
        if (all) {
            c.setPosition(it->position() + int(bulletPrefix.size()), QTextCursor::KeepAnchor);
            c.removeSelectedText();
        } else if (!it->text().startsWith(bulletPrefix)) {
            // The bullet takes the format of the paragraph's first character, so it matches a
            // heading.
            QTextCharFormat f = defaultAttributes();
            if (!it->text().isEmpty()) {
                QTextCursor firstChar(&document_);
                firstChar.setPosition(it->position() + 1);
                f = firstChar.charFormat();
            }
            c.insertText(bulletPrefix, f);
        }
    }
}

std::optional<QUrl> Scratchpad::linkAddress(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString address =
        trimmed.contains(QLatin1StringView("://")) || trimmed.startsWith(QLatin1StringView("mailto:"))
            ? trimmed
            : QStringLiteral("https://") + trimmed;
    // Strict parsing refuses a malformed address, where QUrl's default mode would try to repair
    // it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

void Scratchpad::insertLink(const QString& typed, int location, int length) {
    JorvTextView* view = view_;
    if (!view)
        return;
    const std::optional<QUrl> url = linkAddress(typed);
    if (!url)
        return;
    const int textLength = document_.characterCount() - 1;
    // The note may have changed since the range was noted, so it is cut to the present text. With
    // 10 characters, location 8 and length 5 give 8 and 2; location 12 gives 10 and 0, an
    // insertion at the end.
    const int at = std::clamp(location, 0, textLength);
    const int count = std::clamp(length, 0, textLength - at);
    QTextCursor c(&document_);
    c.setPosition(at);
    if (count > 0) {
        c.setPosition(at + count, QTextCursor::KeepAnchor);
        // Merging a format that holds just the link's properties keeps the words' bold, italic and
        // size.
        QTextCharFormat f;
        markAsLink(f, *url);
        c.mergeCharFormat(f);
        return;
    }
    QTextCharFormat f = view->currentCharFormat();
    markAsLink(f, *url);
    c.insertText(url->toString(), f);
}
