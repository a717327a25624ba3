#pragma once

#include <QString>

#include <optional>

// The modal questions the program asks: where to save, what to open, and
// confirmations. The program brings itself to the front before asking.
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

    virtual ~Dialogs() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> saveFile(const QString& suggestedName, const FileType& type) = 0;
    virtual std::optional<QString> openFile(const FileType& type) = 0;
    // True when the user chose the confirm button.
    virtual bool confirm(const Confirmation& question) = 0;

    // Qt's file dialogs and message boxes.
    static Dialogs& system();
};
