/*
 * Turns web and mail addresses into small link files and reads them back from two formats, told
 * apart by the file's suffix. What read finds has to pass allowed before it is returned, and
 * openTarget falls back to the file itself when there is no acceptable link.
 */
#include "shelf/ShelfLink.h"

#include "platform/DesktopFile.h"
#include "platform/NamedFile.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// A link file is a few lines; anything much larger is not one of ours.
constexpr qint64 maxLinkBytes = 64 * 1024;

// The string under the key "URL" of a property list's top dictionary.
std::optional<QString> weblocUrl(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    int depth = 0;
    bool urlKey = false;
    while (!xml.atEnd()) {
        // A parse error also makes atEnd true, so broken XML ends the loop without a result.
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // plist > dict > key / string
        if (depth != 3)
            continue;
        const bool key = xml.name() == QLatin1StringView("key");
        const bool string = xml.name() == QLatin1StringView("string");
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        --depth; // readElementText consumed the end of the element
        if (urlKey && string)
            return text;
        // Set again by each element at this level, so the string must directly follow its key: key
        // "URL" then a string returns it, while another element in between clears the flag.
        urlKey = key && text == QLatin1StringView("URL");
    }
    return std::nullopt;
}

} // namespace

namespace shelflink {

bool allowed(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A bare "http:" without a host is refused, as is "mailto:" without an address; other schemes,
    // such as file, never pass.
    if (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1StringView("mailto") && !url.path().isEmpty();
}

QByteArray file(const QUrl& url, const QString& name) {
    return desktopFile::linkEntry(name, url.toString(QUrl::FullyEncoded));
}

std::optional<QUrl> read(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != extension && suffix != QLatin1StringView("webloc"))
        return std::nullopt;
    const std::optional<QByteArray> bytes = namedFile::read(path, maxLinkBytes);
    if (!bytes)
        return std::nullopt;
    const std::optional<QString> text =
        suffix == extension ? desktopFile::linkUrl(*bytes) : weblocUrl(*bytes);
    if (!text)
        return std::nullopt;
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl url(*text, QUrl::StrictMode);
    if (!allowed(url))
        return std::nullopt;
    return url;
}

QUrl openTarget(const QString& path) {
    if (const std::optional<QUrl> link = read(path))
        return *link;
    return QUrl::fromLocalFile(path);
}

} // namespace shelflink
