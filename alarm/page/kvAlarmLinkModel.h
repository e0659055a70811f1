#pragma once
// The linkage table of the alarm configuration page: for the current alarm
// type, one row per online recorder or camera (device mode) or per channel of
// one device (channel mode), each a copy of the stored linkage settings. The
// save copies the rows back into the channel alarm service, which writes them
// to Alarm.db; nothing goes to the devices.
#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QStringList>

class KvChannelAlarmConfig;
class QTimer;
class kvChannelAlarm;
class kvChannelData;

// What the linkage model asks of the page that owns it.
class KvAlarmLinkPage {
public:
    virtual ~KvAlarmLinkPage() = default;
    virtual int getCurAlarmType() const = 0;
    virtual void setConfigStyle(int alarmType, bool channelRows) = 0;
};

class kvAlarmLinkModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColNumber = 0,
        ColDevice = 1,
        ColChannel = 2,
        ColSound = 3,
        ColCapture = 4,
        ColRecord = 5,
        ColPopup = 6,
        ColEmail = 7,
        ColSchedule = 8,
        ColAIGroup = 9,
        ColLevel = 10,
        ColCheck = 11,
        ColFiller = 12,
    };
    static constexpr int kColumns = 13;
    static constexpr int kDeviceNameRole = Qt::UserRole + 1;
    static constexpr int kCentred = Qt::AlignCenter;
    static constexpr int kRefreshDelayMs = 3000;
    static constexpr int kMessageMs = 3000;
    static constexpr int kSaveWaitSeconds = 35;
    static constexpr int kOfflineType = 17;
    static constexpr int kRefreshedText = 209;
    static constexpr int kDeviceOfflineText = 2407;
    static constexpr int kNoChannelRowsText = 2457;
    static constexpr int kSwitchDeviceType = 7;
    static constexpr int kSpeakerDeviceType = 1000;

    // The parent is the page; it answers the alarm type and shows the columns.
    explicit kvAlarmLinkModel(QObject *parent = nullptr);
    ~kvAlarmLinkModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void analyseDataChange();
    void clearConfigs();
    void setChannelsConfig(KvChannelAlarmConfig *config);
    void init();
    void CreateConnection();
    // A new row for (id, level): a copy of the stored record, or the defaults.
    KvChannelAlarmConfig *getAlarmConfig(quint64 id, bool isChannel) const;

    const QList<KvChannelAlarmConfig *> &configs() const { return m_configs; }
    bool isChannelMode() const { return m_channelMode; }
    int alarmType() const { return m_alarmType; }
    quint64 channelDevice() const { return m_devId; }
    QTimer *refreshTimer() const { return m_refreshTimer; }

signals:
    void checkStateToHeaderView(int state);

public slots:
    void AlarmRowChange(int row, int on);
    void AlarmColumnChange(int column, quint64 value);
    void AlarmAllOn();
    void AlarmAllOff();
    void RefreshAlarmConfig();
    void SaveAlarmConfig();
    void updateDevLogin();
    // False when nothing was loaded (a message tells why).
    void updateDevChannel(QList<kvChannelData *> channels);
    void CheckColumnChange(int state);

private:
    bool loadChannels(const QList<kvChannelData *> &channels);
    void onDevConnectStatusChange(quint64 id);
    void setAll(bool on);
    int currentType() const;
    void applyStyle(bool channelRows);

    QStringList m_headers;
    QList<KvChannelAlarmConfig *> m_configs;
    KvAlarmLinkPage *m_page = nullptr;
    kvChannelAlarm *m_channelAlarm = nullptr;
    int m_alarmType = 0;
    bool m_channelMode = false;
    quint64 m_devId = 0;
    QList<kvChannelData *> m_channels;
    QTimer *m_refreshTimer = nullptr;
    QMap<int, QString> m_levelNames;
};
