/*
 * Covers how typed text turns into a FileQuery: splitting into tokens, recognising kinds, dates,
 * sizes, folders and keywords, and keeping the rest as words. The parse table fills an expected
 * query per text and compares whole values; smaller tests then take the steps one at a time. Time
 * is passed in as a fixed moment in Berlin. Folder names depend on the environment, so tests that
 * need them create a TempHome first and keep it alive while they parse.
 */
#include "capture_bar/FileQuery.h"

#include "platform/Calendar.h"
#include "support/TempDir.h"

#include <QDir>
#include <QTimeZone>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Passed to each call that counts days, so the zone of the machine does not move the expected
// midnights.
const Calendar berlin(QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::Germany));

// Wall-clock time in Berlin. The offset comes from the zone, so dates on either side of a clock
// change are both right.
QDateTime at(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), berlin.timeZone());
}
QDateTime midnight(int y, int m, int d) {
    return at(y, m, d, 0, 0);
}

// A home folder of the test's own, with the XDG user folders inside it.
class TempHome {
public:
    // The old values are saved in the initializer list, before the body overwrites them. The
    // environment belongs to the whole process, so only one TempHome should be alive at a time.
    TempHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/.config").toUtf8());
        QDir(dir_.path()).mkpath(".config");
        // The desktop folder has a space in its name on purpose. No folder here is called desktop,
        // so finding it shows that the configured location was used and not a match by name.
        dir_.write(".config/user-dirs.dirs",
                   "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Desk top\"\n");
    }
    ~TempHome() {
        qputenv("HOME", oldHome_);
        qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    QString path() const { return dir_.path(); }
    // Creates missing parents too and returns the absolute path, which tests can compare directly
    // with a resolved folder.
    QString mkdir(const QString& relative) const {
        QDir(dir_.path()).mkpath(relative);
        return QDir(dir_.path()).filePath(relative);
    }

private:
    TempDir dir_;
    QByteArray oldHome_;
    QByteArray oldConfig_;
};

struct ParseCase {
    const char* text;
    std::function<void(FileQuery&)> expect; // fills the expected query
};

const QDateTime now = at(2026, 3, 4, 10, 0); // a Wednesday

class FileQueryParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FileQueryParse, ReadsTheText) {
    TempHome home;
    // Created before parsing, since a path to a folder that does not exist resolves to nothing.
    home.mkdir("Downloads");
    home.mkdir("Desk top");
    // Starts from the defaults, so a field that a case does not mention must also be untouched by
    // the parser.
    FileQuery expected;
    GetParam().expect(expected);
    // Folder paths in the table are relative to home.
    if (expected.scope)
        expected.scope = QDir(home.path()).filePath(*expected.scope);
    EXPECT_EQ(FileQuery::parse(QString::fromUtf8(GetParam().text), now, berlin), expected);
}

const QStringList pdf{"com.adobe.pdf"};
const QStringList image{"public.image"};

// Text that looks like a filter but cannot be read as one stays as words: kind:foo, modified:soon,
// sizes that are not finite or too large, and "over" without a size. Folders differ: an in: that
// names no known folder adds neither a word nor a scope, and it also clears the scope of an
// earlier in:. Small words such as "the" and "of" are dropped.
INSTANTIATE_TEST_SUITE_P(
    Examples, FileQueryParse,
    ::testing::Values(
        ParseCase{"pdfs from last week in downloads",
                  [](FileQuery& q) {
                      q.types = pdf;
                      q.kindLabels = {"PDFs"};
                      // Last week means seven calendar days back from today's midnight, 4 March to
                      // 25 February, not the previous Monday to Sunday. The label follows the
                      // period and not the wording, so "recently" gives the same pair.
                      q.since = midnight(2026, 2, 25);
                      q.sinceLabel = "Past week";
                      q.scope = "Downloads";
                  }},
        ParseCase{"screenshots yesterday",
                  [](FileQuery& q) {
                      // Screenshots have a flag of their own and leave types empty, unlike the
                      // other kinds in this table.
                      q.screenshots = true;
                      q.kindLabels = {"Screenshots"};
                      q.since = midnight(2026, 3, 3);
                      q.sinceLabel = "Since yesterday";
                  }},
        ParseCase{"larger than 50 mb", [](FileQuery& q) { q.minSize = 50'000'000; }},
        ParseCase{"bigger 1.5gb", [](FileQuery& q) { q.minSize = 1'500'000'000; }},
        ParseCase{"under 2gb", [](FileQuery& q) { q.maxSize = 2'000'000'000; }},
        ParseCase{"\"quarterly report\"", [](FileQuery& q) { q.contentWords = {"quarterly", "report"}; }},
        ParseCase{"\"name:my file\"", [](FileQuery& q) { q.nameWords = {"my", "file"}; }},
        ParseCase{"\u201CQuarterly\u201D notes", [](FileQuery& q) {
                      // Curly quotes work like straight ones. Quoted words go to the content and
                      // keep their case, while the word outside the quotes stays an ordinary one.
                      q.contentWords = {"Quarterly"};
                      q.words = {"notes"};
                  }},
        ParseCase{"\"unclosed quote runs on", [](FileQuery& q) { q.contentWords = {"unclosed", "quote", "runs", "on"}; }},
        ParseCase{"invoice named acme", [](FileQuery& q) {
                      // "named" sends the word after it to the name filter and is itself dropped;
                      // "containing" does the same for content.
                      q.words = {"invoice"};
                      q.nameWords = {"acme"};
                  }},
        ParseCase{"notes containing budget", [](FileQuery& q) {
                      q.words = {"notes"};
                      q.contentWords = {"budget"};
                  }},
        ParseCase{"with budget inside", [](FileQuery& q) { q.contentWords = {"budget"}; }},
        ParseCase{"3 days ago", [](FileQuery& q) {
                      // "3 days ago" gives a start and no end, so it reads the same as "past 3
                      // days": everything since midnight on 1 March.
                      q.since = midnight(2026, 3, 1);
                      q.sinceLabel = "Past 3d";
                  }},
        ParseCase{"past 3 days", [](FileQuery& q) {
                      q.since = midnight(2026, 3, 1);
                      q.sinceLabel = "Past 3d";
                  }},
        ParseCase{"recently", [](FileQuery& q) {
                      q.since = midnight(2026, 2, 25);
                      q.sinceLabel = "Past week";
                  }},
        ParseCase{"this month", [](FileQuery& q) {
                      // A month back by the calendar, 4 March to 4 February, and not to the first
                      // of the month.
                      q.since = midnight(2026, 2, 4);
                      q.sinceLabel = "Past month";
                  }},
        ParseCase{"files", [](FileQuery& q) { q.words = {"files"}; }},
        ParseCase{"report files", [](FileQuery& q) { q.words = {"report"}; }},
        ParseCase{"downloads", [](FileQuery& q) { q.words = {"downloads"}; }},
        ParseCase{"report downloads", [](FileQuery& q) {
                      // A bare folder name at the end becomes the scope only when something
                      // precedes it; "downloads" alone stays a search word.
                      q.words = {"report"};
                      q.scope = "Downloads";
                  }},
        ParseCase{"on the desktop", [](FileQuery& q) { q.scope = "Desk top"; }},
        ParseCase{"in my dl folder", [](FileQuery& q) { q.scope = "Downloads"; }},
        ParseCase{".psd", [](FileQuery& q) { q.exts = {"psd"}; }},
        ParseCase{"psd", [](FileQuery& q) { q.exts = {"psd"}; }},
        ParseCase{"PSDs", [](FileQuery& q) { q.exts = {"psd"}; }},
        ParseCase{".tar.gz", [](FileQuery& q) { q.words = {".tar.gz"}; }},
        ParseCase{"ext:.PNG,,jpg", [](FileQuery& q) { q.exts = {"png", "jpg"}; }},
        ParseCase{"ext:..,.png.", [](FileQuery& q) { q.exts = {"png"}; }},
        ParseCase{"type:pdf", [](FileQuery& q) {
                      // A known kind gives a type and a label. type:py has no such kind and ends
                      // up as an extension instead.
                      q.types = pdf;
                      q.kindLabels = {"PDFs"};
                  }},
        ParseCase{"type:py", [](FileQuery& q) { q.exts = {"py"}; }},
        ParseCase{"kind:foo", [](FileQuery& q) { q.words = {"kind:foo"}; }},
        ParseCase{"in:", [](FileQuery&) {}},
        ParseCase{"in:nowhere-at-all", [](FileQuery&) {}},
        ParseCase{"in:downloads in:nowhere-at-all", [](FileQuery&) {}},
        ParseCase{"screenshot screenshots", [](FileQuery& q) {
                      // Each mention adds a label here, so two mentions give two.
                      q.screenshots = true;
                      q.kindLabels = {"Screenshots", "Screenshots"};
                  }},
        ParseCase{"images photos", [](FileQuery& q) {
                      // Both words mean the same type, which is listed twice, but the label
                      // appears once. The comparison is exact, so removing duplicates from types
                      // would change this result.
                      q.types = {"public.image", "public.image"};
                      q.kindLabels = {"Images"};
                  }},
        ParseCase{"pictures of cats", [](FileQuery& q) {
                      q.types = image;
                      q.kindLabels = {"Images"};
                      q.words = {"cats"};
                  }},
        ParseCase{"name:Budget has:Q3 >1k <2k", [](FileQuery& q) {
                      // Values after name: and has: are lower-cased, unlike quoted words. Sizes
                      // use decimal units, so 1k is 1000 bytes.
                      q.nameWords = {"budget"};
                      q.contentWords = {"q3"};
                      q.minSize = 1000;
                      q.maxSize = 2000;
                  }},
        ParseCase{"modified:12h", [](FileQuery& q) {
                      // Hours count back from the moment itself and not from midnight: 10:00 less
                      // 12 hours is 22:00 the day before.
                      q.since = at(2026, 3, 3, 22, 0);
                      q.sinceLabel = "Past 12h";
                  }},
        ParseCase{"modified:soon", [](FileQuery& q) { q.words = {"modified:soon"}; }},
        ParseCase{"over the rainbow", [](FileQuery& q) { q.words = {"over", "rainbow"}; }},
        ParseCase{">1e30gb <inf <nanmb", [](FileQuery& q) { q.words = {">1e30gb", "<inf", "<nanmb"}; }},
        ParseCase{"larger than 1e30 gb", [](FileQuery& q) { q.words = {"larger", "than", "1e30", "gb"}; }}));

TEST(FileQueryTokenize, QuotesMakePhrasesUnlessTheyHoldAColon) {
    using T = FileQuery::Token;
    // The flag marks a phrase. Quotes inside a word join it, so d"e" becomes de and counts as a
    // phrase. A colon clears the flag, which lets a quoted "name:my file" still be read as a
    // keyword with a value. Empty quotes yield no token.
    EXPECT_EQ(FileQuery::tokenize("a  \"b c\" d\"e\" \"x:y\""),
              (QList<T>{{"a", false}, {"b c", true}, {"de", true}, {"x:y", false}}));
    EXPECT_EQ(FileQuery::tokenize("\"\" \t "), QList<T>{});
}

TEST(FileQueryImplied, OnlyPhrasesThatReadAsAFileSearch) {
    TempHome home;
    home.mkdir("Downloads");
    struct Case {
        const char* text;
        bool file;
    };
    // Plain words alone are not enough, nor is a date beside ordinary words, as in "call mom
    // yesterday". A kind, an extension or a folder tips the balance, and so does "files" together
    // with a date. Too many other words undo it: "big budget report pdfs" names a kind and is
    // still refused.
    for (const Case& c : {Case{"pdfs", true}, Case{"psd", true}, Case{"report", false},
                          Case{"budget meeting notes march", false}, Case{"files from yesterday", true},
                          Case{"files", false}, Case{"report in downloads", true},
                          Case{"big budget report pdfs", false}, Case{"call mom yesterday", false}}) {
        EXPECT_EQ(FileQuery::implied(c.text, now, berlin).has_value(), c.file) << c.text;
    }
}

TEST(FileQueryFlags, FiltersAndTerms) {
    FileQuery q;
    EXPECT_FALSE(q.hasFilters());
    EXPECT_TRUE(q.hasNoTerms());
    EXPECT_EQ(q.firstTerm(), std::nullopt);
    q.kindLabels = {"Images"};
    q.sinceLabel = "Today";
    EXPECT_FALSE(q.hasFilters()) << "labels alone filter nothing";
    q.words = {"b"};
    q.nameWords = {"a"};
    // Name words come before general words, whatever order they were set in.
    EXPECT_EQ(q.firstTerm(), "a");
    // Each function sets a single field on a fresh query, so every one of them must count by
    // itself. A size of 0 counts as well: what matters is that a value is present, not that it is
    // above zero.
    for (const auto& set : std::initializer_list<std::function<void(FileQuery&)>>{
             [](FileQuery& f) { f.exts = {"x"}; }, [](FileQuery& f) { f.types = {"x"}; },
             [](FileQuery& f) { f.screenshots = true; }, [](FileQuery& f) { f.scope = "/"; },
             [](FileQuery& f) { f.since = now; }, [](FileQuery& f) { f.minSize = 0; },
             [](FileQuery& f) { f.maxSize = 0; }}) {
        FileQuery f;
        set(f);
        EXPECT_TRUE(f.hasFilters());
    }
}

struct DateCase {
    const char* word;
    QDateTime now;
    // Empty when the word must be refused; the label is then not compared.
    std::optional<QDateTime> date;
    const char* label;
};

TEST(FileQueryRelativeDate, CountsCalendarUnitsFromTheStartOfToday) {
    // Hours are taken from the given time; the other units step whole calendar days from midnight.
    // Hence 1d at 15:30 starts at 00:00 on 3 March, while 12h starts at 03:30 on the same day as
    // now. The clocks go forward on 29 March 2026, a day of 23 hours: taking 24 hours off midnight
    // on the 30th would land at 23:00 on the 28th. "m" means months, zero and negative counts are
    // refused, and huge counts give nothing instead of a wrapped date.
    const std::initializer_list<DateCase> cases{
        {"today", at(2026, 3, 4, 10, 0), midnight(2026, 3, 4), "Today"},
        {"yesterday", at(2026, 3, 4, 10, 0), midnight(2026, 3, 3), "Since yesterday"},
        {"week", at(2026, 3, 4, 10, 0), midnight(2026, 2, 25), "Past week"},
        {"12h", at(2026, 3, 4, 15, 30), at(2026, 3, 4, 3, 30), "Past 12h"},
        {"1d", at(2026, 3, 4, 15, 30), midnight(2026, 3, 3), "Past 1d"},
        {"2w", at(2026, 3, 4, 15, 30), midnight(2026, 2, 18), "Past 2w"},
        {"6m", at(2026, 3, 4, 15, 30), midnight(2025, 9, 4), "Past 6mo"},
        {"1y", at(2026, 3, 4, 15, 30), midnight(2025, 3, 4), "Past 1y"},
        // Just after midnight "today" is the new day; just before, the old one.
        {"today", at(2026, 3, 4, 0, 1), midnight(2026, 3, 4), "Today"},
        {"today", at(2026, 3, 3, 23, 59), midnight(2026, 3, 3), "Today"},
        {"2h", at(2026, 3, 4, 0, 30), at(2026, 3, 3, 22, 30), "Past 2h"},
        // Month ends keep to the shorter month instead of wrapping.
        {"month", at(2026, 3, 31, 9, 0), midnight(2026, 2, 28), "Past month"},
        {"1m", at(2024, 3, 31, 9, 0), midnight(2024, 2, 29), "Past 1mo"},
        {"1y", at(2024, 2, 29, 9, 0), midnight(2023, 2, 28), "Past 1y"},
        // Across the spring change of clocks the day still starts at midnight.
        {"1d", at(2026, 3, 30, 12, 0), midnight(2026, 3, 29), "Past 1d"},
        {"0d", now, std::nullopt, ""},
        {"-3d", now, std::nullopt, ""},
        {"d", now, std::nullopt, ""},
        {"3x", now, std::nullopt, ""},
        {"3mo", now, std::nullopt, ""},
        {"", now, std::nullopt, ""},
        {"99999999999d", now, std::nullopt, ""},
        {"2147483647y", now, std::nullopt, ""},
    };
    for (const DateCase& c : cases) {
        const auto got = FileQuery::relativeDate(c.word, c.now, berlin);
        if (!c.date) {
            EXPECT_EQ(got, std::nullopt) << c.word;
            continue;
        }
        // Fatal, because the checks below read through the optional.
        ASSERT_TRUE(got) << c.word;
        EXPECT_EQ(got->date, *c.date) << c.word << " at " << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(got->label, c.label) << c.word;
    }
}

TEST(FileQueryByteCount, ReadsUnitsAndRefusesWhatDoesNotFit) {
    struct Case {
        const char* text;
        std::optional<qint64> bytes;
    };
    // Units are decimal and required, so a bare 5 is refused. Fractions of a byte are cut off, not
    // rounded: 1.9999b gives 1. Negative sizes are read as they stand. 9223372036854775808 is 2 to
    // the power 63, one more than a qint64 can hold, and 9.3e18 lies beyond it too, so both must
    // be refused before the conversion, where they would overflow. Infinity and NaN parse as
    // numbers but have no byte count.
    for (const Case& c : {Case{"5mb", 5'000'000},
                          Case{"1.5gb", 1'500'000'000},
                          Case{"500k", 500'000},
                          Case{"12b", 12},
                          Case{"5b", 5},
                          Case{"2.5m", 2'500'000},
                          Case{".5kb", 500},
                          Case{"1.9999b", 1},
                          Case{"-2kb", -2000},
                          Case{"9223372036b", 9'223'372'036},
                          Case{"5", std::nullopt},
                          Case{"mb", std::nullopt},
                          Case{"5xb", std::nullopt},
                          Case{"1e30gb", std::nullopt},
                          Case{"infgb", std::nullopt},
                          Case{"infb", std::nullopt},
                          Case{"nanmb", std::nullopt},
                          Case{"-infk", std::nullopt},
                          Case{"9223372036854775808b", std::nullopt},
                          Case{"9.3e18b", std::nullopt},
                          Case{"-9.3e18b", std::nullopt},
                          Case{" 5mb", std::nullopt}}) {
        EXPECT_EQ(FileQuery::byteCount(c.text), c.bytes) << c.text;
    }
}

TEST(FileQueryResolveFolder, AliasesPathsAndTwoLevelsBelowHome) {
    TempHome home;
    const QString downloads = home.mkdir("Downloads");
    const QString app = home.mkdir("Projects/app");
    const QString website = home.mkdir("Code/Website");
    // Nested is on the third level below home, one deeper than the search by name goes, while
    // Website on the second is found. The folders created after it sit on the second level, so
    // depth cannot be why they are missed.
    home.mkdir("Code/Deep/Nested");
    home.mkdir("Library/Secret");
    home.mkdir("node_modules/Hidden");
    home.mkdir(".dot/Quiet");

    EXPECT_EQ(FileQuery::resolveFolder("Downloads"), downloads);
    // The short alias leads to the same folder as its full name, and upper or lower case makes no
    // difference.
    EXPECT_EQ(FileQuery::resolveFolder("DL"), downloads);
    EXPECT_EQ(FileQuery::resolveFolder("downloads"), downloads);
    EXPECT_EQ(FileQuery::resolveFolder("home"), home.path());
    EXPECT_EQ(FileQuery::resolveFolder("~"), home.path());
    EXPECT_EQ(FileQuery::resolveFolder("~/Projects/app"), app);
    // Absolute paths and those starting with ~ are taken as written instead of searched for by
    // name, but the folder has to exist, as the last two checks show.
    EXPECT_EQ(FileQuery::resolveFolder("/tmp"), "/tmp");
    EXPECT_EQ(FileQuery::resolveFolder("website"), website);
    EXPECT_EQ(FileQuery::resolveFolder("nested"), std::nullopt) << "three levels down";
    EXPECT_EQ(FileQuery::resolveFolder("secret"), std::nullopt) << "inside Library";
    EXPECT_EQ(FileQuery::resolveFolder("hidden"), std::nullopt) << "inside node_modules";
    EXPECT_EQ(FileQuery::resolveFolder("quiet"), std::nullopt) << "inside a hidden folder";
    EXPECT_EQ(FileQuery::resolveFolder("~/Projects/none"), std::nullopt);
    EXPECT_EQ(FileQuery::resolveFolder("/no/such/folder"), std::nullopt);
}

} // namespace
