#pragma once
// The picture grid of the AI pages: tiles in wrapping rows, one size for all
// computed from the width available, the record behind every tile, check
// states and one highlighted tile. Pages connect to the grid's signals rather
// than to its tiles. Every pass over the tiles (lists of checked records, id
// searches, checks) runs in screen order.
#include "KvPictureRecords.h"

#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QVariant>

class DeviceIteminfo;
class KvFaceImageWidget;
class KvFlowlayout;
class QAction;
class kvPopMenuWidget;

class KvSearchPicWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMargin = 10;
    static constexpr int kSpacing = 10;
    static constexpr int kFewColumns = 4;
    static constexpr int kManyColumns = 7;

    explicit KvSearchPicWidget(QWidget *parent = nullptr);
    ~KvSearchPicWidget() override;

    // ---- fills: each replaces every tile ----
    void AddPicWidget(const QList<QJsonObject> &records, const QMap<QVariant, QJsonObject> &groups);
    void AddDoubleClickedPic(QList<QJsonObject> &records);
    void AddRepeatVisitorsPic(const QList<KvRepeatVisitorsObj *> &visitors, bool unused1, int unused2, int minCount);
    void AddSearchPic(const QList<KvRepeatVisitorsObj> &visitors, bool showName, bool checkBoxVisible);
    void AddPicPersonSerach(const QList<QJsonObject> &faces, const QList<qint64> &idsToCheck, bool management);
    void AddGrpFacePic(const QList<QJsonObject> &faces, const QMap<KvFaceImageWidget *, QJsonObject> &chosen);
    void AddHVPicWidget(const QList<QJsonObject> &objects);
    void AddLicensePlateWidget(const QList<PlatesImage> &plates, bool showButtons);

    void SetCurrentDev(DeviceIteminfo *dev) { m_currentDev = dev; }
    void DelAllPic();
    // Empties the grid as DelAllPic does, the tiles of the last page put by,
    // hidden, for the next page of records to fill (a new search).
    void DelAllPicKeepingTiles();
    void DelSelPic();
    // The tile size for a usable width; returns the column count (4 or 7).
    int calcPicSizeByUsable(int usable, int &w, int &h) const;
    void calcPicSize(int &w, int &h) const;
    void changePicSize();
    static void sortByRule(QList<QJsonObject> &records);
    void SetSelPicEffect(KvFaceImageWidget *tile);
    void getSelPic(QList<QJsonObject> &out) const;
    QList<QJsonObject> getnoSelPic() const;
    QList<PlatesImage> getSelPlatePic() const;
    QList<PlatesImage> getSelPlateImage() const { return getSelPlatePic(); }
    bool judgePic(const QVariant &id) const;
    void setAllPicChkStates(bool checked);
    void setOnePicChkStates(const QJsonObject &record);
    void setChkStatus(const QVariant &id);
    void setUnChecked(qint64 id);
    void setInitCheck(const QList<QVariant> &ids);
    void setInitLPDCheck(const QList<QVariant> &ids);
    void compareName(const QString &text);

    // The face tiles and the plate tiles, each in screen order.
    QList<KvFaceImageWidget *> faceTiles() const;
    QList<KvFaceImageWidget *> plateTiles() const;
    QJsonObject recordOf(KvFaceImageWidget *tile) const { return m_faceTiles.value(tile); }
    bool picsAdded() const { return m_picsAdded; }
    KvFlowlayout *flowLayout() const { return m_flowLayout; }
    kvPopMenuWidget *menu() const { return m_popMenu; }
    // The tile the quick-compare entry speaks of (set by a right click on a
    // face tile, which also opens the menu).
    KvFaceImageWidget *contextTile() const { return m_contextTile; }

    // The widest title a tile shows, measured for the minimum tile width.
    static const QString kWidestTitle;
    static constexpr int kTitleRoom = 36;
    static constexpr int kMinTileWidth = 135;

public slots:
    void selPicStatus(int state);
    void selPicLPDStatus(int state);

signals:
    void addPicFinish();
    void picDoubleClickReq(QVariant id);
    void picClickReq(QVariant id);
    void picSelReq(int state);
    void quickCompareReq(QVariant id);
    void selPicObj(int state, QJsonObject record);
    void OpenInfoPage(QVariant id);
    void showinfo(QJsonObject record);
    void ChangeFaceInfoSig(QJsonObject record);
    void DeleteFaceInfoSig(QJsonObject record);
    void MoveToFaceInfoSig(QJsonObject record);
    void FaceIdShowInfoSig(QVariant id);
    void FaceIdShowPlaybackSig(QVariant id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static int engineKind();
    QString channelText(int chn, const QString &base) const;
    KvFaceImageWidget *makeTile(const QByteArray &picture, int kind, bool sized, int w, int h,
                                bool showEdit = false, bool bottomButtons = false);
    void addFaceTile(KvFaceImageWidget *tile, const QJsonObject &record);
    // The face tiles of the last AddPicWidget when they are of kind, the
    // grid otherwise emptied (DelAllPic); the face tile map is left empty.
    // *outOfGrid says the tiles were put by and must go back into the grid.
    QList<KvFaceImageWidget *> takeRecordTiles(int kind, bool *outOfGrid);
    void connectVisitorTile(KvFaceImageWidget *tile);
    void connectRecordTile(KvFaceImageWidget *tile);
    QString chRuleText(int chn) const;
    void finishFill(bool emitSelReq, bool anyTile, bool clearDev);
    QList<KvFaceImageWidget *> ordered(const QList<KvFaceImageWidget *> &keys) const;
    KvFaceImageWidget *firstFaceTileWithId(const QVariant &id) const;

    KvFlowlayout *m_flowLayout = nullptr;
    kvPopMenuWidget *m_popMenu = nullptr;
    QAction *m_quickCompareAction = nullptr;
    KvFaceImageWidget *m_contextTile = nullptr;
    QMap<KvFaceImageWidget *, QJsonObject> m_faceTiles;
    QMap<KvFaceImageWidget *, PlatesImage> m_plateTiles;
    bool m_picsAdded = false;
    // The face tiles are those of the last AddPicWidget, reusable by the next.
    bool m_recordTiles = false;
    // Tiles put by (DelAllPicKeepingTiles), in their order, out of the grid.
    QList<KvFaceImageWidget *> m_spareTiles;
    DeviceIteminfo *m_currentDev = nullptr;
    QWidget *m_viewport = nullptr;
    int m_viewportMarginW = 0;
    int m_viewportMarginH = 0;
};
