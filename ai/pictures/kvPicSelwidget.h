#pragma once
// A horizontal strip of checked face tiles between two arrow buttons. Owners
// fill it, read the checked records back and remove tiles. Its second use
// shows the extra face pictures a device keeps with one library face and
// sends their additions and removals to the device.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QVariant>
#include <QWidget>

#include <functional>

class DeviceIteminfo;
class KvFaceImageWidget;
class KvRepeatVisitorsFaceImage;
struct KvRepeatVisitorsObj;
class QListWidget;
class QListWidgetItem;
class QToolButton;

class kvPicSelwidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEntryWidth = 135;
    static constexpr int kEntryHeight = 160;
    static constexpr int kPlainTileHeight = 150;

    explicit kvPicSelwidget(QWidget *parent = nullptr);
    ~kvPicSelwidget() override;

    // clear: removes the face tiles first and reports check changes (CurPicSel).
    void AddPicWidget(const QList<QJsonObject> &records, bool clear);
    void AddHeadPicByMore(const QList<QJsonObject> &records);
    void AddHeadPicBySingle(const QList<QJsonObject> &records);
    void setBtn(bool disabled);
    void setChkStatus(const QVariant &id);
    // Replaces out by the records of the checked tiles, by tile number.
    void getSelPic(QList<QJsonObject> &out) const;
    void delPicById(const QJsonObject &record);
    void delSelPic(const QJsonObject &record);
    void SetSelPicEffect(KvFaceImageWidget *tile);

    // ---- extra faces of a library face ----
    // mode 1 shows only; any other mode is editable with the add tile last.
    void RepeatAddPicWidget(const QList<QJsonObject> &faces, int mode, DeviceIteminfo *device,
                            KvRepeatVisitorsObj *record);
    void FaceConfigAddEtrFace(const QList<QJsonObject> &faces, DeviceIteminfo *device, const QJsonObject &face);
    // Removes the add tile (false) or every extra-face tile (true).
    void DelAddPic(bool all);
    void AdditionalPic(DeviceIteminfo *device);
    void OnAddExtrPicJson(const QList<QJsonObject> &faces);
    void parseRepeatDetailObj_DeleteExtraFaces(const QJsonObject &data);
    void parseRepeatDetailObj_AddExtraFaces(const QJsonObject &data);
    // This strip's message ids: every strip of a device receives every
    // extra-face reply, so each carries a word of its own.
    QString addMsgId() const;
    QString deleteMsgId() const;

    // What the extra-face editing asks of the user and the shared waiting
    // window; tests replace them.
    struct ExtraFaceHooks {
        // Local files chosen for new extra faces (empty when cancelled).
        std::function<QStringList(QWidget *)> chooseFiles;
        // Faces picked among the device's snapshots: false when the picker
        // was not accepted.
        std::function<bool(QWidget *, DeviceIteminfo *, const QJsonObject &, QList<QJsonObject> &)> pickSnapped;
        std::function<void(QWidget *, QPoint, int)> waitStart;
        std::function<void()> waitStop;
    };
    static ExtraFaceHooks &extraFaceHooks();
    static void resetExtraFaceHooks();

    // The extra-face tiles in strip order (the add tile last when shown).
    QList<KvRepeatVisitorsFaceImage *> repeatTiles() const;
    DeviceIteminfo *m_device = nullptr;
    QJsonObject m_visitorFace;
    QList<QJsonObject> m_addedFaces;
    QJsonObject m_delFace;
    QMap<KvRepeatVisitorsFaceImage *, QJsonObject> m_repeatTiles;
    QMap<KvRepeatVisitorsFaceImage *, QListWidgetItem *> m_repeatItems;

    // The face tiles in strip order.
    QList<KvFaceImageWidget *> tiles() const;
    QListWidget *list() const { return m_picwidget; }
    QToolButton *forwardButton() const { return m_btnForward; }
    QToolButton *backwardButton() const { return m_btnBackward; }

    // Every face tile with the record it was made from.
    QMap<KvFaceImageWidget *, QJsonObject> m_faceTiles;

public slots:
    void selPic(bool checked);
    void delSelPic();
    void on_btn_forward_clicked();
    void on_btn_backward_clicked();
    void OnDelPicReq(KvRepeatVisitorsFaceImage *tile);
    void OnPicIsClickReq(int id);
    void On_Req_Failed_Slot(int type);
    void RepeatVisitor_rspSlot(QJsonObject reply);

signals:
    void HeadPicSelReq(int state);
    void HeadPicClickReq(QVariant id);
    void CurPicSel();
    void AddPicFinish();
    void DelPicFinish();

private:
    KvFaceImageWidget *addTile(const QJsonObject &record, const QString &pictureKey, int kind, int number);
    void removeTile(KvFaceImageWidget *tile);
    static QString headPictureKey(const QJsonObject &record);
    static QString headTitle(int number, const QJsonObject &record);
    QList<QJsonObject> selPicByLocal();
    bool selPicByDevCapture(QList<QJsonObject> &out);
    bool sendExtraFaces(const QJsonObject &request, const QString &path);
    void bindDevice(DeviceIteminfo *device);
    void removeRepeatTile(KvRepeatVisitorsFaceImage *tile, bool fromItsSignal);

    QMap<KvFaceImageWidget *, QListWidgetItem *> m_faceItems;
    QToolButton *m_btnForward = nullptr;
    QListWidget *m_picwidget = nullptr;
    QToolButton *m_btnBackward = nullptr;
    // The word of this strip in its message ids.
    int m_msgWord = 0;
};
