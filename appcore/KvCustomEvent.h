#pragma once
// The one table of custom event numbers (QEvent::User + offset, 1000..1061)
// and the payload classes that carry worker, library and database results to
// their receivers. Its own small library (kv_events), so every layer can use it.
#include <QDate>
#include <QEvent>
#include <QVariant>

namespace kvevent {
// One number per result kind; gaps are numbers nobody uses.
enum Type : int {
    ConnectStatus = QEvent::User + 0,
    LanSearchResult = QEvent::User + 1,
    PreviewStatus = QEvent::User + 3,
    RecordSearchByDay = QEvent::User + 4,
    RecordSearchByMonth = QEvent::User + 5,
    RemotePlaybackStatus = QEvent::User + 6,
    AlarmReport = QEvent::User + 7,
    UpgradeProgress = QEvent::User + 8,
    DownloadByFile = QEvent::User + 9,
    DownloadByTime = QEvent::User + 10,
    TalkToDevice = QEvent::User + 13,
    TalkToChannel = QEvent::User + 14,
    ParamQueryResult = QEvent::User + 27,
    ParamSetResult = QEvent::User + 28,
    SimpleCommandResult = QEvent::User + 29,
    DevicesLoaded = QEvent::User + 30,
    GroupsLoaded = QEvent::User + 31,
    ChannelsLoaded = QEvent::User + 32,
    FaceAlarmData = QEvent::User + 33,
    FaceOperationData = QEvent::User + 34,
    FileTaskProgress = QEvent::User + 35,
    LocalPlayStatus = QEvent::User + 36,
    PictureData = QEvent::User + 37,
    RemoteTestResult = QEvent::User + 38,
    StartupDone = QEvent::User + 39,
    LogRows = QEvent::User + 40,
    JsonAlarmReport = QEvent::User + 44,
    WebPageResult = QEvent::User + 45,
    RecordSchedulesLoaded = QEvent::User + 46,
    LocalRecordFiles = QEvent::User + 47,
    LocalRecordDays = QEvent::User + 48,
    EmapsLoaded = QEvent::User + 49,
    EmapObjectsLoaded = QEvent::User + 50,
    P2PNetStatus = QEvent::User + 51,
    GroupImportDone = QEvent::User + 54,
    RelayAlarmsLoaded = QEvent::User + 56,
    RelayCommandsLoaded = QEvent::User + 57,
    LocalSyncPlayStatus = QEvent::User + 58,
    SpeakerRelationLoaded = QEvent::User + 59,
    SpeakerAlarmConfigLoaded = QEvent::User + 60,
    ChannelAlarmConfigLoaded = QEvent::User + 61,
};
} // namespace kvevent

// The names the posting and handling sites use. The database layer declares
// its three load numbers in this namespace itself; qualified lookup prefers
// those and takes every other name from the table above.
namespace CustomEventType {
using namespace kvevent;
}

// Texts and alarm records are copied up to this many bytes.
constexpr int kKvEventTextLimit = 4 * 1024 * 1024;

// The general result of a device operation. `data` is a private copy followed
// by two zero bytes, so a text result reads as a C string.
class QDevDataEvent : public QEvent {
public:
    QDevDataEvent(int type, const char *text, void *user);
    QDevDataEvent(int type, const char *name, const char *text, void *user);
    QDevDataEvent(int type, const char *bytes, int length, void *user);
    QDevDataEvent(int type, int a, int b, const char *text, void *user);
    QDevDataEvent(int type, const char *name, const char *bytes, int length, void *user);
    ~QDevDataEvent() override;
    QDevDataEvent(const QDevDataEvent &) = delete;
    QDevDataEvent &operator=(const QDevDataEvent &) = delete;

    char *data = nullptr;
    QString text;
    void *user = nullptr;
    // The device session that reported it, when one did (compared only,
    // never followed: the session may be gone when the event arrives).
    const void *source = nullptr;
    qint32 length = 0;
    qint32 value1 = 0;
    qint32 value2 = -1;

private:
    void copyText(const char *text);
    void copyBytes(const char *bytes, int length);
};

// A binary alarm record of a device; at most 4 MiB are kept.
class QAlaramEvent : public QEvent {
public:
    QAlaramEvent(int type, int alarmKind, const char *bytes, int length, void *user);
    ~QAlaramEvent() override;
    QAlaramEvent(const QAlaramEvent &) = delete;
    QAlaramEvent &operator=(const QAlaramEvent &) = delete;

    qint32 alarmType = 0;
    char *data = nullptr;
    qint32 length = 0;
    void *user = nullptr;
};

// An encoded picture; exactly `length` bytes, no terminator.
class QPicDataEvent : public QEvent {
public:
    QPicDataEvent(int type, const char *bytes, int length, quint64 value, void *user);
    ~QPicDataEvent() override;
    QPicDataEvent(const QPicDataEvent &) = delete;
    QPicDataEvent &operator=(const QPicDataEvent &) = delete;

    char *data = nullptr;
    qint32 length = 0;
    void *user = nullptr;
    quint64 value = 0;
};

// Results of local record-file queries.
class QLocalPbDataEvent : public QEvent {
public:
    QLocalPbDataEvent(int type, quint64 first, quint64 second, void *user);
    QLocalPbDataEvent(int type, quint64 first, const QDate &date, const QVariant &payload);

    void *user = nullptr;
    quint64 first = 0;
    quint64 second = 0;
    QDate date;
    QVariant payload;
};
