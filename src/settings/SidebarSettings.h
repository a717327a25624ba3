#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class PressButton;
class Store;
class TextButton;
class ToggleSwitch;

// One tool of the rail in the sidebar settings: its icon and title, a pin
// and a visibility switch.
class ToolRow : public QWidget {
    Q_OBJECT
public:
    ToolRow(Store& store, const QString& tab, QWidget* parent = nullptr);
    QString tab() const { return tab_; }
    bool pinned() const;
    bool hidden() const;
    PressButton* pinButton() const { return pin_; }
    ToggleSwitch* visibility() const { return switch_; }

    QSize sizeHint() const override;

public Q_SLOTS:
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Store& store_;
    QString tab_;
    PressButton* pin_;
    ToggleSwitch* switch_;
};

// Which tools are pinned to the top of the rail and which are hidden from
// it, every tool but Settings, with a Reset that clears both.
class SidebarSettings : public QWidget {
    Q_OBJECT
public:
    explicit SidebarSettings(Store& store, QWidget* parent = nullptr);
    QList<ToolRow*> rows() const { return rows_; }
    ToolRow* row(const QString& tab) const;
    TextButton* resetButton() const { return reset_; }
    void reset();

private:
    Store& store_;
    QList<ToolRow*> rows_;
    TextButton* reset_;
};
