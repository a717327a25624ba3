#include "ui/TabTable.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tabTable {
namespace {

struct Table {
    QList<Row> rows;
    QHash<QString, qsizetype> index;
    QStringList tabs;
    QList<QStringList> groups;
    QStringList tools;
};

Table& table() {
    static Table t;
    return t;
}

const Row* row(QStringView tab) {
    const Table& t = table();
    const auto it = t.index.constFind(tab.toString());
    return it == t.index.constEnd() ? nullptr : &t.rows[*it];
}

} // namespace

void install(QList<Row> rows) {
    Table t;
    t.rows = std::move(rows);
    QList<const Row*> grouped;
    for (qsizetype i = 0; i < t.rows.size(); ++i) {
        const Row& r = t.rows[i];
        t.index.insert(r.tab, i);
        t.tabs.append(r.tab);
        if (r.group >= 0)
            grouped.append(&r);
    }
    // The rail's order within a group is its own, not the tabs' order.
    std::stable_sort(grouped.begin(), grouped.end(), [](const Row* a, const Row* b) {
        return a->group != b->group ? a->group < b->group : a->place < b->place;
    });
    int group = -1;
    for (const Row* r : grouped) {
        if (r->group != group) {
            t.groups.append(QStringList());
            group = r->group;
        }
        t.groups.last().append(r->tab);
        t.tools.append(r->tab);
    }
    table() = std::move(t);
}

const QStringList& allTabs() {
    return table().tabs;
}

QString title(QStringView tab) {
    const Row* r = row(tab);
    return r ? r->title : QString();
}

QString symbol(QStringView tab, bool holdingItems) {
    const Row* r = row(tab);
    if (!r)
        return {};
    return holdingItems && !r->holdingSymbol.isEmpty() ? r->holdingSymbol : r->symbol;
}

QString blurb(QStringView tab) {
    const Row* r = row(tab);
    return r ? r->blurb : QString();
}

std::optional<HotKeyHelp> hotKeyHelp(QStringView tab) {
    const Row* r = row(tab);
    if (!r || r->hotKeyLabel.isEmpty())
        return std::nullopt;
    return HotKeyHelp{r->hotKeyLabel, r->hotKeyAction};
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
    return table().groups;
}

const QStringList& tools() {
    return table().tools;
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
