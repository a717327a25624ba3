/*
 * Appends what is asked of the players to public lists and emits the signals they would cause.
 * Position requests stay open: their callbacks queue up until answer() serves them, oldest first.
 * A report leaves `running` alone, so the test sets that itself.
 */
#pragma once

#include "platform/MediaPlayers.h"

#include <QList>
#include <QSet>

// Players in memory: the test says what runs and what each reports, and
// reads back what the model asked of them.
class FakeMediaPlayers final : public MediaPlayers {
public:
    using MediaPlayers::MediaPlayers;

    void start() override {
        ++starts;
        // Emitted before start() returns, so listeners must be connected beforehand.
        for (const auto& [player, report] : atStart)
            Q_EMIT reported(player, report);
    }
    bool isRunning(const QString& player) const override { return running.contains(player); }
    QString displayName(const QString& player) const override { return names.value(player, player); }
    void position(const QString& player, std::function<void(std::optional<Position>)> reply) override {
        asked << player;
        pendingReplies << std::move(reply);
    }
    // Sending "play" to "a" records "a:play".
    void send(const QString& player, const QString& command) override { sent << player + u':' + command; }
    void seek(const QString& player, double seconds) override {
        Q_UNUSED(player);
        seeks << seconds;
    }
    void setVolume(const QString& player, int volume) override {
        Q_UNUSED(player);
        volumes << volume;
    }
    void raise(const QString& player) override { raised << player; }

    void report(const QString& player, const QVariantMap& r) { Q_EMIT reported(player, r); }
    void quitPlayer(const QString& player) {
        // Removed before the signal, so a slot that calls isRunning() already gets false.
        running.remove(player);
        Q_EMIT quit(player);
    }
    // Answers the oldest position request.
    void answer(std::optional<Position> p) {
        // The callback leaves the list before it runs, so it may request a position again. With
        // nothing pending, the answer is dropped.
        if (!pendingReplies.isEmpty())
            pendingReplies.takeFirst()(p);
    }

    QSet<QString> running;
    QHash<QString, QString> names;
    QList<QPair<QString, QVariantMap>> atStart;
    QStringList asked, sent, raised;
    QList<double> seeks;
    QList<int> volumes;
    QList<std::function<void(std::optional<Position>)>> pendingReplies;
    int starts = 0;
};
