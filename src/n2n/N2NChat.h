#pragma once

#include "n2n/N2NRecords.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <variant>

class N2N;
class Chip;
class IconButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SpringAnimation;
class QHBoxLayout;
class N2NMessageList;
class N2NComposer;

// The right-hand pane of the messenger for one topic: header with members
// and actions, the confirmation card, the history and the composer.
class N2NChat : public QWidget {
    Q_OBJECT
public:
    struct Confirm {
        enum class Kind { remove, leave, rotate, end };
        Kind kind = Kind::leave;
        std::optional<N2NMember> member = std::nullopt;
        bool operator==(const Confirm&) const = default;
    };

    N2NChat(N2N& n2n, const QString& topicID, QWidget* parent = nullptr);
    QString topicID() const { return topicID_; }
    std::optional<N2NTopic> topic() const;

    std::optional<Confirm> confirm() const { return confirm_; }
    void setConfirm(const std::optional<Confirm>& confirm);
    // The card's text and button for a confirmation.
    QString confirmText(const Confirm& confirm) const;
    QString confirmButton(const Confirm& confirm) const;
    void runConfirm();
    QString subtitle() const;
    // The actions menu as it would open now (titles; "-" for a separator,
    // "Remove member/<name>" for the submenu's items).
    QStringList menuTitles() const;

    N2NMessageList* messageList() const { return list_; }
    N2NComposer* composer() const { return composer_; }
    IconButton* menuButton() const { return menuButton_; }
    QWidget* board() const { return board_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void openMenu();
    QString olderNames(const std::optional<QString>& including = std::nullopt) const;

    N2N& n2n_;
    QString topicID_;
    std::optional<Confirm> confirm_;
    qsizetype shownLines_ = -1;
    QWidget* avatarHolder_;
    QLabel* title_;
    QLabel* subtitle_;
    Chip* invite_;
    IconButton* menuButton_;
    QWidget* card_;
    QLabel* cardText_;
    Chip* cardButton_;
    N2NMessageList* list_;
    QWidget* bottom_;
    N2NComposer* composer_;
    QWidget* removedNotice_;
    QWidget* board_ = nullptr; // a workroom's board, from the workrooms
};

// The scrolling history of one topic.
class N2NMessageList : public QWidget {
    Q_OBJECT
public:
    N2NMessageList(N2N& n2n, QWidget* parent = nullptr);
    void show(const N2NTopic& topic);
    // The system line's text.
    static QString systemText(const N2NMessage& line, const QString& myID);
    // Reaction groups, most first, then by emoji.
    static QList<QPair<QString, QStringList>> groups(const N2NMessage& line);
    static const QStringList& reactionSet();
    std::optional<QString> hovered() const { return hovered_; }
    void setHovered(const std::optional<QString>& id);
    QScrollArea* scrollArea() const { return scroll_; }
    QList<QWidget*> rows() const { return rows_; }

private:
    QWidget* bubbleRow(const N2NTopic& topic, const N2NMessage& line, const QString& me);

    N2N& n2n_;
    QScrollArea* scroll_;
    QVBoxLayout* rowsLayout_;
    QList<QWidget*> rows_;
    QString lastID_;
    QPointer<SpringAnimation> glide_;
    bool opened_ = false;
    bool pinned_ = false;
    std::optional<QString> hovered_;
};

// The input row: the chat/notch switch, the text field and the send button.
class N2NComposer : public QWidget {
    Q_OBJECT
public:
    N2NComposer(N2N& n2n, QWidget* parent = nullptr);
    void setTopic(const N2NTopic& topic);
    bool notch() const { return notch_; }
    void setNotch(bool notch);
    QLineEdit* field() const { return field_; }
    int limit() const { return notch_ ? n2n::notchLimit : n2n::chatLimit; }
    bool empty() const;
    void sendDraft();

private:
    void refresh();

    N2N& n2n_;
    QString topicID_;
    QString topicName_;
    bool room_ = false;
    bool notch_ = false;
    QList<QWidget*> segments_;
    QHBoxLayout* switchRow_;
    QLineEdit* field_;
    IconButton* send_;
};
