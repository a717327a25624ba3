#pragma once

#include "passwords/AutoFill.h"
#include "ui/Controls.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class Clock;
class QLabel;
class Dialogs;
class Vault;

// What the passwords pages reach of the program, handed in by the app.
struct PasswordsLinks {
    Vault& vault;
    AutoFill& fill;
    const Clock& clock;
    Dialogs& dialogs;
    std::function<void(const QString&)> toast = {};
    std::function<void()> collapse = {};
    // The passwords hot key as its key text ("Ctrl+Alt+P").
    std::function<QString()> shortcutText = {};
    std::function<void(const QUrl&)> openUrl = {};

    AutoFill::Notch notch() const { return {.toast = toast, .collapse = collapse}; }
    void say(const QString& text) const {
        if (toast)
            toast(text);
    }
};

// The letter of a login's badge: its first character upper-cased, "•" for none.
QString siteBadgeLetter(const QString& title);
// One of seven tints, by the sum of the lower-cased title's code points.
QColor siteBadgeColor(const QString& title);
// "yesterday", "3 weeks ago", "in 2 hours".
QString relativeDate(const QDateTime& date, const QDateTime& now);
// The abbreviated date with a short time, in the user's locale.
QString stampDate(const QDateTime& date);
// The password's mask: as many dots as characters, from 8 to 18.
QString passwordMask(const QString& password);

// A field's caption in its 64-point slot.
QLabel* fieldCaption(const QString& text, QWidget* parent);
// The passwords' monospaced face.
QFont passwordFont(double size);
// A thin line between the rows of a fields card.
QWidget* fieldDivider(QWidget* parent);

// A rounded ground of white at an opacity behind its children: the panes,
// the search field, the fields of a login (radius 12, 5 %).
class RoundedGround : public QWidget {
    Q_OBJECT
public:
    RoundedGround(double radius, double opacity, QWidget* parent = nullptr);
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_, opacity_;
};

// A login's square letter badge.
class SiteBadge : public QWidget {
    Q_OBJECT
public:
    SiteBadge(const QString& title, double size, QWidget* parent = nullptr);
    QString letter() const { return siteBadgeLetter(title_); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    double size_;
};

// The strength badge of a password.
class StrengthPill : public QWidget {
    Q_OBJECT
public:
    explicit StrengthPill(const QString& password, QWidget* parent = nullptr);
    void setPassword(const QString& password);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString password_;
};

// The pages' filled capsule: symbol (or a spinner while busy) and text in
// black on the accent.
CapsuleButton* vaultCapsule(const QString& text, const QString& symbol, double fontSize, double height,
                            double padding, std::function<void()> action, QWidget* parent = nullptr);

// A plain text button: no ground, the text (after an optional symbol) in
// its colour, brighter while hovered.
TextButton* vaultTextButton(const QString& text, const QString& symbol, double fontSize, QFont::Weight weight,
                            const QColor& color, double padding, std::function<void()> action,
                            QWidget* parent = nullptr);
