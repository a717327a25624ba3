#pragma once

#include "n2n/N2NHarness.h"
#include "workrooms/RoomTimer.h"
#include "workrooms/Workrooms.h"

#include <QJsonDocument>

// The messaging harness with the workrooms on top, a workroom topic made by
// this computer, and another member to send room messages from.
struct RoomHarness : N2NHarness {
    RoomTimers timers;
    std::unique_ptr<Workrooms> rooms = std::make_unique<Workrooms>(*n2n, env.clock, timers, 0.01);
    QString id = makeRoom(QStringLiteral("Launch"));
    Peer bea;

    QString makeRoom(const QString& name) {
        n2n->createTopic(name, true);
        return n2n->topics().first().id;
    }
    N2NRoom room(const QString& topic = {}) const { return *rooms->room(topic.isEmpty() ? id : topic); }
    void setRoom(const N2NRoom& r, const QString& topic = {}) {
        n2n->setRoom(topic.isEmpty() ? id : topic, rooms::toJson(r));
    }
    QString me() { return n2n->myID(); }
    RoomTask task(int index = 0) const { return room().tasks.at(index); }

    // The rooms this computer posted to a topic, with their texts, in order.
    QList<QPair<QString, N2NRoom>> sent(const QString& topic = {}) {
        const QString t = topic.isEmpty() ? id : topic;
        QList<QPair<QString, N2NRoom>> out;
        for (const TestRelay::Stored& s : relay.messagesFor(t)) {
            const std::optional<n2n::Payload> p = n2n::open(s.message, keyOf(t));
            if (!p || p->kind != N2NMessage::Kind::room || !p->data)
                continue;
            out << qMakePair(p->text, *rooms::roomFromJson(QJsonDocument::fromJson(*p->data).object()));
        }
        return out;
    }
    bool sentCount(int count, const QString& topic = {}) {
        return settle([&] { return sent(topic).size() >= count; }) && sent(topic).size() == count;
    }

    // A room message from a peer, as the relay would hand it on.
    void fromPeer(const Peer& peer, const N2NRoom& r, const QString& text = {}, const QString& topic = {},
                  double age = 0) {
        const QString t = topic.isEmpty() ? id : topic;
        n2n::Payload p = peer.payload(N2NMessage::Kind::room, text, t, env.clock.now().addMSecs(qint64(-age * 1000)));
        p.data = QJsonDocument(rooms::toJson(r)).toJson(QJsonDocument::Compact);
        n2n->apply(p, t);
    }
    void syncFrom(const Peer& peer, double age, const QString& topic = {}) {
        const QString t = topic.isEmpty() ? id : topic;
        n2n->apply(peer.payload(N2NMessage::Kind::sync, {}, t, env.clock.now().addMSecs(qint64(-age * 1000))), t);
    }
};
