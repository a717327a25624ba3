#pragma once

#include "model/ClipItem.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// One row of the quick-capture bar: what it shows and what choosing it asks
// for. Built afresh for every list, never stored.
struct PowerItem {
    // The raw value is the header text.
    enum class Section { answer, task, reminder, commands, apps, passwords, pinned, clipboard, web, n2n, files };
    static QString sectionRaw(Section section);
    // Exactly the eleven raw values; none for any other text.
    static std::optional<Section> sectionFromRaw(const QString& raw);

    struct Tag {
        QString text;
        QColor color;
        bool operator==(const Tag&) const = default;
    };

    struct Icon {
        enum class Kind { symbol, image, file };
        Kind kind = Kind::symbol;
        QString name; // symbol: its name; file: the path
        QString theme; // file: an icon theme name that stands for it (applications)
        QColor tint;  // symbol only
        std::optional<QImage> image; // image only; absent elsewhere keeps the row small
        static Icon symbol(const QString& name, const QColor& tint) { return {Kind::symbol, name, {}, tint, {}}; }
        static Icon picture(const QImage& image) { return {Kind::image, {}, {}, {}, image}; }
        static Icon file(const QString& path, const QString& theme = {}) { return {Kind::file, path, theme, {}, {}}; }
        bool operator==(const Icon&) const = default;
    };

    // The payload fields a kind does not use stay empty.
    struct Action {
        enum class Kind {
            copy,
            remind,
            openApp,
            fill,
            unlock,
            paste,
            search,
            type,
            n2n,
            openTab,
            openFile,
            none,
            createTask,
            record,
            transcribe,
            teleprompter,
            openPasswords,
            openN2N,
            affirmation,
        };
        Kind kind = Kind::none;
        QString text;   // copy, remind (title), openApp (path), unlock, search, type, n2n (text), openTab (tab raw)
        QDateTime date; // remind
        QUuid id;       // fill (the login), paste (the clipping)
        QString topic;  // n2n
        bool notch = false; // n2n
        QUrl url;       // openFile

        static Action make(Kind kind, const QString& text = {}) {
            Action a;
            a.kind = kind;
            a.text = text;
            return a;
        }
        bool operator==(const Action&) const = default;
    };

    QString id;
    Section section = Section::answer;
    Icon icon;
    QString title;
    std::optional<QString> subtitle;
    QList<Tag> tags;
    QString verb;
    std::optional<QString> key;
    std::optional<QString> alt;
    std::optional<QString> highlight;
    Action action;

    bool operator==(const PowerItem&) const = default;
};
