#pragma once

#include "backdrop/BackdropCatalog.h"
#include "model/Preferences.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class Backdrop;
class BackdropPacks;
struct BackdropPack;
class Clock;
class Pulse;
class QLabel;
class SpringValue;
class QLineEdit;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class Store;

// The level bar of a tile and the master volume: a capsule filled to its
// value; a press or drag sets the value at the pointer.
class VolumeBar : public QWidget {
    Q_OBJECT
public:
    VolumeBar(double value, const QColor& tint, std::function<void(double)> set, QWidget* parent = nullptr);
    double value() const { return value_; }
    void setValue(double value);
    void setTint(const QColor& tint);
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    // The fill's width for a bar `width` wide: none at 0, else at least 5.
    static double fillWidth(double width, double value);
    QSize sizeHint() const override { return {90, 12}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setAt(double x);
    double value_;
    double opacity_ = 1;
    QColor tint_;
    std::function<void(double)> set_;
};

// One sound: a click adds or removes it, its bar sets its level.
class BackdropTile : public QWidget {
    Q_OBJECT
public:
    BackdropTile(Backdrop& backdrop, BackdropLayer layer, QWidget* parent = nullptr);
    void refresh();
    const BackdropLayer& layer() const { return layer_; }
    bool on() const;
    bool live() const;
    bool lead() const;
    QColor fill() const;
    VolumeBar* bar() const { return bar_; }
    // How far the tile has come to its on look (0 off ... 1 on) and to its
    // hover look, as drawn now; both spring on springQuick.
    double onAmount() const;
    double hoverAmount() const;
    // The lead tile's symbol pulses while the mix plays.
    const Pulse& leadPulse() const { return *pulse_; }
    QSize sizeHint() const override { return {104, 50}; }
    // Where the headphones symbol stands (empty when the sound needs none).
    QRectF headphonesRect() const;
    // The tooltip shown at `at`: the headphones symbol has its own.
    QString toolTipAt(QPointF at) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Backdrop& backdrop_;
    BackdropLayer layer_;
    VolumeBar* bar_;
    bool hover_ = false;
    SpringValue* on_;
    SpringValue* hoverSpring_;
    Pulse* pulse_;
};

// The header's status words: new words cross-fade with the old on springQuick.
class BackdropStatus : public QWidget {
    Q_OBJECT
public:
    explicit BackdropStatus(QWidget* parent = nullptr);
    QString text() const { return text_; }
    QString previous() const { return previous_; }
    void setText(const QString& text);
    // 0 when the change begins, 1 once the new words stand alone.
    const SpringValue& fade() const { return *fade_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QString previous_;
    SpringValue* fade_;
};

// The Backdrop page: header, tiles by group, the sound packs, and the side
// panel of saved mixes, sleep timer and rules.
class BackdropView : public QWidget {
    Q_OBJECT
public:
    struct Context {
        Store& store;
        Backdrop& backdrop;
        const Clock& clock;
        // The notch toast.
        std::function<void(const QString&)> toast;
        // The play shortcut as the user reads it ("Ctrl+Alt+B").
        QString shortcut;
    };
    BackdropView(Context context, QWidget* parent = nullptr);

    // What the page shows now, for tests.
    QString status() const;
    QList<BackdropTile*> tiles() const;
    QStringList groupTitles() const;
    QString packsState() const;
    QStringList packRows() const; // "name|detail|control"
    QStringList mixRows() const;  // "name" with "*" for the active row
    bool offersSave() const;
    QString sleepText() const;
    QString playHelp() const;
    QColor playTint() const;
    void showRules(bool rules);
    QStringList ruleRows() const;

    // Packs: the chip actions.
    void pressPack(const QString& id);
    void startNaming();
    void saveNamed(const QString& name);

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void rebuildTiles();
    void rebuildPacks();
    void rebuildMixes();
    void rebuildRules();
    void refreshSleep();
    QColor mixTint() const;
    QWidget* switchRow(const QString& title, const QString& help, bool Preferences::*key);
    QWidget* picker(QMap<QString, QUuid> Preferences::*map, const QString& key, const QString& none);

    Context c_;
    BackdropStatus* status_ = nullptr;
    VolumeBar* volume_ = nullptr;
    class PlayButton* play_ = nullptr;
    QVBoxLayout* groups_ = nullptr;
    QWidget* groupsHost_ = nullptr;
    QList<QPointer<BackdropTile>> tiles_;
    QStringList tileIds_;
    QStringList groupTitles_;
    QVBoxLayout* packsBox_ = nullptr;
    QString packsState_;
    QStringList packRows_;
    QStackedWidget* side_ = nullptr;
    class SegmentSwitch* segments_ = nullptr;
    QVBoxLayout* mixesBox_ = nullptr;
    QVBoxLayout* saveBox_ = nullptr;
    QStringList mixRows_;
    bool offersSave_ = false;
    bool naming_ = false;
    std::optional<QUuid> renaming_;
    QLabel* sleepLabel_ = nullptr;
    class MenuButton* sleepMenu_ = nullptr;
    QVBoxLayout* rulesBox_ = nullptr;
    QStringList ruleRows_;
    QTimer* sleepTimer_ = nullptr;
    QHash<QString, std::function<void()>> packActions_;
    int columns_ = 3;
};
