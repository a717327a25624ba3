#include "model/Priority.h"

const QList<Priority>& allPriorities() {
    static const QList<Priority> all{Priority::none, Priority::low, Priority::medium, Priority::high};
    return all;
}

std::optional<Priority> priorityFromRaw(qint64 raw) {
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<Priority>(raw);
}

QString priorityTitle(Priority p) {
    switch (p) {
    case Priority::none:
        return QStringLiteral("None");
    case Priority::low:
        return QStringLiteral("Low");
    case Priority::medium:
        return QStringLiteral("Medium");
    case Priority::high:
        return QStringLiteral("High");
    }
    return {};
}

QString priorityColorHex(Priority p) {
    switch (p) {
    case Priority::none:
        return {};
    case Priority::low:
        return QStringLiteral("#74C0FC");
    case Priority::medium:
        return QStringLiteral("#FFC078");
    case Priority::high:
        return QStringLiteral("#FF8787");
    }
    return {};
}
