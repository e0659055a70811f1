#pragma once
// The view of the topology page: shows the map or path scene, carries the
// toolbar, search field, legend and path banner, starts a collection of
// switch replies and counts them, and opens the node commands' dialogs.
#include <QGraphicsView>
#include <QList>
#include <QPointF>
#include <QSet>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvWidgetAction;
class QAction;
class QLabel;
class QPushButton;
class kvBaseLineEdit;
class kvPopMenuWidget;
class kvRectItem;
class kvSwitchConfig;

class kvGraphicsView : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr int kQueryTimeoutSec = 20;
    static constexpr int kWaitSec = 35;
    static constexpr int kBroadcastMsg = 147;
    static constexpr int kMenuEntryWidth = 250;
    static constexpr int kMenuEntryHeight = 40;

    explicit kvGraphicsView(QWidget *parent = nullptr);
    ~kvGraphicsView() override;

    // Counts the reply of a switch asked in this collection, once per switch;
    // true when every asked switch has answered.
    bool addRespondCout(DeviceIteminfo *dev);
    // A new collection asks these switches (in this order); counters restart.
    void startCollection(const QList<DeviceIteminfo *> &switches);
    bool isQueried(DeviceIteminfo *dev) const { return dev && m_listSwitchDev.contains(dev); }
    int getTopLevelShow() const;
    int sendCount() const { return m_nSendCount; }
    int respondCount() const { return m_nRespondCount; }
    kvRectItem *currentItem() const { return m_pCurItem; }
    kvPopMenuWidget *popMenu() const { return m_pPopMenu; }
    kvSwitchConfig *levelPopup() const { return m_pSwitchConfig; }
    kvBaseLineEdit *searchField() const { return m_pLinePosi; }
    // Fills the node menu for a node as a right click would (no menu shown).
    bool fillMenu(kvRectItem *node);

    QList<kvRectItem *> m_listDevItem;
    QList<kvRectItem *> m_listIpcItem;
    kvRectItem *m_pDragItem = nullptr;
    QList<DeviceIteminfo *> m_listSwitchDev;

signals:
    void setzoom(int step);
    void sendShowPath(kvRectItem *target, kvRectItem *camera, bool animate);
    void sendRestoreView();
    void clearScene();
    void setRootNodeSig(kvRectItem *node);
    void updataLevelNum();

public slots:
    void setCenCer();
    void setConfig();
    void exportImage();
    void showPath();
    void restoreView();
    void reGetTopology();
    void ShowDevStatusPage();
    void ShowEventhandlingPage();
    void ShowRemoteConfigPage();
    void ShowModifyNamePage();
    void ShowSetRootNodePage();
    void ShowUpgradePage();
    void ShowUnKnownDetailInfo();
    void ShowIPCPreview();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Init();
    void buildForm();
    void repaintAll();
    void setPathMode(bool on);
    void logCommand(const char *slot) const;
    int runModal(QWidget *content, int titleId);
    KvWidgetAction *makeAction(int textId);

    QWidget *m_form = nullptr;
    QAction *m_pSearchAction = nullptr;
    QPointF m_ptLast;
    bool m_bPress = false;
    int m_nSendCount = 0;
    int m_nRespondCount = 0;
    QSet<DeviceIteminfo *> m_answered;
    kvPopMenuWidget *m_pPopMenu = nullptr;
    KvWidgetAction *m_pStatusAction = nullptr;
    KvWidgetAction *m_pEventAction = nullptr;
    KvWidgetAction *m_pRemoteConfigAction = nullptr;
    KvWidgetAction *m_pModifyNameAction = nullptr;
    KvWidgetAction *m_pSetRootAction = nullptr;
    KvWidgetAction *m_pUpgradeAction = nullptr;
    KvWidgetAction *m_pUnknownDevAction = nullptr;
    KvWidgetAction *m_pPreviewAction = nullptr;
    kvRectItem *m_pCurItem = nullptr;
    kvSwitchConfig *m_pSwitchConfig = nullptr;

public:
    // The form's widgets.
    QLabel *m_pLabShowPath = nullptr;
    KvClientSvgPushBtn *m_pBtnClosePath = nullptr;
    kvBaseLineEdit *m_pLinePosi = nullptr;
    QPushButton *m_pBtnConfig = nullptr;
    QPushButton *m_pBtnDescription = nullptr;
    QPushButton *m_pBtnExport = nullptr;
    QPushButton *m_pBtnShowPath = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QPushButton *m_pBtnZoomIn = nullptr;
    QPushButton *m_pBtnZoomOut = nullptr;
    QList<QLabel *> m_legendLabels;
};
