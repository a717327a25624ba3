#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// A pop-up menu drawn as its label alone: an optional dot, then the current
// choice. A click opens the menu that `build` makes, below the label.
class MenuButton : public QAbstractButton {
    Q_OBJECT
public:
    using Builder = std::function<QMenu*(QWidget* parent)>;
    explicit MenuButton(Builder build, QWidget* parent = nullptr);

    QString label() const { return text(); }
    void setLabel(const QString& label);
    std::optional<QColor> dot() const { return dot_; }
    void setDot(const std::optional<QColor>& dot);

    // Where a menu's label is more than its text: its own font and colour, a
    // symbol before it and one after it (a chevron), a capsule behind it.
    struct Decor {
        std::optional<QFont> font;
        std::optional<QColor> ink;
        QString leading; // a symbol before the label
        double leadingSize = 0;
        QString trailing; // a symbol after it
        double trailingSize = 0;
        double spacing = 4;
        std::optional<QColor> capsule; // filled behind it, `padding` left and right
        double padding = 0;
    };
    void setDecor(const Decor& decor);
    const Decor& decor() const { return decor_; }
    // The label's colour now.
    QColor ink() const;
    // The menu while it is open; it deletes itself when closed.
    QMenu* openMenu() const { return menu_; }
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QFont labelFont();

    static constexpr double dotSize = Theme::menuButton.dotSize;
    static constexpr double dotSpacing = Theme::menuButton.dotSpacing;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Builder build_;
    std::optional<QColor> dot_;
    Decor decor_;
    QPointer<QMenu> menu_;
};

// A heading inside a menu (a disabled item, so it reads as a caption and
// keeps its whole text, which a section separator would clip).
QAction* addMenuHeading(QMenu* menu, const QString& title);

// `menu` popped up below `anchor`'s bottom-left corner offset by `x`; it
// deletes itself when closed.
void popupBelow(QMenu* menu, QWidget* anchor, double x = 0);
