/*
 * Writes one line as UTF-8 to stderr and to syslog at error priority.
 */
#include "platform/SystemLog.h"

#include <QString>

#include <cstdio>
#include <syslog.h>

void systemLog(const QString& line) {
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
    syslog(LOG_USER | LOG_ERR, "%s", text.constData());
}
