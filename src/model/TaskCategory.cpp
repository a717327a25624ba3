#include "model/TaskCategory.h"

#include <QStringList>

TaskCategory TaskCategory::make(const QString& name, const QString& colorHex) {
    return TaskCategory{QUuid::createUuid(), name, colorHex};
}

const QList<TaskCategory>& TaskCategory::defaults() {
    // Built on first use; later uses hand out the same ids, so a fresh store
    // and a cleared one agree on the starter categories within a run.
    static const QList<TaskCategory> starters{
        make(QStringLiteral("Work"), QStringLiteral("#4DABF7")),
        make(QStringLiteral("Personal"), QStringLiteral("#69DB7C")),
        make(QStringLiteral("Meetings"), QStringLiteral("#FFA94D")),
    };
    return starters;
}

const QStringList& TaskCategory::palette() {
    static const QStringList colours{
        QStringLiteral("#4DABF7"), QStringLiteral("#69DB7C"), QStringLiteral("#FFA94D"),
        QStringLiteral("#F783AC"), QStringLiteral("#9775FA"), QStringLiteral("#38D9A9"),
        QStringLiteral("#FFD43B"), QStringLiteral("#FF6B6B"),
    };
    return colours;
}

QJsonObject toJson(const TaskCategory& c) {
    return QJsonObject{
        {QStringLiteral("id"), json::uuidText(c.id)},
        {QStringLiteral("name"), c.name},
        {QStringLiteral("colorHex"), c.colorHex},
    };
}

template <> TaskCategory fromJson<TaskCategory>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "category");
    return TaskCategory{json::uuid(o, "id"), json::string(o, "name"), json::string(o, "colorHex")};
}
