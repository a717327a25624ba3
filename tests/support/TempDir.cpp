/*
 * Writes, reads and lists files inside the temporary folder, throwing when setup fails so that a
 * test can't go on without its files.
 */
#include "support/TempDir.h"

#include <QFile>
#include <stdexcept>

TempDir::TempDir() {
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    // Lets `name` contain subfolders, such as "data/a.json".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray TempDir::read(const QString& name) const {
    QFile f(file(name));
    // A file that can't be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList TempDir::entries() const {
    // Top level only, sorted by name, without hidden entries.
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}
