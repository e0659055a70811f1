#pragma once
// The dialog content in which the operator confirms the download of cuts
// marked on the playback time line: one checkable entry per window, the
// start and end within two bounds, the file format, the download folder,
// the estimated size and the free space. "download" builds the target
// paths, each mapped to its cut narrowed to what is recorded, and closes
// with the result accepted; the caller passes them on to the backup page.
#include "Widget_DialogBase.h"
#include "kvBackupInputs.h"

#include <QMap>
#include <QTime>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QVBoxLayout;

class Widget_Playback_DownloadRecord_Cut : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kRecalcDelayMs = 2000;

    Widget_Playback_DownloadRecord_Cut(QTime startLimit, QTime endLimit, QWidget *parent = nullptr);
    ~Widget_Playback_DownloadRecord_Cut() override;

    void SetCutInfo(KvDownload_Cut &cut, int index);
    bool isNeedEncry() const;
    // Estimated bytes of the span in the files; narrows begin and end to
    // the first and last recorded moment inside it.
    static quint64 getSelectFileSize(const QList<KvBackupRecordFile> *files, QDateTime &begin, QDateTime &end);
    void InitDownloadTimeAndSize(const KvDownload_Cut &cut, double totalMiB, bool binit);
    void showtimerange();
    void InitFreeDiskSize();

    QMap<QString, KvDownload_Cut> m_mapDownloadFile;

    // For tests and the caller's checks.
    double selectSize() const { return m_dSelectSize; }
    quint64 diskFreeSize() const { return m_nDiskFreeSize; }
    QString downloadPath() const { return m_strDownloadPath; }
    void setDownloadPath(const QString &path);
    const QMap<int, KvDownload_Cut> &cuts() const { return m_mapCutInfo; }
    // The channels of the cuts, whose files the download names.
    QList<kvChannelData *> cutChannels() const;
    QGroupBox *entryBox(int index) const { return m_mapWndBox.value(index); }
    QTimeEdit *startEdit() const { return m_pStartTime; }
    QTimeEdit *endEdit() const { return m_pEndTime; }
    QLabel *selectSizeLabel() const { return m_pLabSelectSize; }
    QLabel *freeSizeLabel() const { return m_pLabFreeSize; }
    QLabel *startRangeLabel() const { return m_pStartLab; }
    QLabel *endRangeLabel() const { return m_pEndLab; }
    QRadioButton *privateRadio() const { return m_privateRadio; }
    QRadioButton *mp4Radio() const { return m_Mp4radio; }
    QPushButton *downloadButton() const { return m_pBtnDownload; }
    bool recalcPending() const { return !m_bRecalcReady; }

public slots:
    double InitDownloadWnd(bool binit = true);
    void downloadFile();
    void selectCustomDirectory();

private:
    void InitWindows();
    void startTimeChanged(const QTime &t);
    void endTimeChanged(const QTime &t);
    void scheduleRecalc();
    void message(int id) const;

    QMap<int, KvDownload_Cut> m_mapCutInfo;
    QMap<int, QGroupBox *> m_mapWndBox;
    double m_dSelectSize = 0.0;
    quint64 m_nDiskFreeSize = 0;
    QString m_strDownloadPath;
    int m_nFileType = 0;
    QTime m_startLimit;
    QTime m_endLimit;
    bool m_bRecalcReady = true;

    QLabel *m_pLabStart = nullptr;
    QLabel *m_pLabEnd = nullptr;
    QTimeEdit *m_pStartTime = nullptr;
    QTimeEdit *m_pEndTime = nullptr;
    QLabel *m_pStartLab = nullptr;
    QLabel *m_pEndLab = nullptr;
    QWidget *m_scrollArea = nullptr;
    QVBoxLayout *m_entries = nullptr;
    QRadioButton *m_privateRadio = nullptr;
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
    QPushButton *m_pBtnStop = nullptr;
};
