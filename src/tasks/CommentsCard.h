#pragma once

#include "model/Store.h"
#include "tasks/DetailControls.h"
#include "ui/Controls.h"

#include <QHash>
#include <QList>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class Calendar;
class Clock;
class QLabel;
class QMenu;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// The date of a comment as a phrase relative to `now`, with named days,
// weeks, months and years ("yesterday", "last week") and full unit words
// ("5 minutes ago", "in 2 hours"); "now" within a second.
QString relativeDatePhrase(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

// One comment: its text on a bubble, and under it its age and, while the
// pointer is over it, a "Delete" button. A secondary click offers
// "Delete Comment".
class CommentBubble : public QWidget {
    Q_OBJECT
public:
    CommentBubble(const Clock& clock, const Calendar& calendar, const TaskComment& comment,
                  std::function<void()> remove, QWidget* parent = nullptr);

    const TaskComment& comment() const { return comment_; }
    void setComment(const TaskComment& comment);
    QString text() const;
    QString ageText() const;
    bool hovered() const { return hovered_; }
    // 0 ... 1: how far the "Delete" button has faded in.
    double deleteAmount() const { return deleteAmount_; }
    TextButton* deleteButton() const { return delete_; }
    QMenu* buildMenu(QWidget* parent);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr int bodyPaddingX = 10;
    static constexpr int bodyPaddingY = 7;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setHovered(bool hovered);
    void applyDeleteAmount();
    void placeChildren();
    int bodyWidth(int width) const;
    int metaHeight() const;

    const Clock& clock_;
    const Calendar& calendar_;
    TaskComment comment_;
    std::function<void()> remove_;
    QLabel* body_ = nullptr;
    QLabel* age_ = nullptr;
    TextButton* delete_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
    bool hovered_ = false;
    double deleteAmount_ = 0.0;
};

// The composer's editor: grows from one line to four, then scrolls. Return
// posts; every other key, Shift-Return for a line break among them, is the
// editor's own.
class CommentComposer : public QTextEdit {
    Q_OBJECT
public:
    explicit CommentComposer(QWidget* parent = nullptr);
    // The lines the editor is tall enough for, 1 ... 4.
    int shownLines() const;
    static constexpr int maxLines = 4;
    static constexpr int verticalPadding = 6;

Q_SIGNALS:
    void submitted();
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};

// The round send button: green with a black arrow while there is something
// to post, grey and disabled otherwise.
class SendButton : public PressButton {
    Q_OBJECT
public:
    explicit SendButton(std::function<void()> action, QWidget* parent = nullptr);
    void setCanPost(bool canPost);
    QColor circleColor() const;
    QColor symbolColor() const;
    QSize sizeHint() const override { return {22, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuickValue ready_;
};

// The lower card of a task's detail page: the task's comments as bubbles,
// oldest first, over a composer that posts a new one.
class CommentsCard : public Card {
    Q_OBJECT
public:
    CommentsCard(Store& store, const Clock& clock, Store::TaskBinding binding, QWidget* parent = nullptr);

    void setTask(const JorvTask& task);

    QString draft() const;
    // Something is left of the draft once blanks and line breaks are trimmed.
    bool canPost() const;
    bool composing() const { return composing_; }
    // Posts the draft as typed when there is something to post, then empties it.
    void post();
    // Removes the comment from the task, written back through the binding.
    void removeComment(const QUuid& commentID);

    CommentComposer* composer() const { return composer_; }
    SendButton* sendButton() const { return send_; }
    QList<CommentBubble*> bubbles() const { return bubbles_; }
    bool showsEmptyState() const;
    // The number beside the title; empty while there are no comments.
    QString countText() const;
    QScrollArea* area() const { return area_; }
    bool isScrolling() const;
    // 0 ... 1: the composer's focus look.
    double composingAmount() const { return focus_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Pin { none, jump, animate };

    void updateComposer();
    void settleList();
    void applyPin();

    Store& store_;
    const Clock& clock_;
    Store::TaskBinding binding_;
    QUuid taskID_;
    QLabel* count_ = nullptr;
    QScrollArea* area_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* empty_ = nullptr;
    QList<CommentBubble*> bubbles_;
    QWidget* composerBox_ = nullptr;
    CommentComposer* composer_ = nullptr;
    SendButton* send_ = nullptr;
    QuickValue focus_;
    QVariantAnimation* scroll_ = nullptr;
    Pin pin_ = Pin::jump;
    bool filled_ = false;
    bool composing_ = false;
};
