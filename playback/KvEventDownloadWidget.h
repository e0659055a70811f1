#pragma once
// The dialog content that saves the event records checked on the event
// playback page: the number and size of the records, the format and the
// target folder. In selection mode OK computes one target per record and
// closes; in direct mode (downloadFile) the dialog itself transfers the
// records one after another, remote ones through the device session's
// download by file, local ones through the session's file conversion, and
// a failure ends the run.
#include "Widget_DialogBase.h"
#include "recordInfo.h"

#include <QDateTime>
#include <QList>
#include <QMultiMap>

class KvFileComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class devBase;
class kvChannelData;

class KvEventDownloadWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit KvEventDownloadWidget(QWidget *parent = nullptr);
    ~KvEventDownloadWidget() override;

    // The folder chooser's tool tip and the OK button; made at construction.
    void CreateConnect();
    void SetChanneInfo(const QList<kvChannelData *> &channels, const QList<recordInfo> &records);
    void RefreshTitle();
    void tableItemChangedRsp();
    bool getEncry() const;
    void downloadFile();
    void Download();
    void Stop(int kind);
    void stopDownload();
    void SetWidgetEnable(bool enable);

    // The conversion callback of the file converter (any thread): hands the
    // text to the dialog named by `user` while it exists.
    static void convertProgressCallback(const char *json, void *user);

    bool m_bRemoteRecord = true;
    QMultiMap<kvChannelData *, recordInfo> m_selectRecordMap;

    // For tests.
    void setTargetFolder(const QString &folder);
    QString targetFolder() const { return m_targetFolder; }
    int doneCount() const { return m_done; }
    bool isTransferring() const { return m_transferring; }
    QLabel *titleLabel() const { return m_labVideoTitle; }
    QLabel *sizeLabel() const { return m_labRecSize; }
    QProgressBar *progressBar() const { return m_progress; }
    QRadioButton *mp4Radio() const { return m_MP4radio; }
    QRadioButton *rfRadio() const { return m_RFradio; }
    KvFileComboBox *folderBox() const { return m_comboxfilepath; }
    QPushButton *okButton() const { return m_btnOk_2; }
    void setPassword(const QString &password) { m_password = password; }

public slots:
    void ExitBackup();
    void doComboBoxTextChanged();
    void btnDownLoadOk();

protected:
    void customEvent(QEvent *event) override;

private:
    void Init();
    QString targetOf(const recordInfo &record, kvChannelData *channel) const;
    void startDownload(const recordInfo &record, const QDateTime &start, kvChannelData *channel);
    void finishCurrent();
    // The current file was not written any more (a remote storage error, a
    // local copy that ends short): ends the run telling the full disk or the
    // file not written and how far it got.
    void notWritten();
    void message(const QString &text, bool success = false, int kind = 0) const;

    int m_done = 0;
    int m_current = 0;
    int m_total = 0;
    double m_totalSize = 0.0;
    bool m_transferring = false;
    // The device's refusal of the current transfer was told (it is asked again).
    bool m_refusalTold = false;
    QString m_currentFile;
    // The span of the record being transferred (invalid when not known).
    QDateTime m_currentFrom;
    QDateTime m_currentTo;
    // The file a storage failure's end tells of in place of its plain
    // message, and whether its disk was full.
    QString m_notWrittenFile;
    bool m_notWrittenFull = false;
    QString m_targetFolder;
    devBase *m_session = nullptr;
    void *m_handle = nullptr;
    void *m_convertToken = nullptr;
    QList<kvChannelData *> m_channels;
    QList<recordInfo> m_records;
    int m_format = 0;
    int m_recordCount = 0;
    QString m_password;

    QLabel *m_labelRecordType = nullptr;
    QRadioButton *m_RFradio = nullptr;
    QRadioButton *m_AVIradio = nullptr;
    QRadioButton *m_MP4radio = nullptr;
    QRadioButton *m_Exeradio = nullptr;
    QLabel *m_labSize = nullptr;
    QLabel *m_labRecSize = nullptr;
    QLabel *m_labPath = nullptr;
    KvFileComboBox *m_comboxfilepath = nullptr;
    QLabel *m_labVideoTitle = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_btnOk_2 = nullptr;
};
