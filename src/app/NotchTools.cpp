/*
 * Turns one list of tool entries into what the notch asks of its tools: tab rows, default hot
 * keys, pages, banners, wing widths and click targets. The list is built on the first use of
 * notchTools(), which installs the tab rows and hot key defaults in the same step, and is
 * read-only afterwards. The other functions index or walk it, so where several tools could answer,
 * list order decides; wings and default hot keys go by rank first.
 */
#include "app/NotchTools.h"

#include "ai_usage/AIUsageTool.h"
#include "app/CollapsedNotchView.h"
#include "apps/AppLockTool.h"
#include "backdrop/BackdropTool.h"
#include "disk/DiskTool.h"
#include "media/DisplaysTool.h"
#include "media/MediaTool.h"
#include "meetings/MeetingsTool.h"
#include "n2n/N2NTool.h"
#include "passwords/PasswordsTool.h"
#include "platform/Clock.h"
#include "reminders/AffirmationsTool.h"
#include "reminders/RemindersTool.h"
#include "remote/RemoteTool.h"
#include "services/ClipboardTool.h"
#include "services/KeepAwakeTool.h"
#include "services/StatsTool.h"
#include "services/UsageTool.h"
#include "settings/SettingsTool.h"
#include "shelf/ShelfTool.h"
#include "studio/RecordTool.h"
#include "studio/SnapTool.h"
#include "tasks/TodayTool.h"
#include "ui/TabTable.h"
#include "workrooms/RoomsTool.h"
#include "writing/MessageTool.h"
#include "writing/NotesTool.h"
#include "writing/PrompterTool.h"

#include <QPointer>

#include <algorithm>

namespace {

// Every tool, one line each: the tabs in their order, then the tools without
// a tab.
QList<NotchTool> makeTools() {
    const QList<NotchTool> tools{
        todayTool(), mediaTool(),    backdropTool(), remindersTool(), affirmationsTool(), shelfTool(),
        notesTool(), recordTool(),   snapTool(),     meetingsTool(),  usageTool(),        aiUsageTool(),
        diskTool(),  displaysTool(), statsTool(),    clipboardTool(), passwordsTool(),    messageTool(),
        n2nTool(),   prompterTool(), settingsTool(), keepAwakeTool(), roomsTool(),        appLockTool(),
        remoteTool(),
    };
    // A tab's entry is found by its place.
    for (const NotchModel::Tab tab : NotchModel::allTabs())
        Q_ASSERT(tools.value(qsizetype(tab)).tab == tab);
    return tools;
}

// Takes the list as a parameter because it also runs while notchTools() is still initialising its
// static list; calling notchTools() from here at that moment would re-enter the initialisation,
// which C++ leaves undefined.
void installTables(const QList<NotchTool>& tools) {
    QList<tabTable::Row> rows;
    struct Ranked {
        int rank;
        DefaultCombo combo;
    };
    QList<Ranked> combos;
    for (const NotchTool& tool : tools) {
        // Collected before the tab test below, so tools without a tab still contribute their
        // default combos.
        for (const NotchTool::HotKey& key : tool.hotKeys)
            combos.append({key.rank, {key.action, key.combo}});
        if (!tool.tab)
            continue;
        const NotchTool::Row& r = tool.row;
        // A row names one hot key action, the first in the tool's list; a tool with none gets an
        // empty label too, whatever its hotKeyHelp holds.
        rows.append(tabTable::Row{
            .tab = NotchModel::tabRaw(*tool.tab),
            .title = r.title,
            .symbol = r.symbol,
            .holdingSymbol = r.holdingSymbol,
            .blurb = r.blurb,
            .help = r.help,
            .hotKeyLabel = tool.hotKeys.isEmpty() ? QString() : r.hotKeyHelp,
            .hotKeyAction =
                tool.hotKeys.isEmpty() ? QString() : shortcutActionRaw(tool.hotKeys.first().action),
            .group = r.group,
            .place = r.place,
        });
    }
    tabTable::install(std::move(rows));
    // Stable, so equal ranks keep the list order: ranks 2, 1, 2 come out as 1, then the first 2,
    // then the second.
    std::stable_sort(combos.begin(), combos.end(),
                     [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
    QList<DefaultCombo> defaults;
    for (const Ranked& r : std::as_const(combos))
        defaults.append(r.combo);
    installDefaultCombos(std::move(defaults));
}

// The tools with a wing, the winning rank first.
QList<const NotchTool*> wingTools() {
    QList<const NotchTool*> list;
    for (const NotchTool& tool : notchTools())
        if (tool.wingWidth)
            list.append(&tool);
    std::stable_sort(list.begin(), list.end(),
                     [](const NotchTool* a, const NotchTool* b) { return a->wingRank < b->wingRank; });
    return list;
}

} // namespace

const QList<NotchTool>& notchTools() {
    static const QList<NotchTool> tools = [] {
        QList<NotchTool> list = makeTools();
        installTables(list);
        return list;
    }();
    return tools;
}

void installNotchTables() {
    installTables(notchTools());
}

// The tab's numeric value is the index, so value 3 gives the fourth entry. Reordering the tabs'
// entries, or putting one without a tab among them, shifts this lookup; the assert in makeTools()
// notices only in debug builds.
const NotchTool& notchTool(NotchModel::Tab tab) {
    // The table starts with the tabs in their order.
    return notchTools()[qsizetype(tab)];
}

const NotchTool* notchToolForHotKey(ShortcutAction action) {
    for (const NotchTool& tool : notchTools())
        for (const NotchTool::HotKey& key : tool.hotKeys)
            if (key.action == action)
                return &tool;
    return nullptr;
}

// An action no tool holds, or a hot key with no press function, does nothing. Only the first tool
// holding the action is asked.
void pressNotchHotKey(ShortcutAction action, const NotchToolContext& context, NotchModel& model) {
    if (const NotchTool* tool = notchToolForHotKey(action))
        for (const NotchTool::HotKey& key : tool->hotKeys)
            if (key.action == action && key.press)
                key.press(context, model);
}

NotchModel::Sources notchSources(const NotchToolContext& context) {
    NotchModel::Sources s;
    // The lambdas keep their own copy of context, because they run after this call has returned,
    // when the caller's object may be gone.
    s.openingTab = [context]() -> std::optional<NotchModel::Tab> {
        for (const NotchTool& tool : notchTools())
            if (tool.tab && tool.claimsOpening && tool.claimsOpening(context))
                return tool.tab;
        return std::nullopt;
    };
    for (const NotchTool* tool : wingTools())
        s.wings.append([context, width = tool->wingWidth] { return width(context); });
    for (const NotchTool& tool : notchTools())
        for (const NotchTool::Banner& banner : tool.banners)
            s.banners.append({banner.kind, [context, size = banner.size] { return size(context); }});
    s.tool = notchRules().tool;
    s.toastWidth = &CollapsedNotchView::toastLineWidth;
    s.holdsItems = [context](NotchModel::Tab tab) {
        const auto holds = notchTool(tab).holdsItems;
        return holds && holds(context);
    };
    return s;
}

NotchModel::Sources notchRules() {
    NotchModel::Sources s;
    s.tool = [](NotchModel::Tab tab) { return &notchTool(tab); };
    return s;
}

std::function<QWidget*(CollapsedBanner::Kind kind, QWidget* parent)>
notchBannerViews(const NotchToolContext& context) {
    return [context](CollapsedBanner::Kind kind, QWidget* parent) -> QWidget* {
        for (const NotchTool& tool : notchTools())
            for (const NotchTool::Banner& banner : tool.banners)
                if (banner.kind == kind && banner.view)
                    return banner.view(context, parent);
        return nullptr;
    };
}

std::function<QWidget*(NotchModel::Tab tab, QWidget* parent)> notchPages(const NotchToolContext& context,
                                                                         NotchModel& model) {
    // A guarded pointer, since the factory may outlive the model: once the model is destroyed it
    // reads as null, and the factory returns no page instead of dereferencing it.
    QPointer<NotchModel> notch(&model);
    return [context, notch](NotchModel::Tab tab, QWidget* parent) -> QWidget* {
        const auto page = notchTool(tab).page;
        return page && notch ? page(context, *notch, parent) : nullptr;
    };
}

void watchNotchTools(const NotchToolContext& context, QObject* receiver,
                     const std::function<void()>& changed) {
    for (const NotchTool& tool : notchTools())
        if (tool.watch)
            tool.watch(context, receiver, changed);
}

WingInput notchWingInput(const NotchToolContext& context) {
    WingInput in;
    // Set before the hooks run, so each can read the same instant from `in`. They fill one shared
    // value in list order, and a later tool overwrites a field an earlier one wrote.
    in.now = context.clock.now();
    for (const NotchTool& tool : notchTools())
        if (tool.wingInput)
            tool.wingInput(context, in);
    return in;
}

// A tool without a tab is passed over even when it lists the click, and the search goes on to
// later tools.
std::optional<NotchModel::Tab> wingClickTab(LeftWing::Primary primary) {
    for (const NotchTool& tool : notchTools())
        if (tool.tab && tool.wingClicks.contains(primary))
            return tool.tab;
    return std::nullopt;
}
