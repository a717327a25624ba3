#pragma once

#include "platform/Workspace.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Knows a program however it was started: from its own path, through a hard
// or symbolic link, or as a byte-for-byte copy under another name.
class ProgramIdentity {
public:
    // Whether the process runs the program at `executable` (absolute, links
    // resolved). A launcher or interpreter is never matched: it starts many
    // programs, so a process running one says nothing of which.
    bool runs(const ProcessImage& process, const QString& executable);
    static bool isLauncher(const QString& executable);

private:
    struct FileKey {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const FileKey&) const = default;
    };
    friend size_t qHash(const FileKey& key, size_t seed) {
        return qHashMulti(seed, key.device, key.inode, key.size, key.modifiedNs);
    }
    // The SHA-256 of a file's content, once per version of the file.
    std::optional<QByteArray> digest(const FileKey& key, const QString& path);

    QHash<FileKey, QByteArray> digests_;
};
