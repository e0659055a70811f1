#pragma once
// The search form of one tab of the file management page: where to search,
// the file type and the period; the result in a paged thumbnail view. The
// panes below fix the kind of file and how a result opens.
#include "KvFileSearch.h"

#include <QModelIndex>
#include <QStringList>
#include <QWidget>
#include <functional>

class KvDateTimeEdit;
class KvPictureView;
class KvXPComboBox;
class QLabel;
class QPushButton;
class Widget_FileSearch_Paging;
class kvChannelData;
class kvGroupData;

class Widget_FileSearch : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMsgBadPeriod = 473;
    static constexpr int kMsgNoSelection = 474;
    static constexpr int kMsgNothingFound = 623;
    static constexpr int kMsgWrongKind = 111;

    explicit Widget_FileSearch(QWidget *parent = nullptr);
    ~Widget_FileSearch() override;

    void InitFileCombox();
    void InitTabText(const QString &text);
    bool DeviceAvailable() const;
    bool hasSearchFiles() const;
    void removeSelectFile();
    void copySelectFile();
    QStringList getSelectFiles() const { return selectFiles; }
    void removePictures();
    virtual void openSelectedFile(const QString &path) = 0;

    // Read by the page.
    bool searchDelItem = false;
    // Tree identifiers keep all 64 bits; -1: none.
    qint64 groupID = -1;
    qint64 channelID = -1;
    int lastFileType = 1;
    int fileKind = 0;
    kvGroupData *groupData = nullptr;
    kvChannelData *channelData = nullptr;

    KvPictureView *pictureView() const { return m_pPictureView; }
    Widget_FileSearch_Paging *paging() const { return m_pPaging; }
    KvXPComboBox *searchInBox() const { return m_pComSearch; }
    KvXPComboBox *fileTypeBox() const { return m_pComSearchType; }
    KvDateTimeEdit *startEdit() const { return m_pDateTimeEditStart; }
    KvDateTimeEdit *endEdit() const { return m_pDateTimeEditEnd; }
    QLabel *deviceLabel() const { return m_pLabDevice; }
    QLabel *channelLabel() const { return m_pLabChannel; }
    QPushButton *searchButton() const { return m_pBtnSearch; }

signals:
    void copySelectFiles();
    void deleteSelectFiles();
    void searchDelItemRequest(bool deleted);
    void searchFileRequest(KvFileSearch request);

public slots:
    void doBtnSearchClicked();
    void doTreeItemClicked(QModelIndex index);
    void updatePicureView(QStringList files);
    void searchInCurIndexChanged(int index);

private:
    void InitWindows();
    void CreateConnection();
    void clearSelection();
    void fitTexts();

    QLabel *m_pLabSearchIn = nullptr;
    KvXPComboBox *m_pComSearch = nullptr;
    QLabel *m_pLabStartTime = nullptr;
    KvDateTimeEdit *m_pDateTimeEditStart = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    QLabel *m_pLabSearchIn_2 = nullptr;
    KvXPComboBox *m_pComSearchType = nullptr;
    QLabel *m_pLabEndTime = nullptr;
    KvDateTimeEdit *m_pDateTimeEditEnd = nullptr;
    QLabel *m_pLabTab = nullptr;
    QLabel *m_pLabDevice = nullptr;
    QLabel *m_pLabChannel = nullptr;
    KvPictureView *m_pPictureView = nullptr;
    Widget_FileSearch_Paging *m_pPaging = nullptr;
    QStringList selectFiles;
};

class Widget_FileSearch_Picture : public Widget_FileSearch
{
    Q_OBJECT
public:
    static constexpr int kMsgHeading = 624;
    explicit Widget_FileSearch_Picture(QWidget *parent = nullptr);
    // A new modal picture viewer per call.
    void openSelectedFile(const QString &path) override;
};

class Widget_FileSearch_Video : public Widget_FileSearch
{
    Q_OBJECT
public:
    static constexpr int kMsgHeading = 625;
    explicit Widget_FileSearch_Video(QWidget *parent = nullptr);
    // Hands the path to the main window's local player (installed by the
    // main window at start-up; until then nothing opens).
    void openSelectedFile(const QString &path) override;
    static void setVideoOpener(std::function<void(const QString &)> opener);
};
