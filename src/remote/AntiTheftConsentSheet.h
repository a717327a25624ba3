#pragma once

#include <QDialog>

#include <functional>

class CapsuleButton;
class TextButton;
class WindowCard;

// Where the owner consents, on the computer itself, to anti-theft capture:
// what /snap will do, and three ways out. It closes itself after any of
// them; only the two enable buttons change anything, through `onEnable`
// (its argument: arm at once).
class AntiTheftConsentSheet : public QDialog {
    Q_OBJECT
public:
    AntiTheftConsentSheet(std::function<void(bool arm)> onEnable, QWidget* parent = nullptr);

    TextButton* cancelButton() const { return cancel_; }
    CapsuleButton* keepDisarmedButton() const { return keepDisarmed_; }
    CapsuleButton* armNowButton() const { return armNow_; }

    // The card's width; the window adds the room for its shadow.
    static constexpr int sheetWidth = 440;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(bool)> onEnable_;
    TextButton* cancel_;
    CapsuleButton* keepDisarmed_;
    CapsuleButton* armNow_;
    WindowCard* card_ = nullptr;
};
