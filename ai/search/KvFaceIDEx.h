#pragma once
// A container page that lists the devices able to do face operations as
// tiles and slides to the face search page of the device whose tile is
// double-clicked (and back).
#include <QFrame>
#include <QMap>
#include <QParallelAnimationGroup>
#include <QPointer>

class DeviceIteminfo;
class KvEquipmentModel;
class KvFaceID;
class KvFlowlayout;
class QLabel;
class QStackedWidget;

// One device tile: the device picture above its name.
class KvFaceDevItem : public QFrame {
    Q_OBJECT
public:
    explicit KvFaceDevItem(QWidget *parent = nullptr);
    void setDevName(const QString &name);
    QString devName() const;

private:
    QLabel *m_pLabPic = nullptr;
    QLabel *m_pLabName = nullptr;
};

// The tiles of the devices, in a flow layout; a double-click on an enabled
// tile asks to open that device.
class KvFaceDevWidget : public QFrame {
    Q_OBJECT
public:
    explicit KvFaceDevWidget(KvEquipmentModel *model, QWidget *parent = nullptr);
    void OnAddDevsForFaceID();
    void OnAddDevsForLogSearch();
    void delWidgetForDevDel(quint64 devId);
    void OnDevConnectStatusChange(quint64 devId);
    KvFaceDevItem *tileOf(quint64 devId) const { return m_tiles.key(devId, nullptr); }
    QList<KvFaceDevItem *> tiles() const;

signals:
    void openFaceIDOPReq(quint64 devId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addTile(DeviceIteminfo *dev);

    KvEquipmentModel *m_model = nullptr;
    KvFlowlayout *m_layout = nullptr;
    QMap<KvFaceDevItem *, quint64> m_tiles;
};

class KvFaceIDEx : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 800;

    // `model` is the client's device model unless given.
    explicit KvFaceIDEx(QWidget *parent = nullptr, KvEquipmentModel *model = nullptr);
    ~KvFaceIDEx() override;

    KvFaceDevWidget *devList() const { return m_pFaceDevWidget; }
    QWidget *devPage() const { return m_pDevPage; }
    KvFaceID *facePage() const { return m_pFacePage; }
    DeviceIteminfo *currentDevice() const { return m_pCurDev; }
    QStackedWidget *stack() const { return m_pStackedWidget; }
    QLabel *title() const { return m_pLabFaceDevTitle; }
    // The slide of the last switch (null before the first).
    QParallelAnimationGroup *slide() const { return m_slide; }

    // Slides `leave` out and `show` in; -1 to the left, 1 to the right.
    void OnSwitchPage(QWidget *leave, QWidget *show, int direction);

public slots:
    void goBackMainRsp();
    void delDevForFaceIDRsp(quint64 devId);
    void OnDevConnectStatusChange(quint64 devId);

private:
    void openFacePage(quint64 devId);
    void dropFacePage();

    KvEquipmentModel *m_model = nullptr;
    QStackedWidget *m_pStackedWidget = nullptr;
    QWidget *m_pDevPage = nullptr;
    QLabel *m_pLabFaceDevTitle = nullptr;
    KvFaceDevWidget *m_pFaceDevWidget = nullptr;
    DeviceIteminfo *m_pCurDev = nullptr;
    KvFaceID *m_pFacePage = nullptr;
    QPointer<QParallelAnimationGroup> m_slide;
};
