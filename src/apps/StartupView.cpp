/*
 * Builds a page of the things that start with the session, in three groups, each with a header, a
 * count of enabled entries and one row per entry. Rows are not updated in place: when the model
 * emits startupChanged, rebuild() asks for a fresh page and lays everything out again from
 * model_.startup(). Showing the view starts a load while the list is empty, and a switch passes
 * its new state to the model through setStartup(). Icons, path shortening, revealing and the
 * settings link come from hooks_, and any of these may be unset.
 */
#include "apps/AppsPages.h"

#include "apps/AppsPieces.h"
#include "ui/Controls.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace appsPieces;

// MARK: startup

StartupView::StartupView(AppsModel& model, AppsPageHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &AppsModel::startupChanged, this, &StartupView::rebuild);
    // Gives the view content before the first startupChanged. layout_ must exist by now, because
    // rebuild() hands it to freshPage().
    rebuild();
}

// Loads on demand, when the view is shown rather than when it is built. An empty result is not
// remembered, so each later show with an empty list asks again, while a filled list is not
// reloaded from here.
void StartupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (model_.startup().isEmpty())
        model_.loadStartup();
}

void StartupView::rebuild() {
    QWidget* page = freshPage(layout_, this);
    // The cast is unchecked, so it relies on freshPage() giving the page a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    column->setSpacing(6);
    // The spinner only stands in for an empty list. When a reload runs with entries already
    // present, the rows stay on screen.
    if (model_.loadingStartup() && model_.startup().isEmpty()) {
        column->addStretch(1);
        column->addWidget(new AppsSpinner(18, page), 0, Qt::AlignCenter);
        column->addStretch(1);
        return;
    }
    auto [area, rows] = scrollingColumn(page, 4);
    // The widget that owns the rows layout. Labels and panels are parented to it so that they
    // belong to the scrolled content and not to the page around it.
    QWidget* host = rows->parentWidget();
    using Kind = StartupItem::Kind;
    // The order here is the order on screen, and an entry whose kind is in none of the lists is
    // not shown. loginItems marks the one section that reports a load error in place of its rows.
    const struct {
        QList<Kind> kinds;
        const char* title;
        const char* subtitle;
        bool loginItems;
    } sections[] = {
        {{Kind::loginItem}, "Open at login", "Apps that open when you log in", true},
        {{Kind::agent, Kind::globalAgent}, "Background agents", "Services that run in your session", false},
        {{Kind::daemon},
         "System daemons",
         "Run for every user \u00B7 change these in Terminal with an admin",
         false},
    };
    for (const auto& section : sections) {
        QList<StartupItem> items;
        for (const StartupItem& item : model_.startup())
            if (section.kinds.contains(item.kind))
                items.append(item);
        auto* header = new QHBoxLayout;
        header->setContentsMargins(4, 4, 4, 0);
        header->setSpacing(8);
        header->addWidget(
            textLabel(QString::fromUtf8(section.title), {Theme::TextStyle{12, QFont::Bold}, Qt::white}, host),
            0, Qt::AlignBaseline);
        header->addWidget(textLabel(QString::fromUtf8(section.subtitle),
                                    {Theme::TextStyle{10, QFont::Normal}, whiteAt(0.35)}, host),
                          0, Qt::AlignBaseline);
        header->addStretch(1);
        // Counts enabled entries, not all of them: five entries with two switched off read "3 on".
        const auto on =
            std::count_if(items.begin(), items.end(), [](const StartupItem& i) { return i.enabled; });
        header->addWidget(textLabel(QString::number(on) + QStringLiteral(" on"),
                                    {Theme::type::footnote, whiteAt(0.4)}, host),
                          0, Qt::AlignBaseline);
        rows->addLayout(header);
        if (items.isEmpty()) {
            // && binds tighter than ?:, so the error text needs both the login section and an
            // error. It appears only when that section has no entries; the other sections say
            // "None".
            QLabel* none = textLabel(section.loginItems && model_.startupError() ? *model_.startupError()
                                                                                 : QStringLiteral("None"),
                                     {Theme::type::footnote, whiteAt(0.35)}, host);
            none->setContentsMargins(4, 0, 4, 0);
            rows->addWidget(none);
            continue;
        }
        for (const StartupItem& item : items) {
            auto [panel, line] = rowPanel(10, whiteAt(0.04), 36, 9, 9, host);
            panel->setHoverFill(whiteAt(0.07));
            // An icon needs both an application path and the hook. Without either, or when the
            // hook returns a null icon, a symbol of the same 20 px size takes its place, so the
            // names stay aligned.
            const QIcon icon = item.appPath && hooks_.iconOf ? hooks_.iconOf(*item.appPath) : QIcon();
            if (!icon.isNull())
                line->addWidget(iconLabel(icon, 20, panel));
            else
                line->addWidget(new SymbolView(item.kind == Kind::loginItem ? QStringLiteral("doc")
                                                                            : QStringLiteral("gearshape.2"),
                                               11, QFont::Normal, whiteAt(0.5), QSize(20, 20), panel));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto* nameLine = new QHBoxLayout;
            nameLine->setSpacing(5);
            // The name is the entry's own: one plain line, elided, so no
            // entry can push the others' labels and switches out of view.
            QLabel* nameLabel = textLabel({}, {Theme::TextStyle{11.5, QFont::DemiBold}, Qt::white}, panel);
            setPlainLine(nameLabel, item.name, nameWidth);
            nameLine->addWidget(nameLabel);
            // Both agent kinds share one section, so the badge is what tells an agent for all
            // users from one of this user.
            if (item.kind == Kind::globalAgent) {
                auto* badge = new AppsPanel(7, whiteAt(0.07), panel);
                badge->setFixedHeight(14);
                auto* b = new QHBoxLayout(badge);
                b->setContentsMargins(5, 0, 5, 0);
                b->addWidget(textLabel(QStringLiteral("All users"),
                                       {Theme::TextStyle{8.5, QFont::Bold}, whiteAt(0.45)}, badge));
                nameLine->addWidget(badge);
            }
            nameLine->addStretch(1);
            texts->addLayout(nameLine);
            // Login items show their path, shortened when the hook is set, and the other kinds
            // show their label.
            const QString detail = item.kind == Kind::loginItem && hooks_.abbreviatePath
                                       ? hooks_.abbreviatePath(item.path)
                                   : item.kind == Kind::loginItem ? item.path
                                                                  : item.label;
            QLabel* detailLabel =
                textLabel(QString(), {Theme::TextStyle{9.5, QFont::Normal}, whiteAt(0.35)}, panel);
            // Cutting in the middle keeps both the start of a path and its file name readable.
            setPlainLine(detailLabel, detail, 320, Qt::ElideMiddle);
            texts->addWidget(detailLabel);
            line->addLayout(texts, 1);
            line->addSpacing(6);
            // The callback holds its own copies of the hooks and the path, since item refers to a
            // list that is gone once this section is laid out, long before a click.
            auto* reveal = new IconButton(
                QStringLiteral("magnifyingglass"), false, Qt::white, 9.5,
                QStringLiteral("Show in file manager"), 20,
                [hooks = hooks_, path = item.path] {
                    if (hooks.reveal)
                        hooks.reveal(path);
                },
                panel);
            // Hidden until the pointer enters the row, then shown and hidden by the panel's hover
            // signal.
            reveal->setVisible(false);
            connect(panel, &AppsPanel::hoverChanged, reveal, &QWidget::setVisible);
            line->addWidget(reveal);
            // A daemon gets a lock with a tooltip instead of a switch, so setStartup() is never
            // called for one from here.
            if (item.kind == Kind::daemon) {
                auto* lock = new SymbolView(QStringLiteral("lock.fill"), 10, QFont::Normal, whiteAt(0.3),
                                            QSize(26, 20), panel);
                lock->setToolTip(QStringLiteral("Needs an administrator to change"));
                line->addWidget(lock);
            } else {
                auto* toggle = new ToggleSwitch(panel);
                toggle->setTint(Theme::blue);
                toggle->setCheckable(true);
                // Set before the signal is connected. The other way round, drawing an enabled
                // entry would emit toggled and send a change to the model on each rebuild.
                toggle->setChecked(item.enabled);
                AppsModel* model = &model_;
                // The lambda keeps a copy of the item, as the list it came from is local to
                // rebuild().
                connect(toggle, &QAbstractButton::toggled, this,
                        [model, item](bool on) { model->setStartup(item, on); });
                line->addWidget(toggle);
            }
            rows->addWidget(panel);
        }
    }
    // Takes up the spare height, so a short list stays at the top.
    rows->addStretch(1);
    column->addWidget(area, 1);
    auto* footer = new QHBoxLayout;
    QLabel* note = textLabel(
        QStringLiteral("Switching an agent off stops it now and keeps it off after a restart. Switch it "
                       "back on any time."),
        {Theme::TextStyle{10, QFont::Normal}, whiteAt(0.35)}, page);
    note->setWordWrap(true);
    footer->addWidget(note, 1);
    // The link exists only when there is something for it to open, which is why its callback calls
    // open() without a test.
    if (hooks_.openLoginSettings) {
        auto* link = new TextButton(QStringLiteral("Startup settings"),
                                    {.text = Theme::type::footnoteSemibold, .color = Theme::blue},
                                    [open = hooks_.openLoginSettings] { open(); }, page);
        link->setToolTip(QStringLiteral("Apps that register with the desktop directly are switched there"));
        footer->addWidget(link);
    }
    column->addLayout(footer);
}
