#include "meetings/MeetingTranscriber.h"

MeetingTranscriber::MeetingTranscriber(QObject* parent) : QObject(parent) {}

void MeetingTranscriber::setPhase(const Phase& phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
    Q_EMIT changed();
}

void MeetingTranscriber::setLive(const std::optional<Meeting>& meeting) {
    if (live_ == meeting)
        return;
    live_ = meeting;
    Q_EMIT liveChanged();
    Q_EMIT changed();
}

void MeetingTranscriber::setOffer(const std::optional<DetectedCall>& call) {
    if (offer_ == call)
        return;
    offer_ = call;
    Q_EMIT offerChanged();
    Q_EMIT changed();
}
