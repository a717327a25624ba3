#pragma once

#include "model/HotKeyCombo.h"

#include <QAbstractButton>
#include <QMap>
#include <QPointer>

#include <optional>

class HotKeys;
class NotchModel;
class PressStyle;
class QuickValue;
class SpringValue;
class Store;

// A key-cap button showing one action's global hot key; a click records a
// new combination for it. While recording it has the keyboard to itself and
// the global hot keys are off, so a combination in use reaches it instead of
// running its action.
class ShortcutRecorder : public QAbstractButton {
    Q_OBJECT
public:
    ShortcutRecorder(Store& store, NotchModel& model, HotKeys& hotKeys, ShortcutAction action,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    ShortcutAction action() const { return action_; }
    bool recording() const { return recording_; }
    QString text() const;
    QString toolTipText() const;
    // A new text cross-fades with the one before on springQuick, the cap
    // widening or narrowing as it goes.
    const SpringValue& textFade() const { return *fade_; }
    QString previousText() const { return previousText_; }

    void toggle();
    void startRecording();
    void stopRecording();
    // Handles one key press while recording; true when it was consumed.
    bool accept(const QKeyEvent& event);

    // Why `combo` cannot become the hot key of `own` with these settings:
    // the toast text, or nothing when it can.
    static std::optional<QString> refusal(const HotKeyCombo& combo, ShortcutAction own,
                                          const QMap<QString, HotKeyCombo>& shortcuts);

    static constexpr qint64 escapeKeyCode = 53;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    double capWidth(const QString& text) const;

    Store& store_;
    NotchModel& model_;
    HotKeys& hotKeys_;
    ShortcutAction action_;
    bool recording_ = false;
    bool monitor_ = false;
    QuickValue* hover_;
    QuickValue* record_;
    PressStyle* press_;
    SpringValue* fade_;
    QString shownText_;
    QString previousText_;
    bool previousRecording_ = false;
};
