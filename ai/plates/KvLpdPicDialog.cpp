#include "KvLpdPicDialog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDialogsSupport.h"
#include "KvPlateCaptureProtocol.h"
#include "KvPlateDateField.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PopupListWidget.h"
#include "ResFun.h"
#include "SelChannelWidget.h"
#include "kvBaseLineEdit.h"
#include "kvWaitingDialog.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>

using namespace platecapture;

namespace {

constexpr int kGroupType = 190;
constexpr int kSearchType = 203;
constexpr int kIdsType = 204;
constexpr int kPictureType = 205;
constexpr int kPickerEngine = 0;
constexpr int kPickerTolerance = 5;
constexpr int kPickerSort = 0;
const char *const kPickerGroupMsgId = "KvLpdPicDialog_GetPlateGroup_VMS";
const char *const kPickerSearchMsgId = "KvLpdPicDialog_SearchPlate_VMS";
const char *const kPickerIndexMsgId = "KvLpdPicDialog_GetByIndex_VMS";
const char *const kPickerByIdMsgId = "KvLpdPicDialog_GetById_VMS";
const char *const kPickerStopMsgId = "KvLpdPicDialog_StopSearch_VMS";
const char *const kPickerTag = "KvLpdPicDialog";
const char *const kIncompleteText = "Incomplete image search";

constexpr int kStartTimeId = 264;
constexpr int kEndTimeId = 77;
constexpr int kChannelListId = 845;
constexpr int kAlarmGroupId = 2281;
constexpr int kSearchId = 475;
constexpr int kSelectAllId = 227;
constexpr int kFirstTipId = 2714;
constexpr int kPrevTipId = 958;
constexpr int kNextTipId = 959;
constexpr int kLastTipId = 2715;
constexpr int kOkId = 715;
constexpr int kCancelId = 28;
constexpr int kOneDayId = 909;
constexpr int kDaysId = 910;
constexpr int kWeekId = 911;
constexpr int kMonthId = 912;
constexpr int kBadTimeId = 473;
constexpr int kNoChannelId = 605;
constexpr int kFailedId = 1397;
constexpr int kNothingFoundId = 1114;
constexpr int kWeekDays = 7;
constexpr int kMonthDays = 30;
constexpr int kMaxCountedDays = 6;
constexpr int kTopRowSpacing = 4;

KvClientSvgPushBtn *imageButton(const char *image, QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->LoadImagePath(ResFun::GetPngResUrlByName(QString::fromLatin1(image), true, QStringLiteral("svg")), QString(),
                     4, 2);
    return b;
}

QPushButton *textButton(const char *name, int textId, QWidget *parent)
{
    auto *b = new QPushButton(LoadStringFromID(textId), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(35);
    return b;
}

void failureMessage(int textId) { Msg()->setMsg(LoadStringFromID(textId), false, 0, false, 3000, true); }

} // namespace

KvLpdPicDialog::KvLpdPicDialog(DeviceIteminfo *device, QWidget *parent) : Widget_DialogBase(parent), m_device(device)
{
    setupForm();
    Init();
    CreateConnect();
}

KvLpdPicDialog::~KvLpdPicDialog()
{
    m_batch.reset();
    clearSearchStorage();
    kvdialogs::registerTopWidget(this, false);
}

void KvLpdPicDialog::setupForm()
{
    setObjectName(QStringLiteral("KvLpdPicDialog"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1036, 766);
    setMinimumSize(1024, 728);
    Form &f = m_form;
    auto *grid = new QGridLayout(this);

    auto *top = new QHBoxLayout;
    // The row holds two whole date fields, the day steps and three buttons
    // within the dialog's width.
    top->setSpacing(kTopRowSpacing);
    auto *startLabel = new QLabel(LoadStringFromID(kStartTimeId), this);
    f.start = new KvDateTimeEdit(this);
    f.start->setMinimumSize(190, 35);
    auto *endLabel = new QLabel(LoadStringFromID(kEndTimeId), this);
    f.end = new KvDateTimeEdit(this);
    f.end->setMinimumSize(190, 35);
    f.end->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    f.dayPrev = imageButton("faceID/prev", this);
    f.days = new KvXPComboBox(this);
    f.days->setMinimumSize(150, 35);
    f.dayNext = imageButton("faceID/next", this);
    f.channels = textButton("m_pBtnChannelList", kChannelListId, this);
    f.groups = textButton("m_pBtnAlarmGroup", kAlarmGroupId, this);
    f.search = textButton("m_pBtnSearch", kSearchId, this);
    top->addWidget(startLabel);
    top->addWidget(f.start);
    top->addWidget(endLabel);
    top->addWidget(f.end);
    top->addStretch();
    top->addWidget(f.dayPrev);
    top->addWidget(f.days);
    top->addWidget(f.dayNext);
    top->addStretch();
    top->addWidget(f.channels);
    top->addWidget(f.groups);
    top->addWidget(f.search);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setStyleSheet(QStringLiteral(".QWidget{background: transparent;}"));
    auto *contentsGrid = new QGridLayout(contents);
    contentsGrid->setContentsMargins(0, 0, 0, 0);
    f.tiles = new KvSearchPicWidget(contents);
    f.tiles->setObjectName(QStringLiteral("m_pSearchImageWidget"));
    contentsGrid->addWidget(f.tiles, 0, 0);
    scroll->setWidget(contents);

    auto *paging = new QHBoxLayout;
    f.checkAll = new QCheckBox(LoadStringFromID(kSelectAllId), this);
    f.first = imageButton("faceID/first", this);
    f.prev = imageButton("faceID/prev", this);
    f.pageEdit = new kvBaseLineEdit(this);
    f.pageEdit->setFixedWidth(50);
    f.pageLabel = new QLabel(QStringLiteral("/1"), this);
    f.next = imageButton("faceID/next", this);
    f.last = imageButton("faceID/last", this);
    paging->addWidget(f.checkAll);
    paging->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{f.first, f.prev, f.pageEdit, f.pageLabel, f.next, f.last})
        paging->addWidget(w);

    auto *buttons = new QHBoxLayout;
    f.ok = new QPushButton(LoadStringFromID(kOkId), this);
    f.ok->setMinimumSize(75, 25);
    f.cancel = new QPushButton(LoadStringFromID(kCancelId), this);
    f.cancel->setMinimumSize(75, 25);
    buttons->addStretch();
    buttons->addWidget(f.ok);
    buttons->addWidget(f.cancel);

    grid->addLayout(top, 0, 0);
    grid->addWidget(scroll, 1, 0);
    grid->addLayout(paging, 2, 0);
    grid->addLayout(buttons, 3, 0);
}

void KvLpdPicDialog::Init()
{
    kvdialogs::registerTopWidget(this, true);
    Form &f = m_form;
    f.first->setToolTip(LoadStringFromID(kFirstTipId));
    f.prev->setToolTip(LoadStringFromID(kPrevTipId));
    f.next->setToolTip(LoadStringFromID(kNextTipId));
    f.last->setToolTip(LoadStringFromID(kLastTipId));
    for (QPushButton *b : {f.channels, f.groups, f.search, f.ok, f.cancel})
        b->setObjectName(QStringLiteral("tablebtn"));
    SetPageInfo(1, 1);
    f.checkAll->setTristate(true);
    const QDate today = QDate::currentDate();
    f.start->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    f.end->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    kvplate::fitWholeDateTime(f.start);
    kvplate::fitWholeDateTime(f.end);
    f.pageEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[1-9]\\d*$")), f.pageEdit));
    f.days->addItem(QStringLiteral("1") + LoadStringFromID(kOneDayId), 1);
    for (int n = 2; n <= kMaxCountedDays; ++n)
        f.days->addItem(QString::number(n) + LoadStringFromID(kDaysId), n);
    f.days->addItem(LoadStringFromID(kWeekId), kWeekDays);
    f.days->addItem(LoadStringFromID(kMonthId), kMonthDays);
    // Wider than its minimum only where its longest entry needs the room.
    f.days->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    f.days->setCurrentIndex(0);
    m_channelPopup = new SelChannelWidget(this);
    m_channelPopup->setWindowFlags(m_channelPopup->windowFlags() | Qt::Popup);
    if (m_device)
        m_channelPopup->initChsByDev(m_device, false);
    m_channelPopup->hide();
    m_groupPopup = new PopupListWidget(this);
    m_groupPopup->hide();
    GetLicensePlateGroup();
}

void KvLpdPicDialog::CreateConnect()
{
    Form &f = m_form;
    if (m_device) {
        connect(m_device, &DeviceIteminfo::sendHttpObjSigCognition, this, &KvLpdPicDialog::RecLpdHttpRes);
        connect(m_device, &DeviceIteminfo::getPlateByIdRes, this, &KvLpdPicDialog::RecLpdHttpRes);
    }
    connect(f.groups, &QPushButton::clicked, this, &KvLpdPicDialog::OnBtnAlarmGrpClicked);
    connect(f.channels, &QPushButton::clicked, this, &KvLpdPicDialog::OnBtnChannelclicked);
    connect(f.search, &QPushButton::clicked, this, &KvLpdPicDialog::GetSearchPlateCount);
    connect(f.ok, &QPushButton::clicked, this, [this] {
        m_listSelPlate = m_form.tiles->getSelPlatePic();
        emit doneRequest(ResultAccepted, nullptr);
    });
    connect(f.cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
    for (KvClientSvgPushBtn *b : {f.first, f.last, f.prev, f.next})
        connect(b, &QPushButton::clicked, this, &KvLpdPicDialog::OnLpdPicPageBtnClick);
    connect(f.checkAll, &QCheckBox::stateChanged, this,
            [this](int state) { m_form.tiles->setAllPicChkStates(state != Qt::Unchecked); });
    connect(f.tiles, &KvSearchPicWidget::picSelReq, this, &KvLpdPicDialog::SetSelcheckallstatus);
    connect(f.dayPrev, &QPushButton::clicked, this, &KvLpdPicDialog::OnPrevDay);
    connect(f.dayNext, &QPushButton::clicked, this, &KvLpdPicDialog::OnnextDay);
}

void KvLpdPicDialog::post(const char *path, const QJsonObject &body, int msgType)
{
    if (!m_device || !m_device->m_httpObj)
        return;
    m_device->m_httpObj->postAPI(QString::fromLatin1(path), body, msgType, kTimeoutSec, -1);
}

void KvLpdPicDialog::GetLicensePlateGroup()
{
    post("/API/AI/PlateGroup/Get",
         {{"version", "1.0"},
          {"data", QJsonObject{{"DefaultVal", 0}, {"MsgId", kPickerGroupMsgId}, {"SimpleInfo", 1}}}},
         kGroupType);
}

void KvLpdPicDialog::clearSearchStorage()
{
    post(kStopSearchPath, stopSearchBody(kPickerEngine, QString::fromLatin1(kPickerStopMsgId)), kStopMsgType);
}

void KvLpdPicDialog::GetSearchPlateCount()
{
    if (!m_device || !m_device->m_httpObj)
        return;
    const QDateTime start = m_form.start->getDateTime();
    const QDateTime end = m_form.end->getDateTime();
    if (end < start) {
        failureMessage(kBadTimeId);
        return;
    }
    QList<int> rows;
    m_channelPopup->getChkChannels(rows);
    if (rows.isEmpty()) {
        failureMessage(kNoChannelId);
        return;
    }
    SearchQuery q;
    q.groups = m_groupPopup->getSelectGrpId();
    q.start = start;
    q.end = end;
    for (int r : rows)
        q.channels << r;
    q.maxErrorChars = kPickerTolerance;
    q.sortType = kPickerSort;
    q.engine = kPickerEngine;
    q.msgId = QString::fromLatin1(kPickerSearchMsgId);
    QJsonObject body = searchBody(q);
    QJsonObject data = body.value(QLatin1String("data")).toObject();
    // The picker searches every plate: it sends no plate number.
    data.remove(QStringLiteral("PlatesId"));
    body.insert(QStringLiteral("data"), data);
    post(kSearchPath, body, kSearchType);
}

void KvLpdPicDialog::GetPlateUuid(int count)
{
    post(kGetByIndexPath, getByIndexBody(count, kPickerEngine, QString::fromLatin1(kPickerIndexMsgId)), kIdsType);
}

void KvLpdPicDialog::SetPageInfo(int pageCount, int page)
{
    m_pageCount = pageCount;
    m_page = page;
    m_form.pageLabel->setText(QStringLiteral("/%1").arg(pageCount));
    m_form.pageEdit->setText(QString::number(page));
    getPlatePicByPage(page);
}

void KvLpdPicDialog::getPlatePicByPage(int page)
{
    m_form.pageEdit->setText(QString::number(page));
    m_batch.start();
    const int from = (page - 1) * m_pageSize;
    const int to = qMin(page * m_pageSize, m_ids.size());
    int sent = 0;
    for (int i = qMax(0, from); i < to; ++i) {
        if (!m_device || !m_device->m_httpObj)
            continue;
        m_batch.expect(m_ids.at(i));
        m_device->postAPI(QString::fromLatin1(kGetByIdPath),
                          getByIdBody(m_ids.at(i), kPickerEngine, QString::fromLatin1(kPickerByIdMsgId), false, false),
                          kPictureType, kTimeoutSec);
        ++sent;
    }
    if (sent > 0) {
        if (kvWaitingDialog *busy = Model_ServiceLocator::getWaitingDialog())
            busy->startWaitForDialg(nullptr, kBusyLimitSec);
    }
}

void KvLpdPicDialog::RecLpdHttpRes(int type, QJsonObject reply, int status)
{
    // Replies carry pictures and plate numbers: the log names the reply only.
    qDebug() << "RecLpdHttpRes" << type << "res:" << status << reply;
    const bool picture = type == kPictureType;
    if (status != 0) {
        qDebug() << "get plate group failed!";
        if (picture && m_batch.takeFailure() == KvPlateCaptureBatch::Outcome::Complete) {
            showPage();
            return;
        }
        if (kvWaitingDialog *busy = Model_ServiceLocator::getWaitingDialog())
            busy->stopWaitForDialg();
        return;
    }
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    if (!data.value(QLatin1String("MsgId")).toString().contains(QLatin1String(kPickerTag)))
        return;
    if (data.value(QLatin1String("Result")).toInt() != 0 || data.isEmpty()) {
        failureMessage(kFailedId);
        // The picture request was answered all the same.
        if (picture && m_batch.takeFailure() == KvPlateCaptureBatch::Outcome::Complete)
            showPage();
        return;
    }
    switch (type) {
    case kGroupType:
        m_groupPopup->AddItemsByJson(data.value(QLatin1String("Group")).toArray());
        break;
    case kSearchType: {
        const int n = data.value(QLatin1String("Count")).toInt();
        if (n > 0)
            GetPlateUuid(n);
        else
            failureMessage(kNothingFoundId);
        break;
    }
    case kIdsType: {
        m_ids.clear();
        for (const QVariant &id : platecapture::captureIds(reply))
            m_ids << id.toString();
        const int pages = platecapture::pageCount(m_ids.size(), m_pageSize);
        SetPageInfo(pages > 0 ? pages : 1, 1);
        break;
    }
    case kPictureType: {
        const QJsonArray found = snapedObjects(reply);
        KvPlateCaptureBatch::Outcome outcome = KvPlateCaptureBatch::Outcome::Ignored;
        if (found.isEmpty()) {
            outcome = m_batch.takeEmpty();
        } else {
            PlatesImage record = PlatesImage::fromRecord(found.first().toObject());
            record.background.clear();
            outcome = m_batch.takeRecord(record);
        }
        if (outcome == KvPlateCaptureBatch::Outcome::Complete)
            showPage();
        break;
    }
    default: break;
    }
}

void KvLpdPicDialog::showPage()
{
    if (kvWaitingDialog *busy = Model_ServiceLocator::getWaitingDialog())
        busy->stopWaitForDialg();
    QList<PlatesImage> records = m_batch.records();
    sortPage(records, 0);
    m_form.tiles->SetCurrentDev(m_device);
    m_form.tiles->AddLicensePlateWidget(records, false);
    if (m_batch.incomplete())
        Msg()->setMsg(QString::fromLatin1(kIncompleteText), false, 0, false, 3000, true);
}

void KvLpdPicDialog::OnLpdPicPageBtnClick()
{
    const QObject *from = sender();
    int target = m_page;
    if (from == m_form.first) {
        target = 1;
    } else if (from == m_form.last) {
        target = m_pageCount;
    } else if (from == m_form.prev) {
        if (m_page <= 1)
            return;
        target = m_page - 1;
    } else if (from == m_form.next) {
        if (m_page >= m_pageCount)
            return;
        target = m_page + 1;
    } else {
        return;
    }
    SetPageInfo(m_pageCount, target);
}

void KvLpdPicDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || m_pageCount < 2)
        return;
    int value = m_form.pageEdit->text().toInt();
    if (value <= 0 || value > m_pageCount)
        value = m_pageCount;
    SetPageInfo(m_pageCount, value);
}

void KvLpdPicDialog::hideEvent(QHideEvent *event)
{
    m_channelPopup->hide();
    Widget_DialogBase::hideEvent(event);
}

void KvLpdPicDialog::SetSelcheckallstatus(int)
{
    const int shown = m_form.tiles->plateTiles().size();
    const int ticked = m_form.tiles->getSelPlatePic().size();
    const QSignalBlocker block(m_form.checkAll);
    if (ticked == 0)
        m_form.checkAll->setCheckState(Qt::Unchecked);
    else if (ticked == shown)
        m_form.checkAll->setCheckState(Qt::Checked);
    else
        m_form.checkAll->setCheckState(Qt::PartiallyChecked);
}

void KvLpdPicDialog::OnPrevDay()
{
    const qint64 days = m_form.days->currentData().toInt();
    const QDateTime start = m_form.start->getDateTime();
    m_form.start->setDateTime(start.addDays(-days));
    m_form.end->setDateTime(start.addSecs(-1));
}

void KvLpdPicDialog::OnnextDay()
{
    const qint64 days = m_form.days->currentData().toInt();
    const QDateTime end = m_form.end->getDateTime();
    m_form.start->setDateTime(end.addSecs(1));
    m_form.end->setDateTime(end.addDays(days));
}

void KvLpdPicDialog::OnBtnAlarmGrpClicked()
{
    m_groupPopup->move(m_form.groups->mapToGlobal(QPoint(0, m_form.groups->height())));
    m_groupPopup->show();
}

void KvLpdPicDialog::OnBtnChannelclicked()
{
    m_channelPopup->move(m_form.channels->mapToGlobal(QPoint(0, m_form.channels->height())));
    m_channelPopup->show();
}
