/*
 * Synthesises the demo's sounds from scratch as mono buffers of doubles at k_sound_rate and
 * encodes each one as a 16-bit wave file. Small building blocks make the raw material (silence,
 * seeded noise, gliding tones). One-pole and two-pole filters and an attack-decay envelope shape
 * that material, mix_in layers pieces at time offsets, and normalise sets each result's peak. The
 * named recipes (footstep, chime, fire_loop and the rest) combine these blocks, and the ambient
 * ones end in make_loop so they repeat without a seam. make_sounds calls each recipe with fixed
 * seeds and adds the encoded file to the output under its game path.
 */
#include "tools/demo/sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "resources/wav.h"
#include "tools/demo/random.h"
#include "tools/demo/vec.h"

namespace {

using Buffer = std::vector<double>;
// Kept as a double so expressions like i / k_rate divide in floating point rather than in
// integers.
constexpr double k_rate = k_sound_rate;

// The sample count is truncated, so a length is rounded down to a whole sample.
Buffer silence(double seconds) {
    return Buffer(static_cast<size_t>(seconds * k_rate), 0.0);
}

// Simple filters over a buffer.
void low_pass(Buffer& b, double cutoff) {
    // One-pole low-pass: each output moves a fraction a of the way toward the input. A higher
    // cutoff gives an a nearer 1 and less smoothing. The state starts at 0, so the buffer's first
    // samples ramp up from silence.
    const double a = 1 - std::exp(-2 * k_pi * cutoff / k_rate);
    double y = 0;
    for (double& x : b) x = y += a * (x - y);
}
void high_pass(Buffer& b, double cutoff) {
    // One-pole high-pass: the output follows changes in the input and otherwise decays by a per
    // sample, so steady offsets and slow swells fade out. A lower cutoff gives an a nearer 1 and
    // keeps more of the low end.
    const double a = std::exp(-2 * k_pi * cutoff / k_rate);
    double prev_x = 0, y = 0;
    for (double& x : b) {
        y = a * (y + x - prev_x);
        prev_x = x;
        x = y;
    }
}
// Resonant band pass (two-pole).
void band_pass(Buffer& b, double centre, double q) {
    // w is the centre frequency in radians per sample, and alpha sets the width from q, so a
    // higher q gives a narrower band. The numerator b0·x − b0·x2 puts zeros at DC and at half the
    // rate, and the centre frequency passes at unit gain.
    const double w = 2 * k_pi * centre / k_rate, alpha = std::sin(w) / (2 * q);
    const double b0 = alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& x : b) {
        const double y = (b0 * x - b0 * x2 - a1 * y1 - a2 * y2) / a0;
        // The histories shift only after y is computed, and x2 takes the old x1 before x1 is
        // overwritten.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        x = y;
    }
}

void normalise(Buffer& b, double peak) {
    // Starting at a tiny value instead of 0 keeps an all-zero buffer at zero rather than dividing
    // by zero. Example: a peak of 0.25 and a target of 0.5 doubles every sample.
    double m = 1e-9;
    for (double x : b) m = std::max(m, std::fabs(x));
    for (double& x : b) x *= peak / m;
}

void mix_in(Buffer& into, const Buffer& b, double at_seconds, double gain = 1) {
    // The start offset is truncated to a whole sample. The target grows with zeros when the added
    // piece runs past its end, so an empty buffer can be built up from nothing.
    const size_t start = static_cast<size_t>(at_seconds * k_rate);
    if (into.size() < start + b.size()) into.resize(start + b.size(), 0.0);
    for (size_t i = 0; i < b.size(); ++i) into[start + i] += b[i] * gain;
}

Buffer noise(double seconds, uint64_t seed) {
    SeqRandom r(seed);
    Buffer b = silence(seconds);
    // Each uniform draw u becomes 2u − 1, centring the noise on zero.
    for (double& x : b) x = r.uniform() * 2 - 1;
    return b;
}

// Shape with an attack and an exponential decay.
void envelope(Buffer& b, double attack, double decay) {
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = i / k_rate;
        // The gain ramps linearly up to 1 over the attack, then decays exponentially from the end
        // of the attack. Example: with attack 0.01 and decay 0.05, the gain is 0.5 at t = 0.005
        // and about 0.37 at t = 0.06. The attack is floored at 1e-4 so a zero attack does not
        // divide by zero.
        b[i] *= std::min(1.0, t / std::max(attack, 1e-4)) *
                std::exp(-std::max(0.0, t - attack) / decay);
    }
}

// A sine (or richer) tone with a pitch that glides from f0 to f1.
Buffer tone(double seconds, double f0, double f1, double attack, double decay,
            double harmonics = 0) {
    Buffer b = silence(seconds);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        // t is the fraction of the buffer elapsed (0 to 1), so the glide spans the whole tone
        // whatever its length. The phase is accumulated per sample, not computed as f·t, so a
        // gliding pitch stays continuous.
        const double t = i / (seconds * k_rate);
        phase += 2 * k_pi * (f0 + (f1 - f0) * t) / k_rate;
        // With harmonics h, the second harmonic is added at h/2 and the third at h/4.
        b[i] = std::sin(phase) + harmonics * 0.5 * std::sin(2 * phase) +
               harmonics * 0.25 * std::sin(3 * phase);
    }
    // The envelope is applied after the waveform, so a tone longer than its decay fades toward
    // silence before it ends.
    envelope(b, attack, decay);
    return b;
}

// A footstep: a dull thump and a burst of the floor's own texture.
Buffer footstep(double thump_hz, double texture_hz, double texture_q, double grit, uint64_t seed) {
    // The thump drops from 1.4× to 1× its pitch over 0.25 s and dies away with a 35 ms decay.
    // Example: 110 Hz glides from 154 Hz.
    Buffer b = tone(0.25, thump_hz * 1.4, thump_hz, 0.002, 0.035);
    Buffer n = noise(0.25, seed);
    band_pass(n, texture_hz, texture_q);
    envelope(n, 0.003, 0.05);
    // The texture is mixed at 2.5× over the thump. Only the relative weights matter, because the
    // result is normalised at the end.
    mix_in(b, n, 0, 2.5);
    if (grit > 0) {
        // Little crunches after the contact (gravel, dry leaves).
        SeqRandom r(seed + 1);
        for (int k = 0; k < 6; ++k) {
            Buffer c = noise(0.02, seed + 10 + static_cast<uint64_t>(k));
            high_pass(c, 2500);
            envelope(c, 0.001, 0.004);
            // Crunches land 10 to 100 ms after contact, at grit × 0.5 to 1. Each lasts 20 ms, so
            // all of them end inside the 0.25 s buffer.
            mix_in(b, c, 0.01 + r.uniform() * 0.09, grit * r.range(0.5, 1));
        }
    }
    // Applied after mixing, this removes the DC offset and deep rumble of the whole step before
    // its peak is set.
    high_pass(b, 60);
    normalise(b, 0.7);
    return b;
}

// A seamless loop: the end cross-fades into the start.
Buffer make_loop(Buffer b, double fade_seconds) {
    const size_t f = static_cast<size_t>(fade_seconds * k_rate);
    // A buffer too short for two fades is returned unchanged and does not loop seamlessly.
    if (b.size() <= 2 * f) return b;
    // The last f samples are dropped here and reused as the fade-out laid over the start.
    Buffer out(b.begin(), b.end() - static_cast<long>(f));
    for (size_t i = 0; i < f; ++i) {
        const double t = static_cast<double>(i) / f;
        // At i = 0, out[0] is exactly the sample that came after out's last sample, so the wrap
        // continues the waveform. By i = f the blend is back to the original start. Example: 6 s
        // with a 0.6 s fade yields 5.4 s.
        out[i] = out[i] * t + b[b.size() - f + i] * (1 - t);
    }
    return out;
}

// Example: view.wav puts 880 Hz at 0 s and 1320 Hz at 0.06 s, each 0.32 s long, for 0.38 s in
// total.
Buffer chime(const std::vector<double>& notes, double spacing, double decay) {
    Buffer b;
    for (size_t i = 0; i < notes.size(); ++i)
        mix_in(b, tone(decay * 4, notes[i], notes[i], 0.004, decay, 0.4), spacing * i, 0.6);
    normalise(b, 0.6);
    return b;
}

Buffer click(double hz, double decay, uint64_t seed) {
    Buffer b = noise(0.08, seed);
    band_pass(b, hz, 4);
    envelope(b, 0.0005, decay);
    // A tone near half the band's frequency, gliding slightly down, gives the click some body
    // under the noise.
    mix_in(b, tone(0.08, hz * 0.5, hz * 0.45, 0.0005, decay), 0, 0.3);
    normalise(b, 0.6);
    return b;
}

Buffer whoosh(double seconds, double from_hz, double to_hz, uint64_t seed) {
    Buffer b = noise(seconds, seed);
    // A band sweeping across, built from short band-passed slices.
    Buffer out(b.size(), 0.0);
    // Each 512-sample output slice uses its own filter centre, which steps the sweep slice by
    // slice.
    const size_t slice = 512;
    for (size_t s = 0; s < b.size(); s += slice) {
        // The centre is set by where the slice starts, so it moves linearly from from_hz to to_hz.
        const double t = static_cast<double>(s) / b.size();
        // The filtered window is two slices long (1024 samples) and is cut short at the buffer's
        // end.
        Buffer part(b.begin() + static_cast<long>(s),
                    b.begin() + static_cast<long>(std::min(b.size(), s + slice * 2)));
        // Each window starts the filter from zero state.
        band_pass(part, from_hz + (to_hz - from_hz) * t, 2);
        for (size_t i = 0; i < slice && s + i < out.size(); ++i)
            out[s + i] = part[std::min(i + slice / 2, part.size() - 1)];
    }
    // A half-sine over the whole length fades the sweep in and out.
    for (size_t i = 0; i < out.size(); ++i) out[i] *= std::sin(k_pi * i / out.size());
    normalise(out, 0.5);
    return out;
}

// A bird's call: a few quick chirps gliding down.
Buffer bird(uint64_t seed) {
    SeqRandom r(seed);
    Buffer b;
    double at = 0;
    for (int k = 0; k < 5; ++k) {
        const double f = r.range(2600, 3400);
        Buffer c = tone(0.09, f * 1.3, f * 0.85, 0.005, 0.03);
        mix_in(b, c, at, 0.5);
        // Each chirp lasts 90 ms and the next starts 90 to 140 ms later, so chirps never overlap.
        at += r.range(0.09, 0.14);
    }
    // The closing rising note starts 50 ms after the point where a sixth chirp would have begun.
    mix_in(b, tone(0.35, 2200, 3100, 0.02, 0.12), at + 0.05, 0.5);
    normalise(b, 0.55);
    return b;
}

// A grunt or snort of the boar: a low buzz, or a burst of breath through the nose.
Buffer grunt(double hz, double seconds, uint64_t seed) {
    Buffer b = silence(seconds);
    SeqRandom r(seed);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = i / k_rate;
        phase +=
            2 * k_pi * hz * (1 + 0.15 * std::sin(t * 17) + 0.05 * (r.uniform() - 0.5)) / k_rate;
        // The accumulated phase in cycles, taken modulo 1, is a 0-to-1 ramp, mapped here to −1 to
        // 1.
        b[i] = std::fmod(phase / (2 * k_pi), 1.0) * 2 - 1; // rough saw
    }
    // A wide band at the third harmonic keeps the saw's buzz and drops its lowest and highest
    // parts.
    band_pass(b, hz * 3, 1.2);
    // A half-sine swell: the grunt rises from silence and falls back to it.
    for (size_t i = 0; i < b.size(); ++i) b[i] *= std::sin(k_pi * i / b.size());
    normalise(b, 0.7);
    return b;
}

Buffer snort(uint64_t seed) {
    Buffer b = noise(0.3, seed);
    band_pass(b, 900, 1.5);
    envelope(b, 0.01, 0.07);
    normalise(b, 0.6);
    return b;
}

Buffer fire_loop(double seconds, uint64_t seed) {
    Buffer b = noise(seconds, seed);
    low_pass(b, 500);
    // The low-passed bed is set to 0.25 before the crackles go on top, and the final normalise
    // sets the overall peak.
    normalise(b, 0.25);
    SeqRandom r(seed + 1);
    // 25 crackles per second of length. Example: 4 s gives 100.
    for (int k = 0; k < static_cast<int>(seconds * 25); ++k) {
        Buffer c = noise(0.015, seed + 100 + static_cast<uint64_t>(k));
        high_pass(c, 1500);
        envelope(c, 0.0005, 0.003);
        // Start times stay before seconds − 0.02, so each 15 ms crackle fits inside the buffer and
        // does not lengthen it.
        mix_in(b, c, r.uniform() * (seconds - 0.02), r.range(0.2, 0.8));
    }
    normalise(b, 0.6);
    return make_loop(b, 0.3);
}

Buffer wind_leaves(double seconds, uint64_t seed) {
    Buffer b = noise(seconds, seed);
    // A wide band (q 0.6) around 1800 Hz gives the hiss of wind through leaves.
    band_pass(b, 1800, 0.6);
    // Slow gusts.
    SeqRandom r(seed + 3);
    // Random phases keep loops with different seeds from gusting in step.
    const double p1 = r.range(0, 6), p2 = r.range(0, 6);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = i / k_rate;
        // The gust gain moves between 0.10 and 1.00, so the wind never goes fully silent.
        b[i] *= 0.55 + 0.3 * std::sin(t * 0.9 + p1) + 0.15 * std::sin(t * 2.3 + p2);
    }
    normalise(b, 0.4);
    return make_loop(b, 0.6);
}

Buffer water_loop(double seconds, uint64_t seed) {
    Buffer b = noise(seconds, seed);
    low_pass(b, 900);
    SeqRandom r(seed + 2);
    // 12 blips per second. Each lasts 60 ms and starts before seconds − 0.1, so each one fits
    // inside the loop.
    for (int k = 0; k < static_cast<int>(seconds * 12); ++k) {
        const double f = r.range(500, 1400);
        mix_in(b, tone(0.06, f, f * 1.6, 0.003, 0.015), r.uniform() * (seconds - 0.1),
               r.range(0.1, 0.35));
    }
    normalise(b, 0.45);
    return make_loop(b, 0.4);
}

Buffer door_creak(uint64_t seed) {
    Buffer b = silence(1.1);
    SeqRandom r(seed);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = i / k_rate;
        // The creak's pitch wanders between 30 and 290 Hz.
        const double f = 160 + 90 * std::sin(t * 3.1) + 40 * std::sin(t * 11);
        phase += 2 * k_pi * f / k_rate;
        // Stick-slip: a pulse train.
        b[i] = std::pow(std::max(0.0, std::sin(phase)), 12) - 0.1 + 0.05 * (r.uniform() - 0.5);
    }
    band_pass(b, 700, 1.0);
    // The creak swells in and out over its 1.1 s. The thud added at 1.0 s runs past the end, so
    // mix_in lengthens the buffer to 1.3 s.
    for (size_t i = 0; i < b.size(); ++i) b[i] *= std::sin(k_pi * i / b.size());
    Buffer thud = tone(0.3, 90, 60, 0.002, 0.06);
    mix_in(b, thud, 1.0, 2);
    normalise(b, 0.6);
    return b;
}

Buffer shimmer(uint64_t seed) {
    SeqRandom r(seed);
    Buffer b;
    for (int k = 0; k < 14; ++k) {
        const double f = r.range(1200, 3200);
        // 14 tones start 50 ms apart, each 0.5 s long and rising 2%, for about 1.15 s in total.
        mix_in(b, tone(0.5, f, f * 1.02, 0.01, 0.12, 0.2), k * 0.05, 0.3);
    }
    normalise(b, 0.5);
    return b;
}

} // namespace

// Converts samples to signed 16-bit little-endian PCM. Values are clamped to ±1, scaled by 32767
// and rounded, so −0.5 becomes −16384 and is stored as the bytes 00 C0.
std::vector<uint8_t> wave_file(const std::vector<double>& samples) {
    std::vector<uint8_t> pcm;
    pcm.reserve(samples.size() * 2);
    for (double x : samples) {
        const long v = std::lround(std::clamp(x, -1.0, 1.0) * 32767);
        pcm.push_back(static_cast<uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    // The header has to match the buffers: one channel at k_sound_rate and 16 bits per sample.
    WavInfo info;
    info.channels = 1;
    info.sample_rate = k_sound_rate;
    info.bits = 16;
    return encode_wav(info, pcm);
}

// Each recipe's result is encoded and added under its game path. Interface, footstep and ambient
// sounds are all produced in one pass.
void make_sounds(DemoOutput& out) {
    auto add = [&](const std::string& path, const Buffer& b) { out.add(path, wave_file(b)); };
    // Interface sounds.
    add("sound/global/view.wav", chime({880, 1320}, 0.06, 0.08));
    add("sound/global/tool.wav", chime({784, 988, 1175, 1568}, 0.07, 0.15));
    add("sound/global/view1.wav", click(1800, 0.012, 11));
    add("sound/global/view2.wav", click(3200, 0.02, 12));
    add("sound/global/view3.wav", whoosh(0.35, 400, 1600, 13));
    add("sound/global/view4.wav", chime({660, 550}, 0.08, 0.05));
    add("sound/global/toolbar.wav", whoosh(0.4, 1400, 300, 14));
    add("sound/global/up.wav", tone(0.12, 600, 900, 0.003, 0.03));
    add("sound/global/down.wav", tone(0.12, 900, 600, 0.003, 0.03));
    add("sound/global/click.wav", click(1200, 0.02, 15));
    // An immediately invoked lambda builds a one-off dull thud: a falling 140-to-80 Hz tone with
    // low-passed noise over it.
    add("sound/global/dtool.wav", [] {
        Buffer b = tone(0.3, 140, 80, 0.002, 0.05);
        Buffer n = noise(0.3, 16);
        low_pass(n, 600);
        envelope(n, 0.002, 0.04);
        mix_in(b, n, 0, 1.5);
        normalise(b, 0.6);
        return b;
    }());

    // Footsteps: two of each floor, a little different.
    add("sound/step/paspave1.wav", footstep(110, 2400, 3, 0.3, 21)); // stone paving
    add("sound/step/paspave2.wav", footstep(120, 2700, 3, 0.3, 22));
    add("sound/scn004/step1.wav", footstep(80, 1200, 0.8, 0.8, 31)); // grass and leaves
    add("sound/scn004/step2.wav", footstep(85, 1400, 0.8, 0.8, 32));
    add("sound/scn003/step1.wav", footstep(95, 900, 1.0, 1.0, 33)); // trodden earth and chips
    add("sound/scn003/step2.wav", footstep(100, 1000, 1.0, 1.0, 34));
    add("sound/scn005/step1.wav", footstep(75, 2000, 0.7, 1.3, 35)); // gravel by the water
    add("sound/scn005/step2.wav", footstep(78, 2200, 0.7, 1.3, 36));
    add("sound/scn006/step1.wav", footstep(115, 2600, 4, 0.2, 37)); // flagstones
    add("sound/scn006/step2.wav", footstep(125, 2900, 4, 0.2, 38));

    // Tovi's room: wooden boards, the way out's heavier door, the bottle set down on the table.
    add("sound/scn001/step1.wav", footstep(105, 1700, 2.0, 0.5, 71));
    add("sound/scn001/step2.wav", footstep(112, 1900, 2.0, 0.5, 72));
    add("sound/scn001/door.wav", door_creak(73));
    add("sound/scn001/bot.wav", click(2400, 0.05, 74));

    // The hero-choice hall.
    add("sound/door5_05.wav", door_creak(41));
    add("sound/feu1.wav", fire_loop(4.0, 42));
    add("sound/s17-03.wav", shimmer(43));

    // The clearing: leaves in the wind, a bird, the boar.
    add("sound/scn004/leaves.wav", wind_leaves(6.0, 51));
    add("sound/scn004/bird.wav", bird(52));
    add("sound/scn004/boar1.wav", footstep(70, 700, 1.2, 0.6, 53));
    add("sound/scn004/boar2.wav", footstep(72, 760, 1.2, 0.6, 54));
    add("sound/scn004/boar3.wav", grunt(95, 0.45, 55));
    add("sound/scn004/boar4.wav", grunt(80, 0.6, 56));
    add("sound/scn004/boar5.wav", snort(57));
    add("sound/scn004/boar6.wav", snort(58));
    // The other places' ambient loops.
    add("sound/scn003/wind.wav", wind_leaves(5.0, 61));
    add("sound/scn005/brook.wav", water_loop(5.0, 62));
    add("sound/scn006/fire.wav", fire_loop(3.0, 63));
    add("sound/scn012/wind.wav", wind_leaves(5.5, 64));
    // The hermit's tame boar grunting by the hearth.
    add("sound/scn019/boar.wav", grunt(70, 0.5, 71));

    // Brask's camp: steps on moss and needles, the campfire's crackle, the hatchet pulled from
    // the block, the gate of branches swinging open.
    add("sound/scn031/step1.wav", footstep(76, 1100, 0.7, 0.7, 3101));
    add("sound/scn031/step2.wav", footstep(82, 1300, 0.7, 0.7, 3102));
    add("sound/scn031/fire.wav", fire_loop(4.0, 3103));
    add("sound/scn031/hatchet.wav", click(1500, 0.08, 3104));
    add("sound/scn031/gate.wav", door_creak(3105));

    // The old road (24) and its end (84): a dirt road, the evening wind over open fields.
    add("sound/scn024/step1.wav", footstep(90, 1100, 0.9, 0.9, 81));
    add("sound/scn024/step2.wav", footstep(94, 1250, 0.9, 0.9, 82));
    add("sound/scn024/wind.wav", wind_leaves(6.5, 83));
    add("sound/scn084/wind.wav", wind_leaves(7.0, 84));
}
