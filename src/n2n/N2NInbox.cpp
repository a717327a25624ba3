/*
 * Takes one decoded payload for a topic and turns it into local state: roster, history, unread
 * counts, reactions and toasts. Checks come first, then the sender's roster entry is updated, and
 * only then does the payload's kind decide what else happens. Topic changes are made on a copy of
 * topics_ and published through setTopics, so pointers into that copy don't outlive it. Reactions,
 * rotations and workroom payloads are handed on from the same switch.
 */
#include "n2n/N2N.h"

#include "model/Store.h"
#include "platform/Clock.h"

#include <QRandomGenerator>

#include <algorithm>

using n2n::Link;
using n2n::Payload;
using Kind = N2NMessage::Kind;

namespace {

QString base64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// MARK: applying

void N2N::apply(const Payload& incoming, const QString& topicID) {
    // Ids are the base64 text of the public key, the same form myID() returns.
    const QString senderID = base64(incoming.from);
    if (senderID == myID())
        return;
    if (seen_.contains(incoming.id))
        return;
    // Checked before the id is marked as seen, so a payload for an unknown topic can still be
    // applied if it comes again once the topic exists.
    if (!topic(topicID))
        return;
    seen_.insert(incoming.id);
    Payload p = incoming;
    // Both the part and the message rebuilt from it are marked as seen. Until reassemble gives a
    // whole message, nothing else changes, the roster included. The sender id stays the one taken
    // from the part.
    if (p.kind == Kind::part) {
        std::optional<Payload> whole = reassemble(p, senderID);
        if (!whole || seen_.contains(whole->id))
            return;
        seen_.insert(whole->id);
        p = *whole;
    }
    QString displayName = n2n::cutCharacters(n2n::trimmed(p.name), n2n::nameLimit);
    if (displayName.isEmpty())
        displayName = QStringLiteral("Someone");
    // The payload's time is in seconds and the line's in milliseconds: 1700000000.25 becomes
    // 1700000000250.
    N2NMessage line{.id = p.id,
                    .kind = p.kind,
                    .from = senderID,
                    .name = displayName,
                    .text = n2n::cutCharacters(p.text, n2n::chatLimit),
                    .date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(p.ts * 1000)), Qt::UTC)};

    QList<N2NTopic> list = topics_;
    N2NTopic* t = find(list, topicID);
    // Taken before the roster changes below, because the append there would make a new sender look
    // known.
    const bool known = std::any_of(t->members.begin(), t->members.end(),
                                   [&](const N2NMember& m) { return m.id == senderID; });
    // Holding the key is enough to talk, not to change who else may: a
    // rotation counts only from someone already a member.
    if (p.kind == Kind::rekey && !known)
        return;
    if (p.kind == Kind::leave || p.kind == Kind::reset) {
        t->members.removeIf([&](const N2NMember& m) { return m.id == senderID; });
    } else {
        // An agreement key that isn't 32 bytes counts as none. A known member then keeps the
        // earlier key, and a new one is added without any, which leaves them out of the recipients
        // in rekey.
        const std::optional<QString> ka =
            p.ka && p.ka->size() == 32 ? std::optional<QString>(base64(*p.ka)) : std::nullopt;
        auto member = std::find_if(t->members.begin(), t->members.end(),
                                   [&](const N2NMember& m) { return m.id == senderID; });
        if (member != t->members.end()) {
            member->name = displayName;
            if (ka)
                member->ka = ka;
        } else {
            t->members.append(N2NMember{senderID, displayName, ka});
        }
    }
    setTopics(list);
    // Read again after setTopics, so the handlers below get the updated roster. It is a copy and
    // stays valid while they change topics_.
    const N2NTopic current = *topic(topicID);
    const bool shown = inView(topicID);
    const double age = double(line.date.msecsTo(services_.clock.now())) / 1000.0;

    switch (p.kind) {
    case Kind::join: {
        record(line, topicID);
        if (age < 300) {
            QPointer<N2N> self(this);
            // Gives 500 to 3000 ms before scaling, so members who see the same join don't all
            // answer at once. A join of five minutes or older is only recorded.
            const int delay = int(QRandomGenerator::global()->bounded(2501) + 500);
            QTimer::singleShot(int(delay * services_.timeScale), this, [self, topicID] {
                if (self)
                    self->broadcast(Kind::here, {}, topicID);
            });
            if (rooms_.joined)
                rooms_.joined(topicID);
        }
        break;
    }
    case Kind::leave:
    case Kind::reset:
        record(line, topicID);
        break;
    case Kind::rekey:
        receiveRekey(p, current, line);
        break;
    case Kind::chat:
        record(line, topicID);
        if (!shown) {
            countUnread(topicID);
            toast(QStringLiteral("💬 ") + displayName + QStringLiteral(" · ") + line.text);
        }
        break;
    case Kind::notch:
        record(line, topicID);
        if (!shown)
            countUnread(topicID);
        if (age < 3600) {
            const QString text = displayName + QStringLiteral(": ") + line.text;
            // The text goes in before the switch, so the message never turns on with the previous
            // text.
            services_.store.updateSettings([&](Preferences& s) { s.messageText = text; });
            services_.store.updateSettings([](Preferences& s) { s.messageOn = true; });
            toast(QStringLiteral("📟 ") + displayName + QStringLiteral(" · ") + current.name);
        }
        break;
    case Kind::react:
        receiveReaction(p, current, senderID, displayName, shown);
        break;
    case Kind::room:
    case Kind::sync:
        if (rooms_.receive)
            rooms_.receive(RoomMessage{p, topicID, senderID, displayName, age, shown});
        break;
    // The roster update above has already noted the sender, so there is nothing more to do here.
    case Kind::here:
    case Kind::part:
        break;
    }
    scheduleSave();
}

void N2N::countUnread(const QString& topicID) {
    QList<N2NTopic> list = topics_;
    if (N2NTopic* t = find(list, topicID))
        t->unread += 1;
    setTopics(list);
}

void N2N::receiveReaction(const Payload& p, const N2NTopic& topic, const QString& senderID,
                          const QString& displayName, bool shown) {
    // Two thumbs stay two characters here and fail the one-character test below. An empty text
    // passes it and still reaches setReaction, but raises no toast.
    const QString emoji = n2n::cutCharacters(p.text, 8);
    // Two or more user-perceived characters is not one reaction.
    if (!p.re || n2n::cutCharacters(emoji, 1) != emoji)
        return;
    const auto line = std::find_if(topic.messages.begin(), topic.messages.end(),
                                   [&](const N2NMessage& m) { return m.id == *p.re; });
    if (line == topic.messages.end())
        return;
    setReaction(emoji, senderID, *p.re, topic.id);
    // The iterator points into the caller's copy of the topic, so it is still valid after
    // setReaction.
    if (!emoji.isEmpty() && line->from == myID() && !shown)
        toast(emoji + QLatin1Char(' ') + displayName + QStringLiteral(" · ") +
              n2n::cutCharacters(line->text, n2n::nameLimit));
}
