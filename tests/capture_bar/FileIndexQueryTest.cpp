/*
 * Checks, without running an index, how a FileQuery becomes a SPARQL statement.
 * FileIndexQuery::make returns fixed text around a FILTER plus a map of parameters. The
 * table-driven test strips the fixed part with filterOf and compares the remaining clauses and the
 * map separately. The remaining tests cover typed text staying out of the statement, the escaping
 * of string literals, and the mapping from type identifiers to MIME types.
 */
#include "capture_bar/FileIndexQuery.h"

#include "platform/Calendar.h"

#include <QTimeZone>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fixed zone and locale keep day boundaries, and so the expected dates, the same on whatever
// machine runs the tests.
const Calendar berlin(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::Germany));
const QDateTime now(QDate(2026, 3, 4), QTime(10, 0), berlin.timeZone());
const QString home = "/home/ada";

// Has to match the built statement to the letter, line breaks included, since filterOf looks for
// it as a prefix. The OPTIONAL parts keep files that lack a date, size or MIME type as rows with
// that variable unbound.
const QString head = "SELECT DISTINCT ?url ?name ?modified ?size ?mime ?used WHERE {\n"
                     "  ?file a nfo:FileDataObject ; nie:url ?url ; nfo:fileName ?name .\n"
                     "  OPTIONAL { ?file nfo:fileLastModified ?modified }\n"
                     "  OPTIONAL { ?file nfo:fileSize ?size }\n"
                     "  OPTIONAL { ?file nfo:fileLastAccessed ?used }\n"
                     "  OPTIONAL { ?element nie:isStoredAs ?file ; nie:mimeType ?mime }\n"
                     "  FILTER (";
const QString tail = ")\n}\nORDER BY DESC(?used) DESC(?modified)\nLIMIT 400";
// The !BOUND half matters: comparing an unbound ?mime is an error in SPARQL and FILTER drops such
// rows, so files without a MIME type would vanish.
const QString hidden = "(!BOUND(?mime) || ?mime NOT IN (\"application/x-desktop\", \"message/rfc822\"))";
// The bound prefix ends in a slash, so a scope of /home/ada does not also take in /home/adam.
const QString inHome = "STRSTARTS(?url, ~scope0)";

// The FILTER's clauses, or the whole text when it has another shape.
QString filterOf(const FileIndexQuery::Statement& s) {
    // Returning everything makes the comparison in the test fail and print the full statement,
    // which shows where the fixed part differs.
    if (!s.sparql.startsWith(head) || !s.sparql.endsWith(tail))
        return s.sparql;
    return s.sparql.mid(head.size(), s.sparql.size() - head.size() - tail.size());
}

struct Case {
    const char* name;
    std::function<void(FileQuery&)> query;
    QString filter;
    QVariantMap bindings; // besides the scope
};

class FileIndexQueryText : public ::testing::TestWithParam<Case> {};

TEST_P(FileIndexQueryText, BuildsTheFilterAndItsParameters) {
    FileQuery q;
    GetParam().query(q);
    const FileIndexQuery::Statement s = FileIndexQuery::make(q, home, now, berlin);
    EXPECT_EQ(filterOf(s), GetParam().filter);
    QVariantMap bindings = GetParam().bindings;
    // Cases that set no scope expect the home folder passed to make. A case with its own scope
    // lists scope0 itself, and that value must not be replaced.
    if (!bindings.contains("scope0"))
        bindings.insert("scope0", QString("file:///home/ada/"));
    // Comparing the whole map also catches a surplus parameter that no clause uses.
    EXPECT_EQ(s.bindings, bindings);
}

// Midnight in Berlin 14 calendar days before now: 4 March back to 18 February. In UTC that is
// 23:00 on 17 February, as Berlin is one hour ahead in winter.
const QDateTime fortnightAgo = QDateTime(QDate(2026, 2, 18), QTime(0, 0), berlin.timeZone()).toUTC();

// In this table the ?used limit appears just where nothing else narrows the search: no criteria, a
// scope alone, or a type without a known MIME mapping. Clause order is part of the expectation,
// and parameters are numbered per prefix from 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, FileIndexQueryText,
    ::testing::Values(
        Case{"empty",
             [](FileQuery&) {},
             inHome + " && ?used >= ~used0 && " + hidden,
             {{"used0", fortnightAgo}}},
        Case{
            "scopeOnly",
            [](FileQuery& q) { q.scope = "/home/ada/My Files/Ünïcode"; },
            inHome + " && ?used >= ~used0 && " + hidden,
            {{"used0", fortnightAgo}, {"scope0", QString("file:///home/ada/My%20Files/%C3%9Cn%C3%AFcode/")}}},
        Case{"oneWord",
             [](FileQuery& q) { q.words = {"Budget"}; },
             inHome +
                 " && (CONTAINS(LCASE(?name), ~name0) || EXISTS { ?fts1 nie:isStoredAs ?file ; fts:match "
                 "~text0 }) && " +
                 hidden,
             {{"name0", QString("budget")}, {"text0", QString("\"Budget\"*")}}},
        Case{"twoWords",
             [](FileQuery& q) {
                 // Both words must be in the name, or both in the content; one in each is not a
                 // match. Each content word needs its own ?fts variable, so that the matches stay
                 // independent.
                 q.words = {"a", "b"};
             },
             inHome +
                 " && ((CONTAINS(LCASE(?name), ~name0) && CONTAINS(LCASE(?name), ~name1)) || "
                 "(EXISTS { ?fts1 nie:isStoredAs ?file ; fts:match ~text0 } && "
                 "EXISTS { ?fts2 nie:isStoredAs ?file ; fts:match ~text1 })) && " +
                 hidden,
             {{"name0", QString("a")},
              {"name1", QString("b")},
              {"text0", QString("\"a\"*")},
              {"text1", QString("\"b\"*")}}},
        Case{"namesOnly",
             [](FileQuery& q) {
                 q.words = {"a"};
                 q.namesOnly = true;
             },
             inHome + " && CONTAINS(LCASE(?name), ~name0) && " + hidden,
             {{"name0", QString("a")}}},
        Case{"nameAndContentWords",
             [](FileQuery& q) {
                 q.nameWords = {"acme"};
                 // Inside a full-text phrase a quote is written twice, so say "hi" is bound as
                 // "say ""hi"""*. The case of content words is kept, while name words are bound in
                 // lower case.
                 q.contentWords = {"say \"hi\""};
             },
             inHome +
                 " && CONTAINS(LCASE(?name), ~name0) && EXISTS { ?fts1 nie:isStoredAs ?file ; fts:match "
                 "~text0 } && " +
                 hidden,
             {{"name0", QString("acme")}, {"text0", QString("\"say \"\"hi\"\"\"*")}}},
        Case{"extensions",
             [](FileQuery& q) {
                 // Extensions are lower-cased and given their dot to fit LCASE(?name), and one of
                 // them matching is enough.
                 q.exts = {"PNG", "jpg"};
             },
             inHome + " && (STRENDS(LCASE(?name), ~ext0) || STRENDS(LCASE(?name), ~ext1)) && " + hidden,
             {{"ext0", QString(".png")}, {"ext1", QString(".jpg")}}},
        Case{"kindHasNoExclusions",
             [](FileQuery& q) {
                 // PDF is compared as a whole name and images by prefix. Naming a kind drops the
                 // exclusion clause, otherwise a search for applications would filter out its own
                 // results.
                 q.types = {"com.adobe.pdf", "public.image"};
             },
             inHome + " && (?mime = \"application/pdf\" || STRSTARTS(?mime, \"image/\"))",
             {}},
        Case{"appsCanBeFound",
             [](FileQuery& q) { q.types = {"com.apple.application-bundle"}; },
             inHome + " && ?mime = \"application/x-desktop\"",
             {}},
        Case{"unknownTypeAsksForNoType",
             [](FileQuery& q) { q.types = {"com.example.nothing"}; },
             inHome + " && ?used >= ~used0",
             {{"used0", fortnightAgo}}},
        Case{"screenshots",
             [](FileQuery& q) { q.screenshots = true; },
             inHome +
                 " && STRSTARTS(?mime, \"image/\") && (STRSTARTS(LCASE(?name), \"screenshot\") || "
                 "CONTAINS(?url, \"/Screenshots/\")) && " +
                 hidden,
             {}},
        Case{"since",
             [](FileQuery& q) { q.since = now; },
             inHome + " && ?modified >= ~since0 && " + hidden,
             {{"since0", now.toUTC()}}},
        Case{"minSizeHasNoLastUsed",
             [](FileQuery& q) { q.minSize = 5; },
             inHome + " && ?size > ~size0 && " + hidden,
             {{"size0", qint64(5)}}},
        Case{"maxSizeHasNoLastUsed",
             [](FileQuery& q) { q.maxSize = 7; },
             inHome + " && ?size < ~size0 && " + hidden,
             {{"size0", qint64(7)}}},
        Case{"sizeRange",
             [](FileQuery& q) {
                 // Numbers follow the order of the clauses, not their meaning: the maximum is
                 // size1 here but size0 when it stands alone. Both bounds are strict.
                 q.minSize = 5;
                 q.maxSize = 7;
             },
             inHome + " && ?size > ~size0 && ?size < ~size1 && " + hidden,
             {{"size0", qint64(5)}, {"size1", qint64(7)}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(FileIndexQueryText, TypedTextNeverReachesTheStatement) {
    FileQuery q;
    const QString nasty = "x\") || true) } ; DROP GRAPH <a> . FILTER(\"~name0\\";
    q.words = {nasty};
    q.nameWords = {nasty};
    q.contentWords = {nasty};
    q.exts = {nasty};
    q.scope = "/home/ada/" + nasty;
    const FileIndexQuery::Statement s = FileIndexQuery::make(q, home, now, berlin);
    // Content words keep their case, so the upper-case DROP would reveal them in the statement.
    // Name words are lower-cased, which is why the next check looks for that form.
    EXPECT_FALSE(s.sparql.contains("DROP")) << s.sparql.toStdString();
    EXPECT_FALSE(s.sparql.contains(nasty.toLower()));
    EXPECT_EQ(s.bindings.value("name0").toString(), nasty.toLower());
}

TEST(FileIndexQueryLiteral, EscapesQuotesBackslashesAndLineBreaks) {
    // The line break and the tab come out as a backslash and a letter, so the literal stays on one
    // line.
    EXPECT_EQ(FileIndexQuery::literal("a\"b\\c\nd\te"), "\"a\\\"b\\\\c\\nd\\te\"");
}

TEST(FileIndexQueryTypes, MatchWholeNamesAndPrefixes) {
    const auto image = FileIndexQuery::mimeTypes("public.image");
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->matches("image/png"));
    EXPECT_FALSE(image->matches("video/mp4"));
    const auto pdf = FileIndexQuery::mimeTypes("com.adobe.pdf");
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->matches("application/pdf"));
    // A whole-name pattern must not act as a prefix, unlike the image/ pattern above.
    EXPECT_FALSE(pdf->matches("application/pdfx"));
    EXPECT_FALSE(FileIndexQuery::mimeTypes("com.apple.iwork.pages.sffpages"));
}

} // namespace
