// Makes the built-in recorded layers of Backdrop at build time: short mono
// WAV files synthesised here from noise, filters and simple events, so the
// program ships sounds of its own. Usage: MakeSounds OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every conversion between seconds and sample indices goes through this rate, and writeWav puts
// the same value in the header, so changing it keeps durations and pitches.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A xorshift generator: the same seed gives the same sequence, so repeated builds synthesise the
// same noise. The state must never be zero, since shifts and xors would keep it there; `seed | 1u`
// ensures that, at the price that seeds 12 and 13 give one sequence.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed | 1u) {}
    double white() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Read as signed, the state spans -2^31 to 2^31 - 1, so the result lies in [-1, 1).
        return double(int32_t(s)) / 2147483648.0;
    }
    // In [0, 1): 1 is never reached, so `uniform() * size` truncates to a valid index.
    double uniform() { return (white() + 1) / 2; }
};

// Each step moves `y` by the fraction `a` of its distance to the input. A higher cutoff gives a
// larger fraction: at 3000 Hz `a` is about 0.57, so `y` follows quickly. The state carries over,
// so use one instance per stream and feed it in sample order.
struct LowPass {
    double y = 0, a;
    LowPass(double hz) : a(1 - std::exp(-2 * kPi * hz / kRate)) {}
    double step(double x) { return y += a * (x - y); }
};

struct BandPass {
    // A resonant two-pole band-pass.
    double b0, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double hz, double q) {
        const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        // Dividing by a0 gives the current output a coefficient of 1, which lets step() do without
        // a division.
        b0 = alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    // The previous input has a zero coefficient and so is absent; a constant input cancels out, as
    // b0 * x - b0 * x2 is then 0.
    double step(double x) {
        const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
        // The older values must shift first; otherwise both history slots would hold the newest
        // sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

using Sound = std::vector<double>;

// A fraction of a sample is dropped: 0.35 s is 7717.5 samples and yields 7717.
Sound silence(double seconds) {
    return Sound(size_t(seconds * kRate), 0.0);
}

// A decaying burst added at `at`.
void burst(Sound& s, size_t at, double seconds, double level, const std::function<double(double, double)>& shape) {
    // `shape` receives the time since the burst began and the burst's full length, both in
    // seconds. Samples are added, so overlapping bursts mix, and a burst that runs past the end of
    // the sound is cut there.
    const size_t n = size_t(seconds * kRate);
    for (size_t i = 0; i < n && at + i < s.size(); ++i) {
        const double t = double(i) / kRate;
        s[at + i] += level * shape(t, seconds);
    }
}

Sound rain() {
    Sound s = silence(10);
    Noise n(11);
    LowPass body(3000), hiss(9000);
    for (double& x : s)
        x = 0.35 * body.step(n.white()) + 0.15 * (hiss.step(n.white()) - body.y * 0.2);
    // Drops have their own generator, so changing their number leaves the noise bed as it is.
    Noise drops(12);
    for (int i = 0; i < 900; ++i) {
        const size_t at = size_t(drops.uniform() * double(s.size()));
        const double pitch = 1500 + 3000 * drops.uniform();
        // After 0.02 s the decay is down to exp(-5), under 1 %, so the cut at the burst's end is
        // hardly audible.
        burst(s, at, 0.02, 0.15 * drops.uniform(),
              [pitch](double t, double) { return std::sin(2 * kPi * pitch * t) * std::exp(-t * 250); });
    }
    return s;
}

Sound wind() {
    Sound s = silence(12);
    Noise n(21);
    LowPass a(400), b(900);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // Runs between 0.1 and 1. The six-second sine is zero at 0 s and 12 s, so the gust is 0.55
        // at both ends and its level matches when the clip repeats.
        const double gust = 0.55 + 0.45 * std::sin(2 * kPi * t / 6) * std::sin(2 * kPi * t / 2.3 + 1);
        s[i] = gust * (0.9 * a.step(n.white()) + 0.4 * b.step(n.white()));
    }
    return s;
}

Sound waves() {
    Sound s = silence(16);
    Noise n(31);
    LowPass a(700), b(2500);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // One wave every eight seconds: a swell and a long wash.
        const double phase = std::fmod(t, 8) / 8;
        // The exponent 0.6 moves the crest forward: phase^0.6 reaches 0.5 at phase 0.315, so a
        // wave rises for about 2.5 s and ebbs for 5.5 s. The swell is zero at each wave's start
        // and end, and 16 s holds two whole waves.
        const double swell = std::pow(std::sin(kPi * std::pow(phase, 0.6)), 2);
        s[i] = swell * (0.7 * a.step(n.white()) + 0.25 * b.step(n.white()));
    }
    return s;
}

Sound fire() {
    Sound s = silence(10);
    Noise n(41);
    LowPass rumble(200);
    for (double& x : s)
        x = 0.8 * rumble.step(n.white());
    Noise pops(42);
    for (int i = 0; i < 260; ++i) {
        const size_t at = size_t(pops.uniform() * double(s.size()));
        // The cube makes most pops quiet and few loud: a draw of 0.5 gives 0.1 + 0.5 * 0.125 =
        // 0.1625, while the ceiling is 0.6.
        const double level = 0.1 + 0.5 * std::pow(pops.uniform(), 3);
        // Captured by reference because each sample advances the generator; that is valid since
        // burst() finishes before `grain` goes out of scope.
        Noise grain(uint32_t(i) * 7 + 3);
        burst(s, at, 0.012, level, [&grain](double t, double) { return grain.white() * std::exp(-t * 500); });
    }
    return s;
}

Sound cafe() {
    Sound s = silence(12);
    Noise n(51);
    // Murmur: band-passed noise in the voice range with slow syllable swells.
    BandPass v1(350, 2), v2(900, 2), v3(1800, 3);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // Stays between 0.2 and 1, so the murmur dips but never stops.
        const double talk = 0.6 + 0.4 * std::sin(2 * kPi * 3.1 * t) * std::sin(2 * kPi * 0.7 * t + 2);
        s[i] = talk * (0.9 * v1.step(n.white()) + 0.6 * v2.step(n.white()) + 0.25 * v3.step(n.white()));
    }
    Noise clinks(52);
    for (int i = 0; i < 10; ++i) {
        const size_t at = size_t(clinks.uniform() * double(s.size()));
        const double pitch = 2500 + 2500 * clinks.uniform();
        // The second partial at 2.7 times the pitch is not a harmonic, which gives the ring its
        // metallic colour.
        burst(s, at, 0.4, 0.12, [pitch](double t, double) {
            return (std::sin(2 * kPi * pitch * t) + 0.5 * std::sin(2 * kPi * pitch * 2.7 * t)) * std::exp(-t * 14);
        });
    }
    return s;
}

Sound train() {
    Sound s = silence(12);
    Noise n(61);
    LowPass rumble(150), rattle(1200);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.9 * rumble.step(n.white()) + 0.08 * rattle.step(n.white());
    // Wheels over rail joints: two clacks, then two more, every second.
    for (double t = 0.1; t < 12; t += 1.0)
        for (const double d : {0.0, 0.12, 0.5, 0.62}) {
            // The seed comes from the clack's time, so it repeats from run to run: t = 0.1 and d =
            // 0.5 give 15.
            Noise g(uint32_t(t * 100 + d * 10));
            burst(s, size_t((t + d) * kRate), 0.06, 0.35,
                  [&g](double u, double) { return (0.6 * g.white() + std::sin(2 * kPi * 180 * u)) * std::exp(-u * 60); });
        }
    return s;
}

Sound clock() {
    Sound s = silence(8);
    for (int i = 0; i < 8; ++i) {
        // Even ticks are the higher ones. Eight ticks end on a low one, so the alternation
        // continues when the clip repeats.
        const double pitch = i % 2 ? 2600 : 3100;
        Noise g(uint32_t(i) + 71);
        burst(s, size_t(i * kRate), 0.03, 0.5, [pitch, &g](double t, double) {
            return (std::sin(2 * kPi * pitch * t) + 0.3 * g.white()) * std::exp(-t * 180);
        });
    }
    return s;
}

Sound keyboard() {
    Sound s = silence(14);
    Noise r(81);
    double t = 0.3;
    // Bursts of typing parted by pauses, so the recording has quiet dips.
    while (t < 13.5) {
        // Between 6 and 25 keys.
        const int keys = 6 + int(r.uniform() * 20);
        // The time is tested here as well as outside, since a burst can reach the end midway. The
        // last key starts before 13.5 s and so fits in the 14 s whole.
        for (int k = 0; k < keys && t < 13.5; ++k) {
            Noise g(uint32_t(t * 1000));
            const double pitch = 1800 + 1500 * r.uniform();
            burst(s, size_t(t * kRate), 0.04, 0.25 + 0.2 * r.uniform(), [pitch, &g](double u, double) {
                return (0.7 * g.white() + 0.5 * std::sin(2 * kPi * pitch * u)) * std::exp(-u * 120);
            });
            t += 0.08 + 0.12 * r.uniform();
        }
        // Comes on top of the last key's own gap, so a pause lasts 0.68 to 1.6 s.
        t += 0.6 + 0.8 * r.uniform();
    }
    Noise room(82);
    LowPass lp(300);
    // Added rather than assigned, because the keys are already in the buffer.
    for (double& x : s)
        x += 0.004 * lp.step(room.white());
    return s;
}

Sound thunder() {
    // One clap and its long rumble.
    Sound s = silence(7);
    Noise n(91);
    LowPass a(120), b(60), crack(2500);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // Rises from 0 to 1 in 50 ms, then decays to about 0.004 at 7 s; the second factor makes
        // it roll between 0.4 and 1.
        const double env = (t < 0.05 ? t / 0.05 : std::exp(-(t - 0.05) * 0.8)) *
                           (0.7 + 0.3 * std::sin(2 * kPi * 0.9 * t) * std::sin(2 * kPi * 2.3 * t));
        // Kept outside `env`, so the crack is at full strength while the rumble is still rising.
        // At 0.4 s it has faded below 1 % and is dropped.
        const double clap = t < 0.4 ? crack.step(n.white()) * std::exp(-t * 12) : 0;
        s[i] = env * (1.4 * a.step(n.white()) + 1.2 * b.step(n.white())) + 0.5 * clap;
    }
    return s;
}

Sound crickets() {
    // One chirp: three quick pulses of a 4.5 kHz tone.
    Sound s = silence(0.35);
    // Pulses start at 0.02, 0.08 and 0.14 s, each 0.04 s long. The half-sine envelope is zero at
    // both ends of a pulse, which avoids clicks.
    for (int p = 0; p < 3; ++p)
        burst(s, size_t((0.02 + p * 0.06) * kRate), 0.04, 0.5, [](double t, double len) {
            return std::sin(2 * kPi * 4500 * t) * std::sin(kPi * t / len);
        });
    return s;
}

// Scales the loudest sample to 0.7 of full range, so the levels in the functions above matter only
// relative to each other within one sound.
bool writeWav(const std::string& path, Sound s) {
    double peak = 0;
    for (const double x : s)
        peak = std::max(peak, std::abs(x));
    // An empty or silent sound gets scale 0 instead of a division by zero.
    const double scale = peak > 0 ? 0.7 / peak : 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Values go out in the host's byte order; WAV fields are little-endian, so the tool relies on
    // a little-endian host.
    auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = uint32_t(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk and 8 for the data
    // chunk's header, plus the samples.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    // Format 1 is uncompressed PCM; the next field is the channel count.
    u16(1);
    u16(1);
    u32(kRate);
    // Bytes per second, then bytes per sample frame and bits per sample; these must agree with the
    // 16-bit mono samples written below.
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (const double x : s) {
        const int16_t v = int16_t(std::lround(std::clamp(x * scale, -1.0, 1.0) * 32767));
        u16(uint16_t(v));
    }
    // Closing flushes what is still buffered, so a failure at that point is reported too.
    return std::fclose(f) == 0;
}

} // namespace

// Returns 2 for wrong usage and 1 at the first file that can't be written, leaving the earlier
// files in place. The folder must already exist, as nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::pair<const char*, Sound (*)()> sounds[] = {
        {"rain", rain},   {"wind", wind},         {"waves", waves},     {"fire", fire},
        {"cafe", cafe},   {"train", train},       {"clock", clock},     {"keyboard", keyboard},
        {"thunder", thunder}, {"crickets", crickets},
    };
    for (const auto& [name, make] : sounds)
        if (!writeWav(dir + "/" + name + ".wav", make())) {
            std::fprintf(stderr, "MakeSounds: cannot write %s\n", name);
            return 1;
        }
    return 0;
}
