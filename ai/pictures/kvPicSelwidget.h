#pragma once
// A horizontal strip of checked face tiles between two arrow buttons. Owners
// fill it, read the checked records back and remove tiles; it sends nothing
// to a device.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QVariant>
#include <QWidget>

class KvFaceImageWidget;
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

signals:
    void HeadPicSelReq(int state);
    void HeadPicClickReq(QVariant id);
    void CurPicSel();

private:
    KvFaceImageWidget *addTile(const QJsonObject &record, const QString &pictureKey, int kind, int number);
    void removeTile(KvFaceImageWidget *tile);
    static QString headPictureKey(const QJsonObject &record);
    static QString headTitle(int number, const QJsonObject &record);

    QMap<KvFaceImageWidget *, QListWidgetItem *> m_faceItems;
    QToolButton *m_btnForward = nullptr;
    QListWidget *m_picwidget = nullptr;
    QToolButton *m_btnBackward = nullptr;
};
