/*
 * Builds the settings page, a rail of pane buttons beside a scrolling column of cards. A click
 * goes through select(), which writes the choice to the links or to localPane_. paneChanged() then
 * reads it back through pane(), marks the buttons and has showDetail() replace the column if the
 * pane differs from the one shown. With a watchPane link that step is left to the link's callback;
 * otherwise select() takes it directly. Panes cross the links as the text of raw(), which
 * fromRaw() turns back.
 */
#include "settings/SettingsView.h"

#include "platform/Bundle.h"
#include "settings/SettingsRows.h"
#include "ui/Symbols.h"
#include "ui/Transition.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace settingsPanes {

// The order here is the order of the rail. fromRaw() searches the same list, so a pane left out
// would have no button and its text would not be recognised.
const QList<SettingsPane>& all() {
    static const QList<SettingsPane> panes{
        SettingsPane::general,   SettingsPane::sidebar, SettingsPane::tracking, SettingsPane::appearance,
        SettingsPane::shortcuts, SettingsPane::privacy, SettingsPane::telegram, SettingsPane::account};
    return panes;
}

// These texts are what setPane receives and what pane() expects back, so they must stay distinct
// and match whatever the other side of the links uses.
QString raw(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("general");
    case SettingsPane::sidebar:
        return QStringLiteral("sidebar");
    case SettingsPane::tracking:
        return QStringLiteral("tracking");
    case SettingsPane::appearance:
        return QStringLiteral("appearance");
    case SettingsPane::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsPane::privacy:
        return QStringLiteral("privacy");
    case SettingsPane::telegram:
        return QStringLiteral("telegram");
    case SettingsPane::account:
        return QStringLiteral("account");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about a pane without a case.
    return {};
}

// Compares exactly, case included: "privacy" gives the pane, "Privacy" gives nullopt, which
// SettingsView::pane() turns into general.
std::optional<SettingsPane> fromRaw(const QString& text) {
    for (const SettingsPane pane : all())
        if (raw(pane) == text)
            return pane;
    return std::nullopt;
}

// Display text only, not a key: account reads "Data & Updates" here but "account" in raw(), so a
// title can't be passed to fromRaw().
QString title(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("General");
    case SettingsPane::sidebar:
        return QStringLiteral("Sidebar");
    case SettingsPane::tracking:
        return QStringLiteral("Tracking");
    case SettingsPane::appearance:
        return QStringLiteral("Appearance");
    case SettingsPane::shortcuts:
        return QStringLiteral("Shortcuts");
    case SettingsPane::privacy:
        return QStringLiteral("Privacy & Security");
    case SettingsPane::telegram:
        return QStringLiteral("Telegram");
    case SettingsPane::account:
        return QStringLiteral("Data & Updates");
    }
    return {};
}

QString symbol(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("gearshape");
    case SettingsPane::sidebar:
        return QStringLiteral("sidebar.left");
    case SettingsPane::tracking:
        return QStringLiteral("timer");
    case SettingsPane::appearance:
        return QStringLiteral("paintbrush");
    case SettingsPane::shortcuts:
        return QStringLiteral("command");
    case SettingsPane::privacy:
        return QStringLiteral("lock.shield");
    case SettingsPane::telegram:
        return QStringLiteral("paperplane");
    case SettingsPane::account:
        return QStringLiteral("person.crop.circle");
    }
    return {};
}

} // namespace settingsPanes

// ---- rail

PaneButton::PaneButton(SettingsPane pane, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), pane_(pane) {
    setFixedHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(settingsPanes::title(pane));
}

void PaneButton::setSelected(bool selected) {
    // paneChanged() calls this on every button, so the check spares a repaint of those whose state
    // stays the same.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void PaneButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    pressStyle().apply(p, r);
    if (selected_)
        paintRoundedPanel(p, r, 9, whiteAt(0.1), Qt::transparent);
    const QColor color = dimmedWhenDown(whiteAt(selected_ ? 0.95 : 0.55), isDown());
    Symbols::draw(p, QRectF(10, 0, 16, r.height()), settingsPanes::symbol(pane_), 11, QFont::DemiBold, color);
    const QFont font = Symbols::systemFont(12, selected_ ? QFont::DemiBold : QFont::Medium);
    p.setFont(font);
    p.setPen(color);
    // The text starts after a margin of 10, the symbol's 16 and a gap of 8, and ends 10 before the
    // edge. At the rail's width of 164 that leaves 164 - 34 - 10 = 120 for the title; a longer one
    // is elided.
    const QRectF textRect(10 + 16 + 8, 0, r.width() - 10 - 16 - 8 - 10, r.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(settingsPanes::title(pane_), Qt::ElideRight, textRect.width()));
}

namespace {

const Theme::TextButtonStyle quitStyle{.text = {11.5, QFont::Medium},
                                       .color = whiteAt(0.5),
                                       .padX = 10,
                                       .align = Qt::AlignLeft | Qt::AlignVCenter,
                                       .dimsWhenDown = true,
                                       .symbolBox = 12,
                                       .symbolSpacing = 5};

} // namespace

// ---- page

QString SettingsView::versionText(const std::optional<QJsonObject>& info) {
    // A missing object, a missing key and a value that is not a string all fail isString() below,
    // so the three share one fallback.
    const QJsonValue version =
        info ? info->value(QStringLiteral("CFBundleShortVersionString")) : QJsonValue();
    // Run from the build folder there is no information file: the build's own version.
    return QStringLiteral("tallyo ") + (version.isString() ? version.toString() : Bundle::buildVersion());
}

SettingsView::SettingsView(Store& store, PermissionCenter& permissions, SettingsLinks links, QWidget* parent)
    : QWidget(parent), store_(store), permissions_(permissions), links_(std::move(links)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* rail = new QWidget(this);
    rail->setFixedWidth(164);
    auto* railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(0, 0, 0, 0);
    railLayout->setSpacing(2);
    for (const SettingsPane pane : settingsPanes::all()) {
        auto* button = new PaneButton(
            pane, [this, pane] { select(pane); }, rail);
        buttons_.append(button);
        railLayout->addWidget(button);
    }
    railLayout->addStretch(1);
    railLayout->addSpacing(8);
    versionLine_ = versionText(Bundle::info());
    QLabel* version = settingsLook::label(versionLine_, 10.5, QFont::Normal, 0.3, rail);
    version->setContentsMargins(10, 0, 0, 0);
    railLayout->addWidget(version);
    auto* quit = new TextButton(
        QStringLiteral("Quit tallyo"), quitStyle,
        [this] {
            // Looked up at the click; without a quit link the application's event loop is ended
            // directly.
            if (links_.quit)
                links_.quit();
            else
                QCoreApplication::quit();
        },
        rail);
    quit->setSymbol(QStringLiteral("power"));
    quit->setFixedSize(120, 26);
    railLayout->addWidget(quit, 0, Qt::AlignLeft);
    layout->addWidget(rail);

    // Must exist before the paneChanged() at the end of the constructor, which puts the first
    // column into it.
    scroll_ = quietScrollArea(this);
    layout->addWidget(scroll_, 1);

    if (links_.watchPane)
        links_.watchPane(this, [this] { paneChanged(); });
    // shown_ is still empty here and so equals no pane, which makes this call build the first
    // cards.
    paneChanged();
}

// Asks the link each time instead of caching, so a pane chosen elsewhere is seen. Text that names
// no pane falls back to general.
SettingsPane SettingsView::pane() const {
    if (links_.pane)
        return settingsPanes::fromRaw(links_.pane()).value_or(SettingsPane::general);
    return localPane_;
}

QString SettingsView::versionLine() const {
    return versionLine_;
}

void SettingsView::select(SettingsPane pane) {
    // The link's value wins over localPane_: pane() ignores the local one when it has a pane link,
    // so setPane and pane need to be supplied together.
    if (links_.setPane)
        links_.setPane(settingsPanes::raw(pane));
    else
        localPane_ = pane;
    // Without a notch model nothing tells the page.
    if (!links_.watchPane)
        paneChanged();
}

void SettingsView::paneChanged() {
    const SettingsPane current = pane();
    // The buttons are marked before the early return below, so the rail follows the current pane
    // even when the cards stay.
    for (PaneButton* button : buttons_)
        button->setSelected(button->pane() == current);
    // A repeated notice of the same pane ends here, which keeps the present cards and their scroll
    // position.
    if (shown_ == current)
        return;
    // Set before showDetail(), which dereferences shown_.
    shown_ = current;
    showDetail();
}

void SettingsView::showDetail() {
    // detail_ is a QPointer and turns null if the column was deleted. The fade is started while
    // the old column still sits in the scroll area, before takeWidget() below removes it.
    if (detail_) {
        transitions::leave(detail_, ViewTransition::fade(200, QEasingCurve::InOutQuad));
    }
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // A local bundle of references that ends with this call: a card that needs the store or links
    // later must hold on to those, not to the context.
    const SettingsContext context{store_, permissions_, links_};
    // Adding a card to the layout makes the column its parent, so the cards are deleted along with
    // it.
    for (QWidget* card : settingsDetail(*shown_, context))
        layout->addWidget(card);
    layout->addStretch(1);
    column->setAccessibleName(settingsPanes::raw(*shown_));
    // Taken out first because setWidget() would delete the old column at once. deleteLater() waits
    // for the event loop, so a handler in an old card that led here can still return.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    scroll_->setWidget(column);
    detail_ = column;
    // The first column is built in the constructor, before the page is visible, and so appears
    // without a fade.
    if (isVisible())
        transitions::arrive(column, ViewTransition::fade(200, QEasingCurve::InOutQuad));
}
