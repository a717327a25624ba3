#pragma once

#include "model/HealthPref.h"
#include "reminders/Reminders.h"

#include <QTimer>
#include <QWidget>

class Bounce;
class MenuButton;
class QLabel;
class SpringValue;
class SymbolReplace;
class Store;
struct Preferences;

// A kind's setting: its stored entry, else its built-in default.
HealthPref healthPref(const Preferences& settings, Reminders::Kind kind);
// Stores the whole setting of a kind.
void setHealthPref(Store& store, Reminders::Kind kind, const HealthPref& pref);
// The intervals a kind's menu offers, in minutes.
const QList<qint64>& healthChoices(Reminders::Kind kind);
// "in 1h 30m", "soon", or nothing while the kind is off.
QString healthCountdownText(const std::optional<double>& remaining);

// One health break: tapping it switches the kind, its menu sets how often it
// comes, and while it is on it counts down to the next break.
class HealthTile : public QWidget {
    Q_OBJECT
public:
    HealthTile(Store& store, Reminders& reminders, Reminders::Kind kind, QWidget* parent = nullptr);
    // Room around the drawn tile for its hover growth (1.02 of 114 points is
    // a little over 1 point a side).
    static constexpr int growRoom = 2;
    Reminders::Kind kind() const { return kind_; }
    HealthPref pref() const;
    QString intervalLabel() const;
    QString countdown() const;
    MenuButton* menu() const { return menu_; }
    void refresh();
    // The hover's motion: 0 away, 1 over the tile (scaled by 1.02 there).
    double hoverLevel() const;
    double scale() const { return 1.0 + 0.02 * hoverLevel(); }
    SpringValue* hoverMotion() const { return hover_; }
    // The icon's hop when the kind is switched, and the mark's replace.
    Bounce* iconBounce() const { return bounce_; }
    SymbolReplace* mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Store& store_;
    Reminders& reminders_;
    Reminders::Kind kind_;
    SpringValue* hover_;
    Bounce* bounce_;
    SymbolReplace* mark_;
    std::optional<bool> shownOn_;
    MenuButton* menu_;
    QLabel* countdown_;
    QTimer timer_;
};

// The health-break section of the Reminders page: a header with how many
// kinds are on, then the six tiles, two to a row. Its tiles' grow room
// stands outside the column: it is `growRoom` wider on each side.
class HealthGrid : public QWidget {
    Q_OBJECT
public:
    HealthGrid(Store& store, Reminders& reminders, QWidget* parent = nullptr);
    QString countText() const;
    QList<HealthTile*> tiles() const { return tiles_; }

private:
    void refresh();
    Store& store_;
    QLabel* count_;
    QList<HealthTile*> tiles_;
};
