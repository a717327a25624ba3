#pragma once

#include "tool/Notices.h"

#include <QStringList>

// Notices kept in a list the test reads.
class ListNotices final : public Notices {
public:
    explicit ListNotices(QStringList& into) : into_(into) {}
    void post(const QString& text) override { into_ << text; }

private:
    QStringList& into_;
};
