#pragma once

#include <QAction>

#include <functional>

// A menu item that runs the closure it was made with when chosen. It owns
// the closure; the mascot's and the shelf's menus are built from these.
class ActionItem : public QAction {
    Q_OBJECT
public:
    ActionItem(const QString& title, std::function<void()> handler, QObject* parent = nullptr);

    // What choosing the item does.
    void run();

private:
    std::function<void()> handler_;
};
