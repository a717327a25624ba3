#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AntiTheftConsentSheet;
class Chip;
class Location;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class Store;
class TelegramBot;
class ToggleSwitch;

// The Telegram pane of the settings: links the bot by its token, shows the
// link, lets the owner allow and remove chats, lists the commands, sets up
// and arms anti-theft, and unlinks. Every action is the bot's or a write of
// the two anti-theft settings; what it shows is read from both anew on each
// change.
class TelegramSection : public QWidget {
    Q_OBJECT
public:
    // `location` is asked for permission when the owner consents.
    TelegramSection(Store& store, TelegramBot& bot, std::function<Location*()> location, QWidget* parent = nullptr);
    ~TelegramSection() override;

    // The parts a test drives.
    QLineEdit* tokenField() const { return tokenField_; }
    QLabel* failureNotice() const { return failure_; }
    Chip* connectChip() const { return connect_; }
    QWidget* setupView() const { return setup_; }
    QWidget* linkedView() const { return linked_; }
    AntiTheftConsentSheet* consentSheet() const;
    // Opens the consent sheet, as "Set up anti-theft…" does.
    void showConsent();
    // The enabling steps of the consent sheet.
    void enableAntiTheft(bool arm);
    void turnOffAntiTheft();

private:
    void refresh();
    void rebuildLinked();

    Store& store_;
    TelegramBot& bot_;
    std::function<Location*()> location_;
    QWidget* setup_ = nullptr;
    QLineEdit* tokenField_ = nullptr;
    QWidget* failureBox_ = nullptr;
    QLabel* failure_ = nullptr;
    Chip* connect_ = nullptr;
    QWidget* linked_ = nullptr;
    QVBoxLayout* linkedStack_ = nullptr;
    QPointer<AntiTheftConsentSheet> sheet_;
};
