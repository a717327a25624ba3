#include "platform/linux/DesktopModule.h"
#include "platform/linux/ElfBuildId.h"

#include "platform/DesktopLibraries.h"
#include "platform/FirstFrame.h"
#include "platform/NamedFile.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <elf.h>

// The desktop libraries' build ids, "name=hex" up to a null, compiled into the
// program only (a test program loads whatever its build folder holds).
extern "C" __attribute__((weak)) const char* const* tallyo_desktop_build_ids();

namespace {

// Where the program's dynamic linker looks for libraries: its RUNPATH (which
// names "$ORIGIN/../lib/<multiarch>/tallyo" in an installation), LD_LIBRARY_PATH and the
// system's folders, expanded as the linker expands them.
QStringList librarySearchPath() {
    QStringList folders;
    void* program = dlopen(nullptr, RTLD_LAZY);
    if (!program)
        return folders;
    Dl_serinfo size{};
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size > 0) {
        std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        *info = size;
        if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 && dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned int i = 0; i < info->dls_cnt; ++i)
                folders << QFile::decodeName(info->dls_serpath[i].dls_name);
        }
    }
    dlclose(program);
    return folders;
}

std::mutex updatedMutex;
std::function<void()> updatedHandler;
bool updatedTold = false;

// Tells of a refused library once, on the main thread.
void tellUpdated() {
    std::function<void()> handler;
    {
        std::lock_guard lock(updatedMutex);
        if (updatedTold)
            return;
        updatedTold = true;
        handler = updatedHandler;
    }
    std::fprintf(stderr, "tallyo: %s\n", desktop_libraries::updatedNotice);
    if (handler && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), handler, Qt::QueuedConnection);
}

// A library of the desktop services: beside the program in a build folder (a
// test program sits one folder down), else where the program's library search
// path finds it, as in an installation. Nothing compiled in names a folder, so
// an installed program never reaches into the build folder.
QLibrary* load(const QString& name, const char* what) {
    const QString dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QStringList candidates{dir + u'/' + name, dir + QStringLiteral("/../") + name};
    for (const QString& folder : librarySearchPath())
        candidates << folder + u'/' + name;
    QString errors;
    bool otherBuild = false;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        if (tallyo_desktop_build_ids && !desktop_module::isOwnBuild(name, path, tallyo_desktop_build_ids())) {
            otherBuild = true;
            errors += path + QStringLiteral(" is of another build\n");
            continue;
        }
        auto* library = new QLibrary(path);
        if (library->load())
            return library;
        errors += library->errorString() + u'\n';
        delete library;
    }
    std::fprintf(stderr, "tallyo: %s could not be loaded; %s\n%s", qPrintable(name), what,
                 qPrintable(errors));
    if (otherBuild)
        tellUpdated();
    return nullptr;
}

// The image engine, the media framework and Flatpak are libraries of their
// own, so the services the program asks for early do not load them.
QFunctionPointer resolve(const char* symbol) {
    static const QSet<QByteArray> image{"tallyo_desktop_image_engine"};
    static const QSet<QByteArray> media{"tallyo_desktop_camera", "tallyo_desktop_screen_capture",
                                        "tallyo_desktop_speech_engine", "tallyo_desktop_audio_files"};
    if (image.contains(symbol)) {
        static QLibrary* library =
            load(QStringLiteral("libtallyo_desktop_image.so"),
                 "the image tools are off");
        return library ? library->resolve(symbol) : nullptr;
    }
    if (qstrcmp(symbol, "tallyo_desktop_flatpaks") == 0) {
        static QLibrary* library =
            load(QStringLiteral("libtallyo_desktop_apps.so"),
                 "Flatpak applications are not listed");
        return library ? library->resolve(symbol) : nullptr;
    }
    if (media.contains(symbol)) {
        static QLibrary* library =
            load(QStringLiteral("libtallyo_desktop_media.so"),
                 "the camera, screen recording, speech recognition and sound files are off");
        return library ? library->resolve(symbol) : nullptr;
    }
    static QLibrary* library =
        load(QStringLiteral("libtallyo_desktop.so"),
             "calendars, keyring, sounds, the file index and the sound server are off");
    return library ? library->resolve(symbol) : nullptr;
}

class UnreachableCalendars final : public Calendars {
public:
    Access access() const override { return access_; }
    void probe() override {
        QTimer::singleShot(0, this, [this] {
            access_ = Access::denied;
            Q_EMIT probed();
        });
    }
    quint64 fetch(const QDateTime&, const QDateTime&) override {
        const quint64 request = next_++;
        QTimer::singleShot(0, this, [this, request] { Q_EMIT fetchFailed(request); });
        return request;
    }
    void openSettings() override {}

private:
    Access access_ = Access::unknown;
    quint64 next_ = 1;
};

class UnreachableKeychain final : public KeychainBackend {
public:
    std::optional<QByteArray> read(const QString&) override { return std::nullopt; }
    KeychainLookup lookup(const QString&) override { return {KeychainLookup::Status::failed, {}}; }
    bool contains(const QString&) override { return false; }
    bool add(const QString&, const QByteArray&, KeychainAccessible) override { return false; }
    bool update(const QString&, const QByteArray&) override { return false; }
    void remove(const QString&) override {}
};

class UnavailableFileIndex final : public FileIndex {
public:
    bool available() const override { return false; }
    quint64 query(const QString&, const QVariantMap&) override {
        const quint64 request = next_++;
        QTimer::singleShot(0, this, [this, request] {
            Q_EMIT failed(request, QStringLiteral("The file index is not available"));
        });
        return request;
    }
    void cancel(quint64) override {}

private:
    quint64 next_ = 1;
};

class SilentSounds final : public Sounds {
public:
    void play(const QString&) override {}
};

} // namespace

namespace desktop_module {

std::unique_ptr<Calendars> makeCalendars(std::chrono::milliseconds deadline) {
    using Make = Calendars* (*)(qint64);
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_calendars")))
        return std::unique_ptr<Calendars>(make(qint64(deadline.count())));
    return std::make_unique<UnreachableCalendars>();
}

std::unique_ptr<KeychainBackend> makeKeychain(std::chrono::milliseconds deadline) {
    using Make = KeychainBackend* (*)(qint64);
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_keychain")))
        return std::unique_ptr<KeychainBackend>(make(qint64(deadline.count())));
    return std::make_unique<UnreachableKeychain>();
}

std::unique_ptr<Sounds> makeSounds() {
    using Make = Sounds* (*)();
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_sounds")))
        return std::unique_ptr<Sounds>(make());
    return std::make_unique<SilentSounds>();
}

std::unique_ptr<FileIndex> makeFileIndex() {
    using Make = FileIndex* (*)();
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_file_index")))
        return std::unique_ptr<FileIndex>(make());
    return std::make_unique<UnavailableFileIndex>();
}

PermissionProbes::Device microphone(std::chrono::milliseconds timeout) {
    using Read = int (*)(qint64);
    if (auto read = reinterpret_cast<Read>(resolve("tallyo_desktop_microphone")))
        return PermissionProbes::Device(read(qint64(timeout.count())));
    return PermissionProbes::Device::none;
}

std::unique_ptr<SoundOutput> makeSoundOutput(std::chrono::milliseconds timeout) {
    using Make = SoundOutput* (*)(qint64);
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_sound_output")))
        return std::unique_ptr<SoundOutput>(make(qint64(timeout.count())));
    class Unknown final : public SoundOutput {
    public:
        Transport outputTransport() override { return {}; }
    };
    return std::make_unique<Unknown>();
}

std::unique_ptr<ForeignSecrets> makeForeignSecrets(std::chrono::milliseconds deadline) {
    using Make = ForeignSecrets* (*)(qint64);
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_foreign_secrets")))
        return std::unique_ptr<ForeignSecrets>(make(qint64(deadline.count())));
    // Without the library the keyring cannot be asked: nothing to list.
    class Unreachable final : public ForeignSecrets {
    public:
        std::optional<QList<Item>> list(const QString&, const QString&) override { return std::nullopt; }
        Secret read(const QString&, const QString&) override { return {Status::missing, {}}; }
    };
    return std::make_unique<Unreachable>();
}

} // namespace desktop_module

namespace {

// The system's calendars: the store's library loads once the first frame is
// on screen; a probe asked before then is answered after it.
class FirstFrameCalendars final : public Calendars {
public:
    Access access() const override { return real_ ? real_->access() : Access::unknown; }
    void probe() override {
        if (real_) {
            real_->probe();
            return;
        }
        QPointer<FirstFrameCalendars> self(this);
        whenFirstFrameShown([self] {
            if (self)
                self->real().probe();
        });
    }
    quint64 fetch(const QDateTime& start, const QDateTime& end) override { return real().fetch(start, end); }
    void openSettings() override { real().openSettings(); }

private:
    Calendars& real() {
        if (!real_) {
            real_ = desktop_module::makeCalendars(std::chrono::seconds(5));
            connect(real_.get(), &Calendars::probed, this, &Calendars::probed);
            connect(real_.get(), &Calendars::fetched, this, &Calendars::fetched);
            connect(real_.get(), &Calendars::fetchFailed, this, &Calendars::fetchFailed);
            connect(real_.get(), &Calendars::changed, this, &Calendars::changed);
        }
        return *real_;
    }

    std::unique_ptr<Calendars> real_;
};

// The file index loads its library when first asked.
class FirstUseFileIndex final : public FileIndex {
public:
    bool available() const override { return const_cast<FirstUseFileIndex*>(this)->real().available(); }
    quint64 query(const QString& sparql, const QVariantMap& bindings) override {
        return real().query(sparql, bindings);
    }
    void cancel(quint64 request) override { real().cancel(request); }

private:
    FileIndex& real() {
        if (!real_) {
            real_ = desktop_module::makeFileIndex();
            connect(real_.get(), &FileIndex::answered, this, &FileIndex::answered);
            connect(real_.get(), &FileIndex::failed, this, &FileIndex::failed);
        }
        return *real_;
    }

    std::unique_ptr<FileIndex> real_;
};

// Sounds load their library on the first one played.
class FirstUseSounds final : public Sounds {
public:
    void play(const QString& name) override {
        std::call_once(once_, [this] { real_ = desktop_module::makeSounds(); });
        real_->play(name);
    }

private:
    std::once_flag once_;
    std::unique_ptr<Sounds> real_;
};

} // namespace

// The system's services live for the whole run.
Calendars& Calendars::system() {
    static FirstFrameCalendars calendars;
    return calendars;
}

KeychainBackend& KeychainBackend::system() {
    // Used on first need only, so loading here costs the start nothing.
    static const std::unique_ptr<KeychainBackend> backend =
        desktop_module::makeKeychain(std::chrono::seconds(5));
    return *backend;
}

FileIndex& FileIndex::system() {
    static FirstUseFileIndex index;
    return index;
}

Sounds& Sounds::system() {
    static auto* sounds = new FirstUseSounds();
    return *sounds;
}

ForeignSecrets& ForeignSecrets::system() {
    // Loaded when another program's sign-in is first looked for.
    static const std::unique_ptr<ForeignSecrets> lookup =
        desktop_module::makeForeignSecrets(std::chrono::seconds(5));
    return *lookup;
}

namespace {

// Without the library no file reads as an image, so no image tool is offered.
class UnavailableImageEngine final : public ImageEngine {
public:
    QList<ImageFormat> codecWritable() override { return {}; }
    bool readsExtension(const QString&) override { return false; }
    std::optional<ImageInfo> info(const QString&) override { return std::nullopt; }
    QImage load(const QString&, std::optional<int>) override { return {}; }
    ImageBytes convert(const QString&, const ImageOptions&) override {
        return {{}, ImageFailure::unreadable, {}};
    }
    ImageBytes crop(const QString&, const QRectF&) override { return {{}, ImageFailure::unreadable, {}}; }
    ImageBytes removeBackground(const QString&) override { return {{}, ImageFailure::unreadable, {}}; }
    bool installed() override { return false; }
};

} // namespace

// Backdrop: the sound stream and the sound files load with the library on
// first use; without it the stream fails to start and no file reads.
namespace {

class MissingAudioOutput final : public AudioOutput {
public:
    double deviceRate() const override { return 0; }
    bool start(AudioRenderer*, double, int, QString* error) override {
        if (error)
            *error = QStringLiteral("the desktop services library is missing");
        return false;
    }
    void stop() override {}
    bool running() const override { return false; }
    bool onBuiltInSpeakers() const override { return false; }
};

class MissingAudioFiles final : public AudioFiles {
public:
    bool info(const QString&, Info*) override { return false; }
    bool read(const QString&, qint64, qint64, Audio*) override { return false; }
    bool scan(const QString&, qint64, const std::function<void(const float*, qint64)>&, Info*) override {
        return false;
    }
    bool writeLossless(const QString&, const Audio&) override { return false; }
    Audio resample(const Audio& audio, double) override { return audio; }
};

} // namespace

namespace {

class NoCamera final : public Camera {
public:
    QList<CameraDevice> devices() override { return {}; }
    std::unique_ptr<CameraStream> open(const QString&) override { return nullptr; }
};

class NoScreenCapture final : public ScreenCapture {
public:
    std::unique_ptr<CaptureSegment> record(const CaptureSettings&, const QString&, QString* error) override {
        if (error)
            *error = QStringLiteral("Screen capture is not available");
        return nullptr;
    }
    void assemble(const QStringList&, int, const QString&,
                  std::function<void(std::optional<QString>)> done) override {
        QTimer::singleShot(0, [done] { done(QStringLiteral("Couldn't write the recording")); });
    }
    QList<AudioInput> microphones() override { return {}; }
    bool systemAudioAvailable() override { return false; }
};

} // namespace

// Meetings: the sound server and the speech recogniser.
namespace {

class UnreachableCapture final : public AudioCapture {
public:
    Result start(Side, bool, Sink) override {
        return {false, QStringLiteral("The sound server can't be reached"), false};
    }
    void stop() override {}
};

class UnreachableSoundServer final : public SoundServer {
public:
    std::unique_ptr<AudioCapture> makeCapture() override { return std::make_unique<UnreachableCapture>(); }
    std::optional<QList<RecordingClient>> recordingClients() override { return std::nullopt; }
};

class NoSpeechEngine final : public SpeechEngine {
public:
    bool available() override { return false; }
    QStringList languages() override { return {}; }
    std::unique_ptr<SpeechRecognizer> make(const QString&, const QStringList&,
                                           SpeechRecognizer::Results) override {
        return nullptr;
    }
};

} // namespace

ImageEngine& desktop_module::imageEngine() {
    // Asked from worker threads too; the first caller loads the library.
    static ImageEngine* engine = [] {
        using Make = ImageEngine* (*)();
        if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_image_engine")))
            return make();
        static UnavailableImageEngine unavailable;
        return static_cast<ImageEngine*>(&unavailable);
    }();
    return *engine;
}

ImageEngine& ImageEngine::system() {
    return desktop_module::imageEngine();
}

namespace desktop_module {

std::unique_ptr<AudioOutput> makeAudioOutput() {
    using Make = AudioOutput* (*)();
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_audio_output")))
        return std::unique_ptr<AudioOutput>(make());
    return std::make_unique<MissingAudioOutput>();
}

AudioFiles* makeAudioFiles() {
    using Make = AudioFiles* (*)();
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_audio_files")))
        return make();
    return &AudioFiles::none();
}

} // namespace desktop_module

std::unique_ptr<AudioOutput> AudioOutput::make() {
    return desktop_module::makeAudioOutput();
}

AudioFiles& AudioFiles::none() {
    static MissingAudioFiles files;
    return files;
}

AudioFiles& AudioFiles::system() {
    static AudioFiles* files = desktop_module::makeAudioFiles();
    return *files;
}

namespace desktop_module {

std::unique_ptr<Camera> makeCamera(const QString& sourceElement) {
    using Make = Camera* (*)(const char*);
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_camera")))
        return std::unique_ptr<Camera>(make(sourceElement.toUtf8().constData()));
    return std::make_unique<NoCamera>();
}

std::unique_ptr<ScreenCapture> makeScreenCapture() {
    using Make = ScreenCapture* (*)();
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_screen_capture")))
        return std::unique_ptr<ScreenCapture>(make());
    return std::make_unique<NoScreenCapture>();
}

} // namespace desktop_module

namespace desktop_module {

std::unique_ptr<SoundServer> makeSoundServer() {
    using Make = SoundServer* (*)();
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_sound_server")))
        return std::unique_ptr<SoundServer>(make());
    return std::make_unique<UnreachableSoundServer>();
}

std::unique_ptr<SpeechEngine> makeSpeechEngine() {
    using Make = SpeechEngine* (*)();
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_speech_engine")))
        return std::unique_ptr<SpeechEngine>(make());
    return std::make_unique<NoSpeechEngine>();
}

} // namespace desktop_module

// The library loads at the first use (the call watch's first look, or a
// meeting), not when the program asks for the service at start.
namespace {

class FirstUseSoundServer final : public SoundServer {
public:
    std::unique_ptr<AudioCapture> makeCapture() override { return real().makeCapture(); }
    std::optional<QList<RecordingClient>> recordingClients() override { return real().recordingClients(); }

private:
    SoundServer& real() {
        std::call_once(once_, [this] { real_ = desktop_module::makeSoundServer(); });
        return *real_;
    }
    std::once_flag once_;
    std::unique_ptr<SoundServer> real_;
};

class FirstUseSpeechEngine final : public SpeechEngine {
public:
    bool available() override { return real().available(); }
    QStringList languages() override { return real().languages(); }
    std::unique_ptr<SpeechRecognizer> make(const QString& language, const QStringList& vocabulary,
                                           SpeechRecognizer::Results results) override {
        return real().make(language, vocabulary, std::move(results));
    }

private:
    SpeechEngine& real() {
        std::call_once(once_, [this] { real_ = desktop_module::makeSpeechEngine(); });
        return *real_;
    }
    std::once_flag once_;
    std::unique_ptr<SpeechEngine> real_;
};

} // namespace

SoundServer& SoundServer::system() {
    static auto* server = new FirstUseSoundServer();
    return *server;
}

SpeechEngine& SpeechEngine::system() {
    static auto* engine = new FirstUseSpeechEngine();
    return *engine;
}

// MARK: the app manager's Flatpak installations

namespace desktop_module {

std::unique_ptr<Flatpaks> makeFlatpaks() {
    using Make = Flatpaks* (*)();
    if (auto make = reinterpret_cast<Make>(resolve("tallyo_desktop_flatpaks")))
        return std::unique_ptr<Flatpaks>(make());
    return nullptr;
}

} // namespace desktop_module

namespace {

// Loads libflatpak on the first question, on whichever worker asks it.
class FirstUseFlatpaks final : public Flatpaks {
public:
    FirstUseFlatpaks() {
        // The quit waits for the workers that wait on the remotes.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [this] { stopAll(); });
    }
    QList<FlatpakApp> installed() override { return real() ? real()->installed() : QList<FlatpakApp>{}; }
    bool uninstall(const FlatpakApp& app) override { return real() && real()->uninstall(app); }
    QList<FlatpakUpdate> updates() override { return real() ? real()->updates() : QList<FlatpakUpdate>{}; }
    bool update(const QString& id, bool user) override { return real() && real()->update(id, user); }
    void stopAll() override {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        if (real_)
            real_->stopAll();
    }

private:
    // Not loaded at all once the quit has begun.
    Flatpaks* real() {
        const std::lock_guard lock(mutex_);
        if (!loaded_ && !stopped_) {
            loaded_ = true;
            real_ = desktop_module::makeFlatpaks();
        }
        return real_.get();
    }
    std::mutex mutex_;
    bool loaded_ = false;
    bool stopped_ = false;
    std::unique_ptr<Flatpaks> real_;
};

} // namespace

Flatpaks& Flatpaks::system() {
    static auto* flatpaks = new FirstUseFlatpaks();
    return *flatpaks;
}

void desktop_libraries::onUpdated(std::function<void()> handler) {
    std::lock_guard lock(updatedMutex);
    updatedHandler = std::move(handler);
}

QByteArray desktop_module::buildIdOf(const QString& path) {
    QFile file;
    if (!namedFile::open(file, path, std::numeric_limits<qint64>::max()))
        return {};
    // The notes sit in the first pages; a library of ours is far larger.
    return elfBuildId(file.read(1 << 20));
}

bool desktop_module::isOwnBuild(const QString& name, const QString& path, const char* const* ids) {
    const QByteArray prefix = name.toUtf8() + '=';
    for (; *ids; ++ids) {
        const QByteArray entry(*ids);
        if (entry.startsWith(prefix)) {
            const QByteArray id = buildIdOf(path);
            return !id.isEmpty() && id == entry.mid(prefix.size());
        }
    }
    return false;
}
