#include "platform/linux/desktop/CanberraSounds.h"
#include "platform/linux/desktop/EdsCalendars.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"

// The entry points the program finds by name once it loads this library.
extern "C" {

Q_DECL_EXPORT Calendars* tallyo_desktop_calendars(qint64 deadlineMs) {
    return new EdsCalendars(std::chrono::milliseconds(deadlineMs));
}

Q_DECL_EXPORT KeychainBackend* tallyo_desktop_keychain(qint64 deadlineMs) {
    return new SecretServiceKeychain(std::chrono::milliseconds(deadlineMs));
}

Q_DECL_EXPORT Sounds* tallyo_desktop_sounds() {
    return new CanberraSounds();
}

} // extern "C"

// Meetings: the sound server's captures and recording clients, and the
// speech recogniser.
#include "platform/linux/desktop/PulseCapture.h"
#include "platform/linux/desktop/SphinxRecognizer.h"

extern "C" {

Q_DECL_EXPORT SoundServer* tallyo_desktop_sound_server() {
    return new PulseSoundServer();
}

Q_DECL_EXPORT SpeechEngine* tallyo_desktop_speech_engine() {
    return new SphinxEngine();
}

} // extern "C"
