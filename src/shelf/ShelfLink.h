#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// A link parked on the shelf is a file of its own: a freedesktop link entry,
// which file managers and the desktop's opener take to the page. Shelves of
// older versions kept web-location property lists; those still open.
namespace shelflink {

inline constexpr QLatin1StringView extension{"desktop"};

// The links the shelf keeps: web pages and mail addresses. Anything else a
// drop names (a script, a data URL, a local program) is no link to it.
bool allowed(const QUrl& url);
// The link file's contents for `url`, named `name`.
QByteArray file(const QUrl& url, const QString& name);
// The allowed link that the file at `path` holds; none for any other file.
std::optional<QUrl> read(const QString& path);
// What opening a shelf item opens: the page of a link, else the file.
QUrl openTarget(const QString& path);

} // namespace shelflink
