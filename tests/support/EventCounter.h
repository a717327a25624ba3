#pragma once

#include <QEvent>
#include <QObject>

// Counts the events of one type that pass it, installed as an event filter on
// a widget or on the application.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}

    int seen = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_)
            ++seen;
        return false;
    }

private:
    QEvent::Type type_;
};
