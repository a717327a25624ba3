#pragma once

#include "capture_bar/FileQuery.h"
#include "capture_bar/FileSearch.h"

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>

// The search of a folder without the file index: a walk of the tree that
// applies the query's criteria (all but content words) to each entry, within
// a budget, newest first. Symbolic links are not followed and other file
// systems are not entered; hidden entries and the folders of tools and
// caches are skipped.
namespace DirectoryWalk {

struct Budget {
    std::chrono::milliseconds time{1500};
    int items = 150000;
    int hits = 200;
};

// Safe to run on any thread; `cancelled` is read every 512 entries.
QList<FileSearch::Hit> walk(const QString& scope, const FileQuery& query, const std::atomic_bool& cancelled,
                            const Budget& budget = {});

// Folder names never entered.
bool isSkippedFolder(const QString& name);

} // namespace DirectoryWalk
