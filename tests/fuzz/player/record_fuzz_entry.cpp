#include "record_fuzz_entry.h"

#include "kv_fuzz_check.h"
#include "record/KvAVIRecordFile.h"
#include "record/KvPrivateRecordFile.h"
#include "record/avilib.h"
#include "mp4/KvMP4RecordFile.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// glibc's own allocator, beside the sanitizer's.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_realloc(void *p, size_t size);
extern "C" void __libc_free(void *p);

namespace {

// The password of a protected file is stretched by OpenSSL's PBKDF2 with ten
// thousand rounds, and OpenSSL 3 allocates and frees several digest contexts
// in every round: through the sanitizer's allocator, which records a stack
// for each, that key alone took about a second per input. OpenSSL is a
// system library the sanitizer does not instrument, so its heap goes to
// glibc's allocator; the reader's own allocations stay checked.
void *cryptoMalloc(size_t size, const char *, int) { return __libc_malloc(size); }
void *cryptoRealloc(void *p, size_t size, const char *, int) { return __libc_realloc(p, size); }
void cryptoFree(void *p, const char *, int) { __libc_free(p); }

// One frame buffer for all inputs: 2 MiB made and cleared twice per input
// was a good part of each run.
std::vector<uint8_t> &frameBuffer()
{
    static std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    return buf;
}
std::string scratchPath(const char *ext)
{
    static const std::string base = [] {
        // Every input is written to a file and opened by path, as the player
        // opens records: in memory where the system has a memory file system.
        char tmpl[] = "/dev/shm/kv_record_fuzz_XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0) {
            static const char disk[] = "/tmp/kv_record_fuzz_XXXXXX";
            std::memset(tmpl, 0, sizeof tmpl);
            std::memcpy(tmpl, disk, sizeof disk);
            fd = mkstemp(tmpl);
        }
        if (fd >= 0)
            close(fd);
        static char base[sizeof tmpl];
        std::memcpy(base, tmpl, sizeof tmpl);
        std::atexit([] {
            for (const char *ext : {"", ".rf", ".avi", ".mp4"})
                std::remove((std::string(base) + ext).c_str());
        });
        return std::string(tmpl);
    }();
    return base + ext;
}

bool store(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    return ok;
}

// A frame handed out lies in the caller's buffer, and its head counts no more
// payload than was handed out: players and converters copy FrameSize bytes.
void checkFrame(const std::vector<uint8_t> &buf, int size)
{
    KvFrameHead head;
    std::memcpy(&head, buf.data(), sizeof head);
    kvfuzz::require(size >= kvframe::kHeadSize && size_t(size) <= buf.size(), "frame size within the buffer");
    kvfuzz::require(uint64_t(head.FrameSize) + kvframe::kHeadSize <= uint64_t(size), "head counts what was read");
}

void exercise(CBaseRecordFile &rf, const std::string &path, const char *password)
{
    if (rf.Open(path.c_str(), true, password) != 0)
        return;
    std::vector<uint8_t> &buf = frameBuffer();
    for (int i = 0; i < 4096; ++i) {
        int size = int(buf.size());
        if (rf.ReadFrame(buf.data(), size) != 0)
            break;
        checkFrame(buf, size);
    }
    uint64_t s = 0;
    uint64_t e = 0;
    rf.GetTimeRange(s, e);
    rf.SeekByTime(s + (e - s) / 2);
    const int keys = rf.GetKeyFrameCount();
    for (int k = 0; k < keys && k < 64; ++k)
        rf.SeekByKeyFrameIndex(k);
    int size = int(buf.size());
    if (rf.ReadFrame(buf.data(), size) == 0)
        checkFrame(buf, size);
    rf.Close();
}
} // namespace

void kvfuzz_record_init()
{
    // Only before OpenSSL's first allocation (it refuses later ones): the
    // corpus replay, which calls no set-up, keeps the sanitizer's heap.
    CRYPTO_set_mem_functions(&cryptoMalloc, &cryptoRealloc, &cryptoFree);
    ffmpeg_load::LoadDll(nullptr);
    scratchPath("");
    frameBuffer();
}

int kvfuzz_private_record(const uint8_t *data, size_t size)
{
    const std::string path = scratchPath(".rf");
    if (!store(path, data, size))
        return 0;
    CKvPrivateRecordFile plain;
    exercise(plain, path, nullptr);
    CKvPrivateRecordFile protectedFile;
    exercise(protectedFile, path, "pw");
    return 0;
}

int kvfuzz_avi_record(const uint8_t *data, size_t size)
{
    const std::string path = scratchPath(".avi");
    if (!store(path, data, size))
        return 0;
    // Files without frame heads go to the general (FFmpeg) reader, as in the player.
    ffmpeg_load::LoadDll(nullptr);
    CKvAVIRecordFile rf;
    exercise(rf, path, nullptr);
    // The indexed readers on the same bytes: an accepted entry never exceeds the file.
    if (avi_file *a = AVI_open_input_file(path.c_str(), 1)) {
        std::vector<uint8_t> buf(size + 1);
        const long frames = AVI_video_frames(a);
        for (long i = 0; i < frames && i < 4096; ++i) {
            long len = 0;
            if (AVI_set_video_position(a, i, &len) != 0)
                break;
            if (len >= 0 && size_t(len) <= size)
                AVI_read_frame(a, buf.data());
        }
        AVI_set_audio_position(a, long(size / 3));
        AVI_read_audio(a, buf.data(), long(size));
        AVI_seek_start(a);
        long len = 0;
        AVI_set_audio_frame(a, 1, &len);
        AVI_read_audio(a, buf.data(), long(size));
        AVI_close(a);
    }
    return 0;
}

int kvfuzz_mp4_record(const uint8_t *data, size_t size)
{
    const std::string path = scratchPath(".mp4");
    if (!store(path, data, size))
        return 0;
    ffmpeg_load::LoadDll(nullptr);
    CKvMP4RecordFile rf;
    exercise(rf, path, nullptr);
    return 0;
}
