#include "capture_bar/FileFilterChips.h"

// Placeholder until the chips land.
FileFilterChips::FileFilterChips(QWidget* parent) : QWidget(parent) {}

void FileFilterChips::setQuery(const FileQuery& query, bool searching) {
    query_ = query;
    searching_ = searching;
    update();
}
