#include "tool/NotchTool.h"

#include "ui/Paint.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

QString NotchTool::title() const {
    return row.title;
}

QString NotchTool::symbol(bool holdingItems) const {
    return holdingItems && !row.holdingSymbol.isEmpty() ? row.holdingSymbol : row.symbol;
}

int NotchTool::group() const {
    return tab ? row.group : -1;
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
        .present =
            [notch, tab] {
                if (notch)
                    notch->present(tab);
            },
        .collapse = collapses(model),
        .shows = [notch, tab] { return notch && notch->expanded() && notch->tab() == tab; },
    };
}

ToolNotch notchHandle(std::function<NotchModel*()> model, NotchModel::Tab tab) {
    return ToolNotch{
        .toast =
            [model](const QString& text) {
                if (NotchModel* notch = model())
                    notch->toast(text);
            },
        .expand =
            [model, tab] {
                if (NotchModel* notch = model())
                    notch->expand(tab);
            },
        .present =
            [model, tab] {
                if (NotchModel* notch = model())
                    notch->present(tab);
            },
        .collapse =
            [model] {
                if (NotchModel* notch = model())
                    notch->collapse();
            },
        .shows =
            [model, tab] {
                const NotchModel* notch = model();
                return notch && notch->expanded() && notch->tab() == tab;
            },
    };
}
