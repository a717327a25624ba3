#pragma once

#include "platform/PermissionCenter.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class Chip;
class QColor;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SpringValue;
class Store;

// The tint of a permission's symbol.
QColor permissionTint(Permission permission);

// The control that ends every permission entry, by its status: "Allowed",
// an "Allow" (or "Connect") chip, a chip to the place that can change it, the
// waiting "Later", or nothing.
class PermissionAction : public QWidget {
    Q_OBJECT
public:
    PermissionAction(Permission permission, std::function<void()> action, QWidget* parent = nullptr);
    void setStatus(const PermissionStatus& status);
    PermissionStatus status() const { return status_; }
    // The chip shown now, or none.
    Chip* chip() const { return chip_; }
    // The text shown instead of a chip ("Allowed", "Later"), or empty.
    QString text() const;

private:
    Permission permission_;
    std::function<void()> action_;
    PermissionStatus status_ = PermissionStatus::unavailable();
    QHBoxLayout* layout_;
    Chip* chip_ = nullptr;
    QLabel* label_ = nullptr;
};

// One shown entry of a list or a grid.
class PermissionEntry : public QWidget {
    Q_OBJECT
public:
    enum class Shape { row, denseRow, card };
    PermissionEntry(Permission permission, Shape shape, std::function<void()> action,
                    QWidget* parent = nullptr);
    Permission permission() const { return permission_; }
    PermissionAction* action() const { return action_; }
    // A change of kind on screen swaps the control with a fade ("Allowed"
    // also grows in from nothing and shrinks away) and eases a card's
    // ground and border, on springQuick.
    void setStatus(const PermissionStatus& status);
    // 0 ... 1: how far a card has turned to its granted look.
    const SpringValue& grantedLook() const { return *granted_; }
    // The row's second line: the waiting text when later, else the purpose.
    QString detail() const;
    QSize sizeHint() const override;
    // A card's height follows its width: its uses go on as many lines as
    // they need.
    int heightForWidth(int width) const override;

    // One of a card's uses as it is drawn, in the card's coordinates.
    struct Capsule {
        QString text;
        QRectF rect;
    };
    // The card's uses laid out for a card `width` wide; a name too long for
    // a whole line of its own is shortened.
    QList<Capsule> capsules(int width) const;
    // Padding of a capsule on each side of its name.
    static constexpr int capsulePadding = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The card has no layout (a layout's height would stand for the
    // card's): its action sits at the top right.
    void placeAction();

    Permission permission_;
    Shape shape_;
    PermissionStatus status_;
    bool statusShown_ = false;
    PermissionAction* action_;
    SpringValue* granted_;
};

// What both permission views share: the entries in order without the
// unavailable ones, each acting through the registry, and the registry kept
// fresh every 2 s while the view is on screen.
class PermissionView : public QWidget {
    Q_OBJECT
public:
    using Toast = std::function<void(const QString&)>;
    PermissionView(Store& store, PermissionCenter& center, PermissionEntry::Shape shape, Toast toast,
                   QWidget* parent = nullptr);
    QList<PermissionEntry*> entries() const { return entries_; }
    PermissionEntry* entry(Permission p) const;
    bool refreshing() const { return timer_.isActive(); }
    // One tick of the refresh timer.
    void tick();
    static constexpr int refreshMs = 2000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    virtual void place(const QList<PermissionEntry*>& entries) = 0;
    virtual void statusChanged() {}
    PermissionCenter& center() const { return center_; }
    // Builds the entries again when the shown set changed; the subclasses
    // call it once they can place entries.
    void rebuild();

private:
    Store& store_;
    PermissionCenter& center_;
    PermissionEntry::Shape shape_;
    Toast toast_;
    QTimer timer_;
    QList<PermissionEntry*> entries_;
    QList<Permission> shown_;
};

// The permissions as a column of rows, with the reopen hint after Screen
// Recording was asked for and refused.
class PermissionList : public PermissionView {
    Q_OBJECT
public:
    PermissionList(Store& store, PermissionCenter& center, bool dense, Toast toast = {},
                   QWidget* parent = nullptr);
    bool reopenHintShown() const;

protected:
    void place(const QList<PermissionEntry*>& entries) override;
    void statusChanged() override;

private:
    QVBoxLayout* rows_;
    QWidget* reopen_;
};

// The permissions as a two-column grid of cards.
class PermissionGrid : public PermissionView {
    Q_OBJECT
public:
    PermissionGrid(Store& store, PermissionCenter& center, Toast toast = {}, QWidget* parent = nullptr);

protected:
    void place(const QList<PermissionEntry*>& entries) override;
};
