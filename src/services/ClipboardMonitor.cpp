/*
 * Keeps a history of clipboard content in items_, with the pinned clippings in front. A change
 * signal starts a timer, whose step compares change counts, turns new content into a clipping and
 * puts it below the pins. Operations build a new list from a copy and hand it to setItems(), where
 * items_ is replaced, the search texts are renewed and the signals go out. The pins file is
 * written when a clipping is pinned or unpinned or a pin is removed; without an earlier
 * configure() pins are neither read nor written.
 */
#include "services/ClipboardMonitor.h"

#include "platform/Clock.h"
#include "platform/Pasteboard.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {

// At the index equal to the number of pinned clippings: the last pin, or the
// newest unpinned clipping.
void insertBelowPins(QList<ClipItem>& list, ClipItem item) {
    // The count serves as an index because the pins stand in front of the other clippings: with
    // two pins it is 2, the place just after them. togglePin() and copy() take their item out
    // first, so it isn't counted itself.
    const qsizetype at =
        std::count_if(list.cbegin(), list.cend(), [](const ClipItem& c) { return c.pinned; });
    list.insert(at, std::move(item));
}

// The file or folder name; a folder's URL may end in a slash.
QString lastComponent(const QUrl& url) {
    return QDir::cleanPath(url.toLocalFile()).section(u'/', -1);
}

} // namespace

ClipboardMonitor::ClipboardMonitor(Pasteboard& pasteboard, const Clock& clock, QObject* parent)
    : QObject(parent), pasteboard_(pasteboard), clock_(clock), lastChange_(pasteboard.changeCount()),
      timer_(this) {
    timer_.setInterval(pollIntervalMs);
    timer_.setObjectName(QStringLiteral("clipboardPoll"));
    connect(&timer_, &QTimer::timeout, this, &ClipboardMonitor::tick);
}

QString ClipboardMonitor::unreadablePinsMessage(const QString& keptAt) {
    return QStringLiteral("Couldn't read your pinned clips — the old file was kept as %1").arg(keptAt);
}

QString ClipboardMonitor::keptPinsMessage() {
    return QStringLiteral(
        "Couldn't read your pinned clips — the file was left untouched and pins won't be saved");
}

QString ClipboardMonitor::imagePinMessage() {
    return QStringLiteral("A pinned image couldn't be saved — it stays pinned until you quit");
}

QString ClipboardMonitor::pinsNotSavedMessage() {
    return QStringLiteral("Couldn't save your pinned clips");
}

std::optional<QString> ClipboardMonitor::pinsPath() const {
    if (!pins_)
        return std::nullopt;
    return pins_->path();
}

void ClipboardMonitor::tell(const QString& text) {
    notices_->post(text);
}

// Compares the old and new list by id and tells the difference. items_ is replaced before a signal
// goes out, so a slot that reads items() sees the new list, even in itemRemoved, whose index
// counts in the old one. A clipping that only changed its place is reported by itemsChanged alone.
void ClipboardMonitor::setItems(QList<ClipItem> items) {
    QHash<QUuid, int> before;
    before.reserve(items_.size());
    for (int i = 0; i < items_.size(); ++i)
        before.insert(items_.at(i).id, i);
    QHash<QUuid, int> after;
    after.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        after.insert(items.at(i).id, i);
    QList<std::pair<QUuid, int>> removed;
    for (int i = int(items_.size()) - 1; i >= 0; --i)
        if (!after.contains(items_.at(i).id))
            removed.append({items_.at(i).id, i});
    QList<std::pair<QUuid, int>> added;
    QList<QUuid> changed;
    for (int i = 0; i < items.size(); ++i) {
        const auto was = before.constFind(items.at(i).id);
        if (was == before.cend())
            added.append({items.at(i).id, i});
        else if (!(items_.at(*was) == items.at(i)))
            changed.append(items.at(i).id);
    }
    items_ = std::move(items);
    // The lowered texts the filter compares, made once per clipping rather
    // than on every keystroke of the bar.
    QHash<QUuid, Lowered> lowered;
    lowered.reserve(items_.size());
    for (const ClipItem& c : std::as_const(items_)) {
        if (c.kind != ClipItem::Kind::text)
            continue;
        const auto old = lowered_.constFind(c.id);
        // Reuses the lowered text only if it was made from the same text. Building a new hash
        // instead of updating the old one also drops the entries of removed clippings.
        lowered.insert(c.id, old != lowered_.cend() && old->text == c.text ? *old
                                                                            : Lowered{c.text, c.text.toLower()});
    }
    lowered_ = std::move(lowered);
    // Removals from the back, so each index holds when it is told.
    for (const auto& [id, index] : removed)
        Q_EMIT itemRemoved(id, index);
    for (const auto& [id, index] : added)
        Q_EMIT itemAdded(id, index);
    for (const QUuid& id : changed)
        Q_EMIT itemChanged(id);
    Q_EMIT itemsChanged();
}

QList<ClipItem> ClipboardMonitor::pinnedItems() const {
    QList<ClipItem> out;
    std::copy_if(items_.cbegin(), items_.cend(), std::back_inserter(out),
                 [](const ClipItem& c) { return c.pinned; });
    return out;
}

QList<ClipItem> ClipboardMonitor::recentItems() const {
    QList<ClipItem> out;
    std::copy_if(items_.cbegin(), items_.cend(), std::back_inserter(out),
                 [](const ClipItem& c) { return !c.pinned; });
    return out;
}

void ClipboardMonitor::configure(const QString& pinsPath) {
    pins_.emplace(pinsPath);
    loadPins();
}

void ClipboardMonitor::start() {
    if (started_)
        return;
    started_ = true;
    connect(&pasteboard_, &Pasteboard::changed, this, &ClipboardMonitor::clipboardChanged);
    // A copy made between construction and start() sent its signal before the connection existed,
    // so the counts are compared once here.
    if (pasteboard_.changeCount() != lastChange_)
        timer_.start();
}

void ClipboardMonitor::clipboardChanged() {
    // A change waits at most one interval; several in between are seen as
    // the last one.
    if (!timer_.isActive())
        timer_.start();
}

void ClipboardMonitor::tick() {
    if (paused && paused())
        return; // the timer keeps running, so the change is seen after the pause
    poll();
    // poll() normally brings both counts level, and the timer stops until the next change signal.
    // If the clipboard changed again meanwhile, they differ and the timer goes on.
    if (pasteboard_.changeCount() == lastChange_)
        timer_.stop();
}

void ClipboardMonitor::poll() {
    const qint64 count = pasteboard_.changeCount();
    if (count == lastChange_)
        return;
    // The count is taken over before the content is examined, so concealed, empty or already
    // pinned content counts as handled and isn't looked at again.
    lastChange_ = count;
    if (pasteboard_.isConcealed())
        return;

    std::optional<ClipItem> clip;
    QList<ClipItem> list = items_;
    const QList<QUrl> files = pasteboard_.fileUrls();
    // The order matters when the clipboard offers several forms at once: file URLs win over text,
    // and text over an image. Text made only of white space is passed over, so an image beside it
    // can still be recorded.
    if (!files.isEmpty()) {
        clip = ClipItem::makeFiles(files, clock_.now());
    } else if (const auto text = pasteboard_.text(); text && !text->trimmed().isEmpty()) {
        const auto sameText = [&](const ClipItem& c) {
            return c.kind == ClipItem::Kind::text && c.text == *text;
        };
        // Text that is already pinned leaves the list as it is. An unpinned clipping with the same
        // text is taken out instead, so copying it again brings it to the top and not in twice.
        // Files and images are not compared.
        if (std::any_of(list.cbegin(), list.cend(),
                        [&](const ClipItem& c) { return c.pinned && sameText(c); }))
            return;
        list.removeIf([&](const ClipItem& c) { return !c.pinned && sameText(c); });
        clip = ClipItem::makeText(*text, clock_.now());
    } else if (auto image = pasteboard_.image()) {
        clip = ClipItem::makeImage(std::move(*image), clock_.now());
    }
    if (!clip)
        return;
    insertBelowPins(list, std::move(*clip));
    setItems(trimmed(std::move(list)));
}

// Collects the ids of the unpinned clippings in list order and drops the tail. With 27 of them and
// a limit of 25 the excess is 2, so the last two go; pinned ones are neither counted nor dropped.
// The min() keeps the start of the range inside the list if the limit is negative.
QList<ClipItem> ClipboardMonitor::trimmed(QList<ClipItem> list) const {
    const qint64 n = limit ? limit() : 25;
    QList<QUuid> recent; // newest first
    for (const ClipItem& c : list) {
        if (!c.pinned)
            recent.append(c.id);
    }
    const qint64 excess = qint64(recent.size()) - n;
    if (excess < 1)
        return list;
    const QSet<QUuid> drop(recent.cend() - std::min<qint64>(excess, recent.size()), recent.cend());
    list.removeIf([&](const ClipItem& c) { return drop.contains(c.id); });
    return list;
}

void ClipboardMonitor::trim() {
    QList<ClipItem> list = trimmed(items_);
    if (list.size() != items_.size())
        setItems(std::move(list));
}

void ClipboardMonitor::togglePin(const QUuid& id) {
    const auto it =
        std::find_if(items_.cbegin(), items_.cend(), [&](const ClipItem& c) { return c.id == id; });
    if (it == items_.cend())
        return;
    QList<ClipItem> list = items_;
    ClipItem item = list.takeAt(it - items_.cbegin());
    item.pinned = !item.pinned;
    // With the item taken out, the same insertion serves both ways: a newly pinned clipping lands
    // after the other pins, an unpinned one before the other unpinned clippings, as if it were the
    // newest.
    insertBelowPins(list, std::move(item));
    setItems(std::move(list));
    savePins();
}

bool ClipboardMonitor::copy(const ClipItem& item) {
    bool took = false;
    switch (item.kind) {
    case ClipItem::Kind::text:
        took = pasteboard_.writeText(item.text);
        break;
    case ClipItem::Kind::image:
        took = pasteboard_.writeImage(item.image);
        break;
    case ClipItem::Kind::files:
        took = pasteboard_.writeFiles(item.files);
        break;
    }
    // Taking over the count after our own write keeps poll() from recording the clipping a second
    // time. It is done even when the write was refused.
    lastChange_ = pasteboard_.changeCount();
    if (!took)
        return false;
    if (item.pinned)
        return true;
    const QUuid id = item.id; // `item` may be one of items_
    const auto it =
        std::find_if(items_.cbegin(), items_.cend(), [&](const ClipItem& c) { return c.id == id; });
    if (it == items_.cend() || it->pinned)
        return true;
    QList<ClipItem> list = items_;
    ClipItem moved = list.takeAt(it - items_.cbegin());
    // The clipping keeps its id, so a view can follow it to its new place, and gets the time of
    // this copy.
    moved.date = clock_.now();
    insertBelowPins(list, std::move(moved));
    setItems(std::move(list));
    return true;
}

void ClipboardMonitor::remove(const ClipItem& item) {
    // `item` may be one of items_, which the assignment below replaces.
    const QUuid id = item.id;
    const bool wasPinned = item.pinned;
    QList<ClipItem> list = items_;
    if (list.removeIf([&](const ClipItem& c) { return c.id == id; }) == 0)
        return;
    setItems(std::move(list));
    if (wasPinned)
        savePins();
}

void ClipboardMonitor::clearUnpinned() {
    QList<ClipItem> list = items_;
    if (list.removeIf([](const ClipItem& c) { return !c.pinned; }) == 0)
        return;
    setItems(std::move(list));
}

QString trimmedClipQuery(const QString& query) {
    qsizetype from = 0;
    qsizetype to = query.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(query.at(from)))
        ++from;
    while (to > from && blank(query.at(to - 1)))
        --to;
    return query.mid(from, to - from);
}

QList<ClipItem> ClipboardMonitor::filtered(const QString& query) const {
    const QString q = trimmedClipQuery(query).toLower();
    if (q.isEmpty())
        return items_;
    QList<ClipItem> out;
    for (const ClipItem& c : items_) {
        bool match = false;
        switch (c.kind) {
        case ClipItem::Kind::text:
            match = lowered_.value(c.id).lower.contains(q);
            break;
        case ClipItem::Kind::files:
            match = std::any_of(c.files.cbegin(), c.files.cend(),
                                [&](const QUrl& url) { return lastComponent(url).toLower().contains(q); });
            break;
        case ClipItem::Kind::image:
            // Pictures hold no text, so they are found by these words and by any part of them:
            // "pho" shows all images.
            for (const char* word : {"image", "photo", "screenshot"})
                match = match || QString::fromLatin1(word).contains(q);
            break;
        }
        if (match)
            out.append(c);
    }
    return out;
}

void ClipboardMonitor::savePins() {
    if (!pins_)
        return;
    QJsonArray array;
    for (const ClipItem& c : items_) {
        if (!c.pinned)
            continue;
        const std::optional<SavedPin> pin = savedPin(c);
        if (!pin) {
            // An image pin that can't be turned into its saved form is left out of the file but
            // stays in items_. Its id is remembered, so the message comes once per clipping and
            // not on each save.
            if (!unsavableImages_.contains(c.id)) {
                unsavableImages_.insert(c.id);
                tell(imagePinMessage());
            }
            continue;
        }
        array.append(toJson(*pin));
    }
    const FeatureFile::Written written =
        pins_->write(QJsonDocument(array).toJson(QJsonDocument::Compact), clock_.now());
    if (written.keptAt)
        tell(unreadablePinsMessage(*written.keptAt));
    if (written.blocked) {
        if (!keptFileTold_)
            tell(keptPinsMessage());
        keptFileTold_ = true;
        return;
    }
    if (!written.written && !writeFailureTold_)
        tell(pinsNotSavedMessage());
    // The flag follows the last result, so a run of failed writes is told once and, after a
    // successful write, a later failure is told again. The blocked case above returns earlier and
    // is told only once.
    writeFailureTold_ = !written.written;
}

// Loads all or nothing: an entry that throws DecodeError discards the ones read before it, marks
// the file as damaged and leaves items_ as it was. An entry for which pinnedClip() gives nothing
// is merely skipped.
void ClipboardMonitor::loadPins() {
    if (!pins_)
        return;
    const std::optional<QByteArray> bytes = pins_->read();
    if (!bytes)
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    QList<ClipItem> loaded;
    try {
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            throw DecodeError(QStringLiteral("not a JSON array"));
        for (const QJsonValue& v : doc.array()) {
            if (auto clip = pinnedClip(fromJson<SavedPin>(v)))
                loaded.append(std::move(*clip));
        }
    } catch (const DecodeError&) {
        pins_->setDamaged();
        return;
    }
    QList<ClipItem> list = std::move(loaded);
    for (const ClipItem& c : items_) {
        if (!c.pinned)
            list.append(c);
    }
    setItems(std::move(list));
}
