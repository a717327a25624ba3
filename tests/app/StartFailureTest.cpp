/*
 * Checks the start-failure box first against fixed lock paths and errors, then against the path
 * and error that a real SingleInstance reports once its claim has failed.
 */
#include "app/SingleInstance.h"
#include "app/StartFailure.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>

// The window a start that cannot lock its data file shows says which folder
// and why, in words the user can copy.
TEST(StartFailure, TheWindowNamesTheDataFolderAndWhy) {
    const struct {
        const char* lock;
        const char* error;
        const char* folder;
    } cases[] = {
        {"/media/stick/Jorv/jorv.json.lock", "Read-only file system", "/media/stick/Jorv"},
        {"/home/ann/.local/share/Jorv/jorv.json.lock", "Permission denied", "/home/ann/.local/share/Jorv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        const auto box = startFailure::box(startFailure::dataFolderText(c.lock, c.error));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("tallyo cannot start"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        // The folder must fill a whole line: for the first case a line reading
        // "/media/stick/Jorv/jorv.json.lock" would not match "/media/stick/Jorv", though it
        // contains it.
        const QStringList lines = box->text().split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromLatin1(c.folder))) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(QString::fromLatin1(c.error))) << box->text().toStdString();
        EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // What the lock of a real start says reaches the window.
    TempDir data;
    TempDir runtime;
    const QString dataFile = data.file("jorv.json");
    // Nothing creates "elsewhere", so the link dangles; claim() has to fail on the link itself,
    // not on what it points to.
    ASSERT_TRUE(QFile::link(data.file("elsewhere"), dataFile + ".lock"));
    SingleInstance instance(dataFile, runtime.path());
    ASSERT_EQ(instance.claim({}), SingleInstance::Role::unlockable);
    // Read after claim(), whose failure supplies the error; the lock sits beside the data file, so
    // the folder expected below is data's, not runtime's.
    const QString text = startFailure::dataFolderText(instance.dataLockPath(), instance.dataLockError());
    EXPECT_TRUE(text.split(u'\n').contains(data.path())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("it is a symbolic link"))) << text.toStdString();
}
