/*
 * Drives the real Qt dialogs without a user. A test first arms whenShown, whose timer looks for
 * the dialog, then asks through confirmed, saved or opened, which run the event loop until the
 * callback delivers an answer. The order matters, since the timer can only fire inside that loop.
 * The last test does without both helpers, because it checks what happens before any event is
 * processed and after the asker is deleted.
 */
#include "platform/linux/QtDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs `answer` on the first visible dialog of type T once the modal loop
// shows it. A dialog of another kind is closed after a while, so a failing
// test cannot hang in the modal loop.
template <typename T> void whenShown(std::function<void(T*)> answer) {
    // Allocated without a parent because whenShown returns long before the dialog appears. The
    // timer deletes itself on both ways out, when the dialog is found and when the attempts run
    // out.
    auto* poll = new QTimer;
    auto attempts = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, attempts] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) {
                // Stopped before the answer runs, so that a later tick cannot answer the same
                // dialog twice. Deletion is deferred because this lambda belongs to the timer that
                // is emitting right now.
                poll->stop();
                poll->deleteLater();
                answer(dialog);
                return;
            }
        }
        // 500 ticks of 10 ms are about five seconds. That is half the bound in answerTo, so
        // rejecting a wrong dialog still leaves time for its answer to arrive.
        if (++*attempts < 500)
            return;
        poll->stop();
        poll->deleteLater();
        ADD_FAILURE() << "the expected dialog never showed";
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The cast is to QDialog and not to T, so a visible dialog of the wrong kind is
            // dismissed too.
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
    });
    poll->start(10);
}

// Runs the event loop until the question is answered (or a generous bound
// passes), returning the answer; nothing when none came.
template <typename Answer>
std::optional<Answer> answerTo(const std::function<void(std::function<void(Answer)>)>& ask) {
    // Empty means that no callback has come. A false or an empty path is still an answer and ends
    // the loop.
    std::optional<Answer> answer;
    ask([&answer](Answer a) { answer.emplace(std::move(a)); });
    QDeadlineTimer deadline(10000);
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answer;
}

// A file dialog's answer: the path, or nothing for a cancel.
std::optional<std::optional<QString>> answered(std::optional<QString> path) {
    // The outer optional is filled even for a cancel. So answered(std::nullopt) differs from a
    // bare std::nullopt, which is what answerTo returns when time runs out, and a silent dialog
    // cannot pass for a cancelled one.
    return std::optional<std::optional<QString>>(std::in_place, std::move(path));
}

std::optional<bool> confirmed(QtDialogs& dialogs, const Dialogs::Confirmation& question) {
    return answerTo<bool>([&](std::function<void(bool)> done) { dialogs.confirm(question, nullptr, done); });
}

std::optional<std::optional<QString>> saved(QtDialogs& dialogs, const QString& name,
                                            const Dialogs::FileType& type) {
    return answerTo<std::optional<QString>>(
        [&](Dialogs::PathDone done) { dialogs.saveFile(name, type, nullptr, done); });
}

std::optional<std::optional<QString>> opened(QtDialogs& dialogs, const Dialogs::FileType& type) {
    return answerTo<std::optional<QString>>(
        [&](Dialogs::PathDone done) { dialogs.openFile(type, nullptr, done); });
}

// The tests find the buttons by these labels, so the texts here and in the lambdas must stay the
// same. The final true is the critical flag, which one case below turns off.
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
        // Copied out while the box is up, since it may be gone by the time confirmed() returns.
        seenTitle = box->text();
        seenText = box->informativeText();
        seenIcon = box->icon();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // Searched by label because the order of the buttons in a message box can differ between
        // platforms and styles.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Clear Everything"))
                button->click();
        }
    });
    EXPECT_EQ(confirmed(dialogs, clearAll), true);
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
    // Compared with false as an optional, so a callback that never comes fails here instead of
    // counting as a refusal.
    EXPECT_EQ(confirmed(dialogs, clearAll), false);

    // Closing the box without a button is no confirmation either.
    whenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
    Dialogs::Confirmation plain = clearAll;
    plain.critical = false;
    EXPECT_EQ(confirmed(dialogs, plain), false);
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
        // Chosen without an extension on purpose: "backup" goes in, and "backup.json" must come
        // back.
        dialog->selectFile(dir.file(QStringLiteral("backup")));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(saved(dialogs, QStringLiteral("jorv-2026-03-02.json"), json),
              answered(dir.file(QStringLiteral("backup.json"))));
    EXPECT_EQ(filters, QStringList{QStringLiteral("JSON (*.json)")});
    ASSERT_EQ(offered.size(), 1);
    // Only the end is compared, because the test does not choose the folder in which the dialog
    // opens.
    EXPECT_TRUE(offered.first().endsWith(QStringLiteral("/jorv-2026-03-02.json")));

    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(saved(dialogs, QStringLiteral("jorv-time-2026-03-02.csv"),
                    {QStringLiteral("CSV"), QStringLiteral("csv")}),
              answered(std::nullopt));
}

TEST(QtDialogs, OpenReturnsTheChosenFile) {
    TempDir dir;
    const QString file = dir.write(QStringLiteral("export.json"), "{}");
    QtDialogs dialogs;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(opened(dialogs, {QStringLiteral("JSON"), QStringLiteral("json")}), answered(file));

    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(opened(dialogs, {QStringLiteral("JSON"), QStringLiteral("json")}), answered(std::nullopt));
}

TEST(QtDialogs, AsksWithoutWaitingAndAnswersNoOneOnceTheAskerIsGone) {
    QtDialogs dialogs;
    auto* asker = new QObject;
    bool answered = false;
    dialogs.confirm(clearAll, asker, [&answered](bool) { answered = true; });

    // The call came back with the box still up: nothing waited for it.
    QPointer<QMessageBox> box;
    // No event has been processed since confirm() returned, so a visible box found here was shown
    // by the call itself.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible())
            box = found;
    }
    ASSERT_TRUE(box);
    EXPECT_FALSE(answered);

    // The asker goes while its question is still open. The click that follows would otherwise
    // report true, so a callback that still runs is caught by the last check.
    delete asker;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Clear Everything"))
            button->click();
    }
    QDeadlineTimer deadline(10000);
    // The QPointer turns null once the box is destroyed, which ends the loop. Running events here
    // also gives a late callback the chance to show itself.
    while (box && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(box) << "the closed box is deleted";
    EXPECT_FALSE(answered);
}

} // namespace
