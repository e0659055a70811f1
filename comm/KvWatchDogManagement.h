#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

class QSharedMemory;
class QTimer;

// The client's side of the external watchdog "Corvix_Watchdog": starts it
// beside the client and writes a heartbeat into the 64-byte shared-memory
// segment "Corvix_WATCH_DOG" every 5000 ms.
class KvWatchDogManagement : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kProgramName = "Corvix_Watchdog";
    static constexpr const char *kSegmentKey = "Corvix_WATCH_DOG";
    static constexpr int kSegmentSize = 64;
    static constexpr int kMaxMessageBytes = 63;
    static constexpr int kFeedIntervalMs = 5000;

    ~KvWatchDogManagement() override;

    // Opens the segment and creates the one instance (each only once).
    static void InitWatchDog();
    // Deletes the instance, then detaches from and deletes the segment.
    static void UnInitWatchDog();
    static KvWatchDogManagement *GetInstance();

    void RunWatchdogProcess();
    void StartWatchDog();
    void StopWatchDog();
    bool isFeeding() const { return m_feedTimer != nullptr; }

    // Process id of the watchdog serving this client, or -1.
    static qint64 CheckWatchDogProcess();
    // Bytes copied into the segment, or -1 when the segment is not open.
    static int FeedDog(const QString &message);
    // The message as QDataStream writes a QString (32-bit BE length, UTF-16BE).
    static QByteArray serializeMessage(const QString &message);

private:
    explicit KvWatchDogManagement(QObject *parent = nullptr);
    void feedNow();

    QTimer *m_feedTimer = nullptr;

    static QSharedMemory *s_SharedMemory;
    static KvWatchDogManagement *s_WatchDogManagement;
};
