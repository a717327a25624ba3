#pragma once

class QString;

// Writes one line to the system log and to stderr. The program's lines start
// with "tallyo: ".
void systemLog(const QString& line);
