// Fuzz entry of the alarm engine's report decoders: byte 0 picks the report
// kind, byte 1 the device (bitmap records with 300 channels, or single-channel
// records with 16), the rest is the report. The report is decoded on the
// engine's worker and the time-out tick runs after it.
#include "KvAlarmHandling.h"
#include "kvDiskWorkThreadWrap.h"
#include "kv_fuzz_check.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace {

const int kKinds[] = {0, 65502, 187, 189, 191, 192, 207, 215, 216, 218, 248, 249, 250, 251, 259, 272, 861, 113};
constexpr quint64 kBitmapDevice = 1;
constexpr quint64 kSingleDevice = 2;
constexpr unsigned kInputsPerSession = 64;

void addDevices(KvAlarmHandling *e)
{
    e->refresh(kBitmapDevice, 300, 2, 1, 0, 1);
    e->refresh(kSingleDevice, 16, 0, 0, 0, 3);
}

KvAlarmHandling *engine()
{
    static int argc = 1;
    static char name[] = "kv_alarm_fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static KvAlarmHandling *handling = [] {
        // The decoder writes a debug line per channel of a report (288 for a
        // bitmap record): a fuzz run reads none of them.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        auto *e = new KvAlarmHandling;
        addDevices(e);
        return e;
    }();
    return handling;
}

} // namespace

void kvfuzz_alarm_report_init() { engine(); }

int kvfuzz_alarm_report(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    KvAlarmHandling *e = engine();
    // The alarms of earlier inputs stay on (a later input can end them), but
    // every timeout tick walks all of them: after a few thousand inputs the
    // devices held thousands and each input cost that walk. The devices start
    // afresh every so many inputs, so the state stays that of a short session.
    static unsigned inputs = 0;
    if (++inputs % kInputsPerSession == 0) {
        e->deleteDevice(kBitmapDevice);
        e->deleteDevice(kSingleDevice);
        addDevices(e);
    }
    const int kind = kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
    const quint64 dev = (data[1] & 1) ? kBitmapDevice : kSingleDevice;
    e->processAlarm(dev, kind, QByteArray(reinterpret_cast<const char *>(data + 2), int(size - 2)));
    e->cacheTimeout();
    kvDiskWorkThreadWrap *worker = e->workerThread();
    kvfuzz::require(worker != nullptr, "the worker runs");
    kvfuzz::require(worker->sendWork([e] { e->checkAlarmTimeout(); }), "the worker answers");
    return 0;
}
