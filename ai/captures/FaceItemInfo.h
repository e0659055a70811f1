#pragma once
// The details window of one captured face, object or plate with the library
// face it matched and that face's extra pictures; in two further modes it
// edits a library face (0) or adds a snapshot to a face group (1).
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <functional>

class DeviceIteminfo;
class KvComparePicWidget;
class KvFacePicWidget;
class KvXPComboBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class FaceItemInfo : public Widget_DialogBase {
    Q_OBJECT
public:
    enum Mode { Modify = 0, AddTo = 1, LiveFace = 2, LiveObject = 3, SearchFace = 4, SearchObject = 5 };

    // What the window asks of the user and the desktop, replaceable by tests.
    struct Hooks {
        // Local picture files chosen; false when the dialog was cancelled
        // (an accepted dialog may still leave the list empty).
        std::function<bool(QWidget *, QStringList &)> chooseFiles;
        // Snapped faces picked from the device; false when cancelled.
        std::function<bool(QWidget *, DeviceIteminfo *, QList<QJsonObject> &)> pickSnapped;
        // Runs a window opened from this one (Add To, Modify); its result.
        std::function<int(FaceItemInfo *, const QString &)> runChild;
        // The group chosen for Add To; false when cancelled.
        std::function<bool(QWidget *, DeviceIteminfo *, int &)> chooseGroup;
    };
    static Hooks &hooks();
    static void resetHooks();

    FaceItemInfo(int mode, DeviceIteminfo *device, const QJsonObject &object, QWidget *parent = nullptr);
    ~FaceItemInfo() override;

    void InitShowInfoWidget(bool matched);
    void InitModifyWidget();
    void InitAddToWidget(int groupId);
    void HideButtomBtn();
    void CapType(int type);
    void GetFaceInfoById(qint64 id);
    void GetExtraFace();
    void InitdetailsInfo(const QJsonObject &data);
    void FillExtraFaceResp(const QList<QJsonObject> &pictures);
    void OnFillAdditionPic(QList<QJsonObject> &pictures);
    void selPictrues(QList<QJsonObject> &pictures);
    void selPicFromLocal(QList<QJsonObject> &pictures);
    void selPicFromSnap(QList<QJsonObject> &pictures, DeviceIteminfo *device);
    void OnFillMatchedPic(QList<QJsonObject> &pictures, DeviceIteminfo *device);
    void AddExtraResp(const QJsonObject &data);
    void DelExtraResp(const QJsonObject &data);

    // This window's message id for an operation ("getAddedFacesById", ...):
    // it carries the window's own word, so replies reach only their sender.
    QString msgId(const char *operation) const;
    int mode() const { return m_nMode; }
    QJsonObject object() const { return m_json; }
    QList<QJsonObject> extraFaces() const { return m_listExtraFaces; }
    QList<QJsonObject> storedFaces() const { return m_listFaceInfos; }
    KvComparePicWidget *strip() const { return m_WidgetImage; }
    QWidget *field(const QString &objectName) const;

    // Runs a details window in its frame as the live list opens it (mode 0
    // modify, 1 add to group, 2 face details, 3 object or plate details).
    static int run(QWidget *parent, int mode, DeviceIteminfo *device, const QJsonObject &object, int group,
                   bool matched = false);

public slots:
    void FaceItemInfoDialogSlot(QJsonObject reply, DeviceIteminfo *device);
    void OnBtnAddToClicked();
    void OnBtnModifyClicked();
    void OnBtnExitClicked();
    void OnBtnOKClicked();
    void OnBtnAddImgClicked();
    void OnBtnRemoveClicked();
    void OnBtnBrowserClicked();

private:
    void buildForm();
    void Init();
    void CreatConnection();
    bool send(const char *msgType, const char *operation, const char *path, QJsonObject data, int type = 109);
    void addOrModifyResult(const QJsonObject &data, int failText);
    void showRow(QWidget *label, QWidget *value, bool on);
    QJsonObject formKeys() const;

    int m_nMode;
    int m_word;
    QJsonObject m_json;
    DeviceIteminfo *m_pDevice;
    QList<QJsonObject> m_listFaceInfos;
    QList<QJsonObject> m_listExtraFaces;
    QList<QJsonObject> m_listMatchedPics;
    QList<QJsonObject> m_listAddPics;
    QList<QJsonObject> m_listDelPics;

    QWidget *m_LeftWidget = nullptr;
    QWidget *m_RightWidget = nullptr;
    KvFacePicWidget *m_LabSnapPic = nullptr;
    KvFacePicWidget *m_LabBackPic = nullptr;
    KvFacePicWidget *m_LabMatchedPic = nullptr;
    QMap<QString, QLabel *> m_labels;
    QMap<QString, QLineEdit *> m_edits;
    QMap<QString, QPushButton *> m_buttons;
    KvXPComboBox *m_ComSex = nullptr;
    QLabel *m_LabTitleTip = nullptr;
    QLabel *m_AddImgLab = nullptr;
    QScrollArea *scrollArea = nullptr;
    KvComparePicWidget *m_WidgetImage = nullptr;
    QPushButton *m_BtnAddTo = nullptr;
    QPushButton *m_BtnExitAdd = nullptr;
    QPushButton *m_BtnBroswer = nullptr;
    QPushButton *m_BtnAddImg = nullptr;
    QPushButton *m_BtnRemove = nullptr;
    QPushButton *m_BtnOK = nullptr;
    QPushButton *m_BtnModify = nullptr;
    QPushButton *m_BtnExitModify = nullptr;
};
