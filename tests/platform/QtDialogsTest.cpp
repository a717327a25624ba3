#include "platform/linux/QtDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs `answer` on the first visible dialog of type T once the modal loop
// shows it. A dialog of another kind is closed after a while, so a failing
// test cannot hang in the modal loop.
template <typename T> void whenShown(std::function<void(T*)> answer) {
    auto* poll = new QTimer;
    auto attempts = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, attempts] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                answer(dialog);
                return;
            }
        }
        if (++*attempts < 500)
            return;
        poll->stop();
        poll->deleteLater();
        ADD_FAILURE() << "the expected dialog never showed";
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
    });
    poll->start(10);
}

const Dialogs::Confirmation clearAll{
    QStringLiteral("Clear all tallyo data?"),
    QStringLiteral("Every task and tracked minute will be deleted. Export first if you want a copy."),
    QStringLiteral("Clear Everything"), QStringLiteral("Cancel"), true};

TEST(QtDialogs, ConfirmShowsTheQuestionAndReportsTheChoice) {
    QtDialogs dialogs;
    QString seenTitle;
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QString defaultButton;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        seenTitle = box->text();
        seenText = box->informativeText();
        seenIcon = box->icon();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Clear Everything"))
                button->click();
        }
    });
    EXPECT_TRUE(dialogs.confirm(clearAll));
    EXPECT_EQ(seenTitle, clearAll.title);
    EXPECT_EQ(seenText, clearAll.text);
    EXPECT_EQ(seenIcon, QMessageBox::Critical);
    EXPECT_EQ(defaultButton, QStringLiteral("Clear Everything"));

    whenShown<QMessageBox>([](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Cancel"))
                button->click();
        }
    });
    EXPECT_FALSE(dialogs.confirm(clearAll));

    // Closing the box without a button is no confirmation either.
    whenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
    Dialogs::Confirmation plain = clearAll;
    plain.critical = false;
    EXPECT_FALSE(dialogs.confirm(plain));
}

TEST(QtDialogs, SaveOffersTheNameAndAddsTheExtension) {
    TempDir dir;
    QtDialogs dialogs;
    const Dialogs::FileType json{QStringLiteral("JSON"), QStringLiteral("json")};
    QStringList filters;
    QStringList offered;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        offered = dialog->selectedFiles();
        dialog->selectFile(dir.file(QStringLiteral("backup")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.saveFile(QStringLiteral("jorv-2026-03-02.json"), json),
              dir.file(QStringLiteral("backup.json")));
    EXPECT_EQ(filters, QStringList{QStringLiteral("JSON (*.json)")});
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered.first().endsWith(QStringLiteral("/jorv-2026-03-02.json")));

    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(dialogs.saveFile(QStringLiteral("jorv-time-2026-03-02.csv"),
                               {QStringLiteral("CSV"), QStringLiteral("csv")}),
              std::nullopt);
}

TEST(QtDialogs, OpenReturnsTheChosenFile) {
    TempDir dir;
    const QString file = dir.write(QStringLiteral("export.json"), "{}");
    QtDialogs dialogs;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(dialogs.openFile({QStringLiteral("JSON"), QStringLiteral("json")}), file);

    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(dialogs.openFile({QStringLiteral("JSON"), QStringLiteral("json")}), std::nullopt);
}

} // namespace
