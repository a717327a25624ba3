/*
 * Works the scratchpad through its view as a user would, with keys typed into the editor, commands
 * applied to a selection and links entered in their row, then checks the document's formats or the
 * file on disk. The Scratchpad keeps the document and its delayed save, while the view lends it a
 * caret and a selection, so a view can be dropped and made anew over the same text. A save waits
 * for a pause unless flush() forces it. Other cases cover a note that can't be read, a save that
 * can't succeed, and the motion between the format bar and the link row.
 */
#include "writing/Scratchpad.h"
#include "support/ListNotices.h"
#include "writing/ScratchpadView.h"

#include "support/ManualAnimationDriver.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"
#include "ui/IconButton.h"
#include "ui/Transition.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

// Typed as the keyboard gives it; a line break is Return, a new paragraph.
void typeParagraphs(QWidget* target, const QString& text) {
    // Return is pressed between lines, not after the last. An empty line types nothing, so two
    // breaks in a row leave an empty paragraph.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            key(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        type(target, lines[i]);
    }
}

struct ScratchpadFixture : ::testing::Test {
    TempDir dir;
    ManualClock clock;
    QStringList messages;
    ListNotices notices{messages};
    std::unique_ptr<Scratchpad> pad;
    std::unique_ptr<ScratchpadView> page;

    void open() {
        // The view works on *pad, so it has to go before the pad is replaced.
        page.reset();
        pad = std::make_unique<Scratchpad>(dir.path(), clock);
        pad->setNotices(notices);
        page = std::make_unique<ScratchpadView>(*pad);
        page->resize(700, 300);
    }
    JorvTextView& editor() { return *page->editor(); }
    QString text() { return pad->document().toPlainText(); }
    // The anchor goes to from and the caret to to. This moves the editor's own cursor, which is
    // the one the commands act on.
    void select(int from, int to) {
        QTextCursor c = editor().textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor().setTextCursor(c);
    }
    void caret(int at) { select(at, at); }
    QTextCharFormat formatAt(int position) {
        QTextCursor c(&pad->document());
        // charFormat() describes the character before the cursor, so the cursor goes one past the
        // character asked for.
        c.setPosition(position + 1);
        return c.charFormat();
    }
    // Reads the file and not the document, so it shows what has really been written. There is no
    // value both when the file is missing and when it isn't RTF.
    std::optional<rtf::Text> saved() {
        QFile f(pad->path());
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return rtf::read(f.readAll());
    }
};

TEST_F(ScratchpadFixture, TypingIsSavedOnceWithTheLastTextAndReadBack) {
    open();
    type(&editor(), QStringLiteral("Buy"));
    EXPECT_TRUE(pad->savePending());
    EXPECT_FALSE(QFile::exists(pad->path())) << "written half a second after the last change";
    type(&editor(), QStringLiteral(" milk"));
    // Writes at once what is pending, so the test needn't sit out the half second.
    pad->flush();
    EXPECT_FALSE(pad->savePending());
    ASSERT_TRUE(saved());
    EXPECT_EQ(rtf::plainText(*saved()), QStringLiteral("Buy milk"));

    open();
    EXPECT_EQ(text(), QStringLiteral("Buy milk"));
}

// Typing that never pauses for half a second is still written while it goes
// on, so a crash loses seconds of it, not all of it.
TEST_F(ScratchpadFixture, TypingWithoutAPauseIsSavedWhileItGoesOn) {
    open();
    int typed = 0;
    QTimer typing;
    // A letter every 100 ms keeps cutting short the half-second pause, so a save that waited for
    // the pause alone would not come during the 4 seconds or so that 40 letters take.
    typing.setInterval(100);
    QObject::connect(&typing, &QTimer::timeout, [&] {
        type(&editor(), QStringLiteral("a"));
        ++typed;
    });
    typing.start();
    QElapsedTimer waited;
    waited.start();
    // These are real timers, so the event loop has to run. The two-minute limit only keeps a stuck
    // run from hanging.
    while (typed < 40 && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    typing.stop();
    ASSERT_EQ(typed, 40);
    // No events are processed after the typing stops, so the file can't come from the pause that
    // follows. Ten letters of the 40 are enough, which leaves room for a slow machine.
    ASSERT_TRUE(saved()) << "written before the typing stopped";
    EXPECT_GE(rtf::plainText(*saved()).size(), 10);
}

TEST_F(ScratchpadFixture, ShortcutsToggleTheStyleOfWhatIsTypedNext) {
    open();
    type(&editor(), QStringLiteral("a"));
    key(&editor(), Qt::Key_B, Qt::ControlModifier);
    type(&editor(), QStringLiteral("b"));
    // With Shift held the shortcut toggles bold just the same, here turning it off again.
    key(&editor(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    type(&editor(), QStringLiteral("c"));
    // Italic and underline are switched on one after the other and must both hold for the next
    // letter, the second not replacing the first.
    key(&editor(), Qt::Key_I, Qt::ControlModifier);
    key(&editor(), Qt::Key_U, Qt::ControlModifier);
    type(&editor(), QStringLiteral("d"));
    EXPECT_EQ(text(), QStringLiteral("abcd"));
    EXPECT_FALSE(formatAt(0).font().bold());
    EXPECT_TRUE(formatAt(1).font().bold());
    EXPECT_FALSE(formatAt(2).font().bold());
    EXPECT_TRUE(formatAt(3).fontItalic());
    EXPECT_TRUE(formatAt(3).fontUnderline());
}

TEST_F(ScratchpadFixture, ASelectionTakesTheStyleDecidedByItsFirstCharacter) {
    open();
    type(&editor(), QStringLiteral("bold plain"));
    // The first four characters become bold, so the next command finds a mixed selection that
    // starts bold.
    select(0, 4);
    pad->apply(Scratchpad::Style::bold);
    // Starts bold: all of it becomes plain.
    select(0, 10);
    pad->apply(Scratchpad::Style::bold);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(formatAt(i).font().bold()) << i;
    // Starts plain: all of it becomes bold, and struck keeps its strike.
    select(5, 10);
    // Strikes "plain" alone, characters 5 to 9. Bold is then laid over the whole line and must
    // change nothing but the weight: 7 stays struck and 2 stays without a strike.
    pad->apply(Scratchpad::Style::strike);
    select(0, 10);
    pad->apply(Scratchpad::Style::bold);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(formatAt(i).font().bold()) << i;
    EXPECT_TRUE(formatAt(7).fontStrikeOut());
    EXPECT_FALSE(formatAt(2).fontStrikeOut());
}

TEST_F(ScratchpadFixture, HeadingActsOnTheWholeParagraph) {
    open();
    typeParagraphs(&editor(), QStringLiteral("Title\nbody"));
    // A bare caret inside "Title", with nothing selected, is enough. The title takes positions 0
    // to 4, the paragraph break is 5, and "body" starts at 6.
    caret(2);
    pad->apply(Scratchpad::Style::heading);
    EXPECT_EQ(formatAt(0).property(QTextFormat::FontPixelSize).toInt(), 17);
    EXPECT_TRUE(formatAt(4).font().bold());
    EXPECT_FALSE(Scratchpad::isActive(Scratchpad::Style::heading, formatAt(7))) << "the next paragraph stays";
    pad->apply(Scratchpad::Style::heading);
    // Taking the heading off sets size 13 and removes the bold that came with it.
    EXPECT_EQ(formatAt(0).property(QTextFormat::FontPixelSize).toInt(), 13);
    EXPECT_FALSE(formatAt(0).font().bold());

    // A 16-pixel paragraph counts as a heading already.
    QTextCursor c(&pad->document());
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    QTextCharFormat sixteen;
    sixteen.setProperty(QTextFormat::FontPixelSize, 16);
    c.mergeCharFormat(sixteen);
    // "body" is now 16 pixels and not bold. The command sees a heading and takes it down to 13
    // instead of raising it to 17.
    caret(8);
    pad->apply(Scratchpad::Style::heading);
    EXPECT_EQ(formatAt(7).property(QTextFormat::FontPixelSize).toInt(), 13);
}

TEST_F(ScratchpadFixture, BulletsGoOnEveryParagraphThenComeOff) {
    open();
    // One paragraph has its bullet already and one is empty. As long as any lacks a bullet, the
    // command adds the missing ones: the second isn't given two, and the empty one gets its own.
    // With all of them bulleted, the next call takes them off.
    typeParagraphs(&editor(), QString::fromUtf8("one\n\xE2\x80\xA2 two\n\nfour"));
    select(0, int(text().size()));
    pad->apply(Scratchpad::Style::bullet);
    EXPECT_EQ(text(),
              QString::fromUtf8("\xE2\x80\xA2 one\n\xE2\x80\xA2 two\n\xE2\x80\xA2 \n\xE2\x80\xA2 four"));
    // The text has grown by the new bullets, so the selection is made again from its present
    // length.
    select(0, int(text().size()));
    pad->apply(Scratchpad::Style::bullet);
    EXPECT_EQ(text(), QStringLiteral("one\ntwo\n\nfour"));
}

TEST_F(ScratchpadFixture, ClearFormattingRemovesLinksToo) {
    open();
    type(&editor(), QStringLiteral("see docs"));
    select(4, 8);
    // The numbers are a start and a length, unlike the from and to of select(): both lines cover
    // "docs".
    pad->insertLink(QStringLiteral("example.org"), 4, 4);
    EXPECT_EQ(formatAt(5).anchorHref(), QStringLiteral("https://example.org"));
    select(0, 8);
    pad->apply(Scratchpad::Style::clear);
    EXPECT_FALSE(formatAt(5).isAnchor());
    EXPECT_EQ(formatAt(5).foreground().color(), Scratchpad::defaultColor());
}

TEST_F(ScratchpadFixture, LinkAddressesAreNormalisedCaseSensitively) {
    struct Case {
        const char* typed;
        const char* url; // empty: no link
    };
    for (const Case c :
         {Case{"example.org", "https://example.org"},
          Case{"  ftp://files.example/x  ", "ftp://files.example/x"},
          Case{"mailto:me@example.org", "mailto:me@example.org"},
          Case{"MAILTO:me@example.org", "https://MAILTO:me@example.org"}, Case{"   ", ""}, Case{"", ""}}) {
        const std::optional<QUrl> url = Scratchpad::linkAddress(QString::fromLatin1(c.typed));
        if (*c.url == 0)
            EXPECT_FALSE(url) << c.typed;
        else
            EXPECT_EQ(url ? url->toString() : QString(), QString::fromLatin1(c.url)) << c.typed;
    }
}

TEST_F(ScratchpadFixture, TheLinkRowInsertsAtTheCaretAndClampsAShortenedRange) {
    open();
    type(&editor(), QStringLiteral("read "));
    // Nothing is selected, so there are no words to carry the link and the address itself is
    // inserted, with its scheme.
    page->beginLink();
    EXPECT_TRUE(page->linkMode());
    page->linkField()->setText(QStringLiteral("example.org"));
    page->submitLink();
    EXPECT_FALSE(page->linkMode());
    EXPECT_EQ(text(), QStringLiteral("read https://example.org"));
    EXPECT_EQ(formatAt(10).anchorHref(), QStringLiteral("https://example.org"));
    // Opened again it starts empty; Escape closes it without a change.
    page->beginLink();
    EXPECT_TRUE(page->linkField()->text().isEmpty());
    key(page->linkField(), Qt::Key_Escape);
    EXPECT_FALSE(page->linkMode());
    EXPECT_EQ(text(), QStringLiteral("read https://example.org"));
    // A range beyond the end of a shortened text links at the end.
    pad->insertLink(QStringLiteral("a.example"), 500, 0);
    EXPECT_TRUE(text().endsWith(QStringLiteral("https://a.example")));
}

TEST_F(ScratchpadFixture, ATypedAddressBecomesALinkAndAClickOpensIt) {
    open();
    QList<QUrl> opened;
    // Catches the address in a list in place of opening it.
    pad->openLink = [&opened](const QUrl& url) { opened << url; };
    type(&editor(), QStringLiteral("go www.example.org now"));
    EXPECT_EQ(formatAt(5).anchorHref(), QStringLiteral("https://www.example.org"));
    EXPECT_FALSE(formatAt(19).isAnchor());
    page->show();
    const QRect at = editor().cursorRect(QTextCursor(editor().document()->findBlock(0)));
    QTextCursor c(editor().document());
    // The click has to land on the drawn link, so its point is taken from where the shown editor
    // draws the caret at position 6.
    c.setPosition(6);
    const QPoint point = editor().cursorRect(c).center();
    click(*editor().viewport(), point);
    ASSERT_EQ(opened.size(), 1) << at.x();
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://www.example.org")));
}

TEST_F(ScratchpadFixture, AReopenedPageShowsTheLatestTextAndCommandsNeedAView) {
    open();
    type(&editor(), QStringLiteral("kept"));
    // The document belongs to the pad, so the text outlives the view. Commands need the selection
    // of a view and must do nothing while there is none.
    page.reset();
    pad->apply(Scratchpad::Style::bold); // no view: nothing happens
    page = std::make_unique<ScratchpadView>(*pad);
    EXPECT_EQ(page->editor()->toPlainText(), QStringLiteral("kept"));
}

// A note that cannot be read is moved aside, never replaced by an empty one.
TEST_F(ScratchpadFixture, AnUnreadableNoteIsSetAsideAtTheFirstSave) {
    // The file has to be there before open(), which finds it unreadable and starts with an empty
    // page. The old bytes are moved to a new name when the first save needs the place.
    dir.write(QStringLiteral("scratchpad.rtf"), "this is not rtf");
    open();
    EXPECT_TRUE(pad->fileDamaged());
    EXPECT_TRUE(text().isEmpty());
    type(&editor(), QStringLiteral("new"));
    pad->flush();
    EXPECT_EQ(rtf::plainText(*saved()), QStringLiteral("new"));
    QStringList kept = QDir(dir.path()).entryList({QStringLiteral("scratchpad-unreadable-*.rtf")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(dir.read(kept.first()), QByteArray("this is not rtf"));
}

TEST_F(ScratchpadFixture, AFailedSaveIsToldOnceUntilASaveWorks) {
    open();
    // A folder with the note's name makes each save fail. It is made after open(), so loading
    // isn't touched by it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("scratchpad.rtf"))); // a folder in the way
    for (const char* t : {"a", "b", "c"}) {
        type(&editor(), QString::fromLatin1(t));
        pad->flush();
    }
    // Three saves failed, but the user is told once.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Couldn't save the scratchpad")});
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("scratchpad.rtf")));
    type(&editor(), QStringLiteral("d"));
    pad->flush();
    // All four letters are there: failed saves lose nothing, because the document keeps the text
    // until a save works.
    EXPECT_EQ(rtf::plainText(*saved()), QStringLiteral("abcd"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("x")));
}

} // namespace

TEST_F(ScratchpadFixture, TheUnderlineCommandRemovesAnyKindOfUnderline) {
    const struct {
        QTextCharFormat::UnderlineStyle style;
        bool active;
    } cases[] = {
        {QTextCharFormat::NoUnderline, false},        {QTextCharFormat::SingleUnderline, true},
        {QTextCharFormat::DashUnderline, true},       {QTextCharFormat::DotLine, true},
        {QTextCharFormat::DashDotLine, true},         {QTextCharFormat::DashDotDotLine, true},
        {QTextCharFormat::WaveUnderline, true},       {QTextCharFormat::SpellCheckUnderline, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        QTextCharFormat format;
        format.setUnderlineStyle(c.style);
        // Any line at all counts as underlined, not just the single one the command itself sets.
        EXPECT_EQ(Scratchpad::isActive(Scratchpad::Style::underline, format), c.active);

        // Pasted rich text with that line; the command toggles it.
        open();
        type(&editor(), QStringLiteral("word"));
        select(0, 4);
        editor().textCursor().mergeCharFormat(format);
        // A line of any kind is removed by one call. Where there was none, the same call adds a
        // single underline.
        pad->apply(Scratchpad::Style::underline);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(formatAt(i).underlineStyle(),
                      c.active ? QTextCharFormat::NoUnderline : QTextCharFormat::SingleUnderline)
                << i;
    }
}

// "Add link" fades the format buttons out as the link row comes in from the
// leading edge, on springQuick, and "Cancel" plays it back; Escape swaps at once.
TEST_F(ScratchpadFixture, TheFormatBarAndTheLinkRowTakeTurnsWithTheMotion) {
    // The animations move on by the steps given to this driver, so the test decides which moment
    // it looks at.
    ManualAnimationDriver driver;
    open();
    page->show();
    driver.advance(0);
    QWidget* buttons = page->formatButton(QStringLiteral("bold"))->parentWidget();
    QWidget* row = page->linkField()->parentWidget();
    const QWidget* bar = buttons->parentWidget();
    const auto strip = [&](const QString& name) {
        // Saves the whole page as a picture, then a second one cut off just below the row, with
        // the height doubled from widget units to the image's pixels. The pictures are for looking
        // at; nothing compares them.
        motiontest::frame(*page, name);
        const QImage all(QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/motion/%1.png").arg(name));
        all.copy(0, 0, all.width(), 2 * (row->geometry().bottom() + 6))
            .save(QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/motion/%1-bar.png").arg(name));
    };
    ASSERT_EQ(bar, row->parentWidget());

    page->beginLink();
    // Visibility changes at once, while the two transitions are still drawing the change. Code
    // that asks which row is shown needn't wait for the motion.
    EXPECT_TRUE(row->isVisible());
    EXPECT_FALSE(buttons->isVisible());
    EXPECT_EQ(transitions::running(), 2) << "the buttons leave as the row arrives";
    QList<QVariantAnimation*> moving = motiontest::running(*page, springQuick());
    ASSERT_EQ(moving.size(), 2);
    // The last moment is one millisecond short of the full duration, so the animation hasn't
    // finished when its picture is taken.
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {60, "middle"}, {moving[0]->duration() - 1, "end"}}) {
        for (QVariantAnimation* a : moving)
            motionframes::at(a, ms);
        strip(QStringLiteral("scratchpad-link-open-") + QLatin1String(moment));
    }
    // The animations were held at set moments for the pictures and have to be let go before the
    // driver can carry them to their end.
    for (QVariantAnimation* a : moving)
        a->resume();
    // settleDuration() is in seconds and the driver takes milliseconds; the extra 20 make sure the
    // end is passed.
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_EQ(row->graphicsEffect(), nullptr) << "the row is drawn by itself again";

    page->endLink();
    EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(buttons->isVisible());
    EXPECT_EQ(transitions::running(), 2);
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_EQ(transitions::running(), 0);

    page->beginLink();
    // The opening motion is finished first, so a count of 0 after Escape can only mean that Escape
    // started none of its own.
    transitions::finishAll();
    key(page->linkField(), Qt::Key_Escape);
    EXPECT_FALSE(page->linkMode());
    EXPECT_TRUE(buttons->isVisible());
    EXPECT_EQ(transitions::running(), 0) << "Escape closes the row at once";
}
