#pragma once
// The strip of compare pictures: small tiles in a flow layout, numbered in
// screen order, each made from one record and optionally tied to an id. It
// reports check changes with the record or the id, offers an upload menu on
// tiles not yet on the device, and holds at most 200 tiles. Every list it
// returns and every pass over its tiles runs in screen order.
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>

class KvFlowlayout;
class QAction;
class kvAttendanceFaceImageWidget;
class kvPopMenuWidget;

class KvComparePicWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxTiles = 200;

    explicit KvComparePicWidget(QWidget *parent = nullptr);
    ~KvComparePicWidget() override;

    void AddPicWidget(const QList<QJsonObject> &records, bool clear, const QStringList &ids = QStringList());
    void SetSelPicEffect(kvAttendanceFaceImageWidget *tile);
    void getSelPic(QList<QJsonObject> &out, bool onlyChecked);
    void getAllPic(QList<QJsonObject> &out);
    void setAllPicChkStates(bool checked);
    void delSelPic(QList<QJsonObject> &out);
    void getSelPicByStr(QStringList &out, bool onlyChecked);
    void getAllPicByStr(QStringList &out);
    void delSelPicByStr(QStringList &out);
    void SortPic();
    void setType(int type) { m_tileType = type; }
    // The height one row of tiles of the current type needs, margins
    // included: what a holder leaves the strip so that its tiles show whole.
    int rowHeight() const;

    // The tiles in screen order.
    QList<kvAttendanceFaceImageWidget *> tiles() const;
    kvPopMenuWidget *menu() const { return m_stripMenu; }
    QAction *uploadAction() const { return m_uploadAction; }

signals:
    void addPicFinish();
    void picSelReq(int state);
    void uploadPicReq(QString faceIdStr, QJsonObject record);
    void updataCurPicStatus(QJsonObject record);
    void updataCurPicStatusByStr(QString faceIdStr, bool bSelOnUi);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onTileCheck(kvAttendanceFaceImageWidget *tile, int state);
    void onUpload();
    void removeTile(kvAttendanceFaceImageWidget *tile);

    KvFlowlayout *m_picLayout = nullptr;
    QMap<kvAttendanceFaceImageWidget *, QJsonObject> m_picRecords;
    QMap<kvAttendanceFaceImageWidget *, QString> m_picIds;
    int m_tileType = 0;
    kvPopMenuWidget *m_stripMenu = nullptr;
    QAction *m_uploadAction = nullptr;
    kvAttendanceFaceImageWidget *m_menuTile = nullptr;
};
