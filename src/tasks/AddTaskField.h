#pragma once

#include "model/Store.h"
#include "model/QuickDraft.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class Clock;
class KeyCap;
class QLabel;
class QLineEdit;
class QuickValue;
class QVBoxLayout;

// The one-line field at the bottom of the Today page: a task typed in the
// quick-entry grammar is added with Return, and the field empties and keeps
// its focus for the next one.
class AddTaskField : public QWidget {
    Q_OBJECT
public:
    AddTaskField(Store& store, const Clock& clock, QWidget* parent = nullptr);

    static QString placeholder();

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    bool focused() const;
    QColor fillColor() const;
    QColor strokeColor() const;
    QColor plusColor() const;
    double plusAngle() const; // degrees

    // Adds the typed line through the store (nothing when it leaves no
    // title) and empties the field.
    void submit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int fieldHeight = 32;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Store& store_;
    const Clock& clock_;
    QLineEdit* edit_ = nullptr;
    QuickValue* focus_ = nullptr;
};

// What fills the task area when nothing is planned: the confused mascot (when
// shown), a line of text and the quick-task shortcut, labelled by the store.
class EmptyToday : public QWidget {
    Q_OBJECT
public:
    using MascotFactory = std::function<QWidget*(const QString& coat, QWidget* parent)>;

    EmptyToday(Store& store, MascotFactory mascot, QWidget* parent = nullptr);

    QWidget* mascot() const { return mascot_; }
    KeyCap* keyCap() const { return keyCap_; }
    QString shortcutText() const;

public Q_SLOTS:
    // Follows the settings: the mascot's presence and coat, the shortcut.
    void refresh();

private:
    Store& store_;
    MascotFactory makeMascot_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> mascot_;
    QString mascotCoat_;
    KeyCap* keyCap_ = nullptr;
};
