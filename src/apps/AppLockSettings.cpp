/*
 * Builds the App Lock card from the store's settings and keeps it current through two settings
 * watches, one for the relock time and one for the locked list. Clicks don't touch the rows: they
 * change the settings, directly or through AppLock, and the watch then rebuilds the list. AppLock,
 * Dialogs and AppLockLinks are optional, and the card falls back to plain settings edits and raw
 * ids without them.
 */
#include "apps/AppLockSettings.h"

#include "apps/AppLock.h"
#include "apps/AppLockLinks.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/DesktopSession.h"
#include "platform/Dialogs.h"
#include "tool/NotchTool.h"
#include "ui/LiteralText.h"
#include "ui/SettingsRows.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

QString relockLabel(qint64 minutes) {
    return minutes < 0 ? QStringLiteral("App quits") : QString::number(minutes) + QStringLiteral(" min away");
}

namespace {

// The "Lock an app" menu: a lock before its text.
class LockMenuLabel : public ValueMenu {
public:
    using ValueMenu::ValueMenu;
    // Adds room for the 9 pixel symbol and a 4 pixel gap; the text in paintEvent() starts at the
    // same 13.
    QSize sizeHint() const override { return ValueMenu::sizeHint() + QSize(13, 0); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = dimmedWhenDown(settingsLook::menuTint(), isDown());
        // Centred vertically: at a height of 21 the symbol's top is at (21 - 9) / 2 = 6.
        Symbols::draw(p, QRectF(0, (height() - 9) / 2.0, 9, 9), QStringLiteral("lock.fill"), 9, QFont::Bold,
                      color);
        p.setFont(font());
        p.setPen(color);
        p.drawText(QRectF(13, 0, width() - 13, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

QWidget* appLockSettingsCard(const SettingsSectionContext& c) {
    Store& store = c.tool.store;
    AppLock* lock = c.tool.models.find<AppLock>();
    Dialogs* dialogs = c.tool.models.find<Dialogs>();
    const AppLockLinks* found = c.tool.models.find<AppLockLinks>();
    // Copied, so the callbacks below hold their own functions and an absent AppLockLinks simply
    // becomes two unset ones.
    const AppLockLinks links = found ? *found : AppLockLinks{};
    const std::function<void()> collapse = c.collapse;

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(9);

    auto* menu = new LockMenuLabel([&store, lock, dialogs, collapse](QMenu* m) {
        const QList<AppLock::Lockable> apps = lock ? lock->lockableRunningApps() : QList<AppLock::Lockable>{};
        for (const AppLock::Lockable& app : apps) {
            const QString title =
                !app.name.isEmpty() ? app.name : (!app.id.isEmpty() ? app.id : QStringLiteral("App"));
            const QString id = app.id;
            m->addAction(QIcon(), literalText(title), [&store, lock, id] {
                if (id.isEmpty())
                    return;
                // AppLock also minimises the windows and drops any unlock. Without it only the
                // setting is written, with the duplicate check that lock() would have made.
                if (lock)
                    lock->lock(id);
                else if (!store.settings().lockedApps.contains(id))
                    store.updateSettings([&](Preferences& s) { s.lockedApps.append(id); });
            });
        }
        // Choosing a file needs both the dialog and the lock that receives its answer, so the
        // entry is left out if either is absent.
        if (lock && dialogs) {
            m->addSeparator();
            m->addAction(QStringLiteral("Choose from Applications…"), [lock, dialogs, collapse] {
                if (collapse)
                    collapse();
                lock->chooseApp(*dialogs);
            });
        }
    });
    menu->setValueText(QStringLiteral("Lock an app"));

    // The last choice, -1, reads "App quits" and is stored as it is; AppLock takes a negative time
    // as no relocking by time.
    auto* relock = new MenuRow(
        QStringLiteral("Relock after"), {1, 5, 15, 60, -1}, relockLabel,
        [&store] { return store.settings().relockMinutes; },
        [&store](qint64 value) { store.updateSettings([&](Preferences& s) { s.relockMinutes = value; }); });
    watchSettings(
        store, relock, [](const Preferences& p) { return p.relockMinutes; }, [relock] { relock->refresh(); });

    // Shared because refresh is copied into the watch: the copy and the direct call below must
    // remember the same list.
    auto shown = std::make_shared<QStringList>();
    const auto refresh = [&store, lock, links, list, listLayout, relock, shown] {
        const QStringList locked = store.settings().lockedApps;
        relock->setVisible(!locked.isEmpty());
        // Rebuilds only when the list differs from what is shown, or the number of rows doesn't
        // fit it.
        if (*shown == locked && listLayout->count() == locked.size())
            return;
        *shown = locked;
        // The row whose button removed a lock is still in its click.
        while (QLayoutItem* item = listLayout->takeAt(0)) {
            // Hidden at once, since deleteLater() leaves the widget alive until control returns to
            // the event loop.
            item->widget()->hide();
            item->widget()->deleteLater();
            // takeAt() hands over the layout item, which doesn't own its widget, so both need
            // deleting.
            delete item;
        }
        for (const QString& id : locked) {
            auto* icon = new QLabel;
            icon->setFixedSize(16, 16);
            if (links.appIcon)
                icon->setPixmap(links.appIcon(id).pixmap(16, 16));
            QLabel* name = settingsLook::label(links.appName ? links.appName(id) : id);
            auto* remove = new RemoveButton([&store, lock, id] {
                // With AppLock the click only starts the owner check; the row goes once the check
                // succeeds and the setting changes.
                if (lock)
                    lock->removeLock(id);
                else
                    store.updateSettings([&](Preferences& s) { s.lockedApps.removeAll(id); });
            });
            remove->setToolTip(QStringLiteral("Unlock permanently (asks for your password)"));
            QWidget* row = settingsLook::row({icon, name, remove}, 8, name);
            row->setAccessibleName(id);
            listLayout->addWidget(row);
        }
        list->setVisible(!locked.isEmpty());
    };
    watchSettings(
        store, list, [](const Preferences& p) { return p.lockedApps; }, refresh);
    refresh();

    QList<QWidget*> rows{settingsLook::explanation(
        QStringLiteral("Locked apps hide until you unlock them with your password."))};
    // Locking relies on knowing the front window, so the card adds a notice where that isn't
    // known.
    if (!c.tool.models.frontWindowKnown)
        rows.append(settingsLook::explanation(
            DesktopSession::frontWindowNotice(DesktopSession::FrontWindowUse::appLock)));
    rows << list << settingsLook::row({menu}) << relock;
    return settingsLook::card(QStringLiteral("App Lock"), rows);
}
