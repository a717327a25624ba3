#pragma once

#include "platform/FileIndex.h"

#include <QList>

// A file index that records each query and answers when the test says.
class FakeFileIndex final : public FileIndex {
public:
    struct Query {
        quint64 request;
        QString sparql;
        QVariantMap bindings;
    };

    bool isAvailable = true;
    QList<Query> queries;
    QList<quint64> cancelled;

    bool available() const override { return isAvailable; }
    quint64 query(const QString& sparql, const QVariantMap& bindings) override {
        queries.append({++last_, sparql, bindings});
        return last_;
    }
    void cancel(quint64 request) override { cancelled.append(request); }

    // Answers the latest query.
    void answer(const QList<FileIndexEntry>& entries) { Q_EMIT answered(queries.back().request, entries); }
    void fail() { Q_EMIT failed(queries.back().request, QStringLiteral("broken")); }

private:
    quint64 last_ = 0;
};
