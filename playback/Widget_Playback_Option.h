#pragma once
// The search options of the remote playback pages: which record types to
// search, which stream to play, the time window within the day and the
// synchronous playback switch. Two pop-up panels share one interface: the
// usual panel with the record type check list and two stream radio buttons,
// and a compact panel with two combo boxes whose record types come from the
// abilities of the one device of a direct device login.
#include <QFrame>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QVector>

class KvSwitchControl;
class KvXPComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class kvRecordTYpeWidget;
class DeviceIteminfo;
class KvDevParamWrap;

class Widget_Playback_SearchConfig : public QFrame {
    Q_OBJECT
public:
    // Page modes of the hosts.
    enum PageMode {
        RemotePlaybackPage = 0,
        SmartSearchPage = 1,
        PicturePanelA = 2,
        PicturePanelB = 3,
        EventPlaybackPage = 4,
        BackupPage = 5
    };
    static constexpr unsigned kAllTypes = 0xFFFFFFFFu;

    using QFrame::QFrame;

    // Picks the compact panel for a direct device login to a device whose
    // interface type is 3, the usual one otherwise; the panel is hidden and
    // set to the page mode.
    static Widget_Playback_SearchConfig *create(QWidget *host, int pageMode);

    virtual void InitWindows() = 0;
    virtual void isLocalPlayback(bool local) = 0;
    virtual void CreateConnection() = 0;
    virtual void updateStreamRadio() {}
    virtual void setRemotePlayWay(bool on) = 0;
    virtual void setRemoteEnable(bool on) = 0;
    virtual void isImageType() = 0;
    virtual unsigned getRecordType(bool newLayout) = 0;
    virtual QJsonValue getRecordTypeEx() = 0;
    virtual QJsonValue getRecordStringArrType() = 0;
    // The local record type mask as two 64-bit words: mask, then 0.
    virtual QPair<quint64, quint64> getLocalType() = 0;
    virtual QString getEndTime() = 0;
    virtual QString getStartTime() = 0;
    virtual QString getStreamType(bool subAllowed) = 0;
    virtual void setRecordType(int pageMode) = 0;
    virtual QList<qint64> getLocalRecordType() = 0;
    virtual bool getAllIntelligentCheck() = 0;

    QTimeEdit *beginTimeEdit() const { return m_pEditBeginTime; }
    QTimeEdit *endTimeEdit() const { return m_pEditEndTime; }
    KvSwitchControl *synchronousSwitch() const { return m_pSynchronous; }

signals:
    void SwitchstreamType();
    void changeRemotePlayBackWay(bool on);

protected:
    // Closing only hides the panel: its host shows it again.
    void closeEvent(QCloseEvent *event) override;
    // Steps shared by both panels: time edits 00:00:00 to 23:59:59 shown as
    // "hh:mm:ss", the switch's pictures, off without a signal, and hidden
    // with its label.
    void initTimesAndSwitch();
    QString timeText(const QTimeEdit *edit) const;

    QTimeEdit *m_pEditBeginTime = nullptr;
    QTimeEdit *m_pEditEndTime = nullptr;
    QLabel *m_SynchronousLab = nullptr;
    KvSwitchControl *m_pSynchronous = nullptr;
};

class Widget_Playback_Option : public Widget_Playback_SearchConfig {
    Q_OBJECT
public:
    static constexpr int kStreamRowsHeight = 40; // what hiding the stream row saves

    explicit Widget_Playback_Option(QWidget *parent = nullptr);

    void InitWindows() override;
    void isLocalPlayback(bool local) override;
    void CreateConnection() override;
    void setRemotePlayWay(bool on) override;
    void setRemoteEnable(bool on) override;
    void isImageType() override;
    unsigned getRecordType(bool newLayout) override;
    QJsonValue getRecordTypeEx() override;
    QJsonValue getRecordStringArrType() override;
    QPair<quint64, quint64> getLocalType() override;
    QString getEndTime() override;
    QString getStartTime() override;
    QString getStreamType(bool subAllowed) override;
    void setRecordType(int pageMode) override;
    QList<qint64> getLocalRecordType() override;
    bool getAllIntelligentCheck() override;

    QRadioButton *mainStreamButton() const { return m_pCbMainStreamType; }
    QRadioButton *subStreamButton() const { return m_pCbSubStreamType; }
    kvRecordTYpeWidget *recordTypeWidget() const { return m_pRecordTypeWidget; }
    QLabel *beginLabel() const { return m_label; }
    QLabel *endLabel() const { return m_label2; }

private:
    QRadioButton *m_pCbMainStreamType = nullptr;
    QRadioButton *m_pCbSubStreamType = nullptr;
    QGroupBox *m_pSearchConfigGroupBox = nullptr;
    kvRecordTYpeWidget *m_pRecordTypeWidget = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_label2 = nullptr;
};

// What the compact panel's record type list depends on.
struct KvOptionlAbilities {
    bool hasDevice = false;
    int devType = 0;
    bool intelAnalysis = false;
    bool pir = false;
    bool person = false;
    bool wireless = false;
    bool alarmInput = false;
    bool batteryWireless = false;  // the battery wireless class
    bool normalWireless = false;   // the second wireless class
    QString model;

    static KvOptionlAbilities of(DeviceIteminfo *device);
};

class Widget_Playback_Optionl : public Widget_Playback_SearchConfig {
    Q_OBJECT
public:
    // The one model of the Mirad line with a record type list of its own.
    static const char kOwnListModel[];

    // The device is the one of the direct device login unless given.
    explicit Widget_Playback_Optionl(QWidget *parent = nullptr, DeviceIteminfo *device = nullptr);

    // The record type items (data, text id) for these abilities, in order.
    static QVector<QPair<int, int>> recordTypeItems(const KvOptionlAbilities &abilities, bool mirad);
    // An item's data as a search mask: the device's current layout and the newer one.
    static unsigned GetRightRecordType(unsigned long long data);
    static unsigned GetNewRightRecordType(unsigned long long data);

    void InitWindows() override;
    void isLocalPlayback(bool) override {}
    void CreateConnection() override;
    void setRemotePlayWay(bool on) override;
    void setRemoteEnable(bool on) override;
    void isImageType() override {}
    unsigned getRecordType(bool newLayout) override;
    QJsonValue getRecordTypeEx() override { return QJsonValue(); }
    QJsonValue getRecordStringArrType() override { return QJsonValue(); }
    QPair<quint64, quint64> getLocalType() override;
    QString getEndTime() override;
    QString getStartTime() override;
    QString getStreamType(bool subAllowed) override;
    void setRecordType(int pageMode) override;
    QList<qint64> getLocalRecordType() override { return {}; }
    bool getAllIntelligentCheck() override;

    KvXPComboBox *streamCombo() const { return m_pComStreamType; }
    KvXPComboBox *recordCombo() const { return m_pComRecordType; }
    QLabel *beginLabel() const { return m_pLabStartTime; }
    QLabel *endLabel() const { return m_pLabEndTime; }

private:
    DeviceIteminfo *m_device = nullptr;
    KvDevParamWrap *m_paramWrap = nullptr;
    QLabel *m_pLabStream = nullptr;
    QLabel *m_pLabRecord = nullptr;
    QLabel *m_pLabStartTime = nullptr;
    QLabel *m_pLabEndTime = nullptr;
    KvXPComboBox *m_pComStreamType = nullptr;
    KvXPComboBox *m_pComRecordType = nullptr;
};
