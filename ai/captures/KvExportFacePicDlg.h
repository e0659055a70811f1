#pragma once
// Saving snapshot pictures into a folder of the workstation: pictures the
// caller holds as JSON objects, local picture files, or snapshot ids of one
// device fetched over its HTTP interface (faces, human/vehicle objects,
// licence plates; plates also as a workbook with pictures or a CSV file
// with the plate owners). File work runs on a worker thread of the dialog.
#include "KvCaptureExportFiles.h"
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QVariant>

#include <atomic>

class DeviceIteminfo;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class kvBaseLineEdit;
class kvDiskWorkThreadWrap;

class KvExportFacePicDlg : public Widget_DialogBase {
    Q_OBJECT
public:
    KvExportFacePicDlg(QList<QJsonObject> pictures, QWidget *parent = nullptr);
    KvExportFacePicDlg(QStringList files, QWidget *parent = nullptr);
    KvExportFacePicDlg(DeviceIteminfo *device, QList<QVariant> ids, int devPicType, QWidget *parent = nullptr);
    ~KvExportFacePicDlg() override;

    // The picture pages' save: device pictures ("Image" or "image") and
    // workstation files, each in a dialog of its own inside the client's
    // frame; false when a dialog was closed without an export.
    static bool runForPictures(QWidget *parent, const QList<QJsonObject> &pictures, const QStringList &files);

    // Picture kind of a JSON-object export: 0 "FaceImage", 1 "ObjectImage",
    // 2 "Image" (else "image"), 3 face-library entries named from
    // name, age and sex (always PNG).
    void setFaceSearch(int kind);
    // Offers the workbook and CSV choices (plate snapshots).
    void setShowXlsx();

    QString lastFile() const;
    // The string id of the message the export ended with (0 while none); a
    // message showing the last file's path gives minus its kind (-3 document,
    // -4 picture).
    int endTextId() const { return m_nEndText; }
    int doneCount() const { return m_nDoneCount; }

    // The widgets, for the pages' tests.
    kvBaseLineEdit *pathField() const { return m_pLineeditPath; }
    QPushButton *folderButton() const { return m_pSelPath; }
    QRadioButton *pngButton() const { return m_pBtnPNG; }
    QRadioButton *jpgButton() const { return m_pBtnJPG; }
    QRadioButton *bmpButton() const { return m_pBtnBMP; }
    QRadioButton *xlsxButton() const { return m_pBtnXlsx; }
    QRadioButton *csvButton() const { return m_pBtnCSV; }
    QPushButton *startButton() const { return m_pStart; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }
    QProgressBar *progressBar() const { return m_pProgressBar; }
    QLabel *countLabel() const { return m_pLabShowCount; }
    QWidget *typePanel() const { return m_typeWidget; }

    // Colour text of a plate colour number.
    static QString getLPColorByIndex(int colour) { return kvcaptures::colourText(colour); }

signals:
    void exportPicPro(bool ok);
    void exportPicID(bool ok);
    void SendStopExport();

public slots:
    void GetPicbyID(int type, QJsonObject reply, int status);
    void ParseLPHttpRes(int type, QJsonObject reply, int status);
    void start();
    void cancel();

private:
    void init();
    void createConnection();
    void chooseFolder();
    void OnExportFacePic(const QString &name, const QString &ext, const QString &dir);
    void getpicbyFaceID();
    void getpicbyHVID();
    void getpicbyLPD();
    void getpicbyQueued(bool faces);
    void analysisPictoFace(const QJsonObject &reply);
    void analysisPictoHV(const QJsonObject &reply);
    void analysisPictoLPD(const QJsonObject &reply);
    void saveDevicePictures(const QJsonArray &items, const QString &key);
    void noteSaved(kvwritefolder::WholeFile written, const QString &target);
    void getLpdGrpPicbyID();
    void setLabelCount(int done, int total);
    void onTick();
    void onItemDone(bool ok);
    void finishWith(bool deviceRun);
    // `text` in place of the text of `textId` when given.
    void endDialog(int textId, bool asPath, int pathKind, const QString &text = QString());
    bool spreadsheetChosen() const;
    kvcaptures::PlateExport plateExportCopy() const;
    void setLastFile(const QString &path);
    void setIdle();

    // Worker side.
    void runItems(const QString &name, const QString &ext, const QString &dir);

    QGridLayout *m_grid = nullptr;
    QWidget *m_typeWidget = nullptr;
    QLabel *m_pLabType = nullptr;
    QRadioButton *m_pBtnPNG = nullptr;
    QRadioButton *m_pBtnJPG = nullptr;
    QRadioButton *m_pBtnBMP = nullptr;
    QRadioButton *m_pBtnXlsx = nullptr;
    QRadioButton *m_pBtnCSV = nullptr;
    QButtonGroup *m_typeGroup = nullptr;
    QLabel *m_plabPlease = nullptr;
    kvBaseLineEdit *m_pLineeditPath = nullptr;
    QPushButton *m_pSelPath = nullptr;
    QProgressBar *m_pProgressBar = nullptr;
    QLabel *m_pLabShowCount = nullptr;
    QPushButton *m_pStart = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

    kvDiskWorkThreadWrap *m_pDiskThread = nullptr;
    QList<QJsonObject> m_listFaceObj;
    QList<PlatesImage> m_listPlateImage;
    QList<QVariant> m_listPicIds;
    QMap<QString, _LICENSEPLATEINFO> m_mapPlateOwner;
    QStringList m_listFilePath;
    mutable QMutex m_lastFileLock;
    QString m_strLastFile;
    QString m_strExportDir;
    QString m_strFileType;
    int m_nExportTried = 0;
    int m_nExportOk = 0;
    // Items that found the export's disk full (the worker's and the device
    // pictures saved here): the end says so.
    std::atomic_int m_nDiskFull{0};
    int m_nFaceSearch = -1;
    int m_nDevPicType = 3;
    std::atomic_bool m_bStop{false};
    DeviceIteminfo *m_pDevice = nullptr;
    QTimer *m_pProgressTimer = nullptr;
    std::atomic_int m_nDoneCount{0};
    int m_nReqIndex = 0;
    // Items the running picture export will report on (exportPicPro signals).
    int m_nExpected = 0;
    int m_nEndText = 0;
    bool m_bEnded = false;
    bool m_bRunning = false;
};
