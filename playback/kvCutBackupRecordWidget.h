#pragma once
// The dialog content in which the operator confirms the backup of the span
// marked on the backup page's ruler: the start and end within the search
// bounds, the format, the target folder, the free space and the recorded
// data inside the span. OK validates and closes; the page takes one entry
// per channel's target file (getFileDownInfo) and queues them.
#include "Widget_DialogBase.h"
#include "kvBackupInputs.h"

#include <QDateTime>
#include <QMap>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class kvCutBackupRecordWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kRecalcDelayMs = 2000;

    kvCutBackupRecordWidget(const QDateTime &lowerBound, const QDateTime &upperBound, const QDateTime &start,
                            const QDateTime &end, const QList<_KvDownloadInfo> &channels, QWidget *parent = nullptr);
    ~kvCutBackupRecordWidget() override;

    double InitDownloadWnd();
    void InitSize(double mib);
    void InitFreeDiskSize();
    void showtimerange();
    void changeTime();
    bool IsDiskSizeSufficient() const;
    bool isNeedEncry() const;
    // The target path of each channel's file and its entry; the playback
    // folder chosen on OK is given back once the paths are built.
    QMap<QString, _KvDownloadInfo> getFileDownInfo();

    // For tests.
    void setDownloadPath(const QString &path);
    QDateTimeEdit *startEdit() const { return m_pStartTime; }
    QDateTimeEdit *endEdit() const { return m_pEndTime; }
    QLabel *selectSizeLabel() const { return m_pLabSelectSize; }
    QRadioButton *mp4Radio() const { return m_Mp4radio; }
    QRadioButton *rfRadio() const { return m_RFradio; }
    const QList<_KvDownloadInfo> &channels() const { return m_channels; }
    // The channels of the entries, whose files the download names.
    QList<kvChannelData *> entryChannels() const;
    bool recalcPending() const { return !m_recalcReady; }

public slots:
    void downloadFile();
    void selectCustomDirectory();

private:
    void InitWindows();
    void startChanged(const QDateTime &t);
    void endChanged(const QDateTime &t);
    void message(int id) const;

    QDateTime m_lower;
    QDateTime m_upper;
    QDateTime m_start;
    QDateTime m_end;
    QList<_KvDownloadInfo> m_channels;
    double m_selectSize = 0.0;
    quint64 m_freeSize = 0;
    QString m_folder;
    bool m_recalcReady = true;
    int m_format = 0;

    QLabel *m_pLabStart = nullptr;
    QLabel *m_pLabEnd = nullptr;
    QDateTimeEdit *m_pStartTime = nullptr;
    QDateTimeEdit *m_pEndTime = nullptr;
    QLabel *m_pStartLab = nullptr;
    QLabel *m_pEndLab = nullptr;
    QRadioButton *m_RFradio = nullptr;
    QRadioButton *m_AVIradio = nullptr;
    QRadioButton *m_Mp4radio = nullptr;
    QRadioButton *m_Exeradio = nullptr;
    QLabel *m_pLabSelect = nullptr;
    QLabel *m_pLabSelectSize = nullptr;
    QLabel *m_pLabFree = nullptr;
    QLabel *m_pLabFreeSize = nullptr;
    QLabel *m_pLabDownload = nullptr;
    QLineEdit *m_pLineEditDownload = nullptr;
    QPushButton *m_pBtnDownloadDir = nullptr;
    QPushButton *m_pBtnDownload = nullptr;
};
