#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// The meeting being transcribed, as far as the notch reads it.
struct Meeting {
    QDateTime start;
    bool operator==(const Meeting&) const = default;
};

// A call offered for transcription.
struct DetectedCall {
    QString bundleID;
    QString appName;
    std::optional<QString> title;
    bool operator==(const DetectedCall&) const = default;
};

// The meeting transcriber as the notch reads it. Inert: the transcription
// engine drives these fields; until then it stays idle with no offer.
class MeetingTranscriber : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { preparing, idle, live, finishing };
        Kind kind = Kind::idle;
        QString text; // preparing only

        static Phase preparing(const QString& text) { return {Kind::preparing, text}; }
        static Phase idle() { return {}; }
        static Phase live() { return {Kind::live, {}}; }
        static Phase finishing() { return {Kind::finishing, {}}; }
        bool operator==(const Phase&) const = default;
    };

    explicit MeetingTranscriber(QObject* parent = nullptr);

    Phase phase() const { return phase_; }
    void setPhase(const Phase& phase);
    std::optional<Meeting> live() const { return live_; }
    void setLive(const std::optional<Meeting>& meeting);
    std::optional<DetectedCall> offer() const { return offer_; }
    void setOffer(const std::optional<DetectedCall>& call);

Q_SIGNALS:
    void phaseChanged();
    void liveChanged();
    void offerChanged();
    void changed();

private:
    Phase phase_;
    std::optional<Meeting> live_;
    std::optional<DetectedCall> offer_;
};
