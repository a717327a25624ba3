#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The questions the program asks: where to save, what to open, and
// confirmations. The program brings itself to the front before asking.
//
// The answer comes through `done`, later, from the program's events (a fake
// may answer at once), never from a loop turned beneath the caller: the page
// that asked may be gone by then. `done` does not run at all once `context`
// is gone, so a continuation must touch nothing that `context` does not keep
// alive.
class Dialogs {
public:
    struct FileType {
        QString description;      // "JSON", "CSV"
        QString extension;        // "json", "csv"
        QString folder = {};      // where the dialog starts; empty: the usual place
        QString acceptTitle = {}; // the confirm button; empty: the dialog's own
        bool operator==(const FileType&) const = default;
    };
    struct Confirmation {
        QString title;
        QString text;
        QString confirmButton;
        QString cancelButton;
        bool critical = false;
        bool operator==(const Confirmation&) const = default;
    };

    // The chosen path, or nothing when the user cancelled.
    using PathDone = std::function<void(std::optional<QString>)>;
    // True when the user chose the confirm button.
    using ConfirmDone = std::function<void(bool)>;

    virtual ~Dialogs() = default;
    virtual void saveFile(const QString& suggestedName, const FileType& type, QObject* context,
                          PathDone done) = 0;
    virtual void openFile(const FileType& type, QObject* context, PathDone done) = 0;
    virtual void confirm(const Confirmation& question, QObject* context, ConfirmDone done) = 0;

    // Qt's file dialogs and message boxes.
    static Dialogs& system();

protected:
    // `done`, made to do nothing once `context` is gone (a null context
    // guards nothing).
    template <class... Args>
    static std::function<void(Args...)> guarded(QObject* context, std::function<void(Args...)> done) {
        return [guard = QPointer<QObject>(context), guardedBy = context != nullptr,
                done = std::move(done)](Args... args) {
            if ((guardedBy && !guard) || !done)
                return;
            done(std::move(args)...);
        };
    }
};
