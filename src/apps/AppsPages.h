#pragma once

#include "apps/AppsModel.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;
class IconButton;

// What the app manager's pages borrow from the Disk tab and the desktop.
struct AppsPageHooks {
    std::function<QString(qint64 bytes)> formatBytes;
    std::function<QString(const QString& path)> abbreviatePath;
    std::function<void(const QString& path)> reveal;
    // The Disk tab's confirmation card.
    std::function<void(const QString& title, const QString& detail, const QString& button, const QColor& tint,
                       std::function<void()> action)>
        confirm;
    // The Disk tab's pill-shaped action button and its busy state.
    std::function<QAbstractButton*(const QString& title, const QString& symbol, const QColor& color,
                                   bool prominent, std::function<void()> action, QWidget* parent)>
        actionButton;
    std::function<void(QAbstractButton* button, bool busy)> setBusy;
    std::function<QIcon(const QString& path)> iconOf; // an app's or a file's icon by its path
    std::function<void()> openLoginSettings;
    std::function<QString(const QDateTime&)> clock; // the time of day
};

// The icon of an installed app or a startup item by its path: its desktop
// entry's icon from the icon theme, else a program's generic icon.
QIcon appIcon(const QString& path);

// A small turning wheel for work in progress; turns only while shown.
class AppsSpinner : public QWidget {
    Q_OBJECT
public:
    explicit AppsSpinner(int side, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    int step_ = 0;
    QTimer timer_;
};

// A rounded panel: fill, border and a fill while hovered; clicks if asked.
class AppsPanel : public QWidget {
    Q_OBJECT
public:
    AppsPanel(double radius, QColor fill, QWidget* parent = nullptr);
    void setFill(const QColor& fill);
    void setBorder(const QColor& border) {
        border_ = border;
        update();
    }
    void setHoverFill(const QColor& fill) { hoverFill_ = fill; }
    bool hovered() const { return hover_; }

Q_SIGNALS:
    void clicked();
    void hoverChanged(bool hover);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double radius_;
    QColor fill_;
    QColor border_ = Qt::transparent;
    QColor hoverFill_ = Qt::transparent;
    bool hover_ = false;
};

// The last 24 hours of an app: four figures and the hourly chart.
class ActivityBlock : public QWidget {
    Q_OBJECT
public:
    ActivityBlock(const std::optional<AppActivity::Summary>& summary, const AppsPageHooks& hooks,
                  QWidget* parent = nullptr);
    static QString cpuText(double seconds);
};

// The selected app: header with Uninstall, its footprint line by line, its activity.
class AppDetail : public QWidget {
    Q_OBJECT
public:
    AppDetail(AppsModel& model, const InstalledApp& app, const AppsPageHooks& hooks,
              QWidget* parent = nullptr);
    QAbstractButton* uninstallButton() const { return uninstall_; }
    void confirmUninstall();
    static QString confirmDetail(const InstalledApp& app, const std::function<QString(qint64)>& formatBytes);

private:
    AppsModel& model_;
    InstalledApp app_;
    AppsPageHooks hooks_;
    QAbstractButton* uninstall_ = nullptr;
};

// The installed list beside the detail of the selected app.
class InstalledAppsView : public QWidget {
    Q_OBJECT
public:
    InstalledAppsView(AppsModel& model, AppsPageHooks hooks, QWidget* parent = nullptr);
    QLineEdit* searchField() const { return search_; }
    int rowCount() const;

private:
    void rebuildList();
    void rebuildDetail();

    AppsModel& model_;
    AppsPageHooks hooks_;
    QLineEdit* search_;
    AppsSpinner* spinner_;
    QVBoxLayout* rows_;
    AppsPanel* card_;
    QVBoxLayout* cardLayout_;
    QWidget* detail_ = nullptr;
    QString shownDetail_;
};

// Updates: the first check, or what the last check found.
class AppUpdatesView : public QWidget {
    Q_OBJECT
public:
    AppUpdatesView(AppsModel& model, AppsPageHooks hooks, QWidget* parent = nullptr);
    // The header: a count, or a source that did not answer when none was found.
    static QString summaryText(int count, const std::optional<QString>& problem = std::nullopt);
    static QString problemText(const QString& problem);
    // A version as another program wrote it, made one plain line
    // (appsPieces::plainLine, as the startup list's names are).
    static QString versionText(const QString& raw);
    // The room a version's line gets in a row, past which it is elided.
    static constexpr int versionWidth = 160;

private:
    void rebuild();
    AppsModel& model_;
    AppsPageHooks hooks_;
    QVBoxLayout* layout_;
};

// What starts with the session, by kind, each with its switch.
class StartupView : public QWidget {
    Q_OBJECT
public:
    StartupView(AppsModel& model, AppsPageHooks hooks, QWidget* parent = nullptr);
    // The room an item's name gets in its row, past which it is elided.
    static constexpr int nameWidth = 280;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    AppsModel& model_;
    AppsPageHooks hooks_;
    QVBoxLayout* layout_;
};

// The Apps section of the Disk tab: the page of the current section.
class AppsView : public QWidget {
    Q_OBJECT
public:
    AppsView(AppsModel& model, AppsPageHooks hooks, QWidget* parent = nullptr);
    QWidget* currentPage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSection();
    AppsModel& model_;
    QStackedWidget* pages_;
};

// The Apps top bar: one pill per section (Updates with its count) and refresh.
class AppsTopBarAccessory : public QWidget {
    Q_OBJECT
public:
    explicit AppsTopBarAccessory(AppsModel& model, QWidget* parent = nullptr);
    void switchTo(AppsModel::Section section);
    void refresh();
    std::optional<int> badgeCount(AppsModel::Section section) const;

private:
    void rebuild();
    AppsModel& model_;
    QList<QAbstractButton*> pills_;
};
