#include "app/NotchFeatures.h"

NotchModel::Activity recorderActivity(const ScreenRecorder& recorder) {
    using K = ScreenRecorder::Phase::Kind;
    switch (recorder.phase().kind) {
    case K::idle:
        return NotchModel::Activity::idle;
    case K::recording:
    case K::paused:
        return NotchModel::Activity::live;
    case K::countdown:
    case K::saving:
        return NotchModel::Activity::busy;
    }
    return NotchModel::Activity::idle;
}

NotchModel::Activity transcriberActivity(const MeetingTranscriber& transcriber) {
    using K = MeetingTranscriber::Phase::Kind;
    switch (transcriber.phase().kind) {
    case K::idle:
        return NotchModel::Activity::idle;
    case K::live:
        return NotchModel::Activity::live;
    case K::preparing:
    case K::finishing:
        return NotchModel::Activity::busy;
    }
    return NotchModel::Activity::idle;
}

NotchModel::Sources notchSources(const NotchFeatures& f) {
    NotchModel::Sources s;
    s.musicPlaying = [&f] { return f.music.track() && f.music.track()->playing; };
    s.trackLoaded = [&f] { return f.music.track().has_value(); };
    s.reminderDue = [&f] { return f.reminders.due().has_value(); };
    s.recorder = [&f] { return recorderActivity(f.recorder); };
    s.transcriber = [&f] { return transcriberActivity(f.transcriber); };
    s.callOffered = [&f] { return f.transcriber.offer().has_value(); };
    s.backdropShowsInNotch = [&f] { return f.backdrop.showsInNotch(); };
    s.keepAwakeOn = [&f] { return f.keepAwakeOn && f.keepAwakeOn(); };
    s.shelfJustAdded = [&f] { return f.shelf.justAdded(); };
    s.shelfItemCount = [&f] { return int(f.shelf.items().size()); };
    s.lockPromptShown = [&f] { return f.lock.lockPrompt().has_value(); };
    s.roomTimerShown = [&f] { return f.rooms.roomTimer().has_value(); };
    return s;
}
