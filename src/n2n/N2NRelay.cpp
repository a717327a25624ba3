/*
 * Seals outgoing lines and posts them to the relay, and keeps a streaming request open for the
 * topics not marked removed. Going out, pack turns a line into sealed bodies through payload, and
 * deliver posts them one by one, marking the line failed if one is refused. Coming in,
 * restartStream picks the topics and attempt opens the stream, whose lines go to receive; when it
 * ends, streamEnded and wait schedule the next attempt. restartStream raises generation_, and
 * stream callbacks that hold an older value stop short, so a replaced stream cannot disturb the
 * current one.
 */
#include "n2n/N2N.h"

#include "platform/Clock.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

using n2n::Link;
using n2n::Payload;
using Kind = N2NMessage::Kind;

namespace {

constexpr int postTimeoutMs = 20000;
// Qt measures time without any transfer, so a stream that keeps bringing bytes can stay open far
// longer. A silent one is aborted after two minutes, which ends in the finished handler and a
// retry.
constexpr int streamTimeoutMs = 120000;

// Counts from 1970, unlike the records' dates, which count from 2001.
double epochSeconds(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

// MARK: wire

std::optional<QString> N2N::payload(Kind kind, const QString& text, const QString& topicID, const QString& id,
                                    Payload extra) {
    const std::optional<QByteArray> key = topicKey(topicID);
    if (!key)
        return std::nullopt;
    auto signer = identity();
    auto agree = agreement();
    if (!signer)
        return std::nullopt;
    const QDateTime now = services_.clock.now();
    // Recorded before sealing, so the id is in seen_ before a body carrying it can reach the
    // relay.
    seen_.insert(id);
    // extra is the base and brings the data and part fields. What is assigned below overwrites its
    // values, except ka, which stays as given when there is no agreement key.
    Payload p = std::move(extra);
    p.v = 1;
    p.id = id;
    p.topic = topicID;
    p.kind = kind;
    p.text = text;
    p.from = signer->publicKey;
    p.name = myName();
    p.ts = epochSeconds(now);
    if (agree)
        p.ka = agree->publicKey;
    return n2n::seal(p, *key, signer->privateKey);
}

std::optional<QStringList> N2N::pack(const N2NMessage& line, const std::optional<QByteArray>& data,
                                     const QString& topicID, bool* tooLong) {
    Payload whole;
    whole.data = data;
    const std::optional<QString> body = payload(line.kind, line.text, topicID, line.id, whole);
    if (!body)
        return std::nullopt;
    // The limit applies to the sealed body in UTF-8 bytes, so the line must be sealed once to
    // learn whether it fits. If not, that body is discarded and only kind, text and data are
    // compressed and sliced.
    if (body->toUtf8().size() <= n2n::bodyLimit)
        return QStringList{*body};
    const std::optional<QByteArray> compressed =
        n2n::deflateRaw(n2n::innerToJson(n2n::Inner{line.kind, line.text, data}));
    if (!compressed)
        return std::nullopt;
    const qsizetype n = compressed->size();
    // tooLong is only ever set to true, so the caller must initialise it. It tells this failure
    // apart from the other nullopt results.
    if (n > qsizetype(n2n::sliceSize) * n2n::mostParts) {
        toast(QStringLiteral("That's too long to send"));
        if (tooLong)
            *tooLong = true;
        return std::nullopt;
    }
    // Rounds up: were sliceSize 1000, 2500 bytes would give (2500 + 999) / 1000 = 3 parts of 1000,
    // 1000 and 500 bytes.
    const int count = int((n + n2n::sliceSize - 1) / n2n::sliceSize);
    QStringList bodies;
    for (int i = 0; i < count; ++i) {
        Payload part;
        part.data = compressed->mid(qsizetype(i) * n2n::sliceSize, n2n::sliceSize);
        // Each part is sealed under a fresh id of its own; the line's id travels here and
        // reassemble puts it back.
        part.whole = line.id;
        part.part = i;
        part.parts = count;
        // A set with a part missing never comes together at the other end.
        const std::optional<QString> sealed = payload(Kind::part, {}, topicID, n2n::newUuidText(), part);
        if (!sealed)
            return std::nullopt;
        bodies << *sealed;
    }
    return bodies;
}

std::optional<Payload> N2N::reassemble(const Payload& p, const QString& senderID) {
    if (!p.whole || !p.part || !p.parts || !p.data)
        return std::nullopt;
    // With 3 parts the index must be 0 to 2. Together with the count check below, this means a set
    // holding as many slices as parts has every index.
    if (*p.parts < 1 || *p.parts > n2n::mostParts || *p.part < 0 || *p.part >= *p.parts)
        return std::nullopt;
    if (p.data->size() > n2n::sliceSize)
        return std::nullopt;
    const QDateTime now = services_.clock.now();
    // Expired sets are cleared whenever a well-formed part arrives. Age runs from a set's first
    // part; later parts do not renew it.
    for (auto it = partial_.begin(); it != partial_.end();) {
        if (it->second.first.msecsTo(now) >= qint64(n2n::setLifetime * 1000))
            it = partial_.erase(it);
        else
            ++it;
    }
    // The sender is in the key so that two senders using the same whole id do not mix their
    // slices.
    const QString setKey = senderID + QLatin1Char('|') + *p.whole;
    PartSet set;
    if (auto found = partial_.find(setKey); found != partial_.end())
        set = found->second;
    else
        set = PartSet{{}, *p.parts, now};
    if (set.count != *p.parts)
        return std::nullopt;
    // A repeated part replaces its earlier slice and does not raise the size, so duplicates cannot
    // complete a set.
    set.parts.insert(*p.part, *p.data);
    if (set.parts.size() < set.count) {
        partial_[setKey] = set;
        return std::nullopt;
    }
    // Dropped before the content is checked, so a set that fails to inflate or parse is not kept.
    partial_.erase(setKey);
    QByteArray joined;
    // Joined by index, so the order of arrival does not matter.
    for (int i = 0; i < set.count; ++i)
        joined += set.parts.value(i);
    const std::optional<QByteArray> content = n2n::inflateRaw(joined, n2n::largestWhole);
    if (!content)
        return std::nullopt;
    const std::optional<n2n::Inner> inner = n2n::innerFromJson(*content);
    if (!inner || inner->kind == Kind::part)
        return std::nullopt;
    // Sender, name and time come from the part that completed the set; id, kind, text and data are
    // those of the line that was split.
    Payload whole = p;
    whole.id = *p.whole;
    whole.kind = inner->kind;
    whole.text = inner->text;
    whole.data = inner->data;
    whole.whole.reset();
    whole.part.reset();
    whole.parts.reset();
    return whole;
}

// MARK: relay

void N2N::publish(const QString& body, const QString& topicID, std::function<void(bool)> done) {
    QUrl url = services_.relay;
    url.setPath(url.path() + QLatin1Char('/') + topicID);
    QNetworkRequest request(url);
    request.setTransferTimeout(postTimeoutMs);
    request.setRawHeader("X-Firebase", "no");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    QNetworkReply* reply = network_->post(request, body.toUtf8());
    QPointer<N2N> self(this);
    // With this as context, the handler is dropped if the N2N object is destroyed first, and done
    // is then not called. A network error, a timeout or a status other than 200 reports false.
    connect(reply, &QNetworkReply::finished, this, [reply, self, done = std::move(done)] {
        reply->deleteLater();
        const bool accepted = reply->error() == QNetworkReply::NoError &&
                              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        if (self)
            done(accepted);
    });
}

// Posts the next body only from the callback of an accepted one. With three bodies and the second
// refused, the third is never posted and done gets false and 1.
void N2N::postInOrder(QStringList bodies, const QString& topicID,
                      std::function<void(bool allAccepted, int accepted)> done, int accepted) {
    if (bodies.isEmpty()) {
        done(true, accepted);
        return;
    }
    const QString first = bodies.takeFirst();
    QPointer<N2N> self(this);
    publish(first, topicID, [self, bodies, topicID, done, accepted](bool ok) {
        if (!self)
            return;
        if (!ok) {
            done(false, accepted);
            return;
        }
        self->postInOrder(bodies, topicID, done, accepted + 1);
    });
}

void N2N::deliver(QStringList bodies, const QString& topicID, const QString& lineID) {
    if (bodies.isEmpty())
        return;
    QPointer<N2N> self(this);
    postInOrder(bodies, topicID, [self, topicID, lineID](bool all, int) {
        if (!self || all)
            return;
        // Looked up again by id, since topics_ may have changed while the posts were under way. If
        // the topic or line is gone, there is nothing to mark.
        QList<N2NTopic> list = self->topics_;
        N2NTopic* topic = self->find(list, topicID);
        if (!topic)
            return;
        for (N2NMessage& line : topic->messages) {
            if (line.id == lineID) {
                line.failed = true;
                self->setTopics(list);
                self->scheduleSave();
                return;
            }
        }
    });
}

void N2N::restartStream() {
    QStringList wanted;
    if (enabled()) {
        for (const N2NTopic& topic : topics_) {
            if (!topic.removed.value_or(false))
                wanted << topic.id;
        }
        // Sorted so that a mere reordering of topics compares equal below and keeps the stream.
        std::sort(wanted.begin(), wanted.end());
    }
    // streamRunning_ stays true between retries, so a call with the same topics does not cut a
    // wait short.
    if (wanted == streaming_ && streamRunning_)
        return;
    ++generation_;
    waitTimer_.stop();
    waitTimer_.disconnect();
    // abort() emits finished, so the handlers are disconnected and reply_ is cleared first. The
    // finished handler then no longer runs, hence the deleteLater here.
    if (reply_) {
        QNetworkReply* old = reply_;
        reply_ = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    streamRunning_ = false;
    streaming_ = wanted;
    if (wanted.isEmpty()) {
        setLink(Link::off);
        return;
    }
    streamRunning_ = true;
    delay_ = 2;
    attempt(generation_);
}

void N2N::attempt(quint64 generation) {
    if (generation != generation_)
        return;
    setLink(Link::connecting);
    QUrl url = services_.relay;
    url.setPath(url.path() + QLatin1Char('/') + streaming_.join(QLatin1Char(',')) + QStringLiteral("/json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("since"), since_ ? QString::number(*since_) : QStringLiteral("12h"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(streamTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    streamBuffer_.clear();
    auto live = std::make_shared<bool>(false);
    // Called from two signals but takes effect once per attempt. Only a 200 counts as live, so the
    // body of an error reply is not parsed as messages and the growing delay is kept.
    auto goLive = [this, reply, live, generation] {
        if (*live || generation != generation_)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || status.toInt() != 200)
            return;
        *live = true;
        delay_ = 2;
        setLink(Link::live);
        announceHere();
        requestRoomStates();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, goLive);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, live, generation, goLive] {
        if (generation != generation_)
            return;
        goLive();
        if (!*live)
            return;
        streamBuffer_ += reply->readAll();
        qsizetype newline;
        // A read may end in the middle of a line: from "ab\ncd", "ab" is handed on and "cd" waits
        // for more bytes.
        while ((newline = streamBuffer_.indexOf('\n')) >= 0) {
            const QByteArray line = streamBuffer_.left(newline);
            streamBuffer_.remove(0, newline + 1);
            receive(line);
            // If the generation changed while receive ran, streamBuffer_ no longer belongs to this
            // attempt.
            if (generation != generation_)
                return;
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, live, generation] {
        reply->deleteLater();
        if (generation != generation_)
            return;
        reply_ = nullptr;
        streamEnded(generation, *live);
    });
}

void N2N::streamEnded(quint64 generation, bool wasLive) {
    if (generation != generation_)
        return;
    setLink(Link::retrying);
    // Failures that never went live wait 2, 4, 8, 16, 32 and then 60 seconds, as wait doubles
    // delay_ up to its cap. A stream that was live starts again at 2.
    wait(generation, wasLive ? 2 : delay_);
}

void N2N::wait(quint64 generation, double seconds) {
    Q_EMIT retryScheduled(seconds);
    delay_ = std::min(seconds * 2, 60.0);
    // Without this, one timeout would also run the handlers connected by earlier waits.
    waitTimer_.disconnect();
    connect(&waitTimer_, &QTimer::timeout, this, [this, generation] { attempt(generation); });
    // timeScale affects only the real timer; retryScheduled gets the unscaled seconds. At a scale
    // of 0.5, 2 seconds become 1000 ms.
    waitTimer_.start(int(seconds * 1000 * services_.timeScale));
}

void N2N::receive(const QByteArray& line) {
    const std::optional<n2n::RelayMessage> event = n2n::relayMessageFromJson(line);
    if (!event)
        return;
    // The cursor never moves back, and it advances even for a message that cannot be opened.
    since_ = std::max(since_.value_or(0), event->time);
    const std::optional<QByteArray> key = topicKey(event->topic);
    std::optional<Payload> opened = key ? n2n::open(event->message, *key) : std::nullopt;
    // The topic inside the sealed payload must match the one it arrived on, so a body sealed for
    // one topic is not applied to another.
    if (opened && opened->topic == event->topic)
        apply(*opened, event->topic);
    scheduleSave();
}

void N2N::announceHere() {
    const QList<N2NTopic> copy = topics_;
    for (const N2NTopic& t : copy) {
        if (t.removed.value_or(false) || t.announced.value_or(false))
            continue;
        broadcast(Kind::here, {}, t.id);
        // Read again after broadcast, so that setTopics does not overwrite a change made to
        // topics_ in the meantime.
        QList<N2NTopic> list = topics_;
        if (N2NTopic* current = find(list, t.id)) {
            current->announced = true;
            setTopics(list);
        }
    }
    scheduleSave();
}

void N2N::requestRoomStates() {
    const QList<N2NTopic> copy = topics_;
    for (const N2NTopic& t : copy) {
        // goLive calls this after every reconnect; synced_ keeps a topic from being asked for
        // again.
        if (t.removed.value_or(false) || !t.room || synced_.contains(t.id))
            continue;
        synced_.insert(t.id);
        broadcast(Kind::sync, {}, t.id);
    }
}
