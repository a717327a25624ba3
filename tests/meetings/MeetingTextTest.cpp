/*
 * Checks the text rules of MeetingText with fixed inputs and exact outputs, needing no event loop,
 * store or speech engine. The live-line tests feed results into a Meeting one after another and
 * read back its lines, so each call depends on what the earlier ones left there. The other groups
 * cover the word hints and vocabulary, the lines sent to and read back from proofreading, and the
 * cutting of a transcript into parts. Limits are tested on both sides of their edge, so a change
 * to a constant shows up here first.
 */
#include "meetings/MeetingText.h"
#include "model/JorvTask.h"
#include "model/TaskCategory.h"

#include <gtest/gtest.h>

namespace {

TranscriptLine line(Speaker s, double start, double end, const QString& text) {
    return {QUuid::createUuid(), s, start, end, text, std::nullopt};
}

// Puts speaker and text of each line into one string, so a single comparison checks the order, the
// speaker and whether results were merged.
QStringList texts(const Meeting& m) {
    QStringList out;
    for (const auto& l : m.lines)
        out << speakerLabel(l.speaker) + ":" + l.text;
    return out;
}

} // namespace

TEST(LiveLines, EchoRules) {
    struct Case {
        const char* why;
        QString result;
        double start;
        bool dropped;
    };
    // The first two rows have the same words and differ only in time. Four of the five words in
    // the result also stand in the earlier line, which is 0.8 and above the 0.6 limit, so starting
    // at 12 against 10 it is dropped. At 17 it is too far away to be an echo and stays.
    const QList<Case> cases{
        {"4 of 5 words, 2 s apart", "see you on monday then", 12, true},
        {"7 s apart", "see you on monday then", 17, false},
        {"3 of 5 words is not more than 0.6", "see you at noon then", 12, false},
        {"punctuation only", "?!", 10, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh meeting, so a result that was kept cannot become the line the
        // next case is compared with.
        Meeting m;
        m.lines = {line(Speaker::them, 10, 11, "see you on monday")};
        // add returns false when it drops the result, hence the negation in the check below.
        const bool kept = MeetingText::add(m, Speaker::you, c.result, {}, c.start, c.start + 1, 0);
        EXPECT_EQ(!kept, c.dropped) << c.why;
    }
    Meeting m;
    m.lines = {line(Speaker::them, 10, 11, "see you on monday")};
    EXPECT_TRUE(MeetingText::add(m, Speaker::them, "see you on monday then", {}, 12, 13, 0))
        << "only the microphone side is tested for echoes";
}

TEST(LiveLines, MergeGapLengthAndOrder) {
    Meeting m;
    MeetingText::add(m, Speaker::you, "one", {}, 0, 2, 0);
    // The gap runs from the end of the last line to the start of the new result: 3.0 - 2 is 1.0,
    // so the texts are joined with a space and the line's end moves to 4. The next result starts
    // at 5.5, which is 1.5 after that new end and no longer merges.
    MeetingText::add(m, Speaker::you, "two", {}, 3.0, 4, 0);
    EXPECT_EQ(texts(m), QStringList{"You:one two"}) << "a gap under 1.5 s extends the line";
    EXPECT_EQ(m.lines[0].end, 4);
    MeetingText::add(m, Speaker::you, "three", {}, 5.5, 6, 0);
    EXPECT_EQ(m.lines.size(), 2) << "a gap of exactly 1.5 s makes a new line";

    Meeting longLine;
    MeetingText::add(longLine, Speaker::you, QString(320, u'a'), {}, 0, 1, 0);
    MeetingText::add(longLine, Speaker::you, "b", {}, 1, 2, 0);
    EXPECT_EQ(longLine.lines.size(), 2) << "a 320-character line takes no more";
    Meeting shorter;
    // The limit looks at the line before the merge, not at the outcome. With 319 characters it
    // still accepts "b" and grows to 321, counting the space, so a line may end up longer than
    // 320.
    MeetingText::add(shorter, Speaker::you, QString(319, u'a'), {}, 0, 1, 0);
    MeetingText::add(shorter, Speaker::you, "b", {}, 1, 2, 0);
    EXPECT_EQ(shorter.lines.size(), 1);

    Meeting late;
    MeetingText::add(late, Speaker::you, "mine", {}, 10, 12, 0);
    MeetingText::add(late, Speaker::them, "theirs", {}, 8, 9, 0);
    EXPECT_EQ(texts(late), (QStringList{"Them:theirs", "You:mine"})) << "placed by start, not merged";
    // The last line is also from this speaker, and 7 - 12 gives a negative gap that would pass a
    // plain "under 1.5" test. The separate rule about the start is what keeps this result out of
    // "mine".
    MeetingText::add(late, Speaker::you, "again", {}, 7, 13, 0);
    EXPECT_EQ(texts(late), (QStringList{"You:again", "Them:theirs", "You:mine"}))
        << "a result starting before the last line never extends it";
}

TEST(LiveLines, TimesThatMakeNoSense) {
    Meeting m;
    // Every ordered comparison with NaN is false, so a bad start has to be looked for explicitly.
    // It is replaced first, and the end of 3 is then compared with the new start of 42.
    MeetingText::add(m, Speaker::them, "x", {}, std::nan(""), 3, 42);
    EXPECT_EQ(m.lines[0].start, 42) << "an unknown start is the time elapsed";
    EXPECT_EQ(m.lines[0].end, 42) << "an end before the start is the start";
}

TEST(LiveLines, HintsFromAlternatives) {
    // A hint names the word in the text first and the alternative's word second. Repeated
    // alternatives give the same hint once, and an alternative that differs in too many words is
    // taken as another sentence and gives none.
    EXPECT_EQ(MeetingText::hints("meet at the bank", {"meet at the bang"}), QStringList{"bank / bang"});
    EXPECT_EQ(MeetingText::hints("meet at the bank", {"meet at the bang", "meet at the bang"}),
              QStringList{"bank / bang"});
    EXPECT_TRUE(MeetingText::hints("a b c d", {"w x y z"}).isEmpty()) << "four words differ";
    EXPECT_TRUE(MeetingText::hints("meet at the bank", {"meet at the bank today"}).isEmpty()) << "only adds";
    EXPECT_EQ(MeetingText::hints("it's fine", {"its fine"}), QStringList{"it's / its"}) << "apostrophes bind";

    Meeting m;
    QStringList many;
    for (int i = 0; i < 10; ++i)
        many << QString("h%1").arg(i);
    MeetingText::add(m, Speaker::you, "a", many, 0, 1, 0);
    // This merges into the first line, whose ten hints meet four new ones. The list stops at 12,
    // so h0 to h9 are followed by n1 and n2 while n3 and n4 are lost.
    MeetingText::add(m, Speaker::you, "b", {"n1", "n2", "n3", "n4"}, 1, 2, 0);
    ASSERT_TRUE(m.lines[0].hints);
    EXPECT_EQ(m.lines[0].hints->size(), 12);
    EXPECT_EQ(m.lines[0].hints->last(), "n2") << "the oldest hints stay";
}

TEST(Vocabulary, BuiltInCategoriesTasksAndDuplicates) {
    EXPECT_EQ(MeetingText::vocabulary({}, {}, "", std::nullopt), MeetingText::builtInVocabulary());
    EXPECT_EQ(MeetingText::builtInVocabulary().size(), 28);
    QList<JorvTask> tasks;
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < 45; ++i)
        tasks.append(JorvTask::make(QString("task %1").arg(i), now, now));
    tasks[44].completedAt = now;
    // The overlong title still takes one of the 40 places before it is thrown out. Without the
    // finished task 44 there are 45 open ones, so the last 40 are tasks 5 to 43 and this one.
    // Filtering by length first would let task 4 in.
    tasks.append(JorvTask::make(QString(61, u'x'), now, now));
    const QStringList words = MeetingText::vocabulary({{QUuid::createUuid(), "slack", "#fff"}}, tasks,
                                                      " Ada ", std::optional<QString>("Roadmap"));
    EXPECT_FALSE(words.contains("slack")) << "same as a built-in term but for case";
    EXPECT_FALSE(words.contains("task 4")) << "only the last 40 open tasks";
    EXPECT_TRUE(words.contains("task 5"));
    EXPECT_FALSE(words.contains("task 44")) << "done";
    EXPECT_FALSE(words.contains(QString(61, u'x')));
    EXPECT_EQ(words.mid(words.size() - 2), (QStringList{"Ada", "Roadmap"}));
}

TEST(Proofreading, Batches) {
    auto of = [](std::initializer_list<int> lengths) {
        QList<TranscriptLine> lines;
        for (int n : lengths)
            lines.append(line(Speaker::you, 0, 1, QString(n, u'a')));
        return MeetingText::proofreadBatches(lines);
    };
    using B = QList<std::pair<int, int>>;
    EXPECT_EQ(of({3000}), (B{{0, 1}}));
    EXPECT_EQ(of({1500, 1500}), (B{{0, 1}, {1, 2}}));
    EXPECT_EQ(of({1000, 1000, 500}), (B{{0, 3}}));
    EXPECT_EQ(of({}), B{});
}

TEST(Proofreading, LineFormatAndCleaning) {
    Meeting m;
    for (int i = 0; i < 13; ++i)
        m.lines.append(line(Speaker::them, i, i + 1, "hello"));
    m.lines[12].hints = QStringList{"cash / cache"};
    EXPECT_EQ(MeetingText::proofreadLine(12, m), "[12] Them: hello  [unsure: cash / cache]");
    // A list that is present but empty must read like no list at all, without an empty bracket at
    // the end.
    m.lines[11].hints = QStringList{};
    EXPECT_EQ(MeetingText::proofreadLine(11, m), "[11] Them: hello");

    const QString answer = "You: we use the cache layer  [unsure: cash / cache]";
    // The bracket with the doubts is cut off in both calls, but the label goes only if it belongs
    // to the line's own speaker. For a line by them, "You:" is treated as part of the text.
    EXPECT_EQ(MeetingText::cleanCorrection(answer, Speaker::you), "we use the cache layer");
    EXPECT_EQ(MeetingText::cleanCorrection(answer, Speaker::them), "You: we use the cache layer");
}

TEST(Proofreading, Plausibility) {
    struct Case {
        QString original, corrected;
        bool accepted;
    };
    // The ten-word rows mark the edge: keeping six of the ten words is too few, keeping seven is
    // enough. A change of case or punctuation alone counts as a correction, while an identical
    // text does not. An original without any words gives nothing to compare with and is refused.
    const QList<Case> cases{
        {"we should use the cash layer", "we should use the cache layer", true},
        {"one two three four five six seven eight nine ten", "one two three four five six A B C D", false},
        {"one two three four five six seven eight nine ten", "one two three four five six seven B C D", true},
        {"ok", "okay then we go now", false},
        {"Hello, world", "hello world", true},
        {"same", "same", false},
        {"text", "", false},
        {"...", "words", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeetingText::isPlausibleCorrection(c.corrected, c.original), c.accepted)
            << c.original.toStdString() << " -> " << c.corrected.toStdString();
}

TEST(Proofreading, TermsAndMessage) {
    QStringList vocabulary;
    for (int i = 0; i < 100; ++i)
        vocabulary << QString("v%1").arg(i);
    // The terms of the first list come before the vocabulary and count towards the limit of 80, so
    // "Acme" leaves room for 79 words, v0 to v78.
    const QStringList terms = MeetingText::termsText({"Acme"}, vocabulary).split(", ");
    EXPECT_EQ(terms.size(), 80);
    EXPECT_EQ(terms.first(), "Acme");
    EXPECT_EQ(terms.last(), "v78");
    EXPECT_EQ(MeetingText::termsText({}, {}), "");
    EXPECT_EQ(MeetingText::correctedMessage(1), "Corrected 1 misheard line");
    EXPECT_EQ(MeetingText::correctedMessage(2), "Corrected 2 misheard lines");
}

TEST(NotesParts, SplitsByLinesWithinTheLimit) {
    QStringList lines;
    // Each line is 99 characters and its line feed, so 60 lines fill a part of 6000 exactly. The
    // 130 lines give 60, 60 and 10. The last part ends in a line feed too, although join puts none
    // there.
    for (int i = 0; i < 130; ++i)
        lines << QString(99, u'a');
    const QStringList parts = MeetingText::transcriptParts(lines.join(u'\n'));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].size(), 6000);
    EXPECT_EQ(parts[1].size(), 6000);
    EXPECT_EQ(parts[2].size(), 1000);
    EXPECT_TRUE(parts[2].endsWith(u'\n'));

    const QStringList longLine = MeetingText::transcriptParts(QString(7000, u'b'));
    ASSERT_EQ(longLine.size(), 1);
    EXPECT_EQ(longLine[0].size(), 6001) << "a line longer than the limit loses its end";
    EXPECT_EQ(MeetingText::transcriptParts("a\n"), QStringList{"a\n\n"})
        << "a final line feed makes an empty line";
}

TEST(NotesParts, CountsCharactersNotCodeUnits) {
    // This character lies outside the basic plane and takes two UTF-16 units in a QString. With
    // "a" after it, size() would say 3, and cutting at two units would keep one emoji instead of
    // two.
    const QString emoji = QStringLiteral("\U0001F600");
    EXPECT_EQ(MeetingText::length(emoji + "a"), 2);
    EXPECT_EQ(MeetingText::left(emoji + emoji + "a", 2), emoji + emoji);
}
