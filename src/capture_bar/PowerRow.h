#pragma once

#include "capture_bar/PowerItem.h"

#include <QWidget>

#include <functional>

class QLabel;

// One row of the bar: the icon tile, the title with the typed text picked
// out and its tags, an optional second line, and the key hints at the right.
// A click anywhere but the pin runs the row.
class PowerRow : public QWidget {
    Q_OBJECT
public:
    // `pin` only for clipboard rows.
    PowerRow(const PowerItem& item, bool selected, std::function<void()> pin, std::function<void()> action,
             QWidget* parent = nullptr);

    const PowerItem& item() const { return item_; }
    bool selected() const { return selected_; }
    bool hovered() const { return hover_; }
    void setHovered(bool hover);
    // Whether the pin button shows now.
    bool pinShown() const;

    // The range of the title drawn in the highlight colour; empty for none.
    static std::pair<qsizetype, qsizetype> highlightRange(const QString& title, const std::optional<QString>& highlight);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintIcon(QPainter& p, const QRectF& tile) const;

    PowerItem item_;
    bool selected_;
    std::function<void()> pin_;
    std::function<void()> action_;
    bool hover_ = false;
    QWidget* text_ = nullptr;
    QWidget* pinButton_ = nullptr;
};
