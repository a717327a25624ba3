#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class Chip;
class DotMatrixView;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class Store;
class ToggleSwitch;

// The Message page: the notch sign's text, colour, speed and time, its
// switch, the calendar alerts and six quick messages, with a live preview.
// Every control writes the sign's settings through the store.
class MessageView : public QWidget {
    Q_OBJECT
public:
    // The calendar as the page needs it.
    struct Calendar {
        enum class Access { unknown, granted, denied };
        std::function<Access()> access;
        std::function<void()> requestAccess;
        std::function<void()> openPrivacySettings;
    };

    MessageView(Store& store, Calendar calendar, QWidget* parent = nullptr);

    static const QStringList& presets();
    static const QStringList& colorNames();

    DotMatrixView* preview() const { return preview_; }
    double previewOpacity() const;
    QLineEdit* messageField() const { return field_; }
    QLineEdit* secondsField() const { return seconds_; }
    QString secondsSuffix() const;
    QString showButtonTitle() const;
    bool showButtonEnabled() const;
    QWidget* showButton() const { return show_; }
    QList<QWidget*> swatches() const { return swatches_; }
    // The swatch marked as the current colour; -1 for none.
    int markedSwatch() const;
    QList<Chip*> speedChips() const { return speeds_; }
    QList<Chip*> leadChips() const { return leads_; }
    Chip* allowCalendarChip() const { return allow_; }
    QList<Chip*> presetChips() const { return picks_; }
    ToggleSwitch* eventSwitch() const { return events_; }

    void toggleShown();
    void pickPreset(const QString& preset);
    void commitSeconds();
    void setEventAlerts(bool on);
    // The calendar's access changed.
    void calendarChanged();

private:
    bool ownToggle_ = false; // the show button is flipping the sign itself
    void refresh();

    Store& store_;
    Calendar calendar_;
    DotMatrixView* preview_;
    QLineEdit* field_;
    QWidget* show_;
    QList<QWidget*> swatches_;
    QList<Chip*> speeds_;
    QLineEdit* seconds_;
    QLabel* suffix_;
    ToggleSwitch* events_;
    QList<Chip*> leads_;
    Chip* allow_;
    QList<Chip*> picks_;
};
