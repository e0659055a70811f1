#include "KvRepeatSelSnapedFacePicDialog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "FaceOperateObj.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDialogsSupport.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "SelChannelWidget.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvPicSelwidget.h"
#include "kvWaitingDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kvsnap_dialog {

enum SnapTexts {
    kTextCancelButton = 28,
    kTextDelete = 54,
    kTextEnd = 77,
    kTextPageOutOfRange = 192,
    kTextSelectAll = 227,
    kTextStartLabel = 264,
    kTextSearch = 475,
    kTextNoChannel = 605,
    kTextOk = 715,
    kTextSimilarity = 743,
    kTextChannels = 751,
    kTextDay = 909,
    kTextDays = 910,
    kTextWeek = 911,
    kTextMonth = 912,
    kTextPrevPage = 958,
    kTextNextPage = 959,
    kTextNothingFound = 3341, // an empty result: the mismatch text tells of a broken answer
    kTextDialogTitle = 610,
    kTextFirstPage = 2714,
    kTextLastPage = 2715,
};

constexpr int kMsgType = 101;
constexpr int kWaitSec = 35;
constexpr int kSnapMessageMs = 3000;
constexpr int kHeadStripMaxHeight = 160;
constexpr int kSimilarityMaxWidth = 100;
constexpr int kPageFieldWidth = 100;
constexpr int kOkMinWidth = 100;
constexpr int kButtonMinHeight = 28;
constexpr int kChannelPopupHeight = 450;
// Room beside a whole date and time for the frame and the calendar button.
constexpr int kDateEditPadding = 40;
// Room beside the widest step text for the frame and the drop-down arrow.
constexpr int kDayStepPadding = 32;
constexpr int kStepButtonSize = 16;
constexpr int kTopRowSpacing = 4;
constexpr int kPageButtonSize = 16;
// Button pictures: four looks (normal, hover, pressed, disabled) side by side.
constexpr int kButtonLooks = 4;
constexpr int kButtonLooksSideBySide = 2;
constexpr int kEdge = 4;
constexpr int kDefaultSimilarity = 70;
constexpr int kSingleMode = 1;
constexpr int kStripMode = 2;
constexpr int kMediaProtocol = 2;
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

int s_nextDialogWord = 0;

KvClientSvgPushBtn *pictureButton(const char *name, const char *picture, int size, QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(size, size);
    b->setIconSize(QSize(size, size));
    b->setAutoDefault(false);
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(picture)), QString(), kButtonLooks,
                     kButtonLooksSideBySide);
    return b;
}

QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

Qt::CheckState stateOf(int checked, int total)
{
    if (checked == 0)
        return Qt::Unchecked;
    return checked == total ? Qt::Checked : Qt::PartiallyChecked;
}

} // namespace kvsnap_dialog

using namespace kvsnap_dialog;

KvRepeatSelSnapedFacePicDialog::KvRepeatSelSnapedFacePicDialog(DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent), m_pDevice(device), m_savedEngine(FaceOperateObj::s_EngineType),
      m_savedSearchType(FaceOperateObj::s_SearchType), m_word(++s_nextDialogWord)
{
    // The main window keeps its open dialogs above it.
    kvdialogs::registerTopWidget(this, true);
    init();
    CreateConnect();
}

KvRepeatSelSnapedFacePicDialog::~KvRepeatSelSnapedFacePicDialog()
{
    kvdialogs::registerTopWidget(this, false);
    FaceOperateObj::s_EngineType = m_savedEngine;
    FaceOperateObj::s_SearchType = m_savedSearchType;
    if (m_pDevice && m_pDevice->m_realProtocol != kMediaProtocol)
        m_pDevice->clearAPIReqs(kMsgType, msgId("SearchSnapedFacesById"));
}

QString KvRepeatSelSnapedFacePicDialog::msgId(const char *operation) const
{
    return QStringLiteral("RepeatDialog_%1_%2_VMS").arg(QLatin1String(operation)).arg(m_word);
}

void KvRepeatSelSnapedFacePicDialog::init()
{
    setObjectName(QStringLiteral("KvRepeatSelSnapedFacePicDialog"));
    setFixedSize(kWidth, kHeight);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(kEdge, kEdge, kEdge, kEdge);

    auto *top = new QHBoxLayout;
    top->setSpacing(kTopRowSpacing);
    m_pDateStart = new KvDateTimeEdit(this);
    m_pDateStart->setObjectName(QStringLiteral("m_pDateStart"));
    m_pDateEnd = new KvDateTimeEdit(this);
    m_pDateEnd->setObjectName(QStringLiteral("m_pDateEnd"));
    for (KvDateTimeEdit *e : {m_pDateStart, m_pDateEnd})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + kDateEditPadding);
    const QDate today = QDate::currentDate();
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    m_pBtnPrevDay = pictureButton("m_pBtnPrevDay", "faceID/prev", kStepButtonSize, this);
    m_pBtnNextDay = pictureButton("m_pBtnNextDay", "faceID/next", kStepButtonSize, this);
    m_pComBoxDaySearch = new KvXPComboBox(this);
    m_pComBoxDaySearch->setObjectName(QStringLiteral("m_pComBoxDaySearch"));
    m_pComBoxDaySearch->addItem(QStringLiteral("1 ") + LoadStringFromID(kTextDay), 1);
    for (int d = 2; d <= 6; ++d)
        m_pComBoxDaySearch->addItem(QString::number(d) + QLatin1Char(' ') + LoadStringFromID(kTextDays), d);
    m_pComBoxDaySearch->addItem(LoadStringFromID(kTextWeek), 7);
    m_pComBoxDaySearch->addItem(LoadStringFromID(kTextMonth), 30);
    m_pComBoxDaySearch->setCurrentIndex(0);
    int widest = 0;
    for (int i = 0; i < m_pComBoxDaySearch->count(); ++i)
        widest = qMax(widest, m_pComBoxDaySearch->fontMetrics().horizontalAdvance(m_pComBoxDaySearch->itemText(i)));
    m_pComBoxDaySearch->setFixedWidth(widest + kDayStepPadding);
    m_pBtnChannels = new QPushButton(LoadStringFromID(kTextChannels), this);
    m_pBtnSearch = new QPushButton(LoadStringFromID(kTextSearch), this);
    m_pBtnChannels->setAutoDefault(false);
    m_pBtnSearch->setAutoDefault(false);
    top->addWidget(namedLabel("m_pLabStartTime", LoadStringFromID(kTextStartLabel), this));
    top->addWidget(m_pDateStart);
    top->addWidget(namedLabel("m_pLabEndTime", LoadStringFromID(kTextEnd), this));
    top->addWidget(m_pDateEnd);
    auto *dayStep = new QHBoxLayout;
    dayStep->setSpacing(0);
    dayStep->addWidget(m_pBtnPrevDay);
    dayStep->addWidget(m_pComBoxDaySearch);
    dayStep->addWidget(m_pBtnNextDay);
    top->addLayout(dayStep);
    top->addWidget(m_pBtnChannels);
    top->addWidget(m_pBtnSearch);
    root->addLayout(top);

    auto *heads = new QHBoxLayout;
    m_pHeadPic = new kvPicSelwidget(this);
    m_pHeadPic->setMaximumHeight(kHeadStripMaxHeight);
    heads->addWidget(m_pHeadPic, 1);
    auto *headSide = new QVBoxLayout;
    m_pChkSelectAllHeadPic = new QCheckBox(LoadStringFromID(kTextSelectAll), this);
    m_pChkSelectAllHeadPic->setChecked(true);
    m_pBtnDelete = new QPushButton(LoadStringFromID(kTextDelete), this);
    auto *similarity = new QHBoxLayout;
    m_pLineSimilarity = new kvBaseLineEdit(this);
    m_pLineSimilarity->setMaximumWidth(kSimilarityMaxWidth);
    m_pLineSimilarity->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^100|([0-9]{2})$"), Qt::CaseSensitive), m_pLineSimilarity));
    m_pLineSimilarity->setText(QString::number(kDefaultSimilarity));
    similarity->addWidget(namedLabel("m_pLabSimilarity", LoadStringFromID(kTextSimilarity), this));
    similarity->addWidget(m_pLineSimilarity);
    similarity->addWidget(namedLabel("m_pLabPersent", QStringLiteral("%"), this));
    headSide->addWidget(m_pChkSelectAllHeadPic);
    headSide->addWidget(m_pBtnDelete);
    headSide->addLayout(similarity);
    heads->addLayout(headSide);
    root->addLayout(heads);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_pWidSelPic = new KvSearchPicWidget(scroll);
    scroll->setWidget(m_pWidSelPic);
    root->addWidget(scroll, 1);

    auto *bottom = new QHBoxLayout;
    m_pChkSelectAll = new QCheckBox(LoadStringFromID(kTextSelectAll), this);
    const auto pageButton = [this](const char *name, const char *picture, int tip) {
        KvClientSvgPushBtn *b = pictureButton(name, picture, kPageButtonSize, this);
        b->setToolTip(LoadStringFromID(tip));
        return b;
    };
    m_pBtnFirst = pageButton("m_pBtnFirst", "faceID/first", kTextFirstPage);
    m_pBtnPrev = pageButton("m_pBtnPrev", "faceID/prev", kTextPrevPage);
    m_pBtnNext = pageButton("m_pBtnNext", "faceID/next", kTextNextPage);
    m_pBtnLast = pageButton("m_pBtnLast", "faceID/last", kTextLastPage);
    m_pLinePage = new kvBaseLineEdit(this);
    m_pLinePage->setFixedWidth(kPageFieldWidth);
    m_pLinePage->setValidator(new QIntValidator(1, int(KvDevFacePicPaging::kMaxPageNumber), m_pLinePage));
    m_pLinePage->setText(QStringLiteral("1"));
    m_pLabPage = new QLabel(QStringLiteral("/1"), this);
    m_pBtnOk = new QPushButton(LoadStringFromID(kTextOk), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(kTextCancelButton), this);
    for (QPushButton *b : {m_pBtnOk, m_pBtnCancel})
        b->setMinimumSize(kOkMinWidth, kButtonMinHeight);
    bottom->addWidget(m_pChkSelectAll);
    bottom->addWidget(m_pBtnFirst);
    bottom->addWidget(m_pBtnPrev);
    bottom->addWidget(m_pLinePage);
    bottom->addWidget(m_pLabPage);
    bottom->addWidget(m_pBtnNext);
    bottom->addWidget(m_pBtnLast);
    bottom->addStretch(1);
    bottom->addWidget(m_pBtnOk);
    bottom->addWidget(m_pBtnCancel);
    root->addLayout(bottom);

    // The device's channels as the device tree holds them, all checked, in a
    // pop-up list under the Channels button.
    m_pSelChannelWidget = new SelChannelWidget(this);
    m_pSelChannelWidget->initChsByDev(m_pDevice, false);
    m_pSelChannelWidget->hide();
}

void KvRepeatSelSnapedFacePicDialog::CreateConnect()
{
    connect(m_pBtnSearch, &QPushButton::clicked, this, &KvRepeatSelSnapedFacePicDialog::OnSearchBtnClick);
    connect(m_pWidSelPic, &KvSearchPicWidget::addPicFinish, this, &KvRepeatSelSnapedFacePicDialog::stopWaiting);
    connect(m_pWidSelPic, &KvSearchPicWidget::picClickReq, this, &KvRepeatSelSnapedFacePicDialog::OnPicClickReq);
    connect(m_pWidSelPic, &KvSearchPicWidget::picSelReq, this,
            &KvRepeatSelSnapedFacePicDialog::setSelAllChkBoxStatus);
    connect(m_pBtnChannels, &QPushButton::clicked, this, [this] {
        const QPoint below = m_pBtnChannels->mapToGlobal(QPoint(0, m_pBtnChannels->height()));
        m_pSelChannelWidget->setGeometry(below.x(), below.y(), m_pBtnChannels->width(), kChannelPopupHeight);
        m_pSelChannelWidget->show();
    });
    connect(m_pBtnOk, &QPushButton::clicked, this, [this] {
        QList<QJsonObject> chosen;
        m_pWidSelPic->getSelPic(chosen);
        if (!chosen.isEmpty())
            emit doneRequest(ResultAccepted, nullptr);
    });
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
    connect(m_pBtnDelete, &QPushButton::clicked, this, &KvRepeatSelSnapedFacePicDialog::OnDeleteBtnClick);
    connect(m_pChkSelectAllHeadPic, &QCheckBox::clicked, m_pHeadPic, &kvPicSelwidget::selPic);
    connect(m_pChkSelectAll, &QCheckBox::clicked, m_pWidSelPic, &KvSearchPicWidget::setAllPicChkStates);
    connect(m_pHeadPic, &kvPicSelwidget::HeadPicSelReq, this, &KvRepeatSelSnapedFacePicDialog::setSelAllChkBoxStatus);
    connect(m_pHeadPic, &kvPicSelwidget::HeadPicClickReq, this, &KvRepeatSelSnapedFacePicDialog::OnPicClickReq);
    for (QPushButton *b : {m_pBtnFirst, m_pBtnLast, m_pBtnPrev, m_pBtnNext})
        connect(b, &QPushButton::clicked, this, &KvRepeatSelSnapedFacePicDialog::OnPageBtnClick);
    connect(m_pBtnPrevDay, &QPushButton::clicked, this, &KvRepeatSelSnapedFacePicDialog::OnPrevDayBtnClick);
    connect(m_pBtnNextDay, &QPushButton::clicked, this, &KvRepeatSelSnapedFacePicDialog::OnNextDayBtnClick);
    if (m_pDevice) {
        if (auto *ops = qobject_cast<FaceOperateObj *>(m_pDevice->m_faceOperate)) {
            connect(ops, &FaceOperateObj::Req_Failed, this, &KvRepeatSelSnapedFacePicDialog::On_Req_Failed_Slot);
            connect(ops, &FaceOperateObj::RepeatVisitor_rsp, this,
                    &KvRepeatSelSnapedFacePicDialog::RepeatVisitor_rspSlot);
        }
    }
    connect(m_pLineSimilarity, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            m_pLineSimilarity->setText(QStringLiteral("0"));
    });
}

void KvRepeatSelSnapedFacePicDialog::installAsStripPicker()
{
    kvPicSelwidget::extraFaceHooks().pickSnapped = [](QWidget *parent, DeviceIteminfo *device,
                                                      const QJsonObject &face, QList<QJsonObject> &chosen) {
        auto *dialog = new KvRepeatSelSnapedFacePicDialog(device);
        dialog->m_nSelMode = kStripMode;
        dialog->setPic(face);
        dialog->hideChk(true);
        Dialog_Base frame(dialog, LoadStringFromID(kTextDialogTitle), parent);
        frame.activateWindow();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            frame.move(screen->availableGeometry().center() - frame.rect().center());
        frame.raise();
        if (kvwidgets::runDialog(&frame) != ResultAccepted)
            return false;
        dialog->getSelPic(chosen);
        return true;
    };
}

void KvRepeatSelSnapedFacePicDialog::setPic(const QJsonObject &face)
{
    m_jsonHeadPic = face;
    if (m_nSelMode == kSingleMode)
        m_pHeadPic->AddHeadPicBySingle({face});
    else
        m_pHeadPic->AddHeadPicByMore({face});
}

void KvRepeatSelSnapedFacePicDialog::hideChk(bool shown)
{
    m_pChkSelectAll->setVisible(shown);
}

void KvRepeatSelSnapedFacePicDialog::getSelPic(QList<QJsonObject> &out) const
{
    QList<QJsonObject> chosen;
    m_pWidSelPic->getSelPic(chosen);
    out += chosen;
}

bool KvRepeatSelSnapedFacePicDialog::send(const QJsonObject &request, const QString &path, bool queued)
{
    return FaceOperateObj::sendRequest(m_pDevice, request, path, kMsgType, FaceOperateObj::kRequestTimeoutSec,
                                       queued);
}

static KvRepeatSelSnapedFacePicDialog::WaitHooks defaultWaitHooks()
{
    KvRepeatSelSnapedFacePicDialog::WaitHooks h;
    h.start = [](QWidget *over, int seconds) {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->startWaitForDialg(over, seconds);
    };
    h.stop = [] {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->stopWaitForDialg();
    };
    return h;
}

KvRepeatSelSnapedFacePicDialog::WaitHooks &KvRepeatSelSnapedFacePicDialog::waitHooks()
{
    static WaitHooks hooks = defaultWaitHooks();
    return hooks;
}

void KvRepeatSelSnapedFacePicDialog::resetWaitHooks()
{
    waitHooks() = defaultWaitHooks();
}

void KvRepeatSelSnapedFacePicDialog::startWaiting()
{
    waitHooks().start(this, kWaitSec);
}

void KvRepeatSelSnapedFacePicDialog::stopWaiting()
{
    waitHooks().stop();
}

void KvRepeatSelSnapedFacePicDialog::message(int textId)
{
    Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kSnapMessageMs, true);
}

QListWidget *KvRepeatSelSnapedFacePicDialog::channelList() const { return m_pSelChannelWidget->list(); }

QList<int> KvRepeatSelSnapedFacePicDialog::checkedChannels() const
{
    QList<int> out;
    const QListWidget *list = m_pSelChannelWidget->list();
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // Each row's type is its channel number plus one.
        const int number = item->type() >= QListWidgetItem::UserType ? item->type() - QListWidgetItem::UserType
                                                                     : item->type();
        out << number - 1;
    }
    return out;
}

QList<QJsonObject> KvRepeatSelSnapedFacePicDialog::checkedHeads() const
{
    QList<QJsonObject> heads;
    m_pHeadPic->getSelPic(heads);
    return heads;
}

void KvRepeatSelSnapedFacePicDialog::OnSearchBtnClick()
{
    OnSearchSnappedFaces();
}

void KvRepeatSelSnapedFacePicDialog::OnSearchSnappedFaces()
{
    m_listCompareFaces.clear();
    QList<QJsonObject> checked;
    m_pWidSelPic->getSelPic(checked);
    m_pWidSelPic->AddPicWidget({}, {});
    m_paging.setTotal(0);
    m_bPageRequested = false;
    m_pLabPage->setText(QStringLiteral("/0"));
    m_pLinePage->setText(QStringLiteral("1"));
    if (checked.isEmpty())
        ToSearchSnapedFace(checkedHeads());
    else
        ToAddCompareFaces(checked);
}

void KvRepeatSelSnapedFacePicDialog::ToAddCompareFaces(const QList<QJsonObject> &faces)
{
    QJsonArray info;
    for (const QJsonObject &f : faces)
        info.append(QJsonObject{{QStringLiteral("Image1"), f.value(QLatin1String("FaceImage"))}});
    const QJsonObject data{{QStringLiteral("MsgId"), msgId("AddCompareFaces")},
                           {QStringLiteral("WithImage"), 1},
                           {QStringLiteral("WithFeature"), 0},
                           {QStringLiteral("FaceInfo"), info}};
    if (send(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_addCompareFaces")},
                         {QStringLiteral("data"), data}},
             QStringLiteral("/API/AI/CompareFaces/Add"), false))
        startWaiting();
}

void KvRepeatSelSnapedFacePicDialog::ToSearchSnapedFace(const QList<QJsonObject> &heads)
{
    FaceOperateObj::s_SearchType = 1;
    FaceOperateObj::s_EngineType = 0;
    const QList<int> channels = checkedChannels();
    if (channels.isEmpty()) {
        stopWaiting();
        message(kTextNoChannel);
        return;
    }
    QJsonArray chn;
    for (int c : channels)
        chn.append(c);
    QJsonObject data{{QStringLiteral("MsgId"), msgId("SearchSnapedFaces")},
                     {QStringLiteral("StartTime"), KvDateTime::toString(m_pDateStart->getDateTime(), QLatin1String(kTimeFormat))},
                     {QStringLiteral("EndTime"), KvDateTime::toString(m_pDateEnd->getDateTime(), QLatin1String(kTimeFormat))},
                     {QStringLiteral("Chn"), chn},
                     {QStringLiteral("Similarity"), m_pLineSimilarity->text().toInt()},
                     {QStringLiteral("Engine"), 0},
                     {QStringLiteral("count"), int(heads.size())}};
    if (!heads.isEmpty()) {
        QJsonArray info;
        for (const QJsonObject &h : heads)
            info.append(QJsonObject{{QStringLiteral("Id"), h.value(QLatin1String("Id"))}});
        data.insert(QStringLiteral("FaceInfo"), info);
    }
    // Also the search after the compare pictures were added, under their
    // wait: a search that cannot leave ends it.
    if (send(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_searchSnapedFaces")},
                         {QStringLiteral("data"), data}},
             QStringLiteral("/API/AI/SnapedFaces/Search"), false))
        startWaiting();
    else
        stopWaiting();
}

void KvRepeatSelSnapedFacePicDialog::GetSnapsInfoByPage()
{
    int start = 0;
    int count = 0;
    if (!m_paging.nextIdSlice(start, count))
        return;
    const QJsonObject data{{QStringLiteral("MsgId"), msgId("GetSnapedFaces")},
                           {QStringLiteral("Engine"), FaceOperateObj::s_EngineType},
                           {QStringLiteral("StartIndex"), start},
                           {QStringLiteral("MatchedFaces"), 0},
                           {QStringLiteral("Count"), count},
                           {QStringLiteral("SimpleInfo"), 1},
                           {QStringLiteral("WithFaceImage"), 0},
                           {QStringLiteral("WithBodyImage"), 0},
                           {QStringLiteral("WithBackgroud"), 0},
                           {QStringLiteral("WithFeature"), 0}};
    // The slices follow an answer under the search's wait: one that cannot
    // leave ends it.
    if (!send(QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_getSnapedFaces")},
                          {QStringLiteral("data"), data}},
              QStringLiteral("/API/AI/SnapedFaces/GetByIndex"), false))
        stopWaiting();
}

void KvRepeatSelSnapedFacePicDialog::GetRepeatBYId(const QList<QVariant> &uuids)
{
    if (!m_pDevice)
        return;
    auto request = [this](const QJsonArray &ids) {
        const QJsonObject data{{QStringLiteral("MsgId"), msgId("SearchSnapedFacesById")},
                               {QStringLiteral("Engine"), FaceOperateObj::s_EngineType},
                               {QStringLiteral("WithFaceImage"), 1},
                               {QStringLiteral("WithBodyImage"), 0},
                               {QStringLiteral("WithBackgroud"), 0},
                               {QStringLiteral("WithFeature"), 1},
                               {QStringLiteral("UUIds"), ids}};
        return QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_searchSnapedFacesById")},
                           {QStringLiteral("data"), data}};
    };
    const QString path = QStringLiteral("/API/AI/SnapedFaces/GetById");
    m_bPageRequested = true;
    int sent = 0;
    if (m_pDevice->m_realProtocol == kMediaProtocol) {
        QJsonArray ids;
        for (const QVariant &id : uuids)
            ids.append(id.toString());
        m_paging.startPage(1);
        sent = send(request(ids), path, false) ? 1 : 0;
    } else {
        m_pDevice->clearAPIReqs(kMsgType, msgId("SearchSnapedFacesById"));
        m_paging.startPage(uuids.size());
        for (const QVariant &id : uuids)
            sent += send(request(QJsonArray{id.toString()}), path, true) ? 1 : 0;
        // Only the requests that left are answered.
        if (sent < uuids.size())
            m_paging.startPage(sent);
    }
    // Nothing left, nothing answers: no wait, and none left open by the
    // search this page follows.
    if (sent > 0)
        startWaiting();
    else
        stopWaiting();
}

void KvRepeatSelSnapedFacePicDialog::ShowByPage()
{
    const qint64 p = m_pLinePage->text().toLongLong();
    if (p < 1)
        return;
    GetRepeatBYId(m_paging.snapPageIds(KvDevFacePicPaging::pageStart(p - 1)));
}

void KvRepeatSelSnapedFacePicDialog::OnPageBtnClick()
{
    const qint64 p = m_pLinePage->text().toLongLong();
    const qint64 pages = m_pLabPage->text().mid(1).toLongLong();
    QObject *b = sender();
    if (b == m_pBtnFirst) {
        m_pLinePage->setText(QStringLiteral("1"));
    } else if (b == m_pBtnLast) {
        m_pLinePage->setText(QString::number(pages > 0 ? pages : 1));
    } else if (b == m_pBtnPrev) {
        if (p <= 1)
            return;
        m_pLinePage->setText(QString::number(p - 1));
    } else if (b == m_pBtnNext) {
        if (p >= pages)
            return;
        m_pLinePage->setText(QString::number(p + 1));
    }
    ShowByPage();
}

void KvRepeatSelSnapedFacePicDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const qint64 p = m_pLinePage->text().toLongLong();
        const qint64 pages = m_pLabPage->text().mid(1).toLongLong();
        if (p > pages || p <= 0) {
            message(kTextPageOutOfRange);
            event->accept();
            return;
        }
        ShowByPage();
    }
    event->ignore();
}

void KvRepeatSelSnapedFacePicDialog::hideEvent(QHideEvent *event)
{
    m_pSelChannelWidget->hide();
    Widget_DialogBase::hideEvent(event);
}

void KvRepeatSelSnapedFacePicDialog::OnPrevDayBtnClick()
{
    const int d = m_pComBoxDaySearch->currentData().toInt();
    const QDateTime start = m_pDateStart->getDateTime().addDays(-d);
    m_pDateStart->setDateTime(start);
    // Calendar days, so a range over a daylight-saving change still ends at
    // 23:59:59 of its last day.
    m_pDateEnd->setDateTime(start.addDays(d).addSecs(-1));
    OnSearchSnappedFaces();
}

void KvRepeatSelSnapedFacePicDialog::OnNextDayBtnClick()
{
    const int d = m_pComBoxDaySearch->currentData().toInt();
    const QDateTime end = m_pDateEnd->getDateTime().addDays(d);
    m_pDateEnd->setDateTime(end);
    m_pDateStart->setDateTime(end.addDays(-d).addSecs(1));
    OnSearchSnappedFaces();
}

void KvRepeatSelSnapedFacePicDialog::On_Req_Failed_Slot(int)
{
    stopWaiting();
    // A failed request of the page still counts: once nothing else is
    // awaited, what arrived is shown.
    if (m_bPageRequested && m_paging.pendingRequests() > 0 && m_paging.takeFailure())
        showPage();
}

void KvRepeatSelSnapedFacePicDialog::RepeatVisitor_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const QString id = data.value(QLatin1String("MsgId")).toString();
    if (id == msgId("SearchSnapedFaces"))
        parseRepeatDialogObj_SearchSnapedFaces(data);
    else if (id == msgId("GetSnapedFaces"))
        parseRepeatDialogObj_GetSnapedFaces(data);
    else if (id == msgId("AddCompareFaces"))
        parseRepeatDialogObj_AddCompareFaces(data);
    else if (id == msgId("SearchSnapedFacesById"))
        parseRepeatDialogObj_GetIDSnapedFaces(data);
}

void KvRepeatSelSnapedFacePicDialog::parseRepeatDialogObj_SearchSnapedFaces(const QJsonObject &data)
{
    m_paging.setTotal(data.value(QLatin1String("Count")).toInt());
    if (m_paging.total() == 0) {
        message(kTextNothingFound);
        stopWaiting();
        return;
    }
    GetSnapsInfoByPage();
}

void KvRepeatSelSnapedFacePicDialog::parseRepeatDialogObj_GetSnapedFaces(const QJsonObject &data)
{
    m_paging.takeSnapIds(data);
    // Ids come in slices: ask for the next one before the first page.
    if (!m_paging.allIdsReceived()) {
        GetSnapsInfoByPage();
        return;
    }
    const int size = m_paging.snapIds().size();
    if (size == 0) {
        message(kTextNothingFound);
        stopWaiting();
        return;
    }
    const int pages = size / KvDevFacePicPaging::kPageSize + (size % KvDevFacePicPaging::kPageSize ? 1 : 0);
    m_pLabPage->setText(QStringLiteral("/%1").arg(pages));
    m_pLinePage->setText(QStringLiteral("1"));
    GetRepeatBYId(m_paging.snapPageIds(0));
}

void KvRepeatSelSnapedFacePicDialog::parseRepeatDialogObj_AddCompareFaces(const QJsonObject &data)
{
    for (const QJsonValue &v : data.value(QLatin1String("FaceInfo")).toArray())
        m_listCompareFaces << v.toObject();
    const QList<QJsonObject> heads = checkedHeads() + m_listCompareFaces;
    if (m_nSelMode == kSingleMode)
        m_pHeadPic->AddHeadPicBySingle(heads);
    else
        m_pHeadPic->AddHeadPicByMore(heads);
    ToSearchSnapedFace(heads);
}

void KvRepeatSelSnapedFacePicDialog::parseRepeatDialogObj_GetIDSnapedFaces(const QJsonObject &data)
{
    if (!m_bPageRequested || m_paging.pendingRequests() == 0)
        return;
    if (m_paging.takeSnapRecords(data))
        showPage();
}

void KvRepeatSelSnapedFacePicDialog::showPage()
{
    m_bPageRequested = false;
    stopWaiting();
    m_pWidSelPic->SetCurrentDev(m_pDevice);
    m_pWidSelPic->AddPicWidget(m_paging.pageFaces(), {});
}

void KvRepeatSelSnapedFacePicDialog::OnPicClickReq(QVariant id)
{
    for (const QJsonObject &face : m_paging.pageFaces()) {
        if (face.value(QLatin1String("UUId")).toVariant() != id)
            continue;
        if (m_nSelMode == kSingleMode) {
            m_pWidSelPic->setAllPicChkStates(false);
            m_pWidSelPic->setOnePicChkStates(face);
        } else {
            m_pWidSelPic->setChkStatus(id);
        }
        return;
    }
    for (const QJsonObject &head : m_pHeadPic->m_faceTiles) {
        if (head.value(QLatin1String("Id")).toVariant() == id) {
            m_pHeadPic->setChkStatus(id);
            return;
        }
    }
}

void KvRepeatSelSnapedFacePicDialog::setSelAllChkBoxStatus(int)
{
    QList<QJsonObject> checked;
    m_pWidSelPic->getSelPic(checked);
    m_pChkSelectAll->setCheckState(stateOf(checked.size(), m_pWidSelPic->faceTiles().size()));
    m_pChkSelectAllHeadPic->setCheckState(stateOf(checkedHeads().size(), m_pHeadPic->tiles().size()));
}

void KvRepeatSelSnapedFacePicDialog::OnDeleteBtnClick()
{
    m_pHeadPic->delSelPic();
    m_pChkSelectAllHeadPic->setCheckState(stateOf(checkedHeads().size(), m_pHeadPic->tiles().size()));
}
