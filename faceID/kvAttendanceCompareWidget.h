#pragma once
// A wrapping grid of face tiles built from face records: tiles numbered 1,
// 2, 3 ... in list order, each keeping its record, handed back whole or
// only for the checked tiles, always in list order.
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>

class KvFlowlayout;
class kvAttendanceFaceImageWidget;

class kvAttendanceCompareWidget : public QFrame {
    Q_OBJECT
public:
    explicit kvAttendanceCompareWidget(QWidget *parent = nullptr);
    ~kvAttendanceCompareWidget() override;

    // Replaces every tile; "Image1" (Base64) is the picture, "bSelOnUi" the
    // initial check, which is not reported.
    void AddPicWidget(const QList<QJsonObject> &records);
    // Replaces the list's content with the records of every tile, or of the
    // checked ones, in list order.
    void getSelPic(QList<QJsonObject> &records, bool checkedOnly) const;
    void setAllPicChkStates(bool checked);
    void delAllPic();
    // Removes the checked tiles and appends their records; the others keep
    // their numbers.
    void delSelPic(QList<QJsonObject> &removed);
    // The kind of the tiles built afterwards.
    void setType(int kind);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // By tile; its order means nothing, each tile's m_nIndex keeps the list order.
    QMap<kvAttendanceFaceImageWidget *, QJsonObject> m_mapPicWidget;
    int m_nType = 0;

signals:
    void addPicFinish();
    void picSelReq(int state);
    void uploadPicReq(QJsonObject record);

private:
    // Removes the tiles that match, appending their records when asked.
    void removeTiles(bool checkedOnly, QList<QJsonObject> *removed);

    KvFlowlayout *m_layout = nullptr;
};
