#include "KvAttendanceRecordOrCalculation.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvAttendanceCalculationModel.h"
#include "KvAttendanceDataModel.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvEquipmentHeadView.h"
#include "kvTriStateHeaderView.h"
#include "KvEquipmentModel.h"
#include "KvPersonManagementModel.h"
#include "KvRecordCalculationDelegate.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Fisheye.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttendanceExports.h"
#include "kvAttendanceRequests.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {
const char kSearchPath[] = "/API/AI/SnapedFaces/Search";
const char kPagePath[] = "/API/AI/SnapedFaces/GetByIndex";
const char kClockSearch[] = "Clock_SearchSnapedFaces_VMS";
const char kClockPage[] = "Clock_GetSnapedFaces_VMS";
const char kCalcSearch[] = "Calculat_SearchSnapedFaces_VMS";
const char kCalcPage[] = "Calculat_GetSnapedFaces_VMS";
const char kStampFormat[] = "yyyy-MM-dd hh:mm:ss";
const char kPlayFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr int kRecordNoticeMs = 3000;
constexpr int kShortestTagSecs = 10;
constexpr int kRecordingMarginSecs = 600;
constexpr int kPlayerWidth = 1027;
constexpr int kPlayerHeight = 768;
const QChar kNumberMark = QLatin1Char('#');
// What a line edit keeps free on each side of its text.
constexpr int kLineEditMargin = 2;
// Any combo width: what the frame, padding and arrow take beside the text
// field does not depend on it.
constexpr int kProbeComboWidth = 200;

void notice(int id) { Msg()->setMsg(LoadStringFromID(id), false, 0, false, kRecordNoticeMs, true); }

kvWaitingDialog *busy() { return Model_ServiceLocator::getWaitingDialog(); }

QLabel *formLabel(int id, const char *name, QWidget *parent)
{
    auto *label = new QLabel(LoadStringFromID(id), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

QWidget *KvAttendanceRecordOrCalculation::s_dialog = nullptr;

KvAttendanceRecordOrCalculation::KvAttendanceRecordOrCalculation(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Form"));
    auto *outer = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    StartDateTimeEdit = new KvDateTimeEdit(this);
    EndDateTimeEdit = new KvDateTimeEdit(this);
    StartDateTimeEdit->setMinimumSize(240, 30);
    EndDateTimeEdit->setMinimumSize(240, 30);
    comboBox = new KvXPComboBox(this);
    comboBox->setMinimumHeight(35);
    EditName = new kvBaseLineEdit(this);
    EditName->setMinimumHeight(35);
    btnSearch = new QPushButton(LoadStringFromID(475), this);
    btnSearch->setMinimumSize(100, 30);
    // One row, left to right: start, data source, end, name, each label
    // over its field, then the search button.
    top->addWidget(formLabel(264, "LabStartTime", this), 0, 0);
    top->addWidget(StartDateTimeEdit, 1, 0);
    top->addWidget(formLabel(1689, "labDataSource", this), 0, 1);
    top->addWidget(comboBox, 1, 1);
    top->addWidget(formLabel(755, "labEndTime", this), 0, 2);
    top->addWidget(EndDateTimeEdit, 1, 2);
    top->addWidget(formLabel(742, "labName", this), 0, 3);
    top->addWidget(EditName, 1, 3);
    top->addWidget(btnSearch, 1, 4);
    top->setColumnStretch(5, 1);
    outer->addLayout(top);
    auto *buttons = new QHBoxLayout;
    btnReport = new QPushButton(LoadStringFromID(1690), this);
    btnExport = new QPushButton(LoadStringFromID(1156), this);
    buttons->addWidget(btnReport);
    buttons->addWidget(btnExport);
    buttons->addStretch(1);
    outer->addLayout(buttons);
    AttendanceTable = new QTableView(this);
    outer->addWidget(AttendanceTable);
    auto *paging = new QHBoxLayout;
    label_5 = new QLabel(this);
    comboBox_2 = new KvXPComboBox(this);
    m_pBtnFirst = new KvClientSvgPushBtn(this);
    m_pBtnPrev = new KvClientSvgPushBtn(this);
    m_pLinePage = new kvBaseLineEdit(this);
    m_pLinePage->setMaximumWidth(40);
    m_pLabPage = new QLabel(this);
    m_pBtnNext = new KvClientSvgPushBtn(this);
    m_pBtnLast = new KvClientSvgPushBtn(this);
    paging->addStretch(1);
    for (QWidget *w : {static_cast<QWidget *>(label_5), static_cast<QWidget *>(comboBox_2),
                       static_cast<QWidget *>(m_pBtnFirst), static_cast<QWidget *>(m_pBtnPrev),
                       static_cast<QWidget *>(m_pLinePage), static_cast<QWidget *>(m_pLabPage),
                       static_cast<QWidget *>(m_pBtnNext), static_cast<QWidget *>(m_pBtnLast)})
        paging->addWidget(w);
    outer->addLayout(paging);
    Init();
    Createconnect();
}

KvAttendanceRecordOrCalculation::~KvAttendanceRecordOrCalculation()
{
    closelocaldialog();
    qDeleteAll(m_personMap);
}

void KvAttendanceRecordOrCalculation::Init()
{
    for (QPushButton *b : {btnSearch, btnReport, btnExport}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumHeight(30);
    }
    const QList<QPair<KvClientSvgPushBtn *, QPair<const char *, int>>> pagers{
        {m_pBtnFirst, {"faceID/first", 2714}},
        {m_pBtnPrev, {"faceID/prev", 958}},
        {m_pBtnNext, {"faceID/next", 959}},
        {m_pBtnLast, {"faceID/last", 2715}}};
    for (const auto &p : pagers) {
        p.first->setMaximumSize(16, 16);
        p.first->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(p.second.first)), QString(), 4, 2);
        p.first->setToolTip(LoadStringFromID(p.second.second));
    }
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnFirst), static_cast<QWidget *>(m_pBtnPrev),
                       static_cast<QWidget *>(m_pBtnNext), static_cast<QWidget *>(m_pBtnLast),
                       static_cast<QWidget *>(label_5), static_cast<QWidget *>(comboBox_2),
                       static_cast<QWidget *>(m_pLinePage), static_cast<QWidget *>(m_pLabPage)})
        w->hide();
    StartDateTimeEdit->setonlydate(true);
    EndDateTimeEdit->setonlydate(true);
    StartDateTimeEdit->setDate(QDate::currentDate());
    EndDateTimeEdit->setDate(QDate::currentDate());
    fillDevices();
}

void KvAttendanceRecordOrCalculation::Createconnect()
{
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, [this] {
            // The search's own device lost ends the search at once; the
            // device list follows within the window.
            endSearchOfLostDevice();
            m_statusRebuild.request();
        });
    // A device added, removed or renamed in the tree changes the list at
    // once; the rebuild also answers the connection changes before it.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &kvTreeModel::UpdataConfig, this, [this] {
            m_statusRebuild.answered();
            updataDevLogin();
        });
    connect(btnSearch, &QPushButton::clicked, this, &KvAttendanceRecordOrCalculation::OnSearchAttendanceRecord);
    connect(btnExport, &QPushButton::clicked, this, &KvAttendanceRecordOrCalculation::onExport);
    connect(btnReport, &QPushButton::clicked, this, &KvAttendanceRecordOrCalculation::onReport);
    connect(comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvAttendanceRecordOrCalculation::OnSwitchDevslot);
}

void KvAttendanceRecordOrCalculation::fillDevices()
{
    comboBox->clear();
    for (DeviceIteminfo *d : kvattendancerequests::usableDevices())
        comboBox->addItem(d->m_name, QVariant::fromValue<quint64>(d->deviceId()));
    // Every device name shows whole and clear of the arrow: the list's text
    // field holds the longest name with the line edit's margins and as much
    // room after the name as before it. The combo's size hint leaves the
    // line edit's text margins out, and the row would squeeze the list
    // below it.
    comboBox->ensurePolished();
    QStyleOptionComboBox opt;
    opt.initFrom(comboBox);
    opt.editable = comboBox->isEditable();
    opt.rect = QRect(0, 0, kProbeComboWidth, comboBox->minimumHeight());
    const int field =
        comboBox->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, comboBox).width();
    int widest = 0;
    for (int i = 0; i < comboBox->count(); ++i)
        widest = qMax(widest, comboBox->fontMetrics().horizontalAdvance(comboBox->itemText(i)));
    int textMargins = 0;
    if (const QLineEdit *edit = comboBox->lineEdit())
        textMargins = 2 * qMax(edit->textMargins().left(), edit->textMargins().right());
    comboBox->setMinimumWidth(widest + textMargins + 2 * kLineEditMargin + kProbeComboWidth - field);
}

void KvAttendanceRecordOrCalculation::SetAttendancePage(bool record)
{
    m_headerView = new KvEquipmentHeadView(0, Qt::Horizontal, this);
    AttendanceTable->setHorizontalHeader(m_headerView);
    fitHeaderToCheckBox(m_headerView, m_headerView->checkBoxRect(0));
    m_isRecordPage = record;
    if (record) {
        m_recordModel = new KvAttendanceDataModel(this);
        AttendanceTable->setModel(m_recordModel);
        connect(m_recordModel, &KvAttendanceDataModel::checkstatetoheadview, m_headerView,
                &KvEquipmentHeadView::onCheckStateChangeToTable, Qt::UniqueConnection);
        connect(m_headerView, &KvEquipmentHeadView::checkStateChange, m_recordModel,
                &KvAttendanceDataModel::oncheckstatechange, Qt::UniqueConnection);
        btnReport->hide();
        m_delegate = new KvRecordCalculationDelegate(KvRecordCalculationDelegate::kRecordKind, this);
        connect(m_delegate, &KvRecordCalculationDelegate::playVideo, this,
                &KvAttendanceRecordOrCalculation::PlayRecordVideo, Qt::UniqueConnection);
    } else {
        m_calcModel = new KvAttendanceCalculationModel(this);
        AttendanceTable->setModel(m_calcModel);
        connect(m_calcModel, &KvAttendanceCalculationModel::checkstatetoheadview, m_headerView,
                &KvEquipmentHeadView::onCheckStateChangeToTable, Qt::UniqueConnection);
        connect(m_headerView, &KvEquipmentHeadView::checkStateChange, m_calcModel,
                &KvAttendanceCalculationModel::oncheckstatechange, Qt::UniqueConnection);
        m_delegate = new KvRecordCalculationDelegate(KvRecordCalculationDelegate::kCalculationKind, this);
        connect(m_delegate, &KvRecordCalculationDelegate::detailinfo, m_calcModel,
                &KvAttendanceCalculationModel::ShowDetailinfo, Qt::UniqueConnection);
    }
    AttendanceTable->setItemDelegate(m_delegate);
    m_headerView->setStretchLastSection(true);
    AttendanceTable->verticalHeader()->hide();
    m_headerView->setAttribute(Qt::WA_MouseTracking);
    AttendanceTable->setAttribute(Qt::WA_MouseTracking);
    AttendanceTable->setMouseTracking(true);
    AttendanceTable->setFocusPolicy(Qt::NoFocus);
    AttendanceTable->setSelectionMode(QAbstractItemView::SingleSelection);
    AttendanceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    AttendanceTable->setAlternatingRowColors(true);
    AttendanceTable->setShowGrid(false);
    AttendanceTable->resizeColumnsToContents();
}

void KvAttendanceRecordOrCalculation::bindDevice(DeviceIteminfo *device)
{
    unbindDevice();
    m_curDevice = device;
    FaceOperateObj *ops = device ? deviceFaceOperate(device) : nullptr;
    if (!ops)
        return;
    if (m_isRecordPage)
        connect(ops, &FaceOperateObj::SendRecordObj, this, &KvAttendanceRecordOrCalculation::RecordAnalysisRes,
                Qt::UniqueConnection);
    else
        connect(ops, &FaceOperateObj::SendCalculatObj, this, &KvAttendanceRecordOrCalculation::CalculatAnalysisRes,
                Qt::UniqueConnection);
}

void KvAttendanceRecordOrCalculation::unbindDevice()
{
    FaceOperateObj *ops = m_curDevice ? deviceFaceOperate(m_curDevice) : nullptr;
    if (!ops)
        return;
    disconnect(ops, &FaceOperateObj::SendRecordObj, this, &KvAttendanceRecordOrCalculation::RecordAnalysisRes);
    disconnect(ops, &FaceOperateObj::SendCalculatObj, this, &KvAttendanceRecordOrCalculation::CalculatAnalysisRes);
}

void KvAttendanceRecordOrCalculation::endSearchOfLostDevice()
{
    // The reply binding stays: a connection change of another device must
    // not cut the running search. Only the loss of the search's own device
    // ends it, and says so.
    if (m_searching && (!m_curDevice || !m_curDevice->isOnlineDev())) {
        endSearch();
        notice(489);
    }
}

void KvAttendanceRecordOrCalculation::updataDevLogin(quint64)
{
    endSearchOfLostDevice();
    {
        const QSignalBlocker block(comboBox);
        fillDevices();
    }
    int at = comboBox->findData(QVariant::fromValue<quint64>(m_selectedDevId));
    if (at < 0) {
        if (!m_curDevice)
            return;
        at = comboBox->findData(QVariant::fromValue<quint64>(m_curDevice->deviceId()));
        if (at < 0)
            return;
    }
    comboBox->setCurrentIndex(at);
}

void KvAttendanceRecordOrCalculation::OnSwitchDevslot(int)
{
    m_selectedDevId = comboBox->currentData().value<quint64>();
}

void KvAttendanceRecordOrCalculation::quickSetCurDevice(DeviceIteminfo *dev)
{
    updataDevLogin();
    if (!dev)
        return;
    comboBox->setCurrentText(dev->m_name);
    bindDevice(dev);
    if (Model_ServiceLocator::s_IsGetPersonnelManagement) {
        OnSearchAttendanceRecord();
        return;
    }
    Model_ServiceLocator::s_IsGetPersonnelManagement = true;
    emit updataCurModel(m_curDevice);
}

QString KvAttendanceRecordOrCalculation::searchEndTime(const QDate &end, const QTime &signInStart)
{
    QDateTime at(end.addDays(1), QTime(0, 0));
    at.setTime(signInStart);
    if (!at.time().isValid())
        at.setTime(QTime(0, 0));
    return KvDateTime::toString(at, QLatin1String(kStampFormat));
}

QString KvAttendanceRecordOrCalculation::msgId(const char *base) const
{
    return QLatin1String(base) + kNumberMark + QString::number(m_searchNo);
}

QString KvAttendanceRecordOrCalculation::ownMsgId(const QJsonObject &obj) const
{
    const QString id = obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("MsgId")).toString();
    const int mark = id.lastIndexOf(kNumberMark);
    if (mark < 0)
        return QString();
    bool ok = false;
    const int number = id.midRef(mark + 1).toInt(&ok);
    return ok && number == m_searchNo ? id.left(mark) : QString();
}

void KvAttendanceRecordOrCalculation::OnSearchAttendanceRecord()
{
    const QDate start = StartDateTimeEdit->getDateTime().date();
    const QDate end = EndDateTimeEdit->getDateTime().date();
    if (end < start) {
        notice(1237);
        return;
    }
    DeviceIteminfo *device = kvattendancerequests::deviceById(comboBox->currentData().value<quint64>());
    if (!device || !device->isOnlineDev())
        return;
    bindDevice(device);
    KvPersonManagementModel *persons = Model_ServiceLocator::getPersonModel();
    if (!persons || persons->curDevice() != m_curDevice) {
        emit updataCurModel(m_curDevice);
        return;
    }
    // A new search: replies that still arrive for the one before carry its
    // number and are dropped.
    ++m_searchNo;
    m_searching = false;
    m_snapList.clear();
    m_remainCount = 0;
    m_receivedCount = 0;
    QJsonArray channels;
    for (uint c = 0; c < m_curDevice->m_channelNum; ++c)
        channels.append(int(c));
    const kvAttendanceConfigTable *rules = Model_ServiceLocator::getAttentanceConfigData();
    const QTime signInStart = rules ? rules->getbasic().In_effective_time[0] : QTime();
    QJsonObject data{{QStringLiteral("MsgId"), msgId(m_isRecordPage ? kClockSearch : kCalcSearch)},
                     {QStringLiteral("StartTime"), KvDate::toString(start, QStringLiteral("yyyy-MM-dd")) +
                                                       QStringLiteral(" 00:00:00")},
                     {QStringLiteral("EndTime"), searchEndTime(end, signInStart)},
                     {QStringLiteral("Chn"), channels},
                     {QStringLiteral("Engine"), 0}};
    qDeleteAll(m_personMap);
    m_personMap.clear();
    if (m_recordModel)
        m_recordModel->ClearCurRecord();
    if (m_calcModel)
        m_calcModel->ClearAllRecord();
    m_headerView->onCheckStateChangeToTable(0);
    const QMap<qint64, KvPersonData *> matching = persons->getPersonMap(EditName->text());
    for (auto it = matching.cbegin(); it != matching.cend(); ++it)
        m_personMap.insert(it.key(), it.value()->clone());
    if (m_personMap.isEmpty()) {
        notice(1201);
        return;
    }
    const QList<qint64> ids = persons->getPersonMap(QString()).keys();
    if (m_curDevice->httpProtocol() == kvattendancerequests::kMediaProtocol) {
        QJsonArray faces;
        for (qint64 id : ids)
            faces.append(QJsonObject{{QStringLiteral("Id"), double(id)}});
        data.insert(QStringLiteral("count"), faces.size());
        data.insert(QStringLiteral("FaceInfo"), faces);
    } else {
        data.insert(QStringLiteral("AlarmGroup"), kvattendancerequests::faceGroupIds(m_curDevice));
        data.insert(QStringLiteral("count"), 0);
    }
    const QJsonObject envelope{{QStringLiteral("data"), data}, {QStringLiteral("msgType"), QStringLiteral("AI_searchSnapedFaces")}};
    if (m_calcModel)
        m_calcModel->SetFaceRecord(ids, start, end);
    m_searching = kvattendancerequests::send(m_curDevice, QLatin1String(kSearchPath), envelope,
                                             m_isRecordPage ? kRecordSearchType : kCalculationSearchType);
    if (m_searching && busy())
        busy()->startWaitForDialg(this, kvattendancerequests::kBusySec);
}

void KvAttendanceRecordOrCalculation::RecordAnalysisRes(const QJsonObject &obj)
{
    qDebug() << "RecordAnalysisRes" << __LINE__ << "###::" << obj;
    dispatch(obj);
}

void KvAttendanceRecordOrCalculation::CalculatAnalysisRes(const QJsonObject &obj)
{
    qDebug() << "CalculatAnalysisRes" << __LINE__ << "@@@::" << obj;
    dispatch(obj);
}

void KvAttendanceRecordOrCalculation::dispatch(const QJsonObject &obj)
{
    const QString id = ownMsgId(obj);
    if (id.isEmpty() || !m_searching)
        return;
    if (id == QLatin1String(m_isRecordPage ? kClockSearch : kCalcSearch))
        ParseRecord_SearchSnapedFaces(obj);
    else if (id == QLatin1String(m_isRecordPage ? kClockPage : kCalcPage))
        ParseRecord_GetSnapedFaces(obj);
}

void KvAttendanceRecordOrCalculation::ParseRecord_SearchSnapedFaces(const QJsonObject &obj)
{
    qDebug() << "ParseRecord_SearchSnapedFaces" << __LINE__ << "&&&::" << obj;
    m_remainCount = obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("Count")).toInt();
    if (m_remainCount < 1) {
        GetSnapFinished();
        return;
    }
    m_receivedCount = 0;
    GetRecordSnapsBypage();
}

void KvAttendanceRecordOrCalculation::parseCalculat_SearchSnapedFaces(const QJsonObject &obj)
{
    qDebug() << "parseCalculat_SearchSnapedFaces" << __LINE__ << "***::" << obj;
}

void KvAttendanceRecordOrCalculation::GetRecordSnapsBypage()
{
    const int n = qMin(m_remainCount, int(kPageSize));
    m_remainCount -= n;
    const QJsonObject data{{QStringLiteral("MsgId"), msgId(m_isRecordPage ? kClockPage : kCalcPage)},
                           {QStringLiteral("Engine"), 0},
                           {QStringLiteral("MatchedFaces"), 1},
                           {QStringLiteral("StartIndex"), m_receivedCount},
                           {QStringLiteral("Count"), n},
                           {QStringLiteral("SimpleInfo"), 0},
                           {QStringLiteral("WithFaceImage"), 0},
                           {QStringLiteral("WithBodyImage"), 0},
                           {QStringLiteral("WithBackgroud"), 0},
                           {QStringLiteral("WithFeature"), 0}};
    kvattendancerequests::send(m_curDevice, QLatin1String(kPagePath),
                               QJsonObject{{QStringLiteral("msgType"), QStringLiteral("AI_getSnapedFaces")},
                                           {QStringLiteral("data"), data}},
                               kPageType);
}

void KvAttendanceRecordOrCalculation::ParseRecord_GetSnapedFaces(const QJsonObject &obj)
{
    const QJsonObject data = obj.value(QStringLiteral("data")).toObject();
    m_receivedCount += data.value(QStringLiteral("Count")).toInt();
    for (const QJsonValue &v : data.value(QStringLiteral("SnapedFaceInfo")).toArray())
        m_snapList << v.toObject();
    if (m_remainCount != 0)
        GetRecordSnapsBypage();
    else
        GetSnapFinished();
}

void KvAttendanceRecordOrCalculation::GetSnapFinished()
{
    QMap<qint64, QString> names;
    for (auto it = m_personMap.cbegin(); it != m_personMap.cend(); ++it)
        names.insert(it.key(), it.value()->faceName);
    if (m_recordModel)
        m_recordModel->SetAttendanceRecord(m_snapList, names);
    if (m_calcModel)
        m_calcModel->SetCalculatData(m_snapList, names, m_personMap);
    endSearch();
}

void KvAttendanceRecordOrCalculation::endSearch()
{
    m_searching = false;
    if (busy())
        busy()->stopWaitForDialg();
}

KvAttendanceRecordOrCalculation::PlaybackSpan KvAttendanceRecordOrCalculation::playbackSpan(const QDateTime &start,
                                                                                            const QDateTime &end)
{
    QDateTime s = start;
    QDateTime e = end;
    const qint64 d = s.secsTo(e);
    if (d <= kShortestTagSecs - 1) {
        const qint64 pad = qint64(std::ceil((kShortestTagSecs - d) / 2.0));
        s = s.addSecs(-pad);
        e = e.addSecs(pad);
    }
    PlaybackSpan span;
    span.tagStart = QDateTime::fromString(KvDateTime::toString(s, QLatin1String(kPlayFormat)), QLatin1String(kPlayFormat));
    span.tagEnd = QDateTime::fromString(KvDateTime::toString(e, QLatin1String(kPlayFormat)), QLatin1String(kPlayFormat));
    span.from = span.tagStart.addSecs(-kRecordingMarginSecs);
    if (span.from.date() != span.tagStart.date())
        span.from = QDateTime(span.tagStart.date(), QTime::fromString(QStringLiteral("00:00:00"), QStringLiteral("hh:mm:ss")));
    span.to = span.tagEnd.addSecs(kRecordingMarginSecs);
    if (span.to.date() != span.tagEnd.date())
        span.to = QDateTime(span.tagEnd.date(), QTime::fromString(QStringLiteral("23:59:59"), QStringLiteral("hh:mm:ss")));
    return span;
}

void KvAttendanceRecordOrCalculation::PlayRecordVideo(int Row)
{
    if (!m_recordModel || !m_curDevice || Row < 0 || Row >= m_recordModel->records.size())
        return;
    const KvAttendanceRecordObj *record = m_recordModel->records.at(Row);
    QList<kvChannelData *> channels;
    if (Model_ServiceLocator::kv_nLoginType != 0)
        m_curDevice->getChsForDev(channels, record->channel);
    else if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        tree->getChsForDev(m_curDevice->deviceId(), channels, record->channel, 2);
    if (channels.isEmpty() || !channels.first())
        return;
    // The device keeps its recordings by its own wall clock, the reading of
    // the check-in's time as held (UTC), whatever the zone of this machine.
    const PlaybackSpan span = playbackSpan(record->startTime, record->endTime);
    auto *player = new Widget_Playback_Fisheye(this, 1);
    player->setType(1);
    player->setTagCurTime(span.tagStart, span.tagEnd);
    player->setFixedSize(kPlayerWidth, kPlayerHeight);
    player->searchRecFile(channels.first(), 0, span.from, span.to, 1);
    ++m_openPlayers;
    connect(player, &Widget_Playback_Fisheye::getRecSuccess, this, &KvAttendanceRecordOrCalculation::openFisheyeVideo,
            Qt::QueuedConnection);
}

void KvAttendanceRecordOrCalculation::openFisheyeVideo(bool b)
{
    auto *player = qobject_cast<Widget_Playback_Fisheye *>(sender());
    if (!player)
        return;
    if (!b) {
        --m_openPlayers;
        player->deleteLater();
        return;
    }
    player->setCurPlayTime(QTime());
    player->SetDisableLayout();
    auto *dialog = new Dialog_Base(player, LoadStringFromID(422), this, true, 0);
    s_dialog = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->activateWindow();
    dialog->raise();
    kvwidgets::runDialog(dialog);
    if (s_dialog == dialog)
        closelocaldialog();
}

void KvAttendanceRecordOrCalculation::closelocaldialog()
{
    if (!s_dialog)
        return;
    QWidget *dialog = s_dialog;
    s_dialog = nullptr;
    dialog->setParent(nullptr);
    delete dialog;
    --m_openPlayers;
}

void KvAttendanceRecordOrCalculation::DetailRecord(int) {}

KvAttendanceRecordOrCalculation::CheckedRows KvAttendanceRecordOrCalculation::checkedRows() const
{
    CheckedRows rows;
    rows.records = m_isRecordPage && m_recordModel;
    if (rows.records)
        rows.recordRows = kvattendanceexports::recordRows(m_recordModel->checkOrder);
    else if (m_calcModel)
        rows.calculationRows = kvattendanceexports::calculationRows(m_calcModel->checkOrder);
    rows.persons = m_personMap.size();
    rows.deviceName = m_curDevice ? m_curDevice->m_name : QString();
    return rows;
}

bool KvAttendanceRecordOrCalculation::writeExport(const QString &path, const CheckedRows &rows)
{
    const bool ok = rows.records ? kvattendanceexports::writeRecords(path, rows.recordRows)
                                 : kvattendanceexports::writeCalculation(path, rows.calculationRows);
    kvattendanceexports::reportSaved(path, ok);
    return ok;
}

bool KvAttendanceRecordOrCalculation::writeStatistics(const QString &path, const CheckedRows &rows)
{
    const bool ok = kvattendanceexports::writeReport(path, rows.calculationRows, rows.persons, rows.deviceName);
    kvattendanceexports::reportSaved(path, ok);
    return ok;
}

bool KvAttendanceRecordOrCalculation::exportTo(const QString &path)
{
    if (!m_recordModel && !m_calcModel)
        return false;
    return writeExport(path, checkedRows());
}

bool KvAttendanceRecordOrCalculation::reportTo(const QString &path)
{
    if (m_isRecordPage || !m_calcModel)
        return false;
    return writeStatistics(path, checkedRows());
}

void KvAttendanceRecordOrCalculation::onExport()
{
    if (!m_recordModel && !m_calcModel)
        return;
    const CheckedRows rows = checkedRows();
    if (rows.records ? rows.recordRows.isEmpty() : rows.calculationRows.isEmpty()) {
        notice(1712);
        return;
    }
    const QString path = kvattendanceexports::chooseSavePath();
    if (!path.isEmpty())
        writeExport(path, rows);
}

void KvAttendanceRecordOrCalculation::onReport()
{
    if (m_isRecordPage || !m_calcModel)
        return;
    const CheckedRows rows = checkedRows();
    const QString path = kvattendanceexports::chooseSavePath();
    if (!path.isEmpty())
        writeStatistics(path, rows);
}

void KvAttendanceRecordOrCalculation::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_headerView)
        return;
    const int n = m_headerView->count();
    const int w = AttendanceTable->width();
    AttendanceTable->setColumnWidth(0, 20);
    AttendanceTable->setColumnWidth(1, 30);
    AttendanceTable->setColumnWidth(2, 150);
    for (int c = 3; c < n && n > 2; ++c)
        AttendanceTable->setColumnWidth(c, (w - 200) / (n - 2));
}
