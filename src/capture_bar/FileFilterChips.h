#pragma once

#include "capture_bar/FileQuery.h"

#include <QWidget>

// The row of chips that shows what a file query filters on.
class FileFilterChips : public QWidget {
    Q_OBJECT
public:
    explicit FileFilterChips(QWidget* parent = nullptr);
    void setQuery(const FileQuery& query, bool searching);

private:
    FileQuery query_;
    bool searching_ = false;
};
