#pragma once

#include "platform/AudioOutput.h"
#include "platform/Calendars.h"
#include "platform/ForeignSecrets.h"
#include "platform/FileIndex.h"
#include "platform/ImageEngine.h"
#include "platform/Keychain.h"
#include "platform/PermissionCenter.h"
#include "platform/SoundOutput.h"
#include "platform/Sounds.h"
#include "platform/AudioCapture.h"
#include "platform/SpeechRecognizer.h"

#include <chrono>
#include <memory>

// The calendar store, the keyring, the sound theme, the file index and the sound server are reached through
// libraries that cost a tenth of the start-up to load, so they live in a
// library of their own ("libtallyo_desktop.so", beside the program in a build
// folder, in lib/tallyo of an installation) that is
// loaded when one of them is first used. Without it each service fails as an
// unreachable one would.
namespace desktop_module {

// The GNU build id of an ELF file, in hex; empty when it has none.
QByteArray buildIdOf(const QString& path);
// Whether the library `name` at `path` is the one of `ids` ("name=hex" up to
// a null), the build the program was linked with.
bool isOwnBuild(const QString& name, const QString& path, const char* const* ids);

std::unique_ptr<Calendars> makeCalendars(std::chrono::milliseconds deadline);
std::unique_ptr<KeychainBackend> makeKeychain(std::chrono::milliseconds deadline);
std::unique_ptr<Sounds> makeSounds();
std::unique_ptr<FileIndex> makeFileIndex();
// Whether the sound server has an input, waiting at most `timeout`.
PermissionProbes::Device microphone(std::chrono::milliseconds timeout);
// The sound server's default output, each question waiting at most `timeout`;
// without the library it knows nothing of it.
std::unique_ptr<SoundOutput> makeSoundOutput(std::chrono::milliseconds timeout);
// The shelf's image engine (libvips, libwebp, OpenCV); lives for the whole run.
ImageEngine& imageEngine();

// Another program's keyring items, read only, each call bounded by `deadline`.
std::unique_ptr<ForeignSecrets> makeForeignSecrets(std::chrono::milliseconds deadline);

// Backdrop's sound stream and sound files; none without the library.
std::unique_ptr<AudioOutput> makeAudioOutput();
AudioFiles* makeAudioFiles();

} // namespace desktop_module

#include "platform/Camera.h"
#include "platform/ScreenCapture.h"

// The camera and the screen capture, over GStreamer.
namespace desktop_module {

std::unique_ptr<Camera> makeCamera(const QString& sourceElement);
std::unique_ptr<ScreenCapture> makeScreenCapture();

// The meetings' sound server and speech recogniser; without the library each
// fails as an unreachable one would.
std::unique_ptr<SoundServer> makeSoundServer();
std::unique_ptr<SpeechEngine> makeSpeechEngine();

} // namespace desktop_module

#include "platform/AppSources.h"

// The app manager's Flatpak installations (libflatpak); without the library
// none is installed and nothing changes.
namespace desktop_module {

std::unique_ptr<Flatpaks> makeFlatpaks();

} // namespace desktop_module
