#pragma once

#include <QString>

// Shows `path` selected in the file manager (FileManager1.ShowItems over the
// session bus), else opens the folder that holds it. False when neither
// worked.
bool revealInFileManager(const QString& path);
