/*
 * Stands in for screen recording with small files on disk and signals sent through the event loop.
 * record() notes the settings, then either refuses or returns a segment that has already written
 * its file. assemble() joins such files or leaves a partial result, and reports later through
 * `done`. Zero-length timers carry the automatic signals and the callback, so a test must run an
 * event loop to see them.
 */
#pragma once

#include "platform/ScreenCapture.h"

#include <QFile>
#include <QTimer>

#include <vector>

// Segments that write a small file at once and report only when the test
// says so; joins that concatenate the files.
class FakeCaptureSegment final : public CaptureSegment {
public:
    // The file holds "segment:" and its own path, so joined output shows which segments went in
    // and in what order.
    explicit FakeCaptureSegment(QString path) : path_(std::move(path)) {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly))
            file.write("segment:" + path_.toUtf8());
    }
    void finish() override {
        finishCalls++;
        // Ended before it ran: nothing was written, as the real capture says.
        if (!running) {
            // Sent from the event loop, so finish() returns before a slot runs; with `this` as
            // context, a segment destroyed first sends nothing.
            QTimer::singleShot(0, this, [this] { Q_EMIT failed(QStringLiteral("The capture had not started")); });
            return;
        }
        // With this off, finish() is only counted and no signal follows, which leaves the recorder
        // waiting until the test emits one.
        if (finishesOnEnd)
            QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
    }
    // The first frame kept, `secondsAgo` before now.
    void run(double secondsAgo = 0.0) {
        running = true;
        Q_EMIT started(secondsAgo);
    }
    bool running = false;
    void breakOff(const QString& reason) { Q_EMIT failed(reason); }

    QString path_;
    int finishCalls = 0;
    bool finishesOnEnd = true;
};

class FakeScreenCapture final : public ScreenCapture {
public:
    std::unique_ptr<CaptureSegment> record(const CaptureSettings& settings, const QString& path,
                                           QString* error) override {
        // Noted before the refusal check, so refused requests are in the list too.
        requests.push_back(settings);
        if (refuse) {
            if (error)
                *error = *refuse;
            return nullptr;
        }
        auto segment = std::make_unique<FakeCaptureSegment>(path);
        segment->finishesOnEnd = segmentsFinish;
        segments.push_back(segment.get());
        // The delay gives the caller time to take the segment and connect to started() before it
        // is emitted.
        if (startsAtOnce)
            QTimer::singleShot(0, segment.get(), [s = segment.get()] { s->run(); });
        return segment;
    }
    void assemble(const QStringList& files, int audioTracks, const QString& destination,
                  std::function<void(std::optional<QString>)> done) override {
        assembled.push_back({files, audioTracks, destination});
        // Copied here, so the callback reports the error as it stood at the call even if the test
        // changes assemblyError before the timer fires.
        std::optional<QString> error = assemblyError;
        if (!error) {
            QFile out(destination);
            out.open(QIODevice::WriteOnly);
            for (const QString& f : files) {
                QFile in(f);
                in.open(QIODevice::ReadOnly);
                out.write(in.readAll());
            }
        } else {
            // A failed join still leaves a file at the destination, so a test can check what the
            // caller does with it.
            QFile partial(destination);
            partial.open(QIODevice::WriteOnly);
            partial.write("partial");
        }
        QTimer::singleShot(0, [done, error] { done(error); });
    }
    QList<AudioInput> microphones() override { return mics; }

    struct Join {
        QStringList files;
        int audioTracks;
        QString destination;
    };
    std::vector<CaptureSettings> requests;
    // These pointers dangle once the recorder destroys its segments; use one only while its
    // segment is alive.
    std::vector<FakeCaptureSegment*> segments; // owned by the recorder
    std::vector<Join> assembled;
    std::optional<QString> refuse;
    std::optional<QString> assemblyError;
    bool startsAtOnce = true;
    bool segmentsFinish = true;
    QList<AudioInput> mics;
};
