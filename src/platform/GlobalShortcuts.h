#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// Shortcuts the desktop itself keeps and reports, for sessions where a key
// grab of the program's own does not see every window (Wayland). The
// desktop may ask the user to confirm or change them.
class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;
        QString description;
        QString preferredTrigger; // "CTRL+ALT+k"; empty: let the desktop choose
        bool operator==(const Shortcut&) const = default;
    };
    enum class State {
        checking,    // asking whether the desktop offers them
        unavailable, // it does not
        available,   // it does; nothing bound yet
        binding,     // waiting for the desktop (and the user) to bind them
        bound,       // activations arrive
        failed,      // the desktop refused or the user declined
    };

    using QObject::QObject;
    ~GlobalShortcuts() override = default;

    virtual State state() const = 0;
    // Replaces the bound shortcuts with these; asked for before the desktop
    // has answered whether it offers them, they are bound once it has.
    virtual void bind(const QList<Shortcut>& shortcuts) = 0;
    // The keys the desktop bound, by shortcut id, as it describes them.
    virtual QMap<QString, QString> triggers() const = 0;

    // The desktop portal's, on the session bus.
    static GlobalShortcuts& system();

Q_SIGNALS:
    void stateChanged();
    // A bound shortcut was pressed, on the main thread.
    void activated(const QString& id);
};
