#pragma once
// Byte buffer with big-endian writers/bounded readers, and the cached MP4 file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

// Byte buffer with N bytes of inline storage that moves to one heap block when
// a caller needs more, and the media I/O vocabulary of the MP4 code. Writers
// grow the block when needed; readers stop at the loaded bytes (set_loaded):
// reading past them yields zeros and sets overrun().
template <int N>
class fixbuffer {
public:
    fixbuffer() : cursor_(buf_), data_(buf_), capacity_(N) {}
    ~fixbuffer()
    {
        if (dynamic_)
            std::free(data_);
    }
    // data_ may point into the object itself.
    fixbuffer(const fixbuffer &) = delete;
    fixbuffer &operator=(const fixbuffer &) = delete;

    // Makes at least n bytes available; keeps the content and the cursor
    // offset. False (and nothing changed) when the block cannot be had.
    bool set_dynamic(int n)
    {
        if (n <= capacity_)
            return true;
        const ptrdiff_t len = cursor_ - data_;
        uint8_t *block = static_cast<uint8_t *>(dynamic_ ? std::realloc(data_, size_t(n)) : std::malloc(size_t(n)));
        if (!block)
            return false;
        if (!dynamic_ && len > 0)
            std::memcpy(block, buf_, size_t(len));
        data_ = block;
        dynamic_ = true;
        capacity_ = n;
        cursor_ = data_ + len;
        return true;
    }
    void reset()
    {
        cursor_ = data_;
        loaded_ = 0;
        overrun_ = false;
    }
    uint8_t *data() { return data_; }
    const uint8_t *data() const { return data_; }
    int length() const { return int(cursor_ - data_); }
    int avail() const { return int(data_ + capacity_ - cursor_); }
    uint8_t *end() { return data_ + capacity_; }
    uint8_t *current() { return cursor_; }
    int capacity() const { return capacity_; }
    bool is_dynamic() const { return dynamic_; }

    // Copies n bytes only when they fit.
    void append(const void *p, int n)
    {
        if (n <= 0 || avail() < n)
            return;
        std::memcpy(cursor_, p, size_t(n));
        cursor_ += n;
        noteWritten();
    }
    void avio_w8(int v)
    {
        if (!ensure(1))
            return;
        *cursor_++ = uint8_t(v);
        noteWritten();
    }
    void avio_wb16(unsigned v) { avio_w8(int(v >> 8)); avio_w8(int(v)); }
    void avio_wb24(unsigned v) { avio_wb16(v >> 8); avio_w8(int(v)); }
    void avio_wb32(unsigned v) { avio_wb16(v >> 16); avio_wb16(v); }
    void avio_wb64(uint64_t v) { avio_wb32(unsigned(v >> 32)); avio_wb32(unsigned(v)); }
    void avio_wl32(unsigned v) { avio_w8(int(v)); avio_w8(int(v >> 8)); avio_w8(int(v >> 16)); avio_w8(int(v >> 24)); }
    void ffio_wfourcc(const void *p)
    {
        const uint8_t *c = static_cast<const uint8_t *>(p);
        for (int i = 0; i < 4; ++i)
            avio_w8(c[i]);
    }
    void zeros(int n)
    {
        for (int i = 0; i < n; ++i)
            avio_w8(0);
    }
    // Writes n into the box's size field; the cursor stays.
    void update_size(int n) { put32(0, uint32_t(n)); }
    void put32(int at, uint32_t v)
    {
        if (at < 0 || at + 4 > int(cursor_ - data_))
            return;
        data_[at] = uint8_t(v >> 24);
        data_[at + 1] = uint8_t(v >> 16);
        data_[at + 2] = uint8_t(v >> 8);
        data_[at + 3] = uint8_t(v);
    }
    void write_matrix(short a, short b, short c, short d, short tx, short ty)
    {
        avio_wb32(unsigned(a) << 16); avio_wb32(unsigned(b) << 16); avio_wb32(0);
        avio_wb32(unsigned(c) << 16); avio_wb32(unsigned(d) << 16); avio_wb32(0);
        avio_wb32(unsigned(tx) << 16); avio_wb32(unsigned(ty) << 16); avio_wb32(0x40000000);
    }

    // Reading: the first n bytes of data() hold a payload; the cursor goes to 0.
    void set_loaded(int n)
    {
        loaded_ = n < 0 ? 0 : std::min(n, capacity_);
        cursor_ = data_;
        overrun_ = false;
    }
    bool load(const uint8_t *p, int n)
    {
        reset();
        if (n < 0 || !set_dynamic(n))
            return false;
        if (n > 0)
            std::memcpy(data_, p, size_t(n));
        set_loaded(n);
        return true;
    }
    int avio_r8()
    {
        if (cursor_ >= data_ + loaded_) {
            overrun_ = true;
            return 0;
        }
        return *cursor_++;
    }
    unsigned avio_rb16() { unsigned a = unsigned(avio_r8()); return (a << 8) | unsigned(avio_r8()); }
    unsigned avio_rb24() { unsigned a = avio_rb16(); return (a << 8) | unsigned(avio_r8()); }
    uint32_t avio_rb32() { uint32_t a = avio_rb16(); return (a << 16) | avio_rb16(); }
    uint64_t avio_rb64() { uint64_t a = avio_rb32(); return (a << 32) | avio_rb32(); }
    unsigned avio_rl16() { unsigned a = unsigned(avio_r8()); return a | (unsigned(avio_r8()) << 8); }
    uint32_t avio_rl32() { uint32_t a = avio_rl16(); return a | (uint32_t(avio_rl16()) << 16); }
    void avio_seek_set(size_t pos)
    {
        if (pos > size_t(loaded_)) {
            overrun_ = true;
            pos = size_t(loaded_);
        }
        cursor_ = data_ + pos;
    }
    void avio_skip(size_t n) { avio_seek_set(avio_tell() + n); }
    size_t avio_tell() const { return size_t(cursor_ - data_); }
    size_t remaining() const { return cursor_ < data_ + loaded_ ? size_t(data_ + loaded_ - cursor_) : 0; }
    bool overrun() const { return overrun_; }

private:
    bool ensure(int n)
    {
        if (avail() >= n)
            return true;
        const int need = length() + n;
        return set_dynamic(std::max(need, capacity_ * 2));
    }
    void noteWritten() { loaded_ = std::max(loaded_, int(cursor_ - data_)); }

    uint8_t buf_[N];
    uint8_t *cursor_;
    uint8_t *data_;
    int capacity_;
    bool dynamic_ = false;
    int loaded_ = 0;
    bool overrun_ = false;
};

// stdio stream with a 512 KiB write-behind cache. Unlike a bare stdio stream
// it remembers the first failed or short write, so a full disk is reported.
class mp4file {
public:
    static constexpr size_t kCacheSize = 0x80000;
    mp4file();
    ~mp4file();
    mp4file(const mp4file &) = delete;
    mp4file &operator=(const mp4file &) = delete;

    int open(const char *path, bool read);
    // Opens a file written before for writing on (nothing is cut); 0 or the
    // codes of open.
    int open_existing(const char *path);
    int close();
    int flush();
    int read(void *buf, size_t n);       // 1 when all n bytes were read, else 0
    int write(const void *buf, size_t n); // n, or -1 on a failed write
    int64_t ftell();
    int fseek(int64_t offset, int whence);
    int64_t size();
    bool is_open() const { return file_ != nullptr; }
    // The descriptor of the open file, -1 when closed.
    int fd() const;
    bool failed() const { return failed_; }
    // After a failed write: drops what is still cached, clears the failure
    // and returns how many bytes the file holds on disk (-1 when unknown).
    int64_t abandon_unwritten();
    // Cuts the file to `size` bytes and moves the position there.
    bool truncate(int64_t size);
    // Space left to an unprivileged writer on the file's file system and
    // its block size; -1 when unknown.
    int64_t free_space();
    int64_t block_size();

private:
    // Writes the cached bytes out and empties the cache.
    void spill();

    FILE *file_ = nullptr;
    fixbuffer<8> cache_; // grown to kCacheSize at construction
    bool failed_ = false;
    // The stream's own position while known (-1 when not): the muxer asks
    // for the position at every sample, and the unbuffered stream would ask
    // the kernel each time.
    int64_t pos_ = -1;
};
