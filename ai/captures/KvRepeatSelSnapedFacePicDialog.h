#pragma once
// Picking faces that one device has snapped: a time range, the device's
// channels, head faces to look for with a similarity threshold, results 28
// per page. Checked results are registered on the device as comparison
// faces before the next search, so that more snaps of the person are found.
// The opener reads the checked faces after OK (getSelPic).
#include "KvClientSvgPushBtn.h"
#include "KvDevFacePicPaging.h"
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>

#include <functional>

class DeviceIteminfo;
class KvSearchPicWidget;
class QCheckBox;
class KvDateTimeEdit;
class KvXPComboBox;
class QLabel;
class QListWidget;
class SelChannelWidget;
class QPushButton;
class kvBaseLineEdit;
class kvPicSelwidget;

class KvRepeatSelSnapedFacePicDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 790;

    explicit KvRepeatSelSnapedFacePicDialog(DeviceIteminfo *device, QWidget *parent = nullptr);
    ~KvRepeatSelSnapedFacePicDialog() override;

    // 1 single selection, any other value several.
    int m_nSelMode = 0;

    // Makes this dialog the picker of snapped faces that the picture strips
    // open when extra faces are added (the program does it at start-up).
    static void installAsStripPicker();

    void setPic(const QJsonObject &face);
    void hideChk(bool shown);
    void getSelPic(QList<QJsonObject> &out) const;

    // The shared waiting window over the dialog; tests replace the two calls.
    struct WaitHooks {
        std::function<void(QWidget *, int)> start;
        std::function<void()> stop;
    };
    static WaitHooks &waitHooks();
    static void resetWaitHooks();

    // Message ids of this dialog: each open dialog of a device gets the
    // replies of all of them and keeps its own.
    QString msgId(const char *operation) const;

    // The widgets, for the tests.
    KvDateTimeEdit *startEdit() const { return m_pDateStart; }
    KvDateTimeEdit *endEdit() const { return m_pDateEnd; }
    KvXPComboBox *dayStepBox() const { return m_pComBoxDaySearch; }
    kvBaseLineEdit *similarityField() const { return m_pLineSimilarity; }
    kvBaseLineEdit *pageField() const { return m_pLinePage; }
    QLabel *pageLabel() const { return m_pLabPage; }
    kvPicSelwidget *headStrip() const { return m_pHeadPic; }
    KvSearchPicWidget *results() const { return m_pWidSelPic; }
    QListWidget *channelList() const;
    SelChannelWidget *channelPopup() const { return m_pSelChannelWidget; }
    QCheckBox *selectAllBox() const { return m_pChkSelectAll; }
    QCheckBox *selectAllHeadBox() const { return m_pChkSelectAllHeadPic; }
    QPushButton *searchButton() const { return m_pBtnSearch; }
    QPushButton *okButton() const { return m_pBtnOk; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }
    QPushButton *firstButton() const { return m_pBtnFirst; }
    QPushButton *prevButton() const { return m_pBtnPrev; }
    QPushButton *nextButton() const { return m_pBtnNext; }
    QPushButton *lastButton() const { return m_pBtnLast; }
    QPushButton *deleteButton() const { return m_pBtnDelete; }
    const QList<QVariant> &resultIds() const { return m_paging.snapIds(); }
    const QList<QJsonObject> &pageFaces() const { return m_paging.pageFaces(); }

public slots:
    void On_Req_Failed_Slot(int type);
    void RepeatVisitor_rspSlot(QJsonObject reply);
    void OnPageBtnClick();
    void OnDeleteBtnClick();
    void OnSearchBtnClick();
    void OnPrevDayBtnClick();
    void OnNextDayBtnClick();
    void OnPicClickReq(QVariant id);
    void setSelAllChkBoxStatus(int state);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void init();
    void CreateConnect();
    void OnSearchSnappedFaces();
    void ToSearchSnapedFace(const QList<QJsonObject> &heads);
    void ToAddCompareFaces(const QList<QJsonObject> &faces);
    void GetSnapsInfoByPage();
    void GetRepeatBYId(const QList<QVariant> &uuids);
    void ShowByPage();
    void showPage();
    void parseRepeatDialogObj_SearchSnapedFaces(const QJsonObject &data);
    void parseRepeatDialogObj_GetSnapedFaces(const QJsonObject &data);
    void parseRepeatDialogObj_AddCompareFaces(const QJsonObject &data);
    void parseRepeatDialogObj_GetIDSnapedFaces(const QJsonObject &data);
    bool send(const QJsonObject &request, const QString &path, bool queued);
    void startWaiting();
    void stopWaiting();
    void message(int textId);
    QList<int> checkedChannels() const;
    QList<QJsonObject> checkedHeads() const;

    DeviceIteminfo *m_pDevice = nullptr;
    KvDevFacePicPaging m_paging;
    QJsonObject m_jsonHeadPic;
    QList<QJsonObject> m_listCompareFaces;
    bool m_bPageRequested = false;
    // Process-wide engine and search kind as the opener left them; given
    // back when the dialog closes.
    int m_savedEngine = 0;
    int m_savedSearchType = 0;
    int m_word = 0;

    KvDateTimeEdit *m_pDateStart = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    KvClientSvgPushBtn *m_pBtnPrevDay = nullptr;
    KvXPComboBox *m_pComBoxDaySearch = nullptr;
    KvClientSvgPushBtn *m_pBtnNextDay = nullptr;
    QPushButton *m_pBtnChannels = nullptr;
    QPushButton *m_pBtnSearch = nullptr;
    kvPicSelwidget *m_pHeadPic = nullptr;
    QCheckBox *m_pChkSelectAllHeadPic = nullptr;
    QPushButton *m_pBtnDelete = nullptr;
    kvBaseLineEdit *m_pLineSimilarity = nullptr;
    KvSearchPicWidget *m_pWidSelPic = nullptr;
    QCheckBox *m_pChkSelectAll = nullptr;
    KvClientSvgPushBtn *m_pBtnFirst = nullptr;
    KvClientSvgPushBtn *m_pBtnPrev = nullptr;
    kvBaseLineEdit *m_pLinePage = nullptr;
    QLabel *m_pLabPage = nullptr;
    KvClientSvgPushBtn *m_pBtnNext = nullptr;
    KvClientSvgPushBtn *m_pBtnLast = nullptr;
    QPushButton *m_pBtnOk = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
    SelChannelWidget *m_pSelChannelWidget = nullptr;
};
