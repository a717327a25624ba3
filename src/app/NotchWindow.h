#pragma once

#include "ui/WindowCut.h"

#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QWidget>

// The outline every notch background is drawn in: a body whose top corners
// flare outward into the screen's top edge and whose bottom corners are
// rounded, so the panel looks like the camera housing grown downward.
struct NotchShape {
    // The outward flare at each top corner; the body is inset by it on both
    // sides.
    double topRadius = 0.0;
    // The bottom corners' radius, limited by the rectangle's height.
    double bottomRadius = 0.0;

    bool operator==(const NotchShape&) const = default;

    // The outline for a rectangle (y grows downward).
    QPainterPath path(const QRectF& rect) const;
    // Both radii moved together, for a transition at `progress` (0 to 1).
    static NotchShape interpolated(const NotchShape& from, const NotchShape& to, double progress);
};

// The notch window: a large, transparent, borderless panel above every other
// window of the program, on every desktop, hosting the whole notch view tree.
// The visible notch is drawn at the top centre; everything else is clear, and
// the pointer passes through wherever the input region does not reach. It
// never takes the keyboard on a click, except while one of its text fields
// is being used. It stays above every other window, a fullscreen one too.
class NotchPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 1440;
    static constexpr int panelHeight = 900;

    explicit NotchPanel(QWidget* parent = nullptr);

    // The view tree; the panel owns it and keeps it at its own fixed size.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content_; }

    // The panel's frame for a screen: its top centre (x = the screen's middle
    // − 720, y = the screen's top).
    static QRect frameFor(const QRectF& screenFrame);
    void place(const QRectF& screenFrame);

    // Where the panel takes the pointer, in panel coordinates; empty: nowhere
    // (the panel ignores the mouse, as it does when created).
    void setInputRegion(const QRegion& region);
    QRegion inputRegion() const;
    bool ignoresMouseEvents() const { return inputRegion().isEmpty(); }

    // Where the view draws now, in panel coordinates. Cut to what it draws
    // (on a Wayland session, where the compositor hears no input region),
    // the native window covers only that and where it takes the pointer;
    // the view keeps its panel coordinates inside it.
    void setDrawnBounds(const QRect& bounds);
    void setCutToDrawn(bool cut);
    bool cutToDrawn() const { return cut_.enabled(); }
    // The part of the panel the native window covers, in panel coordinates:
    // the whole panel unless cut.
    QRect shownPart() const { return cut_.shown(); }

    // Gives the panel the keyboard for `field` (one of its text fields), as
    // a click into a text field does by itself.
    void beginTextInput(QWidget* field);
    // Gives the panel the keyboard without focusing any of its fields, so
    // Escape reaches it.
    void takeKeyboard();
    // Takes the keyboard back: no focused field, no focus on click; the
    // window that had the keyboard before gets it again.
    void endTextInput();
    bool acceptsKeyboard() const;
    // The panel has the keyboard and one of its text fields has the focus.
    bool isTypingInTextField() const;

    // Whether a widget takes typed text (line and text edits, spin boxes and
    // anything that takes input-method text).
    static bool isTextField(const QWidget* widget);

Q_SIGNALS:
    // The panel lost the keyboard to another window.
    void resignedKey();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* textFieldAt(QWidget* widget) const;
    void applyCut();

    QPointer<QWidget> content_;
    WindowCut cut_{QSize(panelWidth, panelHeight)};
};
