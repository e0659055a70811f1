/*
 * Plays and captures PCM with Qt's audio objects, which are created, used and deleted on a thread
 * that each sink or source owns. Sound to play goes from write() into a bounded queue, which the
 * audio output drains at its own pace. Captured blocks go straight to the caller's function on the
 * device thread. open() and close() wait for that thread to finish their work, and open() first
 * closes what was open before.
 */
#include "KvQtAudio.h"

#include <QAudioInput>
#include <QAudioOutput>
#include <QIODevice>
#include <QThread>

#include <cstring>
#include <deque>

namespace kv {
namespace {

// 19200 bytes: 1.2 seconds of 8000 Hz, 16-bit mono sound.
constexpr size_t kSinkLimitBytes = 20 * 960; // what the output queue may hold

QAudioFormat toQt(const AudioFormat &f)
{
    QAudioFormat q;
    q.setSampleRate(f.sample_rate);
    q.setChannelCount(f.channels);
    q.setSampleSize(f.bits_per_sample);
    q.setCodec(QStringLiteral("audio/pcm"));
    q.setByteOrder(QAudioFormat::LittleEndian);
    // 8-bit PCM is unsigned by convention, wider samples are signed.
    q.setSampleType(f.bits_per_sample == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
    return q;
}

// Pull-mode device: the audio system reads what the player wrote, and
// silence while nothing waits, so the stream never stops on a gap.
class PcmQueueDevice final : public QIODevice {
public:
    // Takes a block whole or refuses it: with 19000 bytes waiting, 320 more would make 19320, so
    // nothing is queued and the caller gets false.
    bool push(const void *pcm, size_t size)
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (m_data.size() + size > kSinkLimitBytes)
            return false;
        const auto *p = static_cast<const char *>(pcm);
        m_data.insert(m_data.end(), p, p + size);
        return true;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_data.clear();
    }

protected:
    // Reports max bytes even when fewer wait: with 100 queued and 320 asked for, 100 are copied
    // and 220 are zeroed. A short count could look like the end of the stream.
    qint64 readData(char *out, qint64 max) override
    {
        std::lock_guard<std::mutex> g(m_mutex);
        const qint64 n = std::min<qint64>(max, qint64(m_data.size()));
        std::copy(m_data.begin(), m_data.begin() + n, out);
        m_data.erase(m_data.begin(), m_data.begin() + n);
        if (n < max)
            std::memset(out + n, 0, size_t(max - n));
        return max;
    }
    // Data comes in through push() alone, which keeps the limit.
    qint64 writeData(const char *, qint64) override { return -1; }
    bool isSequential() const override { return true; }
    // The constant makes the device look readable even with an empty queue, so a reader that
    // checks first still calls readData.
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

private:
    std::mutex m_mutex;
    std::deque<char> m_data;
};

// Qt audio objects need an event loop: each device gets its own thread, and
// the player's calls hop onto it.
class AudioThread {
public:
    AudioThread()
    {
        m_thread.start();
        // Calls invoked on m_context run in the thread it belongs to, so it has to move before the
        // first run().
        m_context.moveToThread(&m_thread);
    }
    ~AudioThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    // Returns after f has finished, which is why callers may capture locals by reference. On the
    // thread itself f is called directly, since a blocking queued call there would wait for
    // itself.
    template <class F> void run(F f)
    {
        if (QThread::currentThread() == &m_thread)
            f();
        else
            QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

class QtAudioSink final : public AudioSink {
public:
    ~QtAudioSink() override { close(); }
    bool open(const AudioFormat &format) override
    {
        close();
        bool ok = false;
        m_thread.run([&] {
            m_device.open(QIODevice::ReadOnly);
            m_output = new QAudioOutput(toQt(format));
            m_output->setVolume(m_volume);
            m_output->start(&m_device);
            ok = m_output->error() == QAudio::NoError;
        });
        return ok;
    }
    bool write(const void *pcm, size_t size) override { return m_output && m_device.push(pcm, size); }
    void setVolume(double volume) override
    {
        // Kept so that a volume set while nothing is open applies at the next open().
        m_volume = volume;
        m_thread.run([&] {
            if (m_output)
                m_output->setVolume(volume);
        });
    }
    void close() override
    {
        m_thread.run([&] {
            if (m_output) {
                // The output reads from m_device, so it is stopped and deleted before the device
                // closes.
                m_output->stop();
                delete m_output;
                m_output = nullptr;
            }
            m_device.close();
        });
        // Drops what was not played, or the next open() would start with the old sound.
        m_device.clear();
    }

private:
    AudioThread m_thread;
    PcmQueueDevice m_device;
    QAudioOutput *m_output = nullptr;
    double m_volume = 0.5;
};

class QtAudioSource final : public AudioSource {
public:
    ~QtAudioSource() override { close(); }
    bool open(const AudioFormat &format, DataFn onData) override
    {
        close();
        bool ok = false;
        m_thread.run([&] {
            m_input = new QAudioInput(toQt(format));
            QIODevice *dev = m_input->start();
            ok = dev != nullptr;
            if (dev) {
                // With dev as context the handler runs on the device thread and goes away with
                // dev; onData is captured by value because it is used long after open() has
                // returned.
                QObject::connect(dev, &QIODevice::readyRead, dev, [dev, onData] {
                    const QByteArray block = dev->readAll();
                    if (!block.isEmpty() && onData)
                        onData(block.constData(), block.size());
                });
            }
        });
        return ok;
    }
    void close() override
    {
        // Input and handler share this thread, so once close() returns to another thread no onData
        // call is running or will follow.
        m_thread.run([&] {
            if (m_input) {
                m_input->stop();
                delete m_input;
                m_input = nullptr;
            }
        });
    }

private:
    AudioThread m_thread;
    QAudioInput *m_input = nullptr;
};

} // namespace

std::unique_ptr<AudioSink> QtAudioBackend::createSink()
{
    return std::make_unique<QtAudioSink>();
}

std::unique_ptr<AudioSource> QtAudioBackend::createSource()
{
    return std::make_unique<QtAudioSource>();
}

void installQtAudioBackend()
{
    // Static, so the pointer handed over stays valid after this function returns; a second call
    // passes the same object.
    static QtAudioBackend backend;
    setAudioBackend(&backend);
}

} // namespace kv
