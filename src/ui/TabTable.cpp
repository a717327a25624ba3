#include "ui/TabTable.h"

#include <QHash>
#include <QSet>

namespace tabTable {
namespace {

struct Row {
    QString title;
    QString symbol;
    QString blurb;
    QString help; // empty: the title
};

const QHash<QString, Row>& rows() {
    static const QHash<QString, Row> table{
        {"today", {"Today", "checklist", "Tasks and time tracking", {}}},
        {"media",
         {"Now Playing", "music.note", "Big artwork, controls, volume and lyrics (while music plays)", {}}},
        {"backdrop",
         {"Backdrop",
          "headphones",
          QString::fromUtf8("Ambient sound to work to: rain, café, noise and more"),
          {}}},
        {"reminders", {"Reminders", "bell", "Health nudges and your own reminders", {}}},
        {"affirmations",
         {"Affirmations", "heart.text.square", "Kind words under the notch, every so often", {}}},
        {"shelf",
         {"Shelf", "tray", "Park files, convert and crop images",
          QString::fromUtf8("Shelf — drop files on the notch")}},
        {"notes", {"Scratchpad", "note.text", "A quick rich-text scratchpad", {}}},
        {"record", {"Record", "record.circle", "Screen recording with camera bubble", {}}},
        {"snap", {"Quick snap", "camera", "Camera preview, a quick photo and a ring light", {}}},
        {"meetings", {"Meetings", "waveform", "On-device meeting transcripts", {}}},
        {"usage", {"Usage", "hourglass", "App usage and battery health", "App usage & battery"}},
        {"ai", {"AI usage", "sparkles", "Claude and other AI plan limits", {}}},
        {"disk",
         {"Disk", "internaldrive", "Cleanup, duplicates and apps", "Disk: cleanup, duplicates & apps"}},
        {"displays", {"Displays", "sun.max", "Brightness, contrast and volume", {}}},
        {"stats", {"Time stats", "chart.bar.fill", "Where your tracked time went", {}}},
        {"clipboard", {"Clipboard", "doc.on.clipboard", "Clipboard history and search", {}}},
        {"passwords", {"Passwords", "key.fill", "Encrypted logins with autofill", {}}},
        {"message", {"Notch message", "text.bubble", "Scrolling LED text on the notch", {}}},
        {"n2n", {"n2n", "antenna.radiowaves.left.and.right", "Notch-to-notch messages (experimental)", {}}},
        {"prompter", {"Teleprompter", "text.aligncenter", "Teleprompter under your camera", {}}},
        {"settings", {"Settings", "gearshape.fill", {}, {}}},
    };
    return table;
}

const Row* row(QStringView tab) {
    const auto& table = rows();
    auto it = table.constFind(tab.toString());
    return it == table.constEnd() ? nullptr : &it.value();
}

} // namespace

const QStringList& allTabs() {
    static const QStringList tabs{"today", "media",    "backdrop", "reminders", "affirmations", "shelf",
                                  "notes", "record",   "snap",     "meetings",  "usage",        "ai",
                                  "disk",  "displays", "stats",    "clipboard", "passwords",    "message",
                                  "n2n",   "prompter", "settings"};
    return tabs;
}

QString title(QStringView tab) {
    const Row* r = row(tab);
    return r ? r->title : QString();
}

QString symbol(QStringView tab, bool shelfHasItems) {
    if (tab == u"shelf" && shelfHasItems)
        return QStringLiteral("tray.full.fill");
    const Row* r = row(tab);
    return r ? r->symbol : QString();
}

QString blurb(QStringView tab) {
    const Row* r = row(tab);
    return r ? r->blurb : QString();
}

std::optional<HotKeyHelp> hotKeyHelp(QStringView tab) {
    if (tab == u"record")
        return HotKeyHelp{"Record screen", "record"};
    if (tab == u"meetings")
        return HotKeyHelp{"Meeting notes", "transcribe"};
    if (tab == u"clipboard")
        return HotKeyHelp{"Clipboard", "clipboard"};
    if (tab == u"passwords")
        return HotKeyHelp{"Passwords", "passwords"};
    return std::nullopt;
}

QString helpText(QStringView tab, const QString& hotKeyText) {
    if (auto hot = hotKeyHelp(tab))
        return hot->label + QStringLiteral("  ") + hotKeyText;
    const Row* r = row(tab);
    if (!r)
        return {};
    return r->help.isEmpty() ? r->title : r->help;
}

const QList<QStringList>& toolGroups() {
    static const QList<QStringList> groups{
        {"today", "media", "backdrop", "reminders", "affirmations"},
        {"notes", "clipboard", "shelf", "passwords"},
        {"record", "snap", "meetings", "prompter", "message", "n2n"},
        {"usage", "ai", "disk", "displays", "stats"},
    };
    return groups;
}

const QStringList& tools() {
    static const QStringList all = [] {
        QStringList list;
        for (const QStringList& group : toolGroups())
            list += group;
        return list;
    }();
    return all;
}

QList<QStringList> visibleGroups(const RailInput& input) {
    QSet<QString> hidden(input.hiddenTools.begin(), input.hiddenTools.end());
    if (!input.n2nEnabled)
        hidden.insert(QStringLiteral("n2n"));
    if (!input.trackPresent && input.selectedTab != u"media")
        hidden.insert(QStringLiteral("media"));

    QStringList pinned;
    for (const QString& name : input.pinnedTools) {
        // A name stored twice shows once.
        if (tools().contains(name) && !hidden.contains(name) && !pinned.contains(name))
            pinned.append(name);
    }

    QList<QStringList> result;
    if (!pinned.isEmpty())
        result.append(pinned);
    for (const QStringList& group : toolGroups()) {
        QStringList shown;
        for (const QString& tab : group) {
            if (!hidden.contains(tab) && !pinned.contains(tab))
                shown.append(tab);
        }
        if (!shown.isEmpty())
            result.append(shown);
    }
    return result;
}

ScrollEdges scrollEdges(double offset, double visible, double content) {
    return ScrollEdges{
        .above = offset > 1,
        .below = offset + visible < content - 1,
        .offset = offset,
        .visible = visible,
        .content = content,
    };
}

double pageScrollTarget(const ScrollEdges& edges, bool up) {
    const double step = std::max(edges.visible - 48, 48.0);
    if (up)
        return std::max(edges.offset - step, 0.0);
    // Never below the top, even when the content is shorter than the view.
    return std::max(0.0, std::min(edges.offset + step, edges.content - edges.visible));
}

} // namespace tabTable
