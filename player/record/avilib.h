#pragma once
// AVI (RIFF) files whose chunks are followed by the frame's 40-byte head (48
// bytes for audio): ordinary players use the index, this library reads the
// chunks in order and gets every frame back with its head.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "KvFrameHead.h"

extern "C" {
extern long AVI_errno;
}

struct avi_video_entry {
    uint64_t pos;
    uint64_t len;
    bool key;
    uint64_t ref_pos;
    int ref_index;
    bool reference_only;
};

struct avi_audio_entry {
    uint64_t pos;
    uint64_t len;
    uint64_t tot; // audio bytes before this chunk
};

struct avi_file {
    int fd = -1;
    long mode = 0; // 0 writing, 1 reading, 2 repairing
    uint64_t first_time = 0;
    uint64_t last_time = 0;
    bool have_first = false;
    int width = 0;
    int height = 0;
    long bitcount = 0;
    double fps = 0;
    char compressor[5] = {};
    long video_strn = 0;
    long video_frames = 0;
    // Writing: zero-length video chunks standing for the pictures of a hole
    // in the stream, so that players keep the time after it.
    long empty_frames = 0;
    char video_tag[5] = {};
    long video_pos = 0;
    int a_fmt = 0;
    int a_chans = 0;
    long a_rate = 0;
    int a_bits = 0;
    int a_block = 0;
    int a_byterate_bits = 0;
    long audio_strn = 99;
    long audio_bytes = 0;
    long audio_chunks = 0;
    char audio_tag[5] = {};
    long audio_posc = 0; // indexed audio reader: chunk
    long audio_posb = 0; // and byte within it
    long pos = 0; // write position
    long movi_end = 0; // end of the chunks (0 while they are still being written)
    std::vector<uint8_t> idx; // 16-byte idx1 entries
    std::vector<avi_video_entry> video_index;
    std::vector<avi_audio_entry> audio_index;
    long last_pos = 0;
    long last_len = 0;
    int must_use_index = 0;
    long movi_start = 0;
    std::vector<uint64_t> time_table;
    bool ref_mark_done = true;
    bool start_at_first = true;
    int target_index = -1;
    uint64_t target_pos = 0;
    uint64_t file_size = 0;
    // Writing: chunks go to the file in large writes, at least once a second
    // (kvrec::kFlushIntervalMs), so that a killed writer loses at most about
    // its last second. `pending` holds the chunks from file offset
    // `pending_at` on; each pending chunk keeps the state before it, so that
    // a write that failed (a full disk) takes back the chunks it left out.
    struct pending_chunk {
        long pos;
        size_t idx;
        size_t times;
        long video_frames;
        long empty_frames;
        long audio_bytes;
        bool have_first;
        uint64_t first_time;
        uint64_t last_time;
        long last_pos;
        long last_len;
    };
    std::vector<uint8_t> pending;
    long pending_at = 0;
    std::vector<pending_chunk> pending_chunks;
    int64_t last_flush_ms = 0;
};

extern "C" {
avi_file *AVI_open_output_file(const char *path);
void AVI_set_video(avi_file *a, int width, int height, double fps, const char *compressor, long bitcount);
void AVI_set_audio(avi_file *a, int channels, long rate, int bits, int block, int bitrate, int format);
int AVI_write_frame(avi_file *a, const uint8_t *data, long len, int key, const uint8_t *trailer, int trailer_len);
int AVI_write_audio(avi_file *a, const uint8_t *data, long len, const uint8_t *trailer, int trailer_len);
int AVI_dup_frame(avi_file *a);
// Writes `count` zero-length video chunks (no frame head behind them): the
// pictures a hole in the stream left out, each one picture interval of the
// file. The own reader passes over them; no frame time is kept for them.
int AVI_write_empty_frames(avi_file *a, long count);
long AVI_bytes_remain(avi_file *a);
int AVI_close(avi_file *a);
avi_file *AVI_open_input_file(const char *path, int getIndex);
// 1 video, 2 audio, 0 end, -1/-2 chunk too large (skipped), -8 chunk without head.
// The frame comes back as head + payload; the head's FrameSize is the number
// of payload bytes read.
int AVI_read_data(avi_file *a, uint8_t *buf, long capacity);
void AVI_read_ref_frame_info(avi_file *a);
void AVI_seek_by_time(avi_file *a, uint64_t time_us);
void AVI_get_time_range(avi_file *a, uint64_t *start, uint64_t *end);
uint64_t AVI_get_first_frame_time(avi_file *a);
long AVI_video_frames(avi_file *a);
int AVI_video_width(avi_file *a);
int AVI_video_height(avi_file *a);
double AVI_video_frame_rate(avi_file *a);
char *AVI_video_compressor(avi_file *a);
int AVI_audio_channels(avi_file *a);
int AVI_audio_bits(avi_file *a);
int AVI_audio_format(avi_file *a);
long AVI_audio_rate(avi_file *a);
long AVI_audio_bytes(avi_file *a);
// Writing: the sound's bytes a second, as declared.
long AVI_audio_byte_rate(avi_file *a);
// Indexed readers (open with an index). Entries pointing outside the file are
// refused with code 3 instead of being read.
long AVI_frame_size(avi_file *a, long frame);
int AVI_seek_start(avi_file *a);
int AVI_set_video_position(avi_file *a, long frame, long *frame_len);
// The buffer must hold the length reported for the current frame.
long AVI_read_frame(avi_file *a, uint8_t *buf);
int AVI_set_audio_position(avi_file *a, long byte);
int AVI_set_audio_frame(avi_file *a, long chunk, long *len);
long AVI_read_audio(avi_file *a, uint8_t *buf, long bytes);
void AVI_print_error(const char *text);
const char *AVI_strerror(void);
int AVI_repair(const char *path);
}
