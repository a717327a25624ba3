#include "platform/AudioOutput.h"

#include <QFile>

#include <samplerate.h>
#include <sndfile.h>

namespace {

struct File {
    SNDFILE* f = nullptr;
    SF_INFO info{};
    explicit File(const QString& path, int mode = SFM_READ) { f = sf_open(QFile::encodeName(path).constData(), mode, &info); }
    ~File() {
        if (f)
            sf_close(f);
    }
};

class SndfileAudioFiles final : public AudioFiles {
public:
    bool info(const QString& path, Info* info) override {
        File file(path);
        if (!file.f)
            return false;
        *info = Info{double(file.info.samplerate), file.info.channels, qint64(file.info.frames)};
        return true;
    }

    bool read(const QString& path, qint64 start, qint64 count, Audio* out) override {
        File file(path);
        if (!file.f || file.info.channels <= 0)
            return false;
        out->sampleRate = file.info.samplerate;
        out->channels = file.info.channels;
        if (sf_seek(file.f, start, SEEK_SET) < 0)
            return false;
        out->samples.assign(size_t(count) * size_t(out->channels), 0.f);
        const sf_count_t got = sf_readf_float(file.f, out->samples.data(), count);
        if (got < 0)
            return false;
        out->samples.resize(size_t(got) * size_t(out->channels));
        return true;
    }

    bool scan(const QString& path, qint64 block, const std::function<void(const float*, qint64)>& each,
              Info* info) override {
        File file(path);
        if (!file.f || file.info.channels <= 0)
            return false;
        *info = Info{double(file.info.samplerate), file.info.channels, qint64(file.info.frames)};
        std::vector<float> buffer(size_t(block) * size_t(file.info.channels));
        for (;;) {
            const sf_count_t got = sf_readf_float(file.f, buffer.data(), block);
            if (got <= 0)
                break;
            each(buffer.data(), got);
        }
        return true;
    }

    bool writeLossless(const QString& path, const Audio& audio) override {
        SF_INFO info{};
        info.samplerate = int(audio.sampleRate);
        info.channels = audio.channels;
        info.format = SF_FORMAT_CAF | SF_FORMAT_ALAC_16;
        SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        if (!f)
            return false;
        const sf_count_t wrote = sf_writef_float(f, audio.samples.data(), audio.frames());
        const bool ok = sf_close(f) == 0 && wrote == audio.frames();
        return ok;
    }

    Audio resample(const Audio& audio, double rate) override {
        if (audio.sampleRate == rate || audio.channels <= 0 || audio.samples.empty())
            return audio;
        const double ratio = rate / audio.sampleRate;
        Audio out;
        out.sampleRate = rate;
        out.channels = audio.channels;
        out.samples.resize(size_t(double(audio.frames()) * ratio + 16) * size_t(audio.channels));
        SRC_DATA data{};
        data.data_in = audio.samples.data();
        data.input_frames = long(audio.frames());
        data.data_out = out.samples.data();
        data.output_frames = long(out.samples.size() / size_t(audio.channels));
        data.src_ratio = ratio;
        if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, audio.channels) != 0)
            return audio;
        out.samples.resize(size_t(data.output_frames_gen) * size_t(audio.channels));
        return out;
    }
};

} // namespace

AudioFiles* makeSndfileAudioFiles() {
    return new SndfileAudioFiles();
}

// Found by name once the program loads the media library.
extern "C" Q_DECL_EXPORT AudioFiles* tallyo_desktop_audio_files() {
    return makeSndfileAudioFiles();
}
