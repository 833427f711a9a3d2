// wave: a sound file's header fields as the game reads them, and whether its sound loader takes
// the file.
#include <cstdio>

#include "audio/wave_sound.h"
#include "resources/asset_file.h"
#include "resources/byte_io.h"
#include "resources/wav.h"
#include "tools/tool/commands.h"
#include "tools/tool/resource_output.h"

namespace {

constexpr const char* k_usage =
    "wave FILE   the header fields the game reads (channels at 22, rate at 24, bits at 34, data\n"
    "            size at 40; samples from byte 44) and whether the sound loader accepts it";

// Same limit as the sound loader's read.
constexpr size_t k_sound_file_max = size_t{64} << 20;

// Why the loader refuses a file whose header it read (the rules of audio/wave_sound.h).
std::string refusal(const WavInfo& info, size_t sample_bytes) {
    // The checks run in order and return the first rule the header breaks, so a file breaking
    // several rules is reported by its channel count first.
    if (info.channels != 1 && info.channels != 2)
        return std::to_string(info.channels) + " channels; a sound has 1 or 2";
    if (info.sample_rate < 100 || info.sample_rate > 200000)
        return std::to_string(info.sample_rate) + " frames a second; a sound has 100..200,000";
    // Bytes per frame: 16-bit stereo gives 16 / 8 * 2 = 4, so 88,200 sample bytes hold 22,050
    // frames.
    const size_t frame = info.bits / 8u * info.channels;
    const uint64_t frames = sample_bytes / frame;
    if (frames == 0) return "no whole frame of samples";
    // The product is taken in 64 bits so a high rate times the second limit cannot wrap.
    if (frames > uint64_t{k_max_sound_seconds} * info.sample_rate)
        return "longer than " + std::to_string(k_max_sound_seconds) + " seconds";
    // Used when the header passes every rule checked here but the loader still refused.
    return "refused by the sound loader";
}

} // namespace

int run_wave_command(const std::vector<std::string>& args) {
    if (args.size() != 1 || wants_help(args)) return usage(k_usage);
    const std::string& path = args[0];
    std::vector<uint8_t> file;
    // Reads at most 64 MiB, and any read failure is reported as "not found".
    if (!read_asset(path, k_sound_file_max, file)) return fail(path + " not found");
    Json j = Json::object();
    j["size"] = static_cast<uint64_t>(file.size());
    WavInfo info;
    std::span<const uint8_t> samples;
    // On a parse failure the reason is guessed in order: too short, then no RIFF tag, and
    // otherwise the bits field is blamed.
    if (!read_wav(file, info, samples)) {
        std::string why;
        if (file.size() < k_wav_header_bytes)
            why = std::to_string(file.size()) + " bytes, shorter than the 44-byte header";
        else if (file[0] != 'R' || file[1] != 'I' || file[2] != 'F' || file[3] != 'F')
            why = "no \"RIFF\" at byte 0";
        else
            why = std::to_string(get_u16le(file.data() + 34)) +
                  " bits a sample (at byte 34); the game reads 8 or 16";
        // The JSON is printed even on refusal, so the output always carries "accepted".
        j["accepted"] = false;
        j["reason"] = why;
        print_json(j);
        return fail(path + " is refused: " + why);
    }
    j["channels"] = static_cast<unsigned>(info.channels);
    j["sample_rate"] = info.sample_rate;
    j["bits"] = static_cast<unsigned>(info.bits);
    j["data_size"] = info.data_size;
    j["sample_bytes"] = static_cast<uint64_t>(samples.size());
    const unsigned frame = info.bits / 8u * info.channels;
    // Skipped when frame or rate is zero, which would divide by zero. For example, 16-bit mono at
    // 44,100 Hz with 88,200 bytes gives 44,100 frames and 1.0 seconds.
    if (frame > 0 && info.sample_rate > 0) {
        j["frames"] = static_cast<uint64_t>(samples.size() / frame);
        j["seconds"] = static_cast<double>(samples.size() / frame) / info.sample_rate;
    }
    // This mismatch only warns on stderr and stays out of the JSON.
    if (info.data_size > samples.size())
        std::fprintf(stderr,
                     "vantor-tool: %s: the header announces %u bytes of samples, the file holds "
                     "%zu; the game plays what it holds\n",
                     path.c_str(), info.data_size, samples.size());
    std::vector<int16_t> stereo;
    // Acceptance comes from the real loader, not from the refusal checks.
    const bool accepted = decode_wave_sound(file, stereo);
    j["accepted"] = accepted;
    if (!accepted) j["reason"] = refusal(info, samples.size());
    print_json(j);
    // Exit status is 0 only when the loader accepted the file.
    return accepted ? 0 : fail(path + " is refused: " + refusal(info, samples.size()));
}
