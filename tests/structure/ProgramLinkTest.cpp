#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The built program's library search path. The dynamic linker reads an
// empty entry of a RUNPATH as the working folder: a program started from a
// folder someone else can write to would load that folder's libz or Qt.

namespace {

QString dynamicSection(const QString& program) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {};
    return QString::fromUtf8(readelf.readAllStandardOutput());
}

TEST(ProgramLink, TheLibrarySearchPathNamesNoWorkingFolder) {
    const QString section = dynamicSection(QStringLiteral(TALLYO_PROGRAM));
    ASSERT_FALSE(section.isEmpty()) << "readelf could not read " << TALLYO_PROGRAM;
    static const QRegularExpression path(QStringLiteral(R"(\((?:RUNPATH|RPATH)\)\s+Library (?:runpath|rpath): \[([^\]]*)\])"));
    auto matches = path.globalMatch(section);
    while (matches.hasNext()) {
        const QStringList entries = matches.next().captured(1).split(u':');
        EXPECT_FALSE(entries.contains(QString())) << "an empty entry in " << entries.join(u':').toStdString();
        EXPECT_FALSE(entries.contains(QStringLiteral("."))) << entries.join(u':').toStdString();
    }
}

} // namespace
