#pragma once

#include "tool/NotchModel.h"
#include "ui/Controls.h"

#include <optional>

class QMenu;
class Store;

// The button that selects one tool of the notch: compact with a hover name
// label and a pin/hide menu in the rail, full size and plain in the header.
class TabButton : public IconButton {
    Q_OBJECT
public:
    TabButton(Store& store, NotchModel& model, NotchModel::Tab tab,
              std::optional<QString> symbolOverride = std::nullopt,
              std::optional<QString> helpOverride = std::nullopt, bool labelOnHover = false,
              bool compact = false, QWidget* parent = nullptr);

    NotchModel::Tab tab() const { return tab_; }
    bool labelOnHover() const { return labelOnHover_; }
    // True while it announces its name label to the rail: while the pointer
    // is over its circle, until it is clicked.
    bool showsLabel() const { return labelOnHover_ && hovered() && !labelDismissed_; }
    QString labelTitle() const;
    static double labelWidth(const QString& title);

    QString helpText() const;
    // The click action.
    void select();
    // The rail's menu; none for header buttons and the settings button.
    QMenu* buildMenu(QWidget* parent);

Q_SIGNALS:
    void labelChanged();

public Q_SLOTS:
    void refresh();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Store& store_;
    NotchModel& model_;
    NotchModel::Tab tab_;
    std::optional<QString> symbolOverride_;
    std::optional<QString> helpOverride_;
    bool labelOnHover_;
    bool labelDismissed_ = false;
};
