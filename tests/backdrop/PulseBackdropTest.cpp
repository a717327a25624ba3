#include "backdrop/Backdrop.h"
#include "support/ListNotices.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <QElapsedTimer>
#include <pulse/simple.h>

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Backdrop through a real sound server: the null output's monitor hears it.
namespace {

// Records the null output's monitor as 48 kHz stereo floats, on a thread of
// its own.
class Monitor {
public:
    Monitor() {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 2};
        pa_buffer_attr attr{uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1), 4800 * 8};
        int error = 0;
        simple_ = pa_simple_new(nullptr, "tallyo-test", PA_STREAM_RECORD, "tallyo_null.monitor", "monitor", &spec,
                                nullptr, &attr, &error);
        if (!simple_)
            return;
        thread_ = std::thread([this] {
            std::vector<float> block(4800 * 2);
            while (!done_) {
                int error = 0;
                if (pa_simple_read(simple_, block.data(), block.size() * sizeof(float), &error) < 0)
                    break;
                std::lock_guard lock(mutex_);
                samples_.insert(samples_.end(), block.begin(), block.end());
            }
        });
    }
    ~Monitor() {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        if (simple_)
            pa_simple_free(simple_);
    }
    bool ok() const { return simple_ != nullptr; }
    // The RMS of the last `seconds` heard after waiting `wait` seconds; -1
    // when less than that was heard.
    double rmsAfter(double wait, double seconds) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < wait * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::lock_guard lock(mutex_);
        const size_t want = size_t(seconds * 48000) * 2;
        if (samples_.size() < want)
            return -1;
        double sum = 0;
        for (size_t i = samples_.size() - want; i < samples_.size(); ++i)
            sum += double(samples_[i]) * double(samples_[i]);
        return std::sqrt(sum / double(want));
    }

private:
    pa_simple* simple_ = nullptr;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::vector<float> samples_;
};

TEST(PulseBackdrop, PlaysAMixAtItsLevelAndFadesToSilence) {
    if (qEnvironmentVariableIsEmpty("TALLYO_TEST_PULSE"))
        GTEST_SKIP() << "needs with-pulseaudio.sh";
    StoreEnvironment env;
    Store store(env.services());
    Backdrop backdrop;
    TempDir dir;
    backdrop.configure(Backdrop::Services{.clock = &env.clock,
                                          .audio = {.output = {}, .files = nullptr, .clock = nullptr,
                                                    .cacheDir = dir.file("cache")},
                                          .resourceFolder = dir.file("none"),
                                          .packsFolder = dir.file("packs"),
                                          .packServer = {},
                                          .lowPowerMode = {}});
    QStringList messages;
    ListNotices notices{messages};
    backdrop.setNotices(notices);
    backdrop.attach(&store);
    // A pure tone: 0.12 × gain, gain = level² × volume² = 0.25.
    store.updateSettings([](Preferences& p) {
        p.backdropMix = {{"focusBeats", 0.5}};
        p.backdropVolume = 1.0;
    });
    Monitor monitor;
    ASSERT_TRUE(monitor.ok());
    // An idle null output wakes its monitor only after its own long period.
    monitor.rmsAfter(2.5, 0);
    backdrop.play(0.2f);
    ASSERT_TRUE(backdrop.playing()) << messages.join(", ").toStdString();
    const double expected = 0.12 * 0.25 / std::sqrt(2.0);
    const double heard = monitor.rmsAfter(1.5, 0.5);
    EXPECT_NEAR(20 * std::log10(heard), 20 * std::log10(expected), 1.0) << heard;

    // Pausing with a 0.5 s fade: the last sound the monitor heard is
    // silence (an idle output sends the monitor nothing), and the engine stops.
    backdrop.pause(0.5f);
    const double after = monitor.rmsAfter(1.5, 0.2);
    EXPECT_GE(after, 0);
    EXPECT_LT(after, 1e-4);
    EXPECT_TRUE(widgettest::spinUntil([&] { return !backdrop.audio().running(); }, 3000));
}

} // namespace
