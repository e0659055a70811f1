#pragma once
// The dialog content in which the operator picks whole record files of one
// channel for download: the files with a tick each, the selected size, the
// free space of the download folder, the folder and the format. "download"
// builds the target paths, each mapped to its record file, and closes with
// the result accepted; the caller passes them on to the backup page.
#include "Widget_DialogBase.h"
#include "kvPlaybackTypes.h"

#include <QMap>

class KvPBDownloadFileDelegate;
class KvPBDownloadFileModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidgetItem;
class kvChannelData;

class Widget_Playback_DownloadRecord_File : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_Playback_DownloadRecord_File(QWidget *parent = nullptr);
    ~Widget_Playback_DownloadRecord_File() override;

    void SetChannelInfo(kvChannelData *channel, QList<_recfile_info_t> *files, void *session);
    bool getEnCryStatus() const;
    void InitFreeDiskSize();
    bool IsDiskSizeSufficient() const;
    // The MiB of an item's size text ("12.50M" gives 12.5); 0 for no item.
    static double getCheckedFileSize(QTableWidgetItem *item);
    // An item's state text from its user-role state (0 not selected,
    // 1 waiting, 2 downloading, else finished).
    static void setItemText(QTableWidgetItem *item);
    // The edition (by its edition word) whose size labels read 772 and 2770.
    static constexpr const char *kDiskLabelsEdition = "DISKLABELS";

    QMap<QString, _recfile_info_t> m_mapDownloadFile;

    // For tests and the caller.
    KvPBDownloadFileModel *model() const { return m_model; }
    QCheckBox *headerCheckBox() const { return m_header; }
    QLabel *selectSizeLabel() const { return m_pLabSelectSize; }
    QLabel *freeSizeLabel() const { return m_pLabFreeSize; }
    QLabel *titleLabel() const { return m_pLabTitle; }
    QLabel *selectLabel() const { return m_pLabSelect; }
    QLabel *freeLabel() const { return m_pLabFree; }
    QRadioButton *privateRadio() const { return m_privateRadio; }
    QRadioButton *mp4Radio() const { return m_Mp4radio; }
    QTableView *table() const { return m_table; }
    double selectSize() const { return m_dSelectSize; }
    void setDownloadPath(const QString &path);
    void *session() const { return m_session; }

signals:
    void headerViewStateChange(int state);

public slots:
    void downloadFile();
    void selectCustomDirectory();
    void headerCheckBoxRsp();
    void tableItemChangedRsp(int state);
    void updateSelectFileSizeRes(double mib);

private:
    void InitWindows();
    void onDeviceLogout(quint64 id, qint32 state);
    void message(int id, bool success = false) const;
    void showSelectSize();

    kvChannelData *m_channel = nullptr;
    QList<_recfile_info_t> *m_files = nullptr;
    void *m_session = nullptr;
    double m_dSelectSize = 0.0;
    quint64 m_nDiskFreeSize = 0;
    QString m_strDownloadPath;
    int m_nFileType = 0;
    KvPBDownloadFileModel *m_model = nullptr;
    KvPBDownloadFileDelegate *m_delegate = nullptr;
    QCheckBox *m_header = nullptr;

    QLabel *m_pLabTitle = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_pLabSelect = nullptr;
    QLabel *m_pLabSelectSize = nullptr;
    QLabel *m_pLabFree = nullptr;
    QLabel *m_pLabFreeSize = nullptr;
    QRadioButton *m_privateRadio = nullptr;
    QRadioButton *m_Aviradio = nullptr;
    QRadioButton *m_Mp4radio = nullptr;
    QRadioButton *m_Exeradio = nullptr;
    QLabel *m_pLabDownload = nullptr;
    QLineEdit *m_pLineEditDownload = nullptr;
    QPushButton *m_pBtnDownloadDir = nullptr;
    QPushButton *m_pBtnDownload = nullptr;
    QPushButton *m_pBtnStop = nullptr;
};
