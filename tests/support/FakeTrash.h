#pragma once

#include "platform/Trash.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <mutex>

// A Trash that records what it was asked to move; paths in `refuse` fail,
// and a move that succeeds removes nothing from the disk unless `removeFiles`.
class FakeTrash final : public Trash {
public:
    bool moveToTrash(const QString& path) override {
        std::lock_guard<std::mutex> lock(mutex);
        asked << path;
        if (refuse.contains(path))
            return false;
        if (removeFiles)
            QFile::remove(path);
        return true;
    }
    std::optional<qint64> size() override { return trashBytes; }
    Emptied empty() override {
        ++emptied;
        return emptyResult;
    }

    std::mutex mutex;
    QStringList asked;
    QSet<QString> refuse;
    bool removeFiles = false;
    std::optional<qint64> trashBytes = 0;
    Emptied emptyResult{true, 0, 0};
    int emptied = 0;
};
