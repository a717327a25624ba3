#include "tool/NotchTool.h"

#include "ui/TabTable.h"

#include <QPointer>

QString NotchTool::title() const {
    return tab ? tabTable::title(NotchModel::tabRaw(*tab)) : QString();
}

QString NotchTool::symbol(bool holdingItems) const {
    return tab ? tabTable::symbol(NotchModel::tabRaw(*tab), holdingItems) : QString();
}

int NotchTool::group() const {
    if (!tab)
        return -1;
    const QString raw = NotchModel::tabRaw(*tab);
    const QList<QStringList>& groups = tabTable::toolGroups();
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (groups[i].contains(raw))
            return int(i);
    return -1;
}

std::function<void(const QString&)> toastsTo(NotchModel& model) {
    QPointer<NotchModel> notch(&model);
    return [notch](const QString& text) {
        if (notch)
            notch->toast(text);
    };
}

std::function<void()> collapses(NotchModel& model) {
    QPointer<NotchModel> notch(&model);
    return [notch] {
        if (notch)
            notch->collapse();
    };
}

ToolNotch notchHandle(NotchModel& model, NotchModel::Tab tab) {
    QPointer<NotchModel> notch(&model);
    return ToolNotch{
        .toast = toastsTo(model),
        .expand =
            [notch, tab] {
                if (notch)
                    notch->expand(tab);
            },
        .collapse = collapses(model),
        .shows = [notch, tab] { return notch && notch->expanded() && notch->tab() == tab; },
    };
}

