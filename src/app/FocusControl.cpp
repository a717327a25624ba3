#include "app/FocusControl.h"
#include "model/SettingsWatch.h"

#include "model/Store.h"
#include "platform/Sounds.h"
#include "ui/LiteralText.h"

#include <QMenu>

namespace {
constexpr int maxTasks = 8;

QList<JorvTask> openTasks(const Store& store) {
    QList<JorvTask> open;
    for (const JorvTask& t : store.todayTasks())
        if (!t.completedAt)
            open.append(t);
    return open;
}
} // namespace

FocusControl::FocusControl(Store& store, Sounds& sounds, QWidget* parent)
    : AccentPill(parent), store_(store), sounds_(sounds) {
    setColors(PillColors::accent(red()));
    watchSettings(store_, this, [](const Preferences& p) { return p.focusMinutes; }, [this] { refresh(); });
    connect(&store_, &Store::tasksChanged, this, &FocusControl::refresh);
    connect(this, &AccentPill::partClicked, this, [this](int part) {
        if (part == 0)
            start();
        else
            popupBelow(buildMenu(this), this, menuRect().left());
    });
    refresh();
}

const QList<qint64>& FocusControl::lengths() {
    static const QList<qint64> values{15, 25, 45, 50, 90};
    return values;
}

qint64 FocusControl::minutes() const {
    return store_.settings().focusMinutes;
}

QString FocusControl::mainText() const {
    return "Focus " + QString::number(minutes()) + "m";
}

QString FocusControl::mainToolTip() const {
    const QString n = QString::number(minutes());
    if (!openTasks(store_).isEmpty())
        return "Start a " + n +
               "-minute focus session on your current task. Time is tracked to it automatically.";
    return "Start a " + n + "-minute focus session. Add a task to track the time to it.";
}

QMenu* FocusControl::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const QString n = QString::number(minutes());
    const QList<JorvTask> open = openTasks(store_);
    if (!open.isEmpty()) {
        addMenuHeading(menu, "Focus " + n + " min on…");
        for (const JorvTask& t : open.mid(0, maxTasks)) {
            const QUuid id = t.id;
            menu->addAction(literalText(t.isRunning() ? t.title + "  (tracking)" : t.title), this,
                            [this, id] { start(id); });
        }
    }
    addMenuHeading(menu, QStringLiteral("Length"));
    for (const qint64 k : lengths()) {
        const QString title = QString::number(k) + " min";
        menu->addAction(k == minutes() ? "✓ " + title : title, this, [this, k] { setLength(k); });
    }
    return menu;
}

void FocusControl::start(std::optional<QUuid> task) {
    store_.startFocus(task);
    sounds_.play(QStringLiteral("Tink"));
}

void FocusControl::setLength(qint64 minutes) {
    store_.updateSettings([minutes](Preferences& p) { p.focusMinutes = minutes; });
}

void FocusControl::refresh() {
    Part main;
    main.symbol = QStringLiteral("brain.head.profile");
    main.text = mainText();
    main.trailing = 5;
    main.toolTip = mainToolTip();
    Part menu;
    menu.chevron = true;
    menu.chevronOpacity = 0.7;
    menu.leading = 5;
    menu.trailing = 8;
    menu.toolTip = menuToolTip();
    setParts({main, menu});
}
