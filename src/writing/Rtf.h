#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <ostream>

// The note as RTF keeps it: runs of text with one format each; "\n" ends a
// paragraph. Headings are bold runs at the heading size and bullets the
// "• " text at a paragraph's start, so runs carry all the editor makes.
namespace rtf {

struct Run {
    QString text;
    double size = 13; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor color; // invalid: the reader's default
    QString link;
    bool operator==(const Run&) const = default;
    bool sameFormat(const Run& other) const;
};

using Text = QList<Run>;

// For test failures: the run's text and format.
void PrintTo(const Run& run, std::ostream* out);

// Adjacent runs of one format joined, empty runs dropped.
Text normalized(const Text& text);
QString plainText(const Text& text);

// An RTF document of the runs, readable by other editors: ASCII only, every
// other character as a \u escape (outside the BMP as its two halves).
QByteArray write(const Text& text);

// Reads an RTF document: the formats above, the text of everything else
// (unknown control words and destinations skipped, \uN and \'hh escapes in
// the document's and fonts' code pages). Groups nested deeper than
// `maxDepth` are skipped whole. None when the bytes are not RTF at all.
inline constexpr int maxDepth = 64;
std::optional<Text> read(const QByteArray& bytes);

} // namespace rtf
