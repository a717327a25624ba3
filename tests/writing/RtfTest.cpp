/*
 * Checks the RTF reader and writer from three sides. Text such as the editor makes must survive
 * being written, read and shown in a document; a note from pandoc must keep its words and known
 * formats; and RTF with unknown, odd or broken parts must still yield its text. A Text is a list
 * of runs, each with one format, compared run by run in the round trips and through plainText()
 * where formats don't matter. Input that doesn't begin as RTF has to give no value at all, which
 * differs from an empty note.
 */
#include "writing/Rtf.h"
#include "writing/Scratchpad.h"

#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using rtf::Run;
using rtf::Text;

// Even an unstyled run carries a definite colour; the other fields keep the defaults of Run.
Run run(const QString& text) {
    Run r;
    r.text = text;
    r.color = QColor(230, 230, 230);
    return r;
}

// Starts from run() so that a case names only the fields in which it differs.
Run styled(const QString& text, const std::function<void(Run&)>& change) {
    Run r = run(text);
    change(r);
    return r;
}

struct RoundTrip {
    const char* name;
    Text text;
};

class RtfRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// What the editor makes comes back exactly, through the file and through the
// document the editor shows.
TEST_P(RtfRoundTrip, ReadsBackWhatItWrote) {
    // The comparison is exact, down to where one run ends and the next begins, so the expected
    // text is first brought into the normalised form that read() and textOf() have to give.
    const Text text = rtf::normalized(GetParam().text);
    const QByteArray bytes = rtf::write(text);
    // Characters beyond ASCII must have been written as escapes. The cast is needed because char
    // may be signed: a byte of 0x80 or more would then be negative and pass the check.
    for (const char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "RTF is 7-bit";
    const std::optional<Text> read = rtf::read(bytes);
    ASSERT_TRUE(read) << bytes.constData();
    EXPECT_EQ(*read, text) << bytes.constData();

    QTextDocument document;
    // This leg starts from what was read, so a failure here alone points to the document
    // conversion and not to the RTF code.
    Scratchpad::setText(document, *read);
    EXPECT_EQ(Scratchpad::textOf(document), text) << bytes.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfRoundTrip,
    ::testing::Values(
        RoundTrip{"plain", {run("Buy milk")}}, RoundTrip{"paragraphs", {run("one\ntwo\n\nfour\n")}},
        RoundTrip{"every_style",
                  {styled("bold ", [](Run& r) { r.bold = true; }),
                   styled("italic ", [](Run& r) { r.italic = true; }),
                   styled("under ", [](Run& r) { r.underline = true; }),
                   styled("struck ", [](Run& r) { r.strike = true; }),
                   styled("all", [](Run& r) { r.bold = r.italic = r.underline = r.strike = true; })}},
        RoundTrip{"heading_then_body",
                  {styled("Plans\n",
                          [](Run& r) {
                              // The line break is part of the heading's run, so the paragraph end
                              // has to keep the heading's format too.
                              r.size = 17;
                              r.bold = true;
                          }),
                   run("text")}},
        RoundTrip{"bullets", {run(u8"\u2022 first\n\u2022 second")}},
        RoundTrip{"colours",
                  {styled("red", [](Run& r) { r.color = QColor(255, 0, 0); }), run(" grey "),
                   styled("teal", [](Run& r) { r.color = QColor(0x63, 0xE6, 0xBE); })}},
        RoundTrip{
            "link_inside_text",
            {run("see "),
             styled("the guide", [](Run& r) { r.link = QStringLiteral("https://example.org/a?b=1&c=2"); }),
             run(" now")}},
        RoundTrip{"link_across_formats",
                  {styled("bold ",
                          [](Run& r) {
                              // One address runs across two formats and is followed directly by
                              // another address: a link must neither break where bold ends nor
                              // swallow its neighbour.
                              r.link = QStringLiteral("mailto:a@b.c");
                              r.bold = true;
                          }),
                   styled("plain", [](Run& r) { r.link = QStringLiteral("mailto:a@b.c"); }),
                   styled("next", [](Run& r) { r.link = QStringLiteral("https://other.example"); })}},
        RoundTrip{"nested_styles_in_a_heading",
                  {styled("Big ",
                          [](Run& r) {
                              r.size = 17;
                              r.bold = true;
                          }),
                   styled("and slanted",
                          [](Run& r) {
                              r.size = 17;
                              r.bold = true;
                              r.italic = true;
                          })}},
        RoundTrip{"unicode_outside_the_bmp",
                  {run(QString::fromUtf8("party \xF0\x9F\x8E\x89 and \xF0\x9D\x84\x9E clef"))}},
        RoundTrip{"accents_and_cjk",
                  {run(QString::fromUtf8("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC"))}},
        RoundTrip{"rtf_specials", {run("braces {x} and \\back\\slash\tand a tab")}}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// The note written by another program keeps its text and the formats the
// editor knows; the rest (paragraph spacing, indents, list tabs) goes.
TEST(RtfReader, ReadsANoteWrittenByPandoc) {
    QFile f(QStringLiteral(TALLYO_TEST_DATA_DIR "/writing/fixtures/note-from-pandoc.rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::optional<Text> text = rtf::read(f.readAll());
    ASSERT_TRUE(text);
    // List indents are lost, but the bullet and the tab after it stay as ordinary characters.
    EXPECT_EQ(rtf::plainText(*text),
              QString::fromUtf8("Plans for the week\n"
                                "Some bold words, some italic ones and a struck line.\n"
                                "\xE2\x80\xA2\tfirst item\n"
                                "\xE2\x80\xA2\tsecond item with caf\xC3\xA9\n"
                                "Read the guide later. Emoji \xF0\x9F\x8E\x89 and na\xC3\xAFve "
                                "\xE2\x80\x9Cquotes\xE2\x80\x9D.\n"));
    // Gives the first run holding the piece, so a piece must lie inside one format. ASSERT can't
    // be used in a lambda that returns a value, hence the added failure and the blank run on a
    // miss.
    auto find = [&](const QString& piece) -> rtf::Run {
        for (const rtf::Run& r : *text)
            if (r.text.contains(piece))
                return r;
        ADD_FAILURE() << piece.toStdString();
        return {};
    };
    const rtf::Run heading = find(QStringLiteral("Plans"));
    EXPECT_TRUE(heading.bold);
    // The size comes from the file as it is and isn't drawn to the 17 of the editor's own
    // headings.
    EXPECT_EQ(heading.size, 18);
    EXPECT_TRUE(find(QStringLiteral("bold words")).bold);
    EXPECT_FALSE(find(QStringLiteral("Some")).bold);
    EXPECT_TRUE(find(QStringLiteral("italic ones")).italic);
    EXPECT_TRUE(find(QStringLiteral("struck")).strike);
    const rtf::Run link = find(QStringLiteral("the guide"));
    EXPECT_EQ(link.link, QStringLiteral("https://example.org/guide?a=1"));
    EXPECT_TRUE(link.underline);
    // The link must end with its words and not run on into the text after them.
    EXPECT_TRUE(find(QStringLiteral(" later")).link.isEmpty());
}

struct Tolerated {
    const char* name;
    QByteArray rtf;
    QString text;
};

class RtfTolerance : public ::testing::TestWithParam<Tolerated> {};

TEST_P(RtfTolerance, KeepsTheText) {
    const std::optional<Text> text = rtf::read(GetParam().rtf);
    ASSERT_TRUE(text);
    EXPECT_EQ(rtf::plainText(*text), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfTolerance,
    ::testing::Values(
        Tolerated{"unknown_words_and_groups", "{\\rtf1\\ansi\\frobnicate12 a{\\zork b}{\\*\\secret hidden}c}",
                  "abc"},
        Tolerated{
            "skipped_destinations",
            "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\pict\\pngblip 89504e47}x}",
            "x"},
        Tolerated{"ansi_escapes_in_1252", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'93q\\'94}",
                  QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D")},
        Tolerated{"code_page_of_the_document", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}",
                  QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8")},
        Tolerated{"code_page_of_the_font",
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}\\f1 \\'e1\\f0 \\'e1}",
                  QString::fromUtf8("\xCE\xB1\xC3\xA1")},
        Tolerated{"unicode_with_fallbacks", "{\\rtf1\\uc2 \\u8364\\'80\\'80x\\uc0\\u-3913 y}",
                  QString::fromUtf8("\xE2\x82\xAC"
                                    "x\xEF\x82\xB7y")},
        Tolerated{"lone_surrogate_replaced", "{\\rtf1 a\\u-10179?b}",
                  QString::fromUtf8("a\xEF\xBF\xBD"
                                    "b")},
        Tolerated{"binary_data_skipped", "{\\rtf1 a\\bin4 {}\\}}b", "a"},
        Tolerated{"unbalanced_groups", "{\\rtf1 a{b}}}c", "ab"},
        Tolerated{"missing_close", "{\\rtf1 open {\\b bold", "open bold"},
        Tolerated{"symbols", "{\\rtf1 a\\~b\\-c\\_d\\{\\}\\\\\\emdash\\endash\\bullet}",
                  QString::fromUtf8("a\xC2\xA0"
                                    "bc\xE2\x80\x91"
                                    "d{}\\\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2")},
        Tolerated{"too_deep_groups_skipped",
                  QByteArray("{\\rtf1 top") + QByteArray(200, '{') + "deep" + QByteArray(200, '}') + " end}",
                  "top end"}),
    [](const ::testing::TestParamInfo<Tolerated>& info) { return std::string(info.param.name); });

TEST(RtfReader, RefusesWhatIsNotRtf) {
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("plain words"), QByteArray("{\\rtx1 x}"), QByteArray("\x89PNG\r\n\x1a\n")})
        EXPECT_FALSE(rtf::read(bytes)) << bytes.constData();
    // White space before the opening brace is allowed, though one wrong letter in the header is
    // not.
    EXPECT_TRUE(rtf::read("  \n{\\rtf1 ok}"));
}

} // namespace
