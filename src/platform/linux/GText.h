#pragma once

#include <QString>
#include <QStringList>

#include <glib.h>

// GLib's strings as Qt's, freeing what GLib handed over.
namespace gtext {

inline QString take(gchar* owned) {
    const QString value = QString::fromUtf8(owned);
    g_free(owned);
    return value;
}

inline QStringList takeList(gchar** owned) {
    QStringList list;
    for (gchar** item = owned; item && *item; ++item)
        list << QString::fromUtf8(*item);
    g_strfreev(owned);
    return list;
}

} // namespace gtext
