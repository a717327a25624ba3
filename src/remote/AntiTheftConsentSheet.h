#pragma once

#include <QDialog>

#include <functional>

namespace remoteLook {
class CapsuleButton;
class TextButton;
} // namespace remoteLook

// Where the owner consents, on the computer itself, to anti-theft capture:
// what /snap will do, and three ways out. It closes itself after any of
// them; only the two enable buttons change anything, through `onEnable`
// (its argument: arm at once).
class AntiTheftConsentSheet : public QDialog {
    Q_OBJECT
public:
    AntiTheftConsentSheet(std::function<void(bool arm)> onEnable, QWidget* parent = nullptr);

    remoteLook::TextButton* cancelButton() const { return cancel_; }
    remoteLook::CapsuleButton* keepDisarmedButton() const { return keepDisarmed_; }
    remoteLook::CapsuleButton* armNowButton() const { return armNow_; }

    static constexpr int sheetWidth = 440;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(bool)> onEnable_;
    remoteLook::TextButton* cancel_;
    remoteLook::CapsuleButton* keepDisarmed_;
    remoteLook::CapsuleButton* armNow_;
};
