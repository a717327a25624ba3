/*
 * Keeps the list of parked files in memory and in a JSON index, and turns drops into entries.
 * ingest() decides what a drop is; content that has no file yet gets one through addCreated() and
 * writeFile(), and add() puts it on the list. An addition or removal changes the list first, then
 * signals, then writes the index. Thumbnails are painted on a pool thread, but their results are
 * stored from the application's thread. Until open() has set the paths, nothing is written.
 */
#include "shelf/ShelfStore.h"

#include "platform/Clock.h"
#include "platform/NamedFile.h"
#include "platform/PrivateFile.h"
#include "shelf/ShelfLink.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QUrl>

namespace {

// Saved times count from this moment, so moving it would shift the date of every entry already in
// an index.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

QString standardized(const QString& path) {
    // Works on the text of the path: "/a/b/../c" becomes "/a/c". Symbolic links are not resolved,
    // so a link and its target count as two files.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool exists(const QString& path) {
    // Follows symbolic links: one whose target is gone counts as missing.
    return QFileInfo::exists(path);
}

// The links a drop names besides its file list: Firefox's text/x-moz-url
// (UTF-16, a link and its title a line each) and _NETSCAPE_URL. Only web
// pages and mail addresses count.
QList<QUrl> linksOf(const QMimeData& data) {
    QList<QUrl> links;
    for (const QUrl& url : data.urls())
        if (!url.isLocalFile() && shelflink::allowed(url))
            links.append(url);
    // The browser formats are a fallback. Reading them as well would park the same link twice.
    if (!links.isEmpty())
        return links;
    // Trimming also takes the carriage return that a line may end in.
    auto firstLine = [](const QString& text) { return text.section(u'\n', 0, 0).trimmed(); };
    QString candidate;
    if (data.hasFormat(QStringLiteral("text/x-moz-url"))) {
        const QByteArray raw = data.data(QStringLiteral("text/x-moz-url"));
        // The length counts 16-bit units, hence half the bytes: 10 bytes are 5 units. Passing it
        // means the data needs no terminating zero.
        candidate =
            firstLine(QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2));
    } else if (data.hasFormat(QStringLiteral("_NETSCAPE_URL"))) {
        candidate = firstLine(QString::fromUtf8(data.data(QStringLiteral("_NETSCAPE_URL"))));
    }
    // Strict parsing turns a malformed line into an invalid URL, where the tolerant mode would try
    // to repair it.
    const QUrl url(candidate, QUrl::StrictMode);
    if (shelflink::allowed(url))
        links.append(url);
    return links;
}

std::optional<QByteArray> imageOf(const QMimeData& data) {
    // Formats are tried in the order the source offers them, and the first image format with any
    // bytes decides; later ones are not looked at.
    for (const QString& format : data.formats()) {
        if (!format.startsWith(u"image/"))
            continue;
        const QByteArray raw = data.data(format);
        if (raw.isEmpty())
            continue;
        const QImage image = QImage::fromData(raw);
        if (image.isNull())
            return raw; // kept as dropped
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        return image.save(&buffer, "PNG") ? png : raw;
    }
    // Reached only when no image format held bytes, so the image comes as an object and has to be
    // encoded.
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.isNull() && image.save(&buffer, "PNG"))
            return png;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> ShelfItem::fileSize() const {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return info.size();
}

QString ShelfItem::fileName() const {
    return QFileInfo(path).fileName();
}

double shelfTimestamp(const QDateTime& moment) {
    // Keeps milliseconds as the fraction: half a second into 2 January 2001 UTC is 86400.5.
    return referenceDate.msecsTo(moment) / 1000.0;
}

QDateTime shelfMoment(double seconds) {
    // Rounds because a fraction such as 0.001 has no exact binary form; cutting off could lose a
    // millisecond on each trip through the index.
    return referenceDate.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

QJsonObject toJson(const ShelfItem& item) {
    // Full encoding writes a space in the path as %20, which lets shelfItemFromJson() parse the
    // URL in strict mode.
    return {{QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("url"), QUrl::fromLocalFile(item.path).toString(QUrl::FullyEncoded)},
            {QStringLiteral("addedAt"), shelfTimestamp(item.addedAt)},
            {QStringLiteral("owned"), item.owned}};
}

std::optional<ShelfItem> shelfItemFromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QStringLiteral("id")), url = o.value(QStringLiteral("url")),
                     addedAt = o.value(QStringLiteral("addedAt")), owned = o.value(QStringLiteral("owned"));
    // Types are checked before any conversion, since Qt's converters turn a missing or wrong value
    // into a default: an absent "owned" would read as false.
    if (!id.isString() || !url.isString() || !addedAt.isDouble() || !owned.isBool())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    const QUrl fileUrl(url.toString(), QUrl::StrictMode);
    if (uuid.isNull() || !fileUrl.isValid() || !fileUrl.isLocalFile() || fileUrl.toLocalFile().isEmpty())
        return std::nullopt;
    ShelfItem item;
    item.id = uuid;
    item.path = fileUrl.toLocalFile();
    item.addedAt = shelfMoment(addedAt.toDouble());
    item.owned = owned.toBool();
    return item;
}

ShelfStore::ShelfStore(QObject* parent) : QObject(parent) {
    justAddedTimer_.setSingleShot(true);
    connect(&justAddedTimer_, &QTimer::timeout, this, [this] {
        if (clock_)
            tick(clock_->now());
    });
}

void ShelfStore::open(const QString& baseFolder, const Clock& clock) {
    // Only the address is kept, so the clock must outlive the store.
    clock_ = &clock;
    folder_ = QDir(baseFolder).filePath(QStringLiteral("Shelf"));
    indexPath_ = QDir(baseFolder).filePath(QStringLiteral("shelf.json"));
    privateFile::makeFolder(folder_);
    load();
}

void ShelfStore::load() {
    const QFileInfo index(indexPath_);
    // A symbolic link without a target does not "exist", yet something stands at the path. It goes
    // on to the read below and isn't taken for a first run.
    if (!index.exists() && !index.isSymLink())
        return;
    // A FIFO, a device, a file past the bound or one we may not read: moved
    // out of the way whole, so no save replaces it and nothing waits on it.
    const std::optional<QByteArray> bytes = namedFile::read(indexPath_, maxIndexBytes);
    if (!bytes) {
        setAside(QStringLiteral("The shelf's list couldn't be read"), SetAside::move);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        // Never overwritten: the entries it held may name files of the shelf's own.
        setAside(QStringLiteral("The shelf's list couldn't be read"));
        return;
    }
    QList<ShelfItem> kept;
    int bad = 0;
    // A bad entry costs only itself. Of five entries, one with a broken id and one whose file is
    // gone, three are kept and the notice speaks of one item: missing files are dropped without a
    // word.
    for (const QJsonValue& value : document.array()) {
        std::optional<ShelfItem> item = shelfItemFromJson(value);
        if (!item) {
            ++bad;
            continue;
        }
        if (exists(item->path))
            kept.append(*item);
    }
    if (bad > 0)
        setAside(bad == 1 ? QStringLiteral("One shelf item couldn't be read")
                          : QString::number(bad) + QStringLiteral(" shelf items couldn't be read"));
    items_ = kept;
    if (!items_.isEmpty()) {
        Q_EMIT itemsReset();
        itemsDone();
    }
}

void ShelfStore::setAside(const QString& why, SetAside how) {
    // Takes the first free name, so earlier copies survive: "shelf.damaged.json", then
    // "shelf.damaged 2.json", and so on.
    const QDir base = QFileInfo(indexPath_).dir();
    QString aside = base.filePath(QStringLiteral("shelf.damaged.json"));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside =
            base.filePath(QStringLiteral("shelf.damaged ") + QString::number(n) + QStringLiteral(".json"));
    // A copy, so the next save cannot lose what it held; a file that could
    // not be read is moved, since copying it would read it.
    if (how == SetAside::move ? !QFile::rename(indexPath_, aside) : !QFile::copy(indexPath_, aside)) {
        // The empty name makes the notice below leave out where the old list is kept.
        aside.clear();
        // Left where it is, so no save may replace it.
        indexKept_ = true;
    } else {
        privateFile::tighten(aside); // the copy keeps the mode an earlier run may have left open
    }
    notices_->post(why + (aside.isEmpty()
                              ? QString()
                              : QStringLiteral(" · the old list is kept as ") + QFileInfo(aside).fileName()));
}

void ShelfStore::save() {
    // Nothing is written before open(), nor once setAside() has failed. In that case the shelf
    // goes on working, but its changes last only as long as the store.
    if (indexPath_.isEmpty() || indexKept_)
        return;
    QJsonArray array;
    for (const ShelfItem& item : items_)
        array.append(toJson(item));
    privateFile::writeAtomically(indexPath_, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void ShelfStore::setItems(const QList<ShelfItem>& items) {
    // An equal list sends no signals, so a listener that sets the same list again cannot start a
    // loop.
    if (items_ == items)
        return;
    items_ = items;
    Q_EMIT itemsReset();
    itemsDone();
}

void ShelfStore::insertItem(qsizetype index, const ShelfItem& item) {
    // The list changes before the signal goes out, so a listener finds the item at the index it is
    // told. The caller ends its changes with itemsDone().
    items_.insert(index, item);
    Q_EMIT itemAdded(item.id, int(index));
}

void ShelfStore::removeItemAt(qsizetype index) {
    // The id is copied first, because the entry is gone by the time the signal needs it.
    const QUuid id = items_[index].id;
    items_.removeAt(index);
    Q_EMIT itemRemoved(id, int(index));
}

void ShelfStore::itemsDone() {
    // Ends a run of insertItem() and removeItemAt() calls, so replacing a card sends two item
    // signals but only one itemsChanged.
    Q_EMIT itemsChanged();
    Q_EMIT changed();
}

std::optional<ShelfItem> ShelfStore::item(const QUuid& id) const {
    for (const ShelfItem& item : items_)
        if (item.id == id)
            return item;
    return std::nullopt;
}

void ShelfStore::setJustAdded(bool justAdded) {
    // Further additions while the flag is up send no signal; flashJustAdded() only moves the
    // deadline.
    if (justAdded_ == justAdded)
        return;
    justAdded_ = justAdded;
    Q_EMIT justAddedChanged();
    Q_EMIT changed();
}

void ShelfStore::flashJustAdded() {
    // The time counts from the latest addition: with one at 0 s and another at 4 s, the deadline
    // moves from 10 s to 14 s. Without a clock there is no valid deadline, and tick() leaves the
    // flag up.
    justAddedUntil_ = clock_ ? clock_->now().addMSecs(qint64(justAddedSeconds * 1000)) : QDateTime();
    setJustAdded(true);
    justAddedTimer_.start(int(justAddedSeconds * 1000));
}

void ShelfStore::tick(const QDateTime& now) {
    if (justAdded_ && justAddedUntil_.isValid() && now >= justAddedUntil_)
        setJustAdded(false);
}

bool ShelfStore::add(const QString& path, bool owned) {
    // Both sides of the comparison are standardized, because entries loaded from the index hold
    // their path as it was written. A duplicate returns true without a save or a flash, and
    // ingest() counts it as parked.
    const QString clean = standardized(path);
    for (const ShelfItem& item : items_)
        if (standardized(item.path) == clean)
            return true;
    ShelfItem item;
    item.id = QUuid::createUuid();
    item.path = clean;
    item.addedAt = clock_ ? clock_->now() : QDateTime::currentDateTimeUtc();
    item.owned = owned;
    insertItem(items_.size(), item);
    itemsDone();
    save();
    // Comes after the insertion, since a finished thumbnail is dropped when its id is not on the
    // list.
    loadThumbnail(item);
    flashJustAdded();
    return true;
}

std::optional<ShelfItem> ShelfStore::addOutput(const QByteArray& bytes, const ShelfItem& from,
                                               const QString& name, const QString& ext, bool replace,
                                               bool recordSavings) {
    // The file is written before anything else, so a failure leaves the list and its maps as they
    // were.
    const std::optional<QString> path = writeFile(bytes, name, ext);
    if (!path)
        return std::nullopt;
    ShelfItem item;
    item.id = QUuid::createUuid();
    item.path = *path;
    item.addedAt = clock_ ? clock_->now() : QDateTime::currentDateTimeUtc();
    item.owned = true;
    if (recordSavings) {
        // Stores the share saved: 250 bytes made from 1000 give 0.75, while 1500 give -0.5 for a
        // file that grew. An empty or missing source has no share, which also avoids dividing by
        // zero.
        if (const std::optional<qint64> size = from.fileSize(); size && *size >= 1) {
            savings_.insert(item.id, 1.0 - double(bytes.size()) / double(*size));
            Q_EMIT savingsChanged();
        }
    }
    // Stays -1 when the source has left the shelf in the meantime; the output then goes to the
    // end.
    qsizetype at = -1;
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i].id == from.id)
            at = i;
    if (replace) {
        // The panels promise the original is never touched, and a dropped
        // image may be its only copy: only the card goes.
        thumbnails_.remove(from.id);
        savings_.remove(from.id);
    }
    // With A, B, C on the shelf and B as the source, replacing gives A, output, C, and adding
    // gives A, B, output, C. The removal comes first, so the same index is free for the output.
    if (replace && at >= 0) {
        removeItemAt(at);
        insertItem(at, item);
    } else {
        insertItem(at < 0 ? items_.size() : at + 1, item);
    }
    itemsDone();
    save();
    loadThumbnail(item);
    return item;
}

// Looks at the direct parent only: a file in a subfolder of the Shelf folder does not count as the
// shelf's own, whatever its entry says.
bool ShelfStore::ownsFile(const ShelfItem& item) const {
    // An index edited by hand cannot make the shelf delete files elsewhere.
    return item.owned && !folder_.isEmpty() &&
           QFileInfo(standardized(item.path)).dir() == QDir(standardized(folder_));
}

void ShelfStore::remove(const ShelfItem& item) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < items_.size() && at < 0; ++i)
        if (items_[i].id == item.id)
            at = i;
    // Both maps forget the id before any signal is sent, so a listener to one signal doesn't find
    // leftovers in the other map.
    const bool hadThumbnail = thumbnails_.remove(item.id) > 0;
    const bool hadSavings = savings_.remove(item.id) > 0;
    // Only a file that the shelf made is deleted. One parked by reference stays on disk.
    if (ownsFile(item))
        QFile::remove(item.path);
    if (at >= 0) {
        removeItemAt(at);
        itemsDone();
    }
    if (hadThumbnail)
        Q_EMIT thumbnailsChanged();
    if (hadSavings)
        Q_EMIT savingsChanged();
    save();
}

void ShelfStore::clear() {
    // Loops over a copy, since remove() changes items_ on the way.
    const QList<ShelfItem> all = items_;
    for (const ShelfItem& item : all)
        remove(item);
}

void ShelfStore::pruneMissing() {
    bool any = false;
    // Runs backwards, so a removal doesn't shift the entries still to be checked. With the files
    // at 1 and 3 missing, the signals name 3, then 1, and each index is right when sent.
    for (qsizetype i = items_.size() - 1; i >= 0; --i) {
        if (exists(items_[i].path))
            continue;
        removeItemAt(i);
        any = true;
    }
    if (!any)
        return;
    itemsDone();
    save();
}

QString ShelfStore::safeName(const QString& name) {
    // "..a/b:c" comes out as "a-b-c". Separators go first, so the name cannot lead into another
    // folder. The length is measured in UTF-8 bytes, not characters: 100 two-byte letters fit, and
    // the 101st is cut.
    QString safe = name;
    safe.replace(u'/', u'-').replace(u':', u'-');
    // One line, no control characters: the name is shown and typed.
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    // A leading dot would hide the file.
    while (safe.startsWith(u'.') || safe.startsWith(u' '))
        safe.remove(0, 1);
    // Room for " 99.webp" within the file system's 255 bytes.
    while (safe.toUtf8().size() > 200)
        safe.chop(1);
    // A name of nothing but dots and spaces ends up empty here, and a file needs some name.
    return safe.isEmpty() ? QStringLiteral("File") : safe;
}

std::optional<QString> ShelfStore::writeFile(const QByteArray& bytes, const QString& name,
                                             const QString& ext) {
    if (folder_.isEmpty())
        return std::nullopt;
    const QString safe = safeName(name);
    const QString suffix = ext.isEmpty() ? QString() : u'.' + ext;
    const QDir dir(folder_);
    QString path = dir.filePath(safe + suffix);
    // Numbers start at 2: "Text.txt" is followed by "Text 2.txt".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(safe + u' ' + QString::number(n) + suffix);
    QFile file(path);
    // NewOnly asks for a file that doesn't exist yet, so a name taken since the check above makes
    // the call fail and no other file is overwritten.
    if (!privateFile::open(file, QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    // QFile buffers its writes, so a full disk may show only at the flush. A partial file is
    // removed, not parked.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove();
        return std::nullopt;
    }
    return path;
}

QString ShelfStore::timeText() const {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Hours, minutes and seconds only: no time zone.
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    const QDateTime now = clock_ ? clock_->now() : QDateTime::currentDateTimeUtc();
    // Dots stand in for colons, which safeName() would turn into hyphens: 14:05:09 becomes
    // 14.05.09.
    return QLocale().toString(now.toLocalTime().time(), format.trimmed()).replace(u':', u'.');
}

bool ShelfStore::addCreated(const QByteArray& bytes, const QString& kind, const QString& ext) {
    // Two drops of one kind within a second ask for the same name; writeFile() numbers the second.
    const std::optional<QString> path = writeFile(bytes, kind + u' ' + timeText(), ext);
    return path && add(*path, true);
}

QString ShelfStore::textTitle(const QString& text) {
    const QString trimmed = text.trimmed();
    // Counts graphemes, what a reader sees as one character, so the cut after the 28th doesn't
    // split an emoji or a letter from its accent. Shorter text is kept whole. Line breaks inside
    // remain, and safeName() later makes them spaces.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    qsizetype end = trimmed.size();
    while (finder.toNextBoundary() >= 0) {
        if (++count == 28) {
            end = finder.position();
            break;
        }
    }
    return trimmed.left(end);
}

IngestResult ShelfStore::ingest(const QMimeData& data) {
    // The first kind found decides, in the order files, image, links, text, because one drop often
    // carries several forms of the same thing. A picture that comes with its link is parked once,
    // as an image. A match with nothing parked means the kind was right but storing it failed.
    IngestResult result;
    QList<QString> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    if (!files.isEmpty()) {
        result.matched = true;
        for (const QString& path : files)
            if (exists(path) && add(path, false))
                ++result.parked;
        // Returns even when none of the files exist, so their paths aren't parked as text instead.
        return result;
    }
    if (const std::optional<QByteArray> png = imageOf(data)) {
        result.matched = true;
        result.parked = addCreated(*png, QStringLiteral("Image"), QStringLiteral("png")) ? 1 : 0;
        return result;
    }
    if (const QList<QUrl> links = linksOf(data); !links.isEmpty()) {
        result.matched = true;
        for (const QUrl& link : links) {
            // The host names both the link and its file. The encoded form keeps it in ASCII, and a
            // mail address, which has no host, becomes "Link".
            const QString host = link.host(QUrl::FullyEncoded);
            const QString kind = host.isEmpty() ? QStringLiteral("Link") : host;
            if (addCreated(shelflink::file(link, kind), kind, shelflink::extension))
                ++result.parked;
        }
        return result;
    }
    if (data.hasText()) {
        result.matched = true;
        const QString text = data.text();
        const QString title = textTitle(text);
        result.parked =
            addCreated(text.toUtf8(), title.isEmpty() ? QStringLiteral("Text") : title, QStringLiteral("txt"))
                ? 1
                : 0;
    }
    return result;
}

void ShelfStore::wantThumbnails() {
    if (thumbnailsWanted_)
        return;
    // Must be set before the loop, as loadThumbnail() does nothing without it. The loop catches up
    // on items parked earlier.
    thumbnailsWanted_ = true;
    for (const ShelfItem& item : items_)
        if (!thumbnails_.contains(item.id))
            loadThumbnail(item);
}

void ShelfStore::loadThumbnail(const ShelfItem& item) {
    if (!thumbnailsWanted_ || !thumbnailer_)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : 2.0;
    // Points become device pixels: 240 by 176 at a scale of 2 is 480 by 352.
    const QSize pixels(int(thumbnailPoints.width() * scale), int(thumbnailPoints.height() * scale));
    QPointer<ShelfStore> self(this);
    // The worker gets copies of all it needs and reads no member of the store, which may change or
    // go away while it paints.
    const Thumbnailer make = thumbnailer_;
    const QUuid id = item.id;
    const QString path = item.path;
    QThreadPool::globalInstance()->start([self, make, id, path, pixels] {
        const QImage image = make(path, pixels);
        // Posted to the application object, which doesn't depend on the store being alive. The
        // queued call runs on that object's thread, where self can be checked and used.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, image] {
                // The store may have been destroyed, or the item removed, while the image was
                // being painted. Storing it then would leave an entry for an id that is no longer
                // listed.
                if (!self || !self->item(id))
                    return;
                self->thumbnails_.insert(id, image);
                Q_EMIT self->thumbnailsChanged();
            },
            Qt::QueuedConnection);
    });
}
