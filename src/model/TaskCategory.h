#pragma once

#include "model/Json.h"

#include <QList>
#include <QString>
#include <QUuid>

struct TaskCategory {
    QUuid id;
    QString name;
    QString colorHex;

    bool operator==(const TaskCategory&) const = default;

    // A category with a fresh id.
    static TaskCategory make(const QString& name, const QString& colorHex);
    // "Work", "Personal", "Meetings": built once per run, same ids every call.
    static const QList<TaskCategory>& defaults();
    // Eight colours; a new category takes palette[count % 8].
    static const QStringList& palette();
};

QJsonObject toJson(const TaskCategory& c);
template <> TaskCategory fromJson<TaskCategory>(const QJsonValue& v);
