/*
 * Lays out the tools in a two-column grid whose rows each pin or hide one tool. The store holds
 * the state: clicks write to it, and the rows and the Reset button watch its two lists and update
 * from them. A row paints its own icon and title while the pin and the switch are child widgets,
 * so the layout's margins and the painted offsets have to agree.
 */
#include "settings/SidebarSettings.h"

#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "settings/SettingsRows.h"
#include "ui/Symbols.h"
#include "ui/TabTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shared by the fixed height and sizeHint() so that the two can't drift apart.
constexpr int rowHeight = 36;

// Known only in this source; ToolRow stores it as a PressButton and refresh() casts it back to
// reach setPinned().
class PinButton : public PressButton {
public:
    PinButton(std::function<void()> action, QWidget* parent) : PressButton(std::move(action), parent) {
        setFixedSize(22, 22);
    }
    void setPinned(bool pinned) {
        pinned_ = pinned;
        setToolTip(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin to the top of the sidebar"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        pressStyle().apply(p, r);
        // An unpinned pin is drawn tilted by 35 degrees. Moving the origin to the center and back
        // makes it turn in place; rotating alone would swing it around the top left corner.
        if (!pinned_) {
            p.translate(r.center());
            p.rotate(35);
            p.translate(-r.center());
        }
        Symbols::draw(p, r, pinned_ ? QStringLiteral("pin.fill") : QStringLiteral("pin"), 10, QFont::DemiBold,
                      pinned_ ? Theme::yellow : whiteAt(0.35));
    }

private:
    bool pinned_ = false;
};

} // namespace

ToolRow::ToolRow(Store& store, const QString& tab, QWidget* parent)
    : QWidget(parent), store_(store), tab_(tab) {
    setFixedHeight(rowHeight);
    setToolTip(tabTable::blurb(tab));
    setAccessibleName(tab);
    auto* layout = new QHBoxLayout(this);
    // The left margin of 8 + 24 + 8 = 40 is the room of the painted icon, the same 40 at which
    // paintEvent() starts the title.
    layout->setContentsMargins(8 + 24 + 8, 0, 8, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    // Only writes to the store; the new look comes through the watcher below.
    pin_ = new PinButton([this] { store_.togglePin(tab_); }, this);
    switch_ = new SettingsSwitch(this);
    layout->addWidget(pin_);
    layout->addWidget(switch_);
    // clicked, unlike toggled, is not emitted by setChecked(), so refresh() can set the switch
    // without writing to the store again. The switch means visible, the store keeps hidden, hence
    // the negation.
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
        store_.setHidden(tab_, !on);
        refresh();
    });
    // The tuple names the two lists the row depends on; a further setting shown in the row would
    // have to be added to it.
    watchSettings(
        store_, this, [](const Preferences& p) { return std::tuple(p.hiddenTools, p.pinnedTools); },
        [this] { refresh(); });
    refresh();
}

bool ToolRow::pinned() const {
    return store_.settings().pinnedTools.contains(tab_);
}

bool ToolRow::hidden() const {
    return store_.settings().hiddenTools.contains(tab_);
}

QSize ToolRow::sizeHint() const {
    return {200, rowHeight};
}

void ToolRow::refresh() {
    const bool isHidden = hidden();
    // The cast holds because the constructor assigns pin_ a PinButton and nothing replaces it.
    static_cast<PinButton*>(pin_)->setPinned(pinned());
    switch_->setChecked(!isHidden);
    switch_->setToolTip(isHidden ? QStringLiteral("Show in sidebar") : QStringLiteral("Hide from sidebar"));
    // The icon and title are painted by the row and dim when hidden, so the row needs a repaint
    // besides its two children.
    update();
}

void ToolRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintRoundedPanel(p, r, 10, whiteAt(0.035), Qt::transparent);
    const bool isHidden = hidden();
    const QRectF icon(8, (r.height() - 24) / 2, 24, 24);
    paintRoundedPanel(p, icon, 7, whiteAt(isHidden ? 0.03 : 0.08), Qt::transparent);
    Symbols::draw(p, icon, tabTable::symbol(tab_, false), 11, QFont::DemiBold,
                  whiteAt(isHidden ? 0.3 : 0.85));
    const QFont font = Symbols::systemFont(12, QFont::DemiBold);
    p.setFont(font);
    p.setPen(whiteAt(isHidden ? 0.4 : 0.92));
    const double left = icon.right() + 8;
    // The title ends 2 before the pin, wherever the layout has put it. In a very narrow row that
    // can lie left of the title's start, so the width is held at 0 or more.
    const double right = pin_->geometry().left() - 2;
    const QRectF text(left, 0, std::max(0.0, right - left), r.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(tabTable::title(tab_), Qt::ElideRight, text.width()));
}

SidebarSettings::SidebarSettings(Store& store, QWidget* parent) : QWidget(parent), store_(store) {
    // Has no parent yet; adding it to the card's layout further down gives it one.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* header = new QWidget(content);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new SectionLabel(QStringLiteral("Sidebar tools")));
    headerLayout->addStretch(1);
    reset_ = settingsTextButton(
        QStringLiteral("Reset"), [this] { reset(); }, header);
    headerLayout->addWidget(reset_);
    layout->addWidget(header);

    layout->addWidget(settingsLook::explanation(QStringLiteral(
        "Pin the tools you use most to the top. Hidden tools stay out of the sidebar. Their shortcuts "
        "still work. Right-click any sidebar icon for the same options.")));

    auto* grid = new QWidget(content);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(8);
    gridLayout->setVerticalSpacing(6);
    const QStringList& tools = tabTable::tools();
    for (qsizetype i = 0; i < tools.size(); ++i) {
        auto* row = new ToolRow(store_, tools[i], grid);
        rows_.append(row);
        // Fills row by row: index 4 lands in row 2, column 0, and index 5 beside it in column 1.
        // With an odd number of tools the last cell stays empty.
        gridLayout->addWidget(row, int(i / 2), int(i % 2));
    }
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    layout->addWidget(grid);

    auto* card = new Card(Theme::card, this);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->addWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    // Reset shows while at least one of the lists has an entry. The watcher keeps this current,
    // and the direct call at the end sets the first state.
    const auto showReset = [this] {
        const Preferences s = store_.settings();
        reset_->setVisible(!s.hiddenTools.isEmpty() || !s.pinnedTools.isEmpty());
    };
    watchSettings(
        store_, this, [](const Preferences& p) { return std::tuple(p.hiddenTools, p.pinnedTools); },
        showReset);
    showReset();
}

// Gives null for a tab that has no row, so callers must check.
ToolRow* SidebarSettings::row(const QString& tab) const {
    for (ToolRow* r : rows_)
        if (r->tab() == tab)
            return r;
    return nullptr;
}

// Clears the lists in two updates, so between them nothing is hidden but the pins remain. The rows
// and the button are not touched here; they follow through their watchers.
void SidebarSettings::reset() {
    store_.updateSettings([](Preferences& s) { s.hiddenTools.clear(); });
    store_.updateSettings([](Preferences& s) { s.pinnedTools.clear(); });
}
