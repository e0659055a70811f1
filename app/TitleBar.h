/*
 * Declares a frame that keeps its pages' tabs in one ordered list and reports the operator's
 * actions as signals. A tab is addressed either by its position in m_tabs or by the QVariant
 * stored for it, and many methods come in both forms. The slots that take a KvTab receive the
 * mouse and close actions of single tabs. The list, the current index and the visible count are
 * separate fields, so a change to the list has to keep the other two in step.
 */
#pragma once
#include "KvUpgradeNotice.h"

#include <QFrame>
#include <QJsonObject>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

class KvClientSvgPushBtn;
class KvPushButton;
class KvTab;
class MonitorManage;
class QAction;
class QHBoxLayout;
class QLabel;
class kvPopMenuWidget;
class QMimeData;
class QSvgRenderer;
class QVBoxLayout;
class Widget_Cpu;

// The 56-pixel bar at the top of every window: title picture, the strip of
// page tabs with its overflow menu, the user and resolution menus, the window
// buttons and the resource monitor. It owns the tabs, not the pages.
class TitleBar : public QFrame {
    Q_OBJECT
public:
    // In Qt's logical pixels: main() turns high-DPI scaling on, so at a ratio of 2 the bar covers
    // 112 physical pixels.
    static constexpr int kHeight = 56;
    static const char *const kDragMimeType;

    explicit TitleBar(QWidget *parent = nullptr);
    ~TitleBar() override;

    void setTitle(const QString &title, const QString &subTitle);
    void SetTitlePixmap(const QString &path);
    void loadBkPixmap(const QString &left, const QString &middle, const QString &right);
    void setCloseBtnEnabled(bool enabled);
    void showCloseBtn(bool show);
    void showHelpBtn(bool) {}
    // Sets the state, not a button: offering "maximise" means the window is not maximised, so the
    // flag goes false here and true in showMinBtn().
    void showMaxBtn() { m_bMaximized = false; }
    void showMinBtn() { m_bMaximized = true; }
    // Hides QWidget::isMaximized(), which is not virtual. A call through a QWidget pointer gets
    // Qt's own window state, while a call through a TitleBar pointer gets this flag.
    bool isMaximized() const { return m_bMaximized; }
    void hideUserToolMenu();
    kvPopMenuWidget *userMenu() const { return m_pUserMenu; }
    kvPopMenuWidget *tabMenu() const { return m_pTabMenu; }
    kvPopMenuWidget *sizeMenu() const { return m_pSizeMenu; }
    MonitorManage *monitor() const { return m_pMonitor; }
    KvPushButton *dropDownButton() const { return m_pTabMenuBtn; }
    QAction *sizeAction(int i) const;

    // ---- tab strip ----
    void addTab(const QString &icon, const QString &iconHover, const QString &text, QVariant &data);
    // The data is taken by non-const reference, so callers must pass a named QVariant; a temporary
    // does not compile.
    void insertTab(int index, const QString &icon, const QString &iconHover, const QString &text, QVariant &data,
                   bool addFlag, const QString &indexName);
    void removeTab(int index, bool animate);
    // The argument's type picks the overload: a plain int removes by position, while a QVariant
    // holding the same int is taken as tab data.
    void removeTab(QVariant &data, bool);
    bool moveTab(int from, int to);
    void setCurrentIndex(int index);
    // An int passed here converts silently to a QVariant, so setCurrentByData(2) looks for a tab
    // whose data is 2, whereas setCurrentIndex(2) means the third position.
    void setCurrentByData(const QVariant &data);
    void pressdatatab(const QVariant &data);
    void setData(int index, QVariant &data);
    QVariant getData(int index) const;
    int count() const { return m_tabs.size(); }
    int currentIndex() const { return m_currentIndex; }
    // Returns the stored figure without measuring anything, so it is only as fresh as the last
    // update of m_visibleTabNum.
    int visibleTabNum() const { return m_visibleTabNum; }
    QRect tabRect(int index) const;
    int tabIndexAtPoint(const QPoint &p) const;
    bool checkCurIndexIsInMenu();
    QIcon getIcon(int index) const;
    QIcon getIcon_hover(int index) const;
    QString getIconStr(int index) const;
    QString getIcon_hoverStr(int index) const;
    QString getText(int index) const;
    QString getText(QVariant &data) const;
    QString getViewTitleName(int index) const;
    QString getViewTitleName(QWidget *page) const;
    // The bounds check makes tabAt(currentIndex()) give null while the index is still -1. With
    // three tabs, 0 to 2 give a tab and 3 gives null, so callers must test the result.
    KvTab *tabAt(int index) const { return index >= 0 && index < m_tabs.size() ? m_tabs[index] : nullptr; }
    void fixFirstTab(bool fixed);
    void setCloseEnable(bool enable);
    void setMoveEnable(bool enable);
    void updateVisibleTabNum();
    void resizeTabsPositon(bool animate);
    int dropIndexAt(int x) const;
    // Starts at 0, which is also a real position, so the value alone does not tell whether a drag
    // has taken place.
    int currentDropIndex() const { return m_dropIndex; }
    void setMimeType(const QString &type) { m_mimeType = type; }

signals:
    void minRequest();
    void closeRequest();
    void showMinRequest();
    void showMaxRequest();
    void moveWindowRequest(QPoint point);
    void currentChanged(int index);
    void tabCloseRequested(int index);
    void tabMoved(int from, int to);
    void tabLeave(int index);
    // The mime data is only borrowed from the drag: receivers must read it during the call, and a
    // queued connection could deliver a stale pointer.
    void dragIn(int index, const QMimeData *data);
    void pressWindowRequest();
    void lockApp();
    void show1024768();
    void show1280800();
    void show19201080();
    void SendUpgradePopSig();

public slots:
    void popupMenu();
    void menuClicked();
    // Qt's mouse events live only while they are being handled, so signals feeding this slot and
    // the next must be connected directly, not queued.
    void moveTabRespose(KvTab *tab, QMouseEvent *event);
    void presseTabRespose(KvTab *tab, QMouseEvent *event);
    void removeTabRespose(KvTab *tab);
    void switchUserMenu();
    void openlock();
    void openHelp() {}
    void openAbout();
    void switchUser();
    void RestoreAlarm();
    void logout();
    void viewMenu();
    void OpenPlayer();
    void updateDevice();
    void recvUpdateInfo(const QJsonObject &info, bool bpopup);
    void recvFtpUpdateInfo(const QJsonObject &info);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void CreateWidget();
    void CreateLayout();
    void CreateConnection();
    int stripStart() const;
    // Lowest position open to tabs that can move: 1 while the first tab is pinned, which is the
    // default, otherwise 0.
    int firstFreePosition() const { return m_bFirstTabFixed ? 1 : 0; }
    bool isWideLiveTab(const KvTab *tab) const;
    int indexOf(const QVariant &data) const;
    // Qt reports a null source for a drag that began in another application, so the source cannot
    // be assumed to exist.
    bool acceptsDrag(const QMimeData *data, QObject *source) const;

    bool m_bMaximized = false;
    bool m_bBkLoaded = false;
    kvPopMenuWidget *m_pUserMenu = nullptr;
    kvPopMenuWidget *m_pTabMenu = nullptr;
    kvPopMenuWidget *m_pSizeMenu = nullptr;
    QAction *m_pHelpAction = nullptr;
    QAction *m_pLockAction = nullptr;
    QAction *m_pAboutAction = nullptr;
    QAction *m_pUserAction = nullptr;
    QAction *m_pSize1024Action = nullptr;
    QAction *m_pSize1280Action = nullptr;
    QAction *m_pSize1920Action = nullptr;
    KvClientSvgPushBtn *m_pMinBtn = nullptr;
    KvClientSvgPushBtn *m_pMaxBtn = nullptr;
    KvClientSvgPushBtn *m_pRestoreBtn = nullptr;
    KvClientSvgPushBtn *m_pCloseBtn = nullptr;
    QAction *m_pLogoutAction = nullptr;
    KvClientSvgPushBtn *m_pUserSwitchBtn = nullptr;
    KvClientSvgPushBtn *m_pUpgradeBtn = nullptr;
    KvClientSvgPushBtn *m_pViewBtn = nullptr;
    KvClientSvgPushBtn *m_pPlayerBtn = nullptr;
    KvPushButton *m_pTabMenuBtn = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QLabel *m_pSubTitleLabel = nullptr;
    QPixmap m_bkLeft;
    QPixmap m_bkMiddle;
    QPixmap m_bkRight;
    QPixmap m_titlePixmap;
    QSvgRenderer *m_pLogoRenderer = nullptr;
    int m_tabWidth = 56;
    int m_tabSpacing = 3;
    int m_visibleTabNum = 0;
    // A position, not an identity: if tab 3 is current and tab 1 is removed, the same tab is then
    // at 2. -1 means no tab is current.
    int m_currentIndex = -1;
    int m_dropIndex = 0;
    bool m_bMousePressed = false;
    bool m_bFirstTabFixed = true;
    bool m_bMoveEnable = true;
    bool m_bCloseEnable = true;
    QString m_mimeType;
    QWidget *m_pDropIndicator = nullptr;
    Widget_Cpu *m_pCpuWidget = nullptr;
    MonitorManage *m_pMonitor = nullptr;
    QHBoxLayout *m_pMainLayout = nullptr;
    QHBoxLayout *m_pRightLayout = nullptr;
    QVBoxLayout *m_pTitleLayout = nullptr;
    QVBoxLayout *m_pButtonColumn = nullptr;
    QPoint m_pressPos;
    QPoint m_lastTabDragPos;
    // The order here defines every tab index. The list holds plain pointers, so taking an entry
    // out does not delete its widget.
    QList<KvTab *> m_tabs;

    // Takes the typed notice, whereas the public update slots receive JSON, so their data must be
    // converted before it gets here.
    void applyUpgradeNotice(const kvshell::UpgradeNotice &notice);
};
