/*
 * Builds the settings' cards from free helpers for labels and rows, and from row widgets that pair
 * a label with a control. The value lives outside the rows: refresh() pulls it through `read_`
 * into the control, and a user's change goes out through the write callback. The switch and menu
 * rows read back right after writing; the text row does not, so typing is left alone. The
 * constructors already call refresh(), so `read` must be able to answer by then.
 */
#include "ui/SettingsRows.h"
#include "ui/LiteralText.h"

#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double chevronSize = 8;
constexpr double menuSpacing = 4;

QHBoxLayout* rowLayout(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    // The card supplies the padding, so the style's default margins would inset the row a second
    // time.
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

namespace settingsLook {

QColor switchTint() {
    return Theme::brightGreen;
}

QColor menuTint() {
    return Theme::mint;
}

QLabel* label(const QString& text, double size, QFont::Weight weight, double opacity, QWidget* parent) {
    auto* l = styledLabel(new QLabel(text, parent), Symbols::systemFont(size, weight), whiteAt(opacity));
    return l;
}

QLabel* explanation(const QString& text, QWidget* parent) {
    // The last two words stay together, so a wrapped note never ends on a
    // word alone on its line.
    QString joined = text;
    // Trailing spaces are passed over first, or the space found below could be one after the last
    // word. In "Shown on top " the search starts at the "p" and joins "on" and "top".
    qsizetype end = joined.size();
    while (end > 0 && joined[end - 1].isSpace())
        --end;
    // Without the test on `end`, a blank text would search from -1, which lastIndexOf takes as the
    // last character. A single word has no space to replace and stays as it is.
    if (const qsizetype last = end > 0 ? joined.lastIndexOf(u' ', end - 1) : -1; last > 0)
        joined[last] = QChar(0x00A0);
    QLabel* l = label(joined, 11, QFont::Normal, 0.4, parent);
    l->setWordWrap(true);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return l;
}

QWidget* card(const QString& title, const QList<QWidget*>& rows, QWidget* parent) {
    // The shared card's ground, with the rows across its whole width.
    auto* c = new Card(Theme::card, parent);
    auto* layout = new QVBoxLayout(c);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(9);
    // Adding a widget to the layout makes the card its parent, so the title and the rows that
    // row() builds without a parent are deleted with the card.
    layout->addWidget(new SectionLabel(title), 0, Qt::AlignLeft);
    for (QWidget* row : rows)
        layout->addWidget(row);
    c->setAccessibleName(title);
    return c;
}

QWidget* row(const QList<QWidget*>& parts, int spacing, QWidget* stretchAfter) {
    auto* r = new QWidget;
    QHBoxLayout* layout = rowLayout(r);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    for (QWidget* part : parts) {
        layout->addWidget(part);
        // Compared by pointer, so `stretchAfter` has to be one of `parts`: the stretch at the end
        // is added only when it is null.
        if (part == stretchAfter)
            layout->addStretch(1);
    }
    if (!stretchAfter)
        layout->addStretch(1);
    return r;
}

} // namespace settingsLook

// ---- switch

SettingsSwitch::SettingsSwitch(QWidget* parent) : ToggleSwitch(parent) {
    setTint(settingsLook::switchTint());
}

ToggleRow::ToggleRow(const QString& label, std::function<bool()> read, std::function<void(bool)> write,
                     QWidget* parent)
    : QWidget(parent), label_(label), read_(std::move(read)), switch_(new SettingsSwitch(this)) {
    auto* layout = rowLayout(this);
    layout->addWidget(settingsLook::label(label));
    layout->addStretch(1);
    layout->addWidget(switch_);
    // `clicked` comes from a user's click and from click(), but not from setChecked(), so
    // refresh() can move the switch without writing the value again.
    connect(switch_, &QAbstractButton::clicked, this, [this, write = std::move(write)](bool on) {
        write(on);
        // The stored value wins: a write that did not take springs back.
        refresh();
    });
    refresh();
}

// Tells what the switch shows, which can differ from the stored value until the next refresh().
bool ToggleRow::isOn() const {
    return switch_->isChecked();
}

void ToggleRow::click() {
    switch_->click();
}

void ToggleRow::refresh() {
    const bool on = read_();
    if (switch_->isChecked() != on)
        switch_->setChecked(on);
}

// ---- menus

ValueMenu::ValueMenu(Fill fill, QWidget* parent) : QAbstractButton(parent), fill_(std::move(fill)) {
    setCursor(Qt::PointingHandCursor);
    // A click here takes no keyboard focus from a field being edited, and Tab passes over it.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &ValueMenu::showMenu);
}

QFont ValueMenu::font() {
    return Symbols::systemFont(11.5, QFont::Medium, true);
}

void ValueMenu::setValueText(const QString& text) {
    if (text == this->text())
        return;
    setLiteralText(*this, text);
    updateGeometry();
    update();
}

QSize ValueMenu::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double w = metrics.horizontalAdvance(text()) + menuSpacing + chevronSize;
    return {int(std::ceil(w)) + 1, int(std::ceil(std::max(metrics.height(), 16.0)))};
}

void ValueMenu::showMenu() {
    // The QPointer turns null when the menu is destroyed, not when it merely closes; until then a
    // further click opens no second menu.
    if (menu_)
        return;
    auto* menu = new QMenu(this);
    // Filled anew at each opening and before it pops up, so the items are there when the menu is
    // measured.
    fill_(menu);
    menu_ = menu;
    popupBelow(menu, this);
}

void ValueMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = dimmedWhenDown(settingsLook::menuTint(), isDown());
    p.setFont(font());
    p.setPen(color);
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    // One unit wider than measured, so rounding does not clip the last letter.
    p.drawText(QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    Symbols::draw(p, QRectF(textWidth + menuSpacing, (height() - chevronSize) / 2, chevronSize, chevronSize),
                  QStringLiteral("chevron.up.chevron.down"), chevronSize, QFont::Bold, color);
}

MenuRow::MenuRow(const QString& label, QList<qint64> options, std::function<QString(qint64)> optionLabel,
                 std::function<qint64()> read, std::function<void(qint64)> write, QWidget* parent)
    : QWidget(parent), label_(label), options_(std::move(options)), optionLabel_(std::move(optionLabel)),
      read_(std::move(read)), write_(std::move(write)) {
    // This runs when the menu opens, not here, so the items carry the labels `optionLabel_` gives
    // at that time.
    menu_ = new ValueMenu(
        [this](QMenu* menu) {
            // Each action copies its option, since the loop variable is gone by the time an item
            // is chosen.
            for (const qint64 option : options_)
                menu->addAction(literalText(optionLabel_(option)), this, [this, option] { choose(option); });
        },
        this);
    auto* layout = rowLayout(this);
    layout->addWidget(settingsLook::label(label));
    layout->addStretch(1);
    layout->addWidget(menu_);
    refresh();
}

// Gives the labels as `optionLabel_` returns them, without the literalText() step that the menu's
// own items go through.
QStringList MenuRow::itemTitles() const {
    QStringList titles;
    for (const qint64 option : options_)
        titles << optionLabel_(option);
    return titles;
}

// Shows what is stored after the write, not `option` itself, so a write that was refused leaves
// the old value on show.
void MenuRow::choose(qint64 option) {
    write_(option);
    refresh();
}

void MenuRow::refresh() {
    // The value read need not be among `options_`, so `optionLabel_` has to give a text for
    // whatever may be stored.
    menu_->setValueText(optionLabel_(read_()));
}

// ---- key caps, fields, small buttons

ShortcutRow::ShortcutRow(const QString& label, const QString& keys, QWidget* parent)
    : QWidget(parent), cap_(new KeyCap(keys, this)) {
    auto* layout = rowLayout(this);
    layout->addWidget(settingsLook::label(label));
    layout->addStretch(1);
    layout->addWidget(cap_);
}

PlainField::PlainField(const QString& prompt, double fontSize, QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(Symbols::systemFont(fontSize, QFont::Normal));
    setPlaceholderText(prompt);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::text);
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.3));
    setPalette(palette);
    setTextMargins(0, 0, 0, 0);
    // The application's style fills a line edit's panel whatever its palette
    // says; this rule names only the field (its menu is no line edit).
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
}

TextFieldRow::TextFieldRow(const QString& label, std::function<QString()> read,
                           std::function<void(const QString&)> write, QWidget* parent)
    : QWidget(parent), read_(std::move(read)), field_(new PlainField(QStringLiteral("Name"), 12, this)) {
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setFixedWidth(130);
    auto* layout = rowLayout(this);
    layout->addWidget(settingsLook::label(label));
    layout->addStretch(1);
    layout->addWidget(field_);
    // `textEdited` follows the user's typing but not setText(), so refresh() never causes a write.
    // The callback runs on each edit, not once at the end.
    connect(field_, &QLineEdit::textEdited, this,
            [write = std::move(write)](const QString& text) { write(text); });
    refresh();
}

void TextFieldRow::refresh() {
    const QString value = read_();
    // Setting the same text would move the cursor while typing.
    if (field_->text() != value)
        field_->setText(value);
}

ExperimentalBadge::ExperimentalBadge(QWidget* parent) : QWidget(parent) {
    // In a constructor this call reaches this class's own sizeHint(), so a subclass with another
    // size would have to fix it again itself.
    setFixedSize(sizeHint());
}

namespace {

QFont badgeFont() {
    return Theme::font(Theme::type::micro);
}

// Measuring and painting both take the text from here, so the badge always fits its word.
QString badgeText() {
    return QStringLiteral("EXPERIMENTAL");
}

} // namespace

QSize ExperimentalBadge::sizeHint() const {
    const QFontMetricsF metrics(badgeFont());
    // The 10 leaves 5 at each side of the centred text: a width of 58.4 gives 59 + 10 = 69.
    return {int(std::ceil(metrics.horizontalAdvance(badgeText()))) + 10, 14};
}

void ExperimentalBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCapsule(p, QRectF(rect()), withOpacity(Theme::orange, 0.16), Qt::transparent);
    p.setFont(badgeFont());
    p.setPen(Theme::orange);
    p.drawText(QRectF(rect()), Qt::AlignCenter, badgeText());
}

RemoveButton::RemoveButton(std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent) {
    setFixedSize(sizeHint());
}

void RemoveButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    pressStyle().apply(p, r);
    Symbols::draw(p, r, QStringLiteral("xmark"), 9, QFont::Bold, dimmedWhenDown(whiteAt(0.3), isDown()));
}

TextButton* settingsTextButton(const QString& title, std::function<void()> action, QWidget* parent) {
    // Named initializers must follow the order in which the style's fields are declared; those
    // left out keep their defaults.
    return new TextButton(title,
                          {.text = Theme::type::smallMedium,
                           .color = whiteAt(0.45),
                           .padY = 0,
                           .disabledShare = 1,
                           .dimsWhenDown = true},
                          std::move(action), parent);
}
