#pragma once

#include "settings/SettingsLinks.h"
#include "tool/SettingsSection.h"
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class PermissionCenter;
class QScrollArea;
class QVBoxLayout;
class Store;

namespace settingsPanes {
const QList<SettingsPane>& all();
QString raw(SettingsPane pane);
std::optional<SettingsPane> fromRaw(const QString& raw);
QString title(SettingsPane pane);
QString symbol(SettingsPane pane);
} // namespace settingsPanes

// What each pane's builder reads.
struct SettingsContext {
    Store& store;
    PermissionCenter& permissions;
    const SettingsLinks& links;
};

// The cards of one pane, in order.
QList<QWidget*> settingsDetail(SettingsPane pane, const SettingsContext& context);

// One row of the settings rail: symbol, title, the selected pane on a faint
// rounded ground.
class PaneButton : public PressButton {
    Q_OBJECT
public:
    PaneButton(SettingsPane pane, std::function<void()> action, QWidget* parent = nullptr);
    SettingsPane pane() const { return pane_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return {164, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsPane pane_;
    bool selected_ = false;
};

// The Settings tab's page: the rail of panes with the version and Quit under
// it, and the selected pane's cards in a scrolling column. The selected pane
// is the notch's, so others can open the settings on a pane.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(Store& store, PermissionCenter& permissions, SettingsLinks links, QWidget* parent = nullptr);

    SettingsPane pane() const;
    QList<PaneButton*> paneButtons() const { return buttons_; }
    // The cards now shown.
    QWidget* detail() const { return detail_; }
    QString versionLine() const;

    // "tallyo " and the information file's version text, else "dev".
    static QString versionText(const std::optional<QJsonObject>& info);

public Q_SLOTS:
    // Shows the notch's current pane.
    void paneChanged();

private:
    void select(SettingsPane pane);
    void showDetail();

    Store& store_;
    PermissionCenter& permissions_;
    SettingsLinks links_;
    SettingsPane localPane_ = SettingsPane::general; // without a notch to keep it
    QList<PaneButton*> buttons_;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> detail_;
    std::optional<SettingsPane> shown_;
    QString versionLine_;
};
