#pragma once

#include <QWidget>

#include <functional>

class N2N;
class Store;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class N2NChat;
class N2NTopicList;

// The messaging tab's page: header with the relay status and the user's
// name, the invite banner, and the introduction, the start card or the
// two-pane messenger.
class N2NView : public QWidget {
    Q_OBJECT
public:
    // `setWide` asks the panel for its wide size (a workroom is selected).
    N2NView(Store& store, N2N& n2n, std::function<void(bool)> setWide, QWidget* parent = nullptr);

    enum class State { off, empty, messenger };
    State state() const { return state_; }
    bool wide() const;
    N2NChat* chat() const { return chat_; }
    N2NTopicList* topicList() const { return list_; }
    QLineEdit* nameField() const { return nameField_; }
    QWidget* banner() const { return banner_; }
    QString statusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void refreshHeader();
    void refreshBanner();
    void refreshChat();
    QWidget* introCard();
    QWidget* startCard();
    QWidget* messenger();

    Store& store_;
    N2N& n2n_;
    std::function<void(bool)> setWide_;
    State state_ = State::off;
    bool built_ = false;
    QVBoxLayout* layout_;
    QWidget* status_;
    QWidget* statusDot_;
    QLabel* statusLabel_;
    QWidget* nameRow_;
    QLineEdit* nameField_;
    QWidget* banner_ = nullptr;
    QWidget* main_ = nullptr;
    QWidget* chatSide_ = nullptr;
    N2NChat* chat_ = nullptr;
    N2NTopicList* list_ = nullptr;
};
