/*
 * Hands plain lists of recording clients and window names to CallDetection, so the winning app and
 * its title can be checked as values. The first two tests go through detect(), the last through
 * callTitle() alone.
 */
#include "meetings/CallDetection.h"
#include "platform/AudioCapture.h"

#include <gtest/gtest.h>

TEST(CallDetection, TableOrderDecidesAndTheProgramItselfIsSkipped) {
    // Firefox comes first in this list and still loses, so the clients' own order has no say.
    const QList<RecordingClient> both{{40, "firefox"}, {41, "zoom"}};
    const auto call = CallDetection::detect(both, 1, nullptr);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->bundleID, "us.zoom.xos") << "the earlier table entry wins";
    EXPECT_EQ(call->appName, "Zoom");
    EXPECT_FALSE(call->title);

    EXPECT_FALSE(CallDetection::detect({{7, "zoom"}}, 7, nullptr)) << "never itself";
    EXPECT_FALSE(CallDetection::detect({{8, "pw-record"}, {9, "tallyo"}}, 1, nullptr));
    // The program's own id is 0 here as well, yet the client is kept: 0 stands for unknown and is
    // not taken as a match.
    EXPECT_EQ(CallDetection::detect({{0, "Google-Chrome"}}, 0, nullptr)->bundleID, "com.google.Chrome")
        << "a client without a process id still counts";
    EXPECT_EQ(CallDetection::detect({{5, "teams-for-linux"}}, 1, nullptr)->appName, "Microsoft Teams");
}

TEST(CallDetection, TitlesComeFromTheMatchedClientsWindows) {
    QString askedFor;
    const auto call =
        CallDetection::detect({{5, "firefox"}}, 1, [&](const RecordingClient& c, const CallApp& app) {
            askedFor = c.binary + "/" + app.bundleID;
            return QStringList{"Inbox", "Meet - Weekly sync - Mozilla Firefox"};
        });
    ASSERT_TRUE(call);
    EXPECT_EQ(askedFor, "firefox/org.mozilla.firefox");
    EXPECT_EQ(call->title, "Weekly sync") << "a window behind the front one decides";
}

TEST(CallDetection, TitleRules) {
    struct Case {
        QStringList names;
        std::optional<QString> title;
    };
    // A middle part of three, four and three letters counts as a meeting code and gives the
    // general title; abc-defg-hijk has one letter too many and is kept as a name. Case matters, so
    // "zoom meeting" finds nothing. A bare Teams suffix gives an empty title, which is not the
    // same as no title.
    const QList<Case> cases{
        {{"Meet - abc-defg-hij - Google Chrome"}, "Google Meet call"},
        {{QStringLiteral("Meet \u2013 Planning - Google Chrome")}, "Planning"},
        {{"Meet - "}, "Google Meet call"},
        {{"Meet - abc-defg-hijk - x"}, "abc-defg-hijk"},
        {{"My Zoom Meeting window"}, "Zoom meeting"},
        {{"Standup | Microsoft Teams"}, "Standup"},
        {{" | Microsoft Teams"}, ""},
        {{"zoom meeting"}, std::nullopt},
        {{"", "Inbox"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallDetection::callTitle(c.names), c.title) << c.names.join(" | ").toStdString();
}
