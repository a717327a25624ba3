#include "tool/NotchTool.h"

#include "ui/Paint.h"
#include "ui/TabTable.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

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

std::optional<NotchModel::Peek> shownIf(bool shown, double height, double width) {
    return shown ? std::optional<NotchModel::Peek>(NotchModel::Peek{height, width}) : std::nullopt;
}

QWidget* underNotice(QWidget* page, DesktopSession::FrontWindowUse use, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* notice = new QLabel(DesktopSession::frontWindowNotice(use), box);
    notice->setObjectName(QStringLiteral("frontWindowNotice"));
    notice->setWordWrap(true);
    QFont font = notice->font();
    font.setPixelSize(11);
    notice->setFont(font);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::WindowText, whiteAt(0.5));
    notice->setPalette(palette);
    layout->addWidget(notice);
    page->setParent(box);
    layout->addWidget(page, 1);
    return box;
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
