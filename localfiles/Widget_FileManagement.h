#pragma once
// The file management page: the device tree beside two search tabs
// (pictures, video files), and delete and save-as buttons. The page reads
// and writes no files itself: its file worker does.
#include "KvFileSearch.h"

#include <QFrame>
#include <QModelIndex>

class FileManagementWork;
class KvClientSvgPushBtn;
class KvTreeView;
class QAction;
class QPushButton;
class QTabWidget;
class Widget_FileSearch;
class Widget_FileSearch_Picture;
class Widget_FileSearch_Video;
class kvBaseLineEdit;
class kvTreeModelProxy;

class Widget_FileManagement : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMsgFilter = 475;
    static constexpr int kMsgSaveAs = 221;
    static constexpr int kMsgDelete = 54;
    static constexpr int kMsgPictureTab = 617;
    static constexpr int kMsgVideoTab = 303;

    explicit Widget_FileManagement(QWidget *parent = nullptr);
    ~Widget_FileManagement() override;

    QWidget *getParent1() const { return m_parent; }
    void setParent1(QWidget *parent) { m_parent = parent; }

    Widget_FileSearch_Picture *pictureTab() const { return m_picture; }
    Widget_FileSearch_Video *videoTab() const { return m_video; }
    FileManagementWork *worker() const { return m_work; }
    KvTreeView *treeView() const { return m_tree; }
    QTabWidget *tabs() const { return m_tabs; }
    QFrame *treePanel() const { return m_pGroupTreeWidget; }
    kvBaseLineEdit *filterEdit() const { return m_FilterEdit; }
    // Where the busy dialog of the next search is centred.
    QPoint waitingDialogPos() const;

public slots:
    void savaAs();
    void deleteFiles();
    void showOrHideWidget();
    void doSearchFiles(KvFileSearch request);
    void searchFinishedRespone(QStringList files);
    void removeFileFinishedRespone();
    void searchDelItemRespone(bool deleted);
    void SearchFilter();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Widget_FileSearch *currentSearchTab() const;
    void onTreeClicked(const QModelIndex &index);

    QWidget *m_parent = nullptr;
    Widget_FileSearch_Video *m_video = nullptr;
    Widget_FileSearch_Picture *m_picture = nullptr;
    KvTreeView *m_tree = nullptr;
    FileManagementWork *m_work = nullptr;
    kvTreeModelProxy *m_proxy = nullptr;
    QAction *m_searchAction = nullptr;
    QFrame *m_pGroupTreeWidget = nullptr;
    kvBaseLineEdit *m_FilterEdit = nullptr;
    QPushButton *m_pBtnShow = nullptr;
    QTabWidget *m_tabs = nullptr;
    KvClientSvgPushBtn *m_pDeleteBtn = nullptr;
    KvClientSvgPushBtn *m_pSaveAsBtn = nullptr;
};
