#pragma once

#include "model/BackdropPreset.h"
#include "model/CustomReminder.h"
#include "model/HealthPref.h"
#include "model/HotKeyCombo.h"
#include "model/Json.h"
#include "model/TelegramContact.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Every user setting. Values are kept exactly as stored: nothing is clamped
// here, each feature that reads a setting applies its own limits, and a text
// naming an unknown choice falls back to the default look where it is read.
struct Preferences {
    QString userName;
    bool onboarded = false;
    bool launchAtLogin = false;
    bool showJorv = true;
    QString jorvCoat = QStringLiteral("tabby");
    bool resumeLastTask = false;
    qint64 idleMinutes = 5;     // 0 or less: no away detection by idle time
    qint64 autoStopMinutes = 0; // 0 or less: never stop the timer while away
    qint64 focusMinutes = 25;
    qint64 breakMinutes = 5;
    bool liquidGlass = true;
    bool hoverToExpand = true;
    bool weeklyCalendar = false;
    qint64 clipboardLimit = 25;
    QMap<QString, HealthPref>
        health; // by health-break kind; a kind without an entry uses its built-in setting
    QList<CustomReminder> customReminders;
    QString messageText;
    QString messageColor = QStringLiteral("amber");
    qint64 messageSpeed = 1;
    bool messageOn = false;
    qint64 messageSeconds = 30; // 0 keeps the sign up until stopped
    bool messageEventAlerts = true;
    qint64 messageEventLead = 10;
    QString prompterText;
    double prompterFontSize = 30.0;
    double prompterSpeed = 40.0;
    double prompterWidth = 760.0;
    double prompterHeight = 440.0;
    bool aiClaudeLinked = false;
    bool aiResetAlerts = true;
    bool hideInFullscreen = true;
    bool hideFromCapture = true;
    QString displayChoice = QStringLiteral("auto");
    QStringList lockedApps;
    qint64 relockMinutes = 5;
    bool recCamera = true;
    bool recMic = true;
    bool recSystemAudio = false;
    bool recCountdown = true;
    QString recCameraID;
    QString recMicID;
    qint64 recBubble = 1;
    double recBubbleSize = 210.0;
    bool meetingOffer = true;
    bool meetingCaptions = false;
    bool lyricsInNotch = false;
    bool meetingEchoCancel = true;
    bool meetingSummaries = true;
    QString meetingLanguage;
    std::optional<QUuid> lastTaskID;
    QMap<QString, HotKeyCombo>
        shortcuts; // by ShortcutAction raw value; an action without an entry uses its built-in keys
    bool telegramEnabled = false;
    // The owner's private chat, the only one whose commands reach the camera,
    // the location and the arming; an older file's single linked chat.
    QString telegramOwnerChatID;
    QList<TelegramContact> telegramAllowedChats;
    bool antiTheftConsented = false;
    bool antiTheftArmed = false;
    QStringList hiddenTools;
    QStringList pinnedTools;
    qint64 vaultLockMinutes = 5;
    bool n2nEnabled = false;
    QString n2nName;
    QStringList affirmations = builtInAffirmations();
    bool affirmationsOn = false;
    qint64 affirmationMinutes = 60;
    qint64 affirmationSeconds = 10;
    bool affirmationShuffle = true;
    QString affirmationStyle = QStringLiteral("soft");
    bool snapMirror = true;
    qint64 snapTimer = 0;
    bool snapLight = true;
    QMap<QString, double> backdropMix{{QStringLiteral("rain"), 0.55}, {QStringLiteral("fire"), 0.3}};
    double backdropVolume = 0.7;
    QList<BackdropPreset> backdropPresets = BackdropPreset::makeBuiltIn(); // fresh ids for every record
    bool backdropFollowTimer = false;
    QMap<QString, QUuid> backdropCategoryPresets; // category id text -> preset id
    bool backdropSchedule = false;
    QMap<QString, QUuid> backdropDayparts; // "morning", "afternoon", "evening", "night" -> preset id
    bool backdropDuckMusic = true;
    bool backdropPauseForCalls = true;
    bool backdropPauseWhenAway = true;
    bool backdropReactions = true;
    bool backdropInNotch = true;

    bool operator==(const Preferences&) const = default;

    // The 20 lines that rotate under the notch until the user edits them.
    static const QStringList& builtInAffirmations();

    // The keys of the settings object: the field names, in declared order.
    struct CodingKeys {
        static const QStringList& all();
        // The key of that name, or none.
        static std::optional<QString> fromText(QStringView text);
    };

    // Keys of older data files: read and carried over, never written.
    struct LegacyKeys {
        static const QStringList&
        all(); // "showCat", "waterReminder", "waterMinutes", "walkReminder", "walkMinutes"
        static std::optional<QString> fromText(QStringView text);
    };

    // The one list of fields with their JSON keys, in declared order: reading,
    // writing and the key list all walk it, so they cannot drift apart.
    // `visit(key, field)` is called once per field; Self is Preferences or
    // const Preferences.
    template <class Self, class Visit> static void forEachField(Self& p, Visit&& visit) {
        visit("userName", p.userName);
        visit("onboarded", p.onboarded);
        visit("launchAtLogin", p.launchAtLogin);
        visit("showJorv", p.showJorv);
        visit("jorvCoat", p.jorvCoat);
        visit("resumeLastTask", p.resumeLastTask);
        visit("idleMinutes", p.idleMinutes);
        visit("autoStopMinutes", p.autoStopMinutes);
        visit("focusMinutes", p.focusMinutes);
        visit("breakMinutes", p.breakMinutes);
        visit("liquidGlass", p.liquidGlass);
        visit("hoverToExpand", p.hoverToExpand);
        visit("weeklyCalendar", p.weeklyCalendar);
        visit("clipboardLimit", p.clipboardLimit);
        visit("health", p.health);
        visit("customReminders", p.customReminders);
        visit("messageText", p.messageText);
        visit("messageColor", p.messageColor);
        visit("messageSpeed", p.messageSpeed);
        visit("messageOn", p.messageOn);
        visit("messageSeconds", p.messageSeconds);
        visit("messageEventAlerts", p.messageEventAlerts);
        visit("messageEventLead", p.messageEventLead);
        visit("prompterText", p.prompterText);
        visit("prompterFontSize", p.prompterFontSize);
        visit("prompterSpeed", p.prompterSpeed);
        visit("prompterWidth", p.prompterWidth);
        visit("prompterHeight", p.prompterHeight);
        visit("aiClaudeLinked", p.aiClaudeLinked);
        visit("aiResetAlerts", p.aiResetAlerts);
        visit("hideInFullscreen", p.hideInFullscreen);
        visit("hideFromCapture", p.hideFromCapture);
        visit("displayChoice", p.displayChoice);
        visit("lockedApps", p.lockedApps);
        visit("relockMinutes", p.relockMinutes);
        visit("recCamera", p.recCamera);
        visit("recMic", p.recMic);
        visit("recSystemAudio", p.recSystemAudio);
        visit("recCountdown", p.recCountdown);
        visit("recCameraID", p.recCameraID);
        visit("recMicID", p.recMicID);
        visit("recBubble", p.recBubble);
        visit("recBubbleSize", p.recBubbleSize);
        visit("meetingOffer", p.meetingOffer);
        visit("meetingCaptions", p.meetingCaptions);
        visit("lyricsInNotch", p.lyricsInNotch);
        visit("meetingEchoCancel", p.meetingEchoCancel);
        visit("meetingSummaries", p.meetingSummaries);
        visit("meetingLanguage", p.meetingLanguage);
        visit("lastTaskID", p.lastTaskID);
        visit("shortcuts", p.shortcuts);
        visit("telegramEnabled", p.telegramEnabled);
        visit("telegramOwnerChatID", p.telegramOwnerChatID);
        visit("telegramAllowedChats", p.telegramAllowedChats);
        visit("antiTheftConsented", p.antiTheftConsented);
        visit("antiTheftArmed", p.antiTheftArmed);
        visit("hiddenTools", p.hiddenTools);
        visit("pinnedTools", p.pinnedTools);
        visit("vaultLockMinutes", p.vaultLockMinutes);
        visit("n2nEnabled", p.n2nEnabled);
        visit("n2nName", p.n2nName);
        visit("affirmations", p.affirmations);
        visit("affirmationsOn", p.affirmationsOn);
        visit("affirmationMinutes", p.affirmationMinutes);
        visit("affirmationSeconds", p.affirmationSeconds);
        visit("affirmationShuffle", p.affirmationShuffle);
        visit("affirmationStyle", p.affirmationStyle);
        visit("snapMirror", p.snapMirror);
        visit("snapTimer", p.snapTimer);
        visit("snapLight", p.snapLight);
        visit("backdropMix", p.backdropMix);
        visit("backdropVolume", p.backdropVolume);
        visit("backdropPresets", p.backdropPresets);
        visit("backdropFollowTimer", p.backdropFollowTimer);
        visit("backdropCategoryPresets", p.backdropCategoryPresets);
        visit("backdropSchedule", p.backdropSchedule);
        visit("backdropDayparts", p.backdropDayparts);
        visit("backdropDuckMusic", p.backdropDuckMusic);
        visit("backdropPauseForCalls", p.backdropPauseForCalls);
        visit("backdropPauseWhenAway", p.backdropPauseWhenAway);
        visit("backdropReactions", p.backdropReactions);
        visit("backdropInNotch", p.backdropInNotch);
    }
};

// The full current form: every key but an absent `lastTaskID`, no legacy key.
QJsonObject toJson(const Preferences& p);

// Lenient: a missing or null key takes its default; a present key of the
// wrong type fails the whole object. Older keys are carried over. `now` is
// the moment of reading for reminders without a time.
Preferences preferencesFromJson(const QJsonValue& v, const QDateTime& now);
template <> Preferences fromJson<Preferences>(const QJsonValue& v);
