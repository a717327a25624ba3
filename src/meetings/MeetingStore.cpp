/*
 * Keeps meetings in memory and mirrors them to JSON files named after their ids. The constructor
 * fills the list from the folder; from then on lookups use the list, and edits go through update()
 * to save(), which changes the list, emits signals and then writes the file. Signals run from
 * narrow to broad: the single meeting first, then meetingsChanged, then changed. Markdown export
 * stands apart and leaves the list alone.
 */
#include "meetings/MeetingStore.h"

#include "meetings/MeetingSchemas.h"
#include "platform/NamedFile.h"
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// QSaveFile writes to a temporary file beside the target and renames it on commit, so a failure on
// the way leaves an earlier file whole.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// What an atomic write of a meeting's file leaves behind when the program is
// killed before it commits: the file's name and six random letters or digits.
bool isUnfinishedWrite(const QString& name) {
    // The id is matched in upper case because fileOf() writes it so; the six characters required
    // at the end keep finished files from matching.
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json\\.[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

} // namespace

MeetingStore::MeetingStore(const QString& dataFolder, const QString& documents, QObject* parent)
    : QObject(parent), folder_(QDir(dataFolder).filePath(QStringLiteral("Meetings"))), documents_(documents) {
    privateFile::makeFolder(folder_);
    const QDir dir(folder_);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : entries) {
        if (isUnfinishedWrite(name)) {
            // Only one copy of the program writes this folder, and it is starting.
            if (QFileInfo(dir.filePath(name)).isFile())
                QFile::remove(dir.filePath(name));
            continue;
        }
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0 || name.mid(dot + 1) != QLatin1String("json"))
            continue;
        // Skipped like a damaged file, and so never written over.
        const std::optional<QByteArray> bytes = namedFile::read(dir.filePath(name), maxFileBytes);
        if (!bytes)
            continue;
        if (auto m = meetingFromFile(*bytes))
            meetings_.append(*m);
    }
    // Meetings with the same start keep the order in which the folder listed them.
    std::stable_sort(meetings_.begin(), meetings_.end(),
                     [](const Meeting& a, const Meeting& b) { return a.start > b.start; });
}

void MeetingStore::setOpenID(const std::optional<QUuid>& id) {
    if (openID_ == id)
        return;
    openID_ = id;
    Q_EMIT openIDChanged();
    Q_EMIT changed();
}

QString MeetingStore::fileOf(const QUuid& id) const {
    return QDir(folder_).filePath(id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"));
}

// Hands out a copy, so changing it has no effect on the list until it goes through save().
std::optional<Meeting> MeetingStore::meeting(const std::optional<QUuid>& id) const {
    if (!id)
        return std::nullopt;
    for (const Meeting& m : meetings_)
        if (m.id == *id)
            return m;
    return std::nullopt;
}

bool MeetingStore::save(const Meeting& meeting) {
    auto it = std::find_if(meetings_.begin(), meetings_.end(),
                           [&](const Meeting& m) { return m.id == meeting.id; });
    if (it != meetings_.end()) {
        *it = meeting;
        Q_EMIT meetingChanged(meeting.id);
    } else {
        // A new meeting goes to the front whatever its start time; the order by start returns when
        // the folder is next loaded.
        meetings_.prepend(meeting);
        Q_EMIT meetingAdded(meeting.id, 0);
    }
    Q_EMIT meetingsChanged();
    Q_EMIT changed();
    // The list and the signals come before the write, so slots see the new state and a failed
    // write does not undo it.
    const auto bytes = meetingFileBytes(meeting);
    return bytes && privateFile::writeAtomically(fileOf(meeting.id), *bytes);
}

void MeetingStore::update(const QUuid& id, const std::function<void(Meeting&)>& edit) {
    auto copy = meeting(id);
    if (!copy)
        return;
    edit(*copy);
    save(*copy);
}

void MeetingStore::applyCorrections(const Corrections& corrections, const QUuid& id) {
    update(id, [&](Meeting& m) { m.applyCorrections(corrections); });
}

void MeetingStore::applyNotes(const MeetingNotes& notes, const QUuid& id) {
    update(id, [&](Meeting& m) { m.applyNotes(notes); });
}

void MeetingStore::markAdded(const QString& item, const QUuid& id) {
    update(id, [&](Meeting& m) { m.addedItems.append(item); });
}

void MeetingStore::rename(const QUuid& id, const QString& title) {
    update(id, [&](Meeting& m) {
        m.title = title;
        m.autoTitle = false;
    });
}

void MeetingStore::remove(const QUuid& id) {
    // A copy of a file under another name loads as a second entry: both go.
    bool any = false;
    // Walks from the end so that each removal leaves the lower indices valid: copies at 5 and 2
    // are reported as 5, then 2, each its place just before that removal.
    for (qsizetype i = meetings_.size() - 1; i >= 0; --i) {
        if (meetings_[i].id != id)
            continue;
        meetings_.removeAt(i);
        Q_EMIT meetingRemoved(id, int(i));
        any = true;
    }
    if (any) {
        Q_EMIT meetingsChanged();
        Q_EMIT changed();
    }
    if (openID_ == id)
        setOpenID(std::nullopt);
    QFile::remove(fileOf(id));
}

std::optional<QString> MeetingStore::exportMarkdown(const Meeting& meeting, const QDateTime& now) const {
    const QString documents = documents_.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                  : documents_;
    const QString target = QDir(documents).filePath(QStringLiteral("tallyo Meetings"));
    QDir().mkpath(target);
    QString name = meeting.title;
    // A slash would be read as a folder separator. "Q1/Q2: plan" becomes "Q1-Q2- plan" before the
    // UTC start date is added.
    name.replace(u'/', u'-');
    name.replace(u':', u'-');
    name += u' ' + meeting.start.toUTC().date().toString(Qt::ISODate) + QStringLiteral(".md");
    const QString path = QDir(target).filePath(name);
    if (!writeAtomically(path, meeting.markdown(now).toUtf8()))
        return std::nullopt;
    return path;
}
