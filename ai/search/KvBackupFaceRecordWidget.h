#pragma once
// The dialog content that backs up the recorded video around selected face,
// visitor or plate events of one device: it searches the device's recordings
// once per channel, works out each event's covered span, size and file name,
// and hands the list to the remote playback page's background backup.
#include "KvBackupFaceRecordPlan.h"
#include "Widget_DialogBase.h"
#include "kvBackupInputs.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <functional>

class DeviceIteminfo;
class KvFileComboBox;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class KvBackupFaceRecordWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kFormatPrivate = 0;
    static constexpr int kFormatMp4 = 2;

    KvBackupFaceRecordWidget(QList<QJsonObject> events, DeviceIteminfo *device, QWidget *parent = nullptr);
    ~KvBackupFaceRecordWidget() override;

    // The remote playback page's backup list (installed by the main window);
    // without it the planned tasks go nowhere.
    using HandOff = std::function<void(DeviceIteminfo *, const QList<_KvFaceRecordTimeInfo> &, bool)>;
    static void setPlaybackHandOff(HandOff handOff);
    static const HandOff &playbackHandOff();

    // A channel entry or event entry span of one event with the margins.
    static void eventSpan(const QJsonObject &event, int before, int after, QDateTime &begin, QDateTime &end);

    QRadioButton *privateOption() const { return m_RFradio; }
    QRadioButton *mp4Option() const { return m_MP4radio; }
    KvXPComboBox *preCombo() const { return m_PreCombox; }
    KvXPComboBox *postCombo() const { return m_PostCombox; }
    KvFileComboBox *folderChooser() const { return m_comboxfilepath; }
    QPushButton *okButton() const { return m_btnOk; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    int runningSearches() const { return m_searches.size(); }

public slots:
    void btnDownLoadOk();
    void ExitBackup();
    void DevOffLine(qulonglong id, int channel);
    void doComboBoxTextChanged();

protected:
    void customEvent(QEvent *event) override;

private:
    struct Search {
        qint32 channel = 0;
        quint64 deviceId = 0;
    };
    void Init();
    void CreateConnect();
    bool SearchRecday(const _KvFaceRecordTimeInfo &entry);
    void DownLoadSelectFaceRecord();
    void ClearSearchWrap();
    void finish(ResultType result);
    void notice(const QString &text);
    // Whether every recording of the events gets a file path in `folder`
    // that a download can take (devBase::downloadPathFits).
    bool savePathsFit(const QString &folder, bool privateFormat, int before, int after) const;

    DeviceIteminfo *m_device = nullptr;
    QString m_deviceName;
    QList<QJsonObject> m_events;
    int m_format = 0;
    int m_before = 0;
    int m_after = 0;
    QString m_folder;
    QMap<qint32, _KvFaceRecordTimeInfo> m_channels;
    QMap<qint32, QList<_KvTimeDetailRSp>> m_channelFiles;
    QList<_KvFaceRecordTimeInfo> m_eventEntries;
    QMap<Search *, void *> m_searches;
    int m_finished = 0;
    int m_subStream = 0;
    bool m_done = false;

    QLabel *m_labelRecordType = nullptr;
    QRadioButton *m_RFradio = nullptr;
    QRadioButton *m_MP4radio = nullptr;
    QLabel *m_labPreplay = nullptr;
    KvXPComboBox *m_PreCombox = nullptr;
    QLabel *m_labPostPlay = nullptr;
    KvXPComboBox *m_PostCombox = nullptr;
    QLabel *m_labPath = nullptr;
    KvFileComboBox *m_comboxfilepath = nullptr;
    QLabel *m_pLabTips = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
