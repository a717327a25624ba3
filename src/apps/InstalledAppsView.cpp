/*
 * Shows the installed apps as a searchable list beside a card for the selected one. Typing and
 * clicks go to the model, and the model's signals come back as a rebuild of the list, the card or
 * both. The list is torn down and built again each time, while the card stays as long as the key
 * it was built for still matches. Handlers that need a new card even for an unchanged key clear
 * that key first.
 */
#include "apps/AppsPages.h"

#include "apps/AppsPieces.h"
#include "ui/Controls.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace appsPieces;

// MARK: installed

InstalledAppsView::InstalledAppsView(AppsModel& model, AppsPageHooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* list = new QWidget(this);
    list->setFixedWidth(236);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(6);
    auto* searchRow = new AppsPanel(8, whiteAt(0.06), list);
    searchRow->setFixedHeight(26);
    auto* searchLine = new QHBoxLayout(searchRow);
    searchLine->setContentsMargins(9, 0, 9, 0);
    searchLine->setSpacing(6);
    searchLine->addWidget(
        new SymbolView(QStringLiteral("magnifyingglass"), 10.5, QFont::DemiBold, whiteAt(0.4), searchRow));
    search_ = new QLineEdit(searchRow);
    search_->setFrame(false);
    search_->setPlaceholderText(QStringLiteral("Search apps"));
    search_->setFont(Symbols::systemFont(11.5, QFont::Normal));
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = search_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    search_->setPalette(clear);
    // The text is set before textChanged is connected below, so restoring the model's search
    // doesn't send it back to the model.
    search_->setText(model.search());
    searchLine->addWidget(search_, 1);
    spinner_ = new AppsSpinner(12, searchRow);
    searchLine->addWidget(spinner_);
    listColumn->addWidget(searchRow);
    auto [area, rows] = scrollingColumn(list, 1);
    rows_ = rows;
    listColumn->addWidget(area, 1);
    row->addWidget(list);

    card_ = new AppsPanel(16, whiteAt(0.045), this);
    card_->setBorder(whiteAt(0.06));
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(card_, 1);

    connect(search_, &QLineEdit::textChanged, &model_, &AppsModel::setSearch);
    // A new search changes only which rows are listed; the card keeps the selected app, even one
    // the search hides.
    connect(&model_, &AppsModel::searchChanged, this, &InstalledAppsView::rebuildList);
    connect(&model_, &AppsModel::appsChanged, this, [this] {
        rebuildList();
        // Other fields of the app, such as its version, can change while path and size stay equal,
        // so the key is cleared to force a new card.
        shownDetail_.clear();
        rebuildDetail();
    });
    connect(&model_, &AppsModel::selectionChanged, this, [this] {
        rebuildList();
        rebuildDetail();
    });
    // The key says nothing about an uninstall in progress, so without clearing it the card would
    // be kept as it was.
    connect(&model_, &AppsModel::uninstallingChanged, this, [this] {
        shownDetail_.clear();
        rebuildDetail();
    });
    rebuildList();
    rebuildDetail();
}

// The last layout item is the stretch rebuildList adds, not an app: three apps make four items and
// give 3. It relies on rebuildList having run, which the constructor sees to.
int InstalledAppsView::rowCount() const {
    return rows_->count() - 1;
}

void InstalledAppsView::rebuildList() {
    spinner_->setVisible(model_.loading());
    // takeAt only hands over the layout item, so widget and item are both deleted here. The
    // closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* host = rows_->parentWidget();
    for (const InstalledApp& app : model_.filtered()) {
        auto [panel, line] = rowPanel(
            8, model_.selectedID() == app.path ? whiteAt(0.12) : QColor(Qt::transparent), 34, 7, 8, host);
        if (model_.selectedID() != app.path)
            panel->setHoverFill(whiteAt(0.06));
        line->addWidget(iconLabel(hooks_.iconOf ? hooks_.iconOf(app.path) : QIcon(), 22, panel));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* name = textLabel(QString(), {Theme::TextStyle{11.5, QFont::DemiBold}, Qt::white}, panel);
        // The label is made empty first so that the name is measured in the label's own font, then
        // cut to 130 pixels.
        name->setText(name->fontMetrics().elidedText(app.name, Qt::ElideRight, 130));
        texts->addWidget(name);
        // With nothing left behind the second line shows the version, or a single space that keeps
        // the line's height when there is none.
        if (app.leftoverBytes() < 1)
            texts->addWidget(textLabel(app.version.isEmpty() ? QStringLiteral(" ") : app.version,
                                       {Theme::TextStyle{9.5, QFont::Normal}, whiteAt(0.35)}, panel));
        else
            texts->addWidget(textLabel(
                u'+' + bytes(hooks_, app.leftoverBytes()) + QStringLiteral(" left behind"),
                {Theme::TextStyle{9.5, QFont::Normal}, withOpacity(Theme::trackedOrange, 0.85)}, panel));
        line->addLayout(texts, 1);
        line->addSpacing(4);
        // An empty bundleSize means not measured yet, which differs from a measured size of 0.
        // Once known, the total counts the leftovers too: 300 MB and 50 MB left behind show as 350
        // MB.
        line->addWidget(textLabel(app.bundleSize ? bytes(hooks_, app.footprint()) : QStringLiteral("…"),
                                  {Theme::type::footnoteMedium, whiteAt(0.55)}, panel));
        // The click comes long after the loop's list is gone, so the handler keeps its own copy of
        // the path.
        const QString path = app.path;
        connect(panel, &AppsPanel::clicked, this, [this, path] { model_.setSelectedID(path); });
        rows_->addWidget(panel);
    }
    // Takes the spare height so the rows stay at the top; rowCount subtracts it.
    rows_->addStretch(1);
}

void InstalledAppsView::rebuildDetail() {
    const std::optional<InstalledApp> app = model_.selected();
    // Path, footprint and a mark for measured or not: /a/b with 1200 bytes measured gives
    // "/a/b1200m". The mark tells an unmeasured app from a measured one with the same total. The
    // two "#" keys keep the empty card's loading and idle states apart.
    const QString key = app ? app->path + QString::number(app->footprint()) + (app->bundleSize ? u'm' : u'-')
                            : (model_.loading() ? QStringLiteral("#loading") : QStringLiteral("#none"));
    if (detail_ && key == shownDetail_)
        return;
    shownDetail_ = key;
    // Deleting the widget also takes it out of cardLayout_, so the card holds one detail at a
    // time.
    delete detail_;
    if (app) {
        detail_ = new AppDetail(model_, *app, hooks_, card_);
    } else {
        detail_ = new QWidget(card_);
        auto* column = new QVBoxLayout(detail_);
        column->setSpacing(8);
        column->addStretch(1);
        column->addWidget(
            new SymbolView(QStringLiteral("square.stack.3d.up"), 24, QFont::Normal, Theme::blue, detail_), 0,
            Qt::AlignHCenter);
        // The loading text appears only while no app is known; a reload with apps already listed
        // keeps the invitation to pick one.
        column->addWidget(textLabel(model_.loading() && model_.apps().isEmpty()
                                        ? QStringLiteral("Finding your apps…")
                                        : QStringLiteral("Pick an app to see its full footprint"),
                                    {Theme::type::bodySemibold, Qt::white}, detail_),
                          0, Qt::AlignHCenter);
        QLabel* line = textLabel(
            QStringLiteral("The app plus every cache, setting, data folder and log it left behind."),
            {Theme::type::footnote, whiteAt(0.4)}, detail_);
        line->setAlignment(Qt::AlignHCenter);
        line->setWordWrap(true);
        column->addWidget(line);
        column->addStretch(1);
    }
    cardLayout_->addWidget(detail_);
}
