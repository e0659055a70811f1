#pragma once
// The log page (page 3): searches the client's own alarm, operation and
// system logs and the logs that devices keep, shows the answer 30 rows a
// page filtered by a key, and exports the filtered rows as a workbook.
#include "KvCoalescedCall.h"

#include <QDateTime>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <functional>

class DeviceIteminfo;
class KvBaseToolBox;
class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvLocalLogsModel;
class KvRemoteLogObj;
class KvTreeView;
class KvXPComboBox;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class kvBaseLineEdit;
class kvChannelData;
class kvGroupData;
class kvTreeModel;
class kvTreeModelProxy;

class KvLogPage : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kPageNumber = 3;
    static constexpr int kWaitMs = 35000;
    static constexpr int kManyRows = 4000;

    explicit KvLogPage(QWidget *parent = nullptr);
    ~KvLogPage() override;

    // The remote sub-type keys of a main type (0: all) with their texts.
    static void getRemoteSubType(int mainType, QStringList &keys, QStringList &names);
    // A log time as client rows ("yyyy-MM-dd hh:mm:ss"), device rows
    // ("MM/dd/yyyy hh:mm:ss") or device intelligent periods write it.
    static QDateTime getLogsDateTime(QString text);
    // The export's final path: the suffix ".xlsx" in place of the name's own.
    static QString exportPath(const QString &chosen);
    // Writes the filtered rows of the model to a workbook; false when saving fails.
    static bool writeWorkbook(const KvLocalLogsModel &model, bool remoteTab, const QString &path);

    // Test seams: the save dialog (returns the chosen path, empty when
    // cancelled), the busy dialog and the user messages.
    using SaveDialog = std::function<QString(QWidget *parent)>;
    static void setSaveDialog(SaveDialog dialog);
    // The client's save dialog of the export (the default of the seam).
    static QString runSaveDialog(QWidget *parent);
    static void setWaitHooks(std::function<void(QWidget *)> start, std::function<void()> stop);
    static void setMessageSink(std::function<void(const QString &text, bool path)> sink);

    void Init();
    void CreateLayout();
    void CreateConnect();
    void pageChange();
    bool OnSearchLocalLog();
    bool OnSearchRemoteLog();
    void SetMainTypeForIndex(int tab);
    void SetVisbleForIndex(int tab);
    void setControlPageBtn(bool show);

    // For tests and the pictures.
    KvLocalLogsModel *model() const { return m_model; }
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    QMap<QString, QString> remoteSubTypeTexts() const { return m_remoteSubTypes; }

public slots:
    void searchBtnOnClicked();
    void backupBtnOnClicked();
    void importBtnOnClicked();
    void doTreeItemClicked(const QModelIndex &index);
    void logTypeCurrentIndexChangedRes(int index);
    void subTypeCurrentIndexChangedRes(int index);
    void nextPage();
    void prevPage();
    void firstPage();
    void lastPage();
    void InitRemoteLogDevList(quint64 deviceId = 0);
    // A device that is being deleted leaves the remote tab's list at once.
    void InitDeleteLogDevList(quint64 deviceId);
    void startWaitForDialg();
    void stopWaitForDialg();
    void SearchFilter();
    void FilterLogBykey();

protected:
    void customEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void tabClicked(int index);
    void showPage(int page);
    void message(int textId);
    static void notify(const QString &text, bool path);

public:
    // The form (object names as the style sheet knows them).
    QLabel *m_pLabStart = nullptr;
    KvDateTimeEdit *m_pDateStart = nullptr;
    QLabel *m_pLabMainType = nullptr;
    KvXPComboBox *m_pComMainType = nullptr;
    QLabel *m_pLabChannelName = nullptr;
    kvBaseLineEdit *m_LineChannelName = nullptr;
    QLabel *m_pLabEnd = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    QLabel *m_pLabSubType = nullptr;
    KvXPComboBox *m_pComSubType = nullptr;
    QLabel *m_pLabUser = nullptr;
    KvXPComboBox *m_pComUser = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QPushButton *m_pBtnBackup = nullptr;
    QPushButton *m_pBtnImport = nullptr;
    QTabWidget *m_pTabWidget = nullptr;
    QWidget *m_pTabLocalLog = nullptr;
    QWidget *m_pTabRemoteLog = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    kvBaseLineEdit *m_FilterEdit = nullptr;
    KvTreeView *m_pTreeGrp = nullptr;
    QListWidget *m_pListDev = nullptr;
    QTableView *m_pTableLog = nullptr;
    QLabel *m_pLabItems = nullptr;
    KvClientSvgPushBtn *m_pBtnFrist = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    kvBaseLineEdit *m_pEditPage = nullptr;
    QLabel *m_pLabPages = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;

private:
    QTimer *m_waitTimer = nullptr;
    KvLocalLogsModel *m_model = nullptr;
    kvGroupData *m_selectedGroup = nullptr;
    kvChannelData *m_selectedChannel = nullptr;
    KvRemoteLogObj *m_remoteLog = nullptr;
    QMap<QListWidgetItem *, QPointer<DeviceIteminfo>> m_remoteDevices;
    int m_currentPage = 1;
    int m_pageCount = 1;
    kvTreeModelProxy *m_proxy = nullptr;
    kvTreeModel *m_treeModel = nullptr;
    QAction *m_filterAction = nullptr;
    QMap<QString, QString> m_remoteSubTypes;
    QAction *m_channelNameAction = nullptr;
    KvBaseToolBox *m_localToolBox = nullptr;
    KvBaseToolBox *m_remoteToolBox = nullptr;
    // The remote tab's list follows the devices' connection changes: a
    // site's burst of them rebuilds it at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_devListRebuild{kStatusWindowMs, [this] { InitRemoteLogDevList(); }};
};
