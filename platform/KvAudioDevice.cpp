#include "KvAudioDevice.h"

#include "KvClock.h"

#include <algorithm>
#include <atomic>

namespace kv {

class NullAudioSink final : public AudioSink {
public:
    NullAudioSink(NullAudioLog &log, size_t limit) : m_log(log), m_limit(limit) {}
    bool open(const AudioFormat &format) override
    {
        std::lock_guard<std::mutex> g(m_log.mutex);
        m_format = format;
        m_open = true;
        m_queued = 0;
        m_lastMs = clock().monotonicMs();
        m_log.opened.push_back(format);
        return true;
    }
    bool write(const void *pcm, size_t size) override
    {
        std::lock_guard<std::mutex> g(m_log.mutex);
        if (!m_open)
            return false;
        drain();
        if (m_queued + size > m_limit) {
            ++m_log.dropped_blocks;
            return false;
        }
        m_queued += size;
        const auto *p = static_cast<const uint8_t *>(pcm);
        m_log.played.insert(m_log.played.end(), p, p + size);
        return true;
    }
    void setVolume(double volume) override
    {
        std::lock_guard<std::mutex> g(m_log.mutex);
        m_log.volumes.push_back(volume);
    }
    void close() override
    {
        std::lock_guard<std::mutex> g(m_log.mutex);
        m_open = false;
        m_queued = 0;
    }

private:
    // Lets the clock play out what waits in the queue.
    void drain()
    {
        const qint64 now = clock().monotonicMs();
        const qint64 elapsed = std::max<qint64>(0, now - m_lastMs);
        m_lastMs = now;
        const int64_t bytesPerSecond = int64_t(m_format.sample_rate) * m_format.channels * (m_format.bits_per_sample / 8);
        const int64_t played = elapsed * bytesPerSecond / 1000;
        m_queued = played >= int64_t(m_queued) ? 0 : m_queued - size_t(played);
    }

    NullAudioLog &m_log;
    size_t m_limit;
    AudioFormat m_format;
    bool m_open = false;
    size_t m_queued = 0;
    qint64 m_lastMs = 0;
};

class NullAudioSource final : public AudioSource {
public:
    explicit NullAudioSource(NullAudioBackend &backend) : m_backend(backend) {}
    ~NullAudioSource() override { close(); }
    bool open(const AudioFormat &, DataFn onData) override
    {
        std::lock_guard<std::mutex> g(m_backend.m_sourcesMutex);
        if (!m_open) {
            m_backend.m_sources.push_back(this);
            std::lock_guard<std::mutex> lg(m_backend.m_log.mutex);
            ++m_backend.m_log.open_sources;
        }
        m_open = true;
        m_onData = std::move(onData);
        return true;
    }
    void close() override
    {
        std::lock_guard<std::mutex> g(m_backend.m_sourcesMutex);
        if (!m_open)
            return;
        m_open = false;
        auto &v = m_backend.m_sources;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        std::lock_guard<std::mutex> lg(m_backend.m_log.mutex);
        --m_backend.m_log.open_sources;
    }
    void deliver(const char *pcm, int size)
    {
        if (m_onData)
            m_onData(pcm, size);
    }

private:
    NullAudioBackend &m_backend;
    bool m_open = false;
    DataFn m_onData;
};

std::unique_ptr<AudioSink> NullAudioBackend::createSink()
{
    return std::make_unique<NullAudioSink>(m_log, m_limit);
}

std::unique_ptr<AudioSource> NullAudioBackend::createSource()
{
    return std::make_unique<NullAudioSource>(*this);
}

void NullAudioBackend::deliver(const char *pcm, int size)
{
    // Delivery runs under the list lock so a source cannot close mid-call.
    std::lock_guard<std::mutex> g(m_sourcesMutex);
    for (NullAudioSource *s : m_sources)
        s->deliver(pcm, size);
}

namespace {
NullAudioBackend &defaultBackend()
{
    static NullAudioBackend b;
    return b;
}
std::atomic<AudioBackend *> g_backend{nullptr};
} // namespace

AudioBackend &audioBackend()
{
    AudioBackend *b = g_backend.load();
    return b ? *b : defaultBackend();
}

void setAudioBackend(AudioBackend *backend)
{
    g_backend.store(backend);
}

} // namespace kv
