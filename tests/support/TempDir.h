/*
 * Gives a test its own folder on disk, addressed by names relative to it.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A fresh folder that is removed with the object.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    // Only builds the path and creates nothing; an absolute `name` comes back unchanged.
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    QStringList entries() const;

private:
    QTemporaryDir dir_;
};
