#pragma once
// The dialog content that exports record files of the workstation for one
// channel: the files in a table with a check box each, the total size of the
// checked ones, the free space of the target folder, the folder and the
// format. "download" checks that the export fits (more than 10 MiB must stay
// free) and closes accepted with the export plan: one new target path, named
// by a fresh UUID, per checked file. The dialog copies nothing itself.
#include "Widget_DialogBase.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class KvLoDownloadFileDelegate;
class KvLoDownloadFileModel;
class KvLocalRecordFileInfo;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class kvChannelData;

namespace kvlocalexport {
// Free space text: "%02dM" up to 1000 MiB, whole GiB ("%02dG") above.
QString freeSpaceText(quint64 mib);
// Checked total: "%0.2fM" up to 900 MiB, "%0.2fG" above.
QString selectSizeText(double mib);
} // namespace kvlocalexport

class widget_localplayback_downloadrecord_file : public Widget_DialogBase {
    Q_OBJECT
public:
    // Formats of the plan, the values of the setting "file/RecordType".
    static constexpr int kPrivateFormat = 0;
    static constexpr int kAviFormat = 1;
    static constexpr int kMp4Format = 2;

    explicit widget_localplayback_downloadrecord_file(QWidget *parent = nullptr);
    ~widget_localplayback_downloadrecord_file() override;

    // The channel must not be null; the files must outlive the dialog.
    void SetChannelInfo(kvChannelData *channel, QList<KvLocalRecordFileInfo *> files);
    // The target folder, as the folder button sets it; measures its space.
    void setDownloadPath(const QString &path);
    QString downloadPath() const { return m_strDownloadDir; }

    // Free MiB of the volume of a folder; tests replace the measurement
    // (null puts the disk's back).
    using FreeSpaceProbe = std::function<quint64(const QString &folder)>;
    static void setFreeSpaceProbe(FreeSpaceProbe probe);

    // The export plan: absolute target path -> record file; filled by
    // downloadFile, read by the caller after acceptance.
    QMap<QString, KvLocalRecordFileInfo *> m_mapDownloadFile;

    KvLoDownloadFileModel *model() const { return m_pModel; }
    QTableView *table() const { return m_table; }
    QCheckBox *headerCheckBox() const { return m_pHeaderCheckBox; }
    QLabel *selectSizeLabel() const { return m_pLabSelectSize; }
    QLabel *freeSizeLabel() const { return m_pLabFreeSize; }
    QLabel *titleLabel() const { return m_pLabTitle; }
    QRadioButton *privateRadio() const { return m_kfradio; }
    QRadioButton *mp4Radio() const { return m_mp4radio; }
    double selectFileSize() const { return m_dSelectFileSize; }
    quint64 freeDiskSize() const { return m_nFreeDiskSize; }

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
    void CreateConnection();
    void InitFreeDiskSize();

    int m_nCheckedCount = 0;
    quint64 m_nFreeDiskSize = 0;
    double m_dSelectFileSize = 0.0;
    QString m_strDownloadDir;
    kvChannelData *m_pChannel = nullptr;
    QList<KvLocalRecordFileInfo *> m_lstRecordFile;
    QCheckBox *m_pHeaderCheckBox = nullptr;
    KvLoDownloadFileModel *m_pModel = nullptr;
    KvLoDownloadFileDelegate *m_pDelegate = nullptr;
    int m_nRecordType = kPrivateFormat;

    QLabel *m_pLabTitle = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_pLabSelect = nullptr;
    QLabel *m_pLabSelectSize = nullptr;
    QLabel *m_pLabFree = nullptr;
    QLabel *m_pLabFreeSize = nullptr;
    QRadioButton *m_kfradio = nullptr;
    QRadioButton *m_aviradio = nullptr;
    QRadioButton *m_mp4radio = nullptr;
    QLabel *m_pLabDownload = nullptr;
    QLineEdit *m_pLineEditDownload = nullptr;
    QPushButton *m_pBtnDownloadDir = nullptr;
    QPushButton *m_pBtnDownload = nullptr;
    QPushButton *m_pBtnStop = nullptr;
};
