#include "platform/AudioOutput.h"
#include "platform/linux/desktop/CanberraSounds.h"
#include "platform/linux/desktop/EdsCalendars.h"
#include "platform/linux/desktop/SecretServiceKeychain.h"
#include "platform/linux/desktop/SecretServiceLookup.h"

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

Q_DECL_EXPORT ForeignSecrets* tallyo_desktop_foreign_secrets(qint64 deadlineMs) {
    return new SecretServiceLookup(std::chrono::milliseconds(deadlineMs));
}

} // extern "C"

// Backdrop: the sound server's stream and the sound files.
AudioOutput* makePulseAudioOutput();

extern "C" {

Q_DECL_EXPORT AudioOutput* tallyo_desktop_audio_output() {
    return makePulseAudioOutput();
}

} // extern "C"

// Meetings: the sound server's captures and recording clients.
#include "platform/linux/desktop/PulseCapture.h"

extern "C" {

Q_DECL_EXPORT SoundServer* tallyo_desktop_sound_server() {
    return new PulseSoundServer();
}

} // extern "C"
