#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <optional>

// The reminder engine as the notch reads it. Inert: the engine sets and
// clears the due reminder; until then nothing is due.
class Reminders : public QObject {
    Q_OBJECT
public:
    // The reminder shown now.
    struct Due {
        QString source; // the health kind or the custom reminder's id
        QString symbol;
        QColor color;
        QString message;
        bool operator==(const Due&) const = default;
    };

    explicit Reminders(QObject* parent = nullptr);

    std::optional<Due> due() const { return due_; }
    void setDue(const std::optional<Due>& due);

Q_SIGNALS:
    void dueChanged();

private:
    std::optional<Due> due_;
};
