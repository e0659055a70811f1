#pragma once
// Dialog content in which the operator picks licence plates one device has
// captured, to import them into its plate database: a time window, channels
// and plate groups, the captures 28 to a page as tiles, OK hands back the
// ticked captures of the page shown.
#include "KvPictureRecords.h"
#include "KvPlateCaptureBatch.h"
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvDateTimeEdit;
class KvSearchPicWidget;
class KvXPComboBox;
class PopupListWidget;
class QCheckBox;
class QLabel;
class QPushButton;
class SelChannelWidget;
class kvBaseLineEdit;

class KvLpdPicDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    KvLpdPicDialog(DeviceIteminfo *device, QWidget *parent = nullptr);
    ~KvLpdPicDialog() override;

    // The captures chosen with OK.
    QList<PlatesImage> m_listSelPlate;

    struct Form {
        KvDateTimeEdit *start = nullptr;
        KvDateTimeEdit *end = nullptr;
        KvClientSvgPushBtn *dayPrev = nullptr;
        KvXPComboBox *days = nullptr;
        KvClientSvgPushBtn *dayNext = nullptr;
        QPushButton *channels = nullptr;
        QPushButton *groups = nullptr;
        QPushButton *search = nullptr;
        KvSearchPicWidget *tiles = nullptr;
        QCheckBox *checkAll = nullptr;
        KvClientSvgPushBtn *first = nullptr;
        KvClientSvgPushBtn *prev = nullptr;
        kvBaseLineEdit *pageEdit = nullptr;
        QLabel *pageLabel = nullptr;
        KvClientSvgPushBtn *next = nullptr;
        KvClientSvgPushBtn *last = nullptr;
        QPushButton *ok = nullptr;
        QPushButton *cancel = nullptr;
    };
    const Form &form() const { return m_form; }
    PopupListWidget *groupPopup() const { return m_groupPopup; }
    SelChannelWidget *channelPopup() const { return m_channelPopup; }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    const QStringList &captureIds() const { return m_ids; }
    int outstanding() const { return m_batch.outstanding(); }

public slots:
    void RecLpdHttpRes(int type, QJsonObject reply, int status);
    void OnBtnAlarmGrpClicked();
    void OnBtnChannelclicked();
    void GetSearchPlateCount();
    void OnLpdPicPageBtnClick();
    void SetSelcheckallstatus(int);
    void OnPrevDay();
    void OnnextDay();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupForm();
    void Init();
    void CreateConnect();
    void clearSearchStorage();
    void GetLicensePlateGroup();
    void GetPlateUuid(int count);
    void SetPageInfo(int pageCount, int page);
    void getPlatePicByPage(int page);
    void showPage();
    void post(const char *path, const QJsonObject &body, int msgType);

    Form m_form;
    DeviceIteminfo *m_device = nullptr;
    PopupListWidget *m_groupPopup = nullptr;
    SelChannelWidget *m_channelPopup = nullptr;
    QStringList m_ids;
    int m_page = 1;
    int m_pageCount = 1;
    int m_pageSize = 28;
    KvPlateCaptureBatch m_batch;
};
