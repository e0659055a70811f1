#pragma once
#include <QFrame>
#include <QList>
#include <QMimeData>
#include <QScrollArea>
#include <QString>
#include <QVector>

class Dialog_Alarm;
class QStackedWidget;
class QVBoxLayout;
class TitleBar;
class Widget_Account_Lock;

// The record of the page being dragged out of a window.
struct KvTabDragData {
    QWidget *widget = nullptr;
    QString icon;
    QString iconHover;
    QString text;
};

// Mime data of a page drag; it carries the address of the source window's
// drag record, which only this process can read.
class MimeData : public QMimeData {
    Q_OBJECT
};

// A top-level window holding feature pages as tabs: the main window, or a sub
// window made by dragging a page out of a title bar.
class KvWindBase : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxLivePages = 4;

    KvWindBase(QWidget *parent, bool isSubWindow);
    ~KvWindBase() override;

    static KvWindBase *s_mainwindow;
    // The main window's urgent alarm list; null before its layout and after shut-down.
    static Dialog_Alarm *Alarmdialog;
    static QList<QWidget *> m_pPages;
    // The drag record behind a page drag's payload, or null when the payload
    // does not name the record of a live window of this process.
    static KvTabDragData *dragRecordFromMime(const QMimeData *data);

    void addTab(QWidget *page, const QString &text);
    void addTab(QWidget *page, const QString &icon, const QString &iconHover, const QString &text);
    void insertTab(int index, QWidget *page, const QString &icon, const QString &iconHover, const QString &text,
                   bool limitCheck);
    bool removeDragTab(int index, bool release);
    void closePage(QWidget *page);
    void removeAllTab();
    void removeAllSubTab();
    QWidget *getCurrentWidget() const;
    void getAllWidgets(QList<QWidget *> &out) const;
    QString getWidgetText(QWidget *page) const;
    static QString getWndIndexName();
    static void clearWndIndexName(const QString &name);
    void setSubWindowFlag();
    bool isSubWindow() const { return m_bSubWindow; }
    // Sound of a page being hidden (close true) or shown again: the live
    // view's sound, remote playback's sound, local playback's videos.
    void openOrCloseSound(QWidget *page, bool close);
    // Video of a page being hidden or shown again: the live view's windows,
    // the device web page's picture, the e-map monitor's videos.
    void openOrClosePreview(QWidget *page, bool leaving);
    // A remote playback page stops its smart search video.
    void playbackStateChanged(QWidget *page);
    // Every live-view page of every sub window, then of the main window,
    // hides its PTZ or fisheye panel: the live control bar calls them before
    // it shows its own, so that one such panel is open at a time.
    static void hideAllPrevPtz();
    static void hideAllPrevFisheye();
    bool isBeyondPreViewNum() const;
    void SetWindowTitle(const QString &title, const QString &subTitle);
    void SetTitlePixmap(const QString &path);
    void showWndMaximize() {}
    void ShieldSig(bool block);

    TitleBar *titleBar() const { return m_pTitleBar; }
    QStackedWidget *pageStack() const { return m_pPageStack; }
    QList<KvWindBase *> &subWindows() { return m_subWindows; }
    QRect normalRect() const { return m_normalRect; }
    void setNormalRect(const QRect &r) { m_normalRect = r; }
    bool isMaximizedState() const { return m_bMaximized; }
    void setMaximizedState(bool on) { m_bMaximized = on; }
    QFrame *centralFrame() const { return m_pCentralFrame; }
    bool isLocked() const;
    const KvTabDragData *dragRecord() const { return &m_dragData; }

signals:
    void moveWindowRequest(QPoint point);
    void widgetRemoved(QWidget *widget);
    void closeWindowRequest();
    void maxWindowRequest();
    void moveAlarmBar();
    void mApplock();
    void mAppUnlock();
    void windowBaseMove();
    void MAXWindowHotKeyReq();
    void show19201280Sig();
    void setAlarmEvent(bool b);
    void RestoreClickedAlarm();

public slots:
    void maxWindowRespone();
    virtual void selPage(QWidget *, int) {}
    virtual void InitWindows();
    virtual void CreateWidget();
    virtual void CreateConnection();
    virtual void CreateLayout();
    virtual void SetStyle();
    virtual void translateLanguage(bool) {}
    void removeTab(int index);
    void removeTab(int index, bool release);
    void closeWindBase();
    void LockResponseBase();
    void UnlockResponseBase();
    void show1024768Response();
    void show1280800Response();
    void show19201280Response();
    void showMinResponse();
    void showMaxResponse();

private slots:
    void setWidget(int index);
    // Asks every online device (the direct-login one, or all of the device
    // model) whether new firmware is on offer; one run at a time.
    void checkFirmware();
    void tabClosed(QWidget *page);
    void dragWidget(int index);
    void dragInWindow(int index, const QMimeData *data);
    void MoveWindow(QPoint delta);
    void DoubleClickedTitle() {}
    void minWindBase();
    void CheckCuruserRights() {}

protected:
    void closeEvent(QCloseEvent *event) override;
    // Gives a page back to a new window of its own (a drop that the target
    // refused must not lose it).
    KvWindBase *adoptInNewSubWindow(QWidget *page, const QString &icon, const QString &iconHover,
                                    const QString &text);
    void placeAlarmDockBand(QWidget *dock);
    void applyPreset(const QSize &size, int actionIndex);
    // A device management page keeps its tab while its device table runs a
    // batch upgrade or its online device list searches; true after telling
    // the operator so.
    bool refusesToClose(QWidget *page);

    KvTabDragData m_dragData;
    bool m_bSubWindow = false;
    QStackedWidget *m_pTopStack = nullptr;
    TitleBar *m_pTitleBar = nullptr;
    Widget_Account_Lock *m_pLockWidget = nullptr;
    QStackedWidget *m_pPageStack = nullptr;
    QList<KvWindBase *> m_subWindows;
    QRect m_normalRect{0, 0, -1, -1};
    QVBoxLayout *m_pMainLayout = nullptr;
    QFrame *m_pCentralFrame = nullptr;
    bool m_bMaximized = false;
    bool m_closing = false;

private:
    struct WndIndexEntry {
        QString name;
        bool used = false;
    };
    static QVector<WndIndexEntry> s_preWnds;
};

// The scroll area around a window's content; its class name is the style
// sheet's selector.
class KvScrollArea : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
};
