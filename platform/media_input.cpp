/*
 * Lets FFmpeg read media either from an open file or from a span of bytes in memory, through a
 * custom AVIOContext. The MediaSource is the callbacks' opaque pointer: read_source advances the
 * file or the memory position, and media_source_seek handles both cases plus FFmpeg's size query.
 * media_container_open builds the IO and format contexts and probes the streams, and
 * media_container_close releases them. The source must stay alive and in place for as long as the
 * contexts use it.
 */
#include "platform/media_input.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/files.h"
#include "platform/missing_assets.h"

namespace {

constexpr int k_io_buffer_bytes = 32 * 1024;

int read_source(void* opaque, uint8_t* buf, int size) {
    MediaSource& s = *static_cast<MediaSource*>(opaque);
    // A non-positive request is answered as the end of the stream.
    if (size <= 0) return AVERROR_EOF;
    size_t n = 0;
    if (s.file) {
        n = std::fread(buf, 1, size_t(size), s.file);
    } else if (s.position < s.size) {
        // Memory reads stop at the source size; a position at or past the end reads nothing and
        // reports EOF.
        n = size_t(std::min<int64_t>(size, s.size - s.position));
        std::memcpy(buf, s.memory.data() + s.position, n);
        s.position += int64_t(n);
    }
    return n == 0 ? AVERROR_EOF : int(n);
}

int64_t seek_source(void* opaque, int64_t offset, int whence) {
    return media_source_seek(*static_cast<MediaSource*>(opaque), offset, whence);
}

} // namespace

bool media_source_open_file(std::string_view path, MediaSource& source) {
    FILE* file = file_open(path, "rb");
    if (!file) {
        report_missing_asset(path);
        return false;
    }
    struct stat st;
    // Only regular files are accepted, so the fstat size is a real byte count to report for size
    // queries.
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return false;
    }
    source = {};
    source.file = file;
    source.size = int64_t(st.st_size);
    return true;
}

MediaSource media_source_memory(std::span<const uint8_t> bytes) {
    MediaSource s;
    // The span does not own the bytes; they must outlive every use of this source.
    s.memory = bytes;
    s.size = int64_t(bytes.size());
    return s;
}

void media_source_close(MediaSource& source) {
    if (source.file) std::fclose(source.file);
    source.file = nullptr;
}

int64_t media_source_seek(MediaSource& s, int64_t offset, int whence) {
    // The force flag is dropped and the seek is handled like any other.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return s.size;
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = s.file ? int64_t(ftello(s.file)) : s.position;
    else if (whence == SEEK_END)
        base = s.size;
    else if (whence != SEEK_SET)
        return -1;
    // Guards base + offset against signed overflow before adding.
    if (offset > INT64_MAX - base) return -1;
    const int64_t target = base + offset;
    if (target < 0) return -1;
    if (s.file) return fseeko(s.file, off_t(target), SEEK_SET) == 0 ? target : -1;
    // A memory seek may land past the end; reads from there return EOF.
    s.position = target;
    return target;
}

bool media_container_open(MediaSource& source, int64_t probe_bytes, AVIOContext*& io,
                          AVFormatContext*& format) {
    // A damaged file is the game's business, not something to print on the console.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    auto* buffer = static_cast<uint8_t*>(av_malloc(k_io_buffer_bytes));
    if (!buffer) return false;
    // The IO context is read-only (write flag 0) and hands this source to both callbacks.
    io = avio_alloc_context(buffer, k_io_buffer_bytes, 0, &source, read_source, nullptr,
                            seek_source);
    if (!io) {
        av_free(buffer);
        return false;
    }
    format = avformat_alloc_context();
    if (!format) return false;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A probe size of zero or less keeps FFmpeg's default.
    if (probe_bytes > 0) format->probesize = probe_bytes;
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return false;
    return avformat_find_stream_info(format, nullptr) >= 0;
}

void media_container_close(AVIOContext*& io, AVFormatContext*& format) {
    avformat_close_input(&format);
    // The buffer is freed through io->buffer, because FFmpeg may have replaced the one allocated
    // at open.
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
}
