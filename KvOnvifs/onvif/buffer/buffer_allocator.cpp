// The pool: one mapping cut into blocks with a 32-byte header each, handed out
// in address order by a ring cursor. A block is reused when the ring comes
// back to it and nobody holds its frame any more.
#include "buffer_internal.h"

#include <boost/pool/pool_alloc.hpp>

#include <sys/mman.h>

#include <cstdarg>
#include <cstdio>
#include <new>

namespace kv_buffer {

struct allocator::block_header {
    uint8_t current;
    uint8_t free;
    uint16_t reserved;
    uint32_t size;
    uint8_t *data;
    boost::shared_ptr<const void> owner; // the header's own reference while handed out
};

namespace {

// The pool memory stays mapped while any ownership record of it exists.
struct mapping {
    void *base = nullptr;
    std::size_t size = 0;
    ~mapping()
    {
        if (base)
            ::munmap(base, size);
    }
};

// The bytes of a frame are never freed one by one: only the ring reuses them.
struct do_nothing {
    std::shared_ptr<const void> memory;
    void operator()(const void *) const {}
};

using record_allocator = boost::fast_pool_allocator<char>;

} // namespace

void print_line(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

allocator &allocator::instance()
{
    // Never destroyed: frames held by objects that outlive main keep using it.
    static allocator *a = new allocator;
    return *a;
}

allocator::~allocator() { release(); }

void allocator::init(std::size_t size)
{
    static_assert(sizeof(block_header) == kBlockHeader, "the block header is 32 bytes");
    std::lock_guard<std::mutex> lock(m_mutex);
    print_line("[%s]<%d>,  size = %zu\n", "init", 152, size);
    if (size == 0 || size > kMaxBlock)
        print_line("[%s]F:%s, L:%d size = %zu", "NEW BUFFER", "init", 156, size);
    if (size == 0 || m_start)
        return;
    void *base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        // Without a pool every write is dropped with "buffer no free".
        print_line("[%s]F:%s, L:%d no memory for size = %zu\n", "NEW BUFFER", "init", 170, size);
        return;
    }
    auto map = std::make_shared<mapping>();
    map->base = base;
    map->size = size;
    m_memory = std::shared_ptr<uint8_t>(map, static_cast<uint8_t *>(base));
    m_stats.total_size = static_cast<double>(size);
    m_stats.cur_use_size = static_cast<double>(size);
    m_stats.cur_force_size = 0;
    m_stats.min_use_size = 100;
    m_stats.less_limit_count = 0;
    m_turn_alloc = 0;
    m_turn_held = 0;
    m_start = static_cast<uint8_t *>(base);
    m_cursor = m_start;
    // Blocks are multiples of 8 bytes and hold at least a header.
    const std::size_t usable = size & ~std::size_t(7);
    std::size_t at = 0;
    while (usable - at >= kBlockHeader) {
        const std::size_t blk = std::min(kMaxBlock, usable - at);
        new (m_start + at) block_header{0, 1, 0, static_cast<uint32_t>(blk), nullptr, {}};
        at += blk;
    }
    m_end = m_start + at;
}

bool allocator::reclaim(block_header *b)
{
    if (b->free)
        return true;
    b->current = 0;
    if (!b->owner) {
        b->free = 1;
        return true;
    }
    // Give up the header's reference; a holder elsewhere keeps the record alive.
    boost::weak_ptr<const void> keep = b->owner;
    b->owner.reset();
    if (boost::shared_ptr<const void> held = keep.lock()) {
        b->owner = std::move(held);
        return false;
    }
    // A failed lock reads the count relaxed; this acquiring read orders the
    // last holder's use of the bytes before they are written again.
    (void)keep.use_count();
    b->free = 1;
    return true;
}

hl::shared_buffer allocator::allocate(std::size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A pool too small for one block header has nothing to hand out.
    if (!m_start || m_start == m_end || n > kMaxBlock - kBlockHeader)
        return {};
    std::size_t need = (n + kBlockHeader + 7) & ~std::size_t(7);
    auto end_turn = [this] {
        m_stats.cur_use_size = m_turn_alloc;
        m_stats.cur_force_size = m_turn_held;
        const unsigned usage = static_cast<unsigned>(m_turn_alloc / m_stats.total_size * 100) +
                               static_cast<unsigned>(m_turn_held / m_stats.total_size * 100);
        if (usage < m_stats.min_use_size)
            m_stats.min_use_size = usage;
        if (usage <= kLowUsagePercent)
            ++m_stats.less_limit_count;
        m_turn_alloc = 0;
        m_turn_held = 0;
        m_cursor = m_start;
    };
    if (m_cursor >= m_end)
        end_turn();
    uint8_t *const begin = m_cursor;
    uint8_t *run = m_cursor;
    uint8_t *q = m_cursor;
    std::size_t run_size = 0;
    bool moved = false;
    for (;;) {
        if (q >= m_end) {
            end_turn();
            q = run = m_start;
            run_size = 0;
            if (moved && q == begin)
                return {};
        }
        block_header *b = header_at(q);
        const std::size_t size = b->size;
        if (reclaim(b)) {
            if (q == run) {
                run_size = size;
            } else if (run_size + size > kMaxBlock) {
                // Runs stay within the 32-bit size field: start a new run here.
                run = q;
                run_size = size;
            } else {
                run_size += size;
                b->~block_header();
                header_at(run)->size = static_cast<uint32_t>(run_size);
            }
            if (run_size >= need) {
                block_header *h = header_at(run);
                if (run_size - need >= kBlockHeader)
                    new (run + need) block_header{0, 1, 0, static_cast<uint32_t>(run_size - need), nullptr, {}};
                else
                    need = run_size; // a rest too small for a header stays with the block
                m_cursor = run + need;
                h->current = 1;
                h->free = 0;
                h->size = static_cast<uint32_t>(need);
                h->data = run + kBlockHeader;
                h->owner = boost::shared_ptr<const void>(h->data, do_nothing{m_memory}, record_allocator());
                m_turn_alloc += static_cast<double>(need);
                hl::shared_buffer out;
                out.data = h->data;
                out.owner = h->owner;
                out.size = n;
                return out;
            }
        } else {
            m_turn_held += static_cast<double>(size);
            run = q + size;
            run_size = 0;
        }
        q += size;
        moved = true;
        m_cursor = q;
        if (q == begin)
            return {};
    }
}

bool allocator::is_current(const weak_view &v)
{
    boost::shared_ptr<const void> held = v.owner.lock();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!held || !v.data)
        return false;
    // The block header sits right before the frame bytes of its first part.
    const auto *h = reinterpret_cast<const block_header *>(v.data - kBlockHeader);
    return h->current == 1;
}

allocator_stats allocator::snapshot()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stats;
}

void allocator::release()
{
    std::shared_ptr<uint8_t> memory;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (uint8_t *q = m_start; q && q < m_end;) {
            block_header *b = header_at(q);
            q += b->size;
            b->owner.reset(); // frames still held keep the mapping through their records
        }
        m_start = m_end = m_cursor = nullptr;
        memory = std::move(m_memory);
    }
}

} // namespace kv_buffer
