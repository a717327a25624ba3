#pragma once

#include "ui/Controls.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

// The shared shapes of the settings' rows, for the settings and the tools'
// own cards: a 12-point label on the left, flexible space, one control on the
// right. Each row reads its value through `read` whenever refresh() is called
// and writes through `write` on a change.

namespace settingsLook {
// The colour of switches that are on and of a menu's current value.
QColor switchTint();
QColor menuTint();
// Explanations under a row: 11 points, white at 0.4.
QLabel* explanation(const QString& text, QWidget* parent = nullptr);
QLabel* label(const QString& text, double size = 12, QFont::Weight weight = QFont::Normal,
              double opacity = 1.0, QWidget* parent = nullptr);
// A card of the detail column: a section label over its rows, spacing 9,
// padding 12.
QWidget* card(const QString& title, const QList<QWidget*>& rows, QWidget* parent = nullptr);
// The parts side by side (spacing -1: the style's), with the flexible space
// after `stretchAfter`, or at the end without one.
QWidget* row(const QList<QWidget*>& parts, int spacing = -1, QWidget* stretchAfter = nullptr);
} // namespace settingsLook

// A mini switch tinted green.
class SettingsSwitch : public ToggleSwitch {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
};

class ToggleRow : public QWidget {
    Q_OBJECT
public:
    ToggleRow(const QString& label, std::function<bool()> read, std::function<void(bool)> write,
              QWidget* parent = nullptr);
    QString label() const { return label_; }
    ToggleSwitch* toggle() const { return switch_; }
    bool isOn() const;
    // Flips the switch as a click does.
    void click();

public Q_SLOTS:
    void refresh();

private:
    QString label_;
    std::function<bool()> read_;
    SettingsSwitch* switch_;
};

// A pop-up menu drawn as its value in green with an up-down chevron; a click
// opens the menu that `build` fills.
class ValueMenu : public QAbstractButton {
    Q_OBJECT
public:
    using Fill = std::function<void(QMenu* menu)>;
    explicit ValueMenu(Fill fill, QWidget* parent = nullptr);
    void setValueText(const QString& text);
    QString valueText() const { return text(); }
    QMenu* openMenu() const { return menu_; }
    void showMenu();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QFont font();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fill fill_;
    QPointer<QMenu> menu_;
};

class MenuRow : public QWidget {
    Q_OBJECT
public:
    MenuRow(const QString& label, QList<qint64> options, std::function<QString(qint64)> optionLabel,
            std::function<qint64()> read, std::function<void(qint64)> write, QWidget* parent = nullptr);
    QString label() const { return label_; }
    ValueMenu* menu() const { return menu_; }
    QString valueText() const { return menu_->valueText(); }
    // The items of the menu, in order.
    QStringList itemTitles() const;
    // Chooses an option as the menu's item does.
    void choose(qint64 option);

public Q_SLOTS:
    void refresh();

private:
    QString label_;
    QList<qint64> options_;
    std::function<QString(qint64)> optionLabel_;
    std::function<qint64()> read_;
    std::function<void(qint64)> write_;
    ValueMenu* menu_;
};

// A label and a key cap; nothing in it responds.
class ShortcutRow : public QWidget {
    Q_OBJECT
public:
    ShortcutRow(const QString& label, const QString& keys, QWidget* parent = nullptr);
    KeyCap* keyCap() const { return cap_; }

private:
    KeyCap* cap_;
};

// A single-line field without a border; a plain text field of the settings.
class PlainField : public QLineEdit {
    Q_OBJECT
public:
    PlainField(const QString& prompt, double fontSize, QWidget* parent = nullptr);
};

class TextFieldRow : public QWidget {
    Q_OBJECT
public:
    TextFieldRow(const QString& label, std::function<QString()> read,
                 std::function<void(const QString&)> write, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }

public Q_SLOTS:
    void refresh();

private:
    std::function<QString()> read_;
    PlainField* field_;
};

// The small "EXPERIMENTAL" badge beside a feature still taking shape.
class ExperimentalBadge : public QWidget {
    Q_OBJECT
public:
    explicit ExperimentalBadge(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The small cross of the settings' lists.
class RemoveButton : public PressButton {
    Q_OBJECT
public:
    explicit RemoveButton(std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain text button (Reset, Reset to defaults): 11 points medium, white at 0.45.
TextButton* settingsTextButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);
