#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <optional>

// The small controls of the task detail page that the shared set has no
// counterpart for.

// A button drawn as its symbol and text alone, with no frame or background;
// it dims while held down.
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainButton(const QString& symbol, double symbolSize, const QString& text, const QFont& font,
                const QColor& color, std::function<void()> action, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double spacing = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double symbolSize_;
    QFont font_;
    QColor color_;
};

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
    // The menu while it is open; it deletes itself when closed.
    QMenu* openMenu() const { return menu_; }
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static QFont labelFont();

    static constexpr double dotSize = 8;
    static constexpr double dotSpacing = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Builder build_;
    std::optional<QColor> dot_;
    QPointer<QMenu> menu_;
};

// A small on/off switch. A click flips it and emits clicked(bool);
// setChecked() from code emits nothing the page listens to.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {26, 15}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded rectangle filled with one colour behind its children: the cards,
// tiles and editor grounds of the page.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(double radius, const QColor& fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor fill_;
};
