#include "Widget_Alarm_Event.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmEventDelegate.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmEventProxy.h"
#include "KvAlarmPlayBackWidget.h"
#include "KvAlarmProcess.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvEMailManager.h"
#include "KvEquipmentHeadView.h"
#include "KvFacePicWidget.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvBaseLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QEvent>

namespace {
std::function<void(const QString &)> s_videoOpener;

constexpr int kColumnWidths[] = {10, 100, 230, 150, 260, 130, 130, 110, 130};
constexpr int kLoginDevice = 1;
constexpr int kShownText = 762;
constexpr int kHiddenText = 1033;

// Person-detection models of the Mirad edition; they also have no PIR or
// alarm-input sensors of their own.
const QStringList &miradPersonModels()
{
    static const QStringList models = {QStringLiteral("MR-PD2"), QStringLiteral("MR-PD4"), QStringLiteral("MR-PD4W"),
                                       QStringLiteral("MR-PD8")};
    return models;
}

QIcon svgIcon(const char *name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg")));
}

QCheckBox *checkBox(int textId, QWidget *parent)
{
    auto *box = new QCheckBox(LoadStringFromID(textId), parent);
    box->setChecked(true);
    return box;
}

QLabel *iconLabel(const char *icon, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setScaledContents(true);
    label->setPixmap(svgIcon(icon).pixmap(size, size));
    return label;
}

// A stack's empty page: a centred icon over a text.
QWidget *emptyPage(const char *icon, int size, int textId, QFrame *frame)
{
    frame->setObjectName(QStringLiteral("default"));
    auto *layout = new QVBoxLayout(frame);
    layout->addStretch(1);
    layout->addWidget(iconLabel(icon, size, frame), 0, Qt::AlignHCenter);
    auto *text = new QLabel(LoadStringFromID(textId), frame);
    text->setObjectName(QStringLiteral("defaultText"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    return frame;
}

QLabel *titleLabel(int textId, QWidget *parent)
{
    auto *label = new QLabel(LoadStringFromID(textId), parent);
    label->setObjectName(QStringLiteral("TitleText"));
    return label;
}
} // namespace

Widget_Alarm_Event::Widget_Alarm_Event(QWidget *parent, alarm_tablemodel *engine)
    : QWidget(parent)
    , m_engine(engine ? engine : alarm_tablemodel::getATModel())
{
    m_pEventModel = m_engine->eventModel();
    m_pEventDelegate = new KvAlarmEventDelegate;
    m_pEventProxy = new KvAlarmEventProxy;
    buildForm();
    init();
    createConnect();
}

Widget_Alarm_Event::~Widget_Alarm_Event()
{
    disconnect(m_curItemGone);
    m_tableView->setModel(nullptr);
    m_pEventModel->setProxyModel(nullptr);
    delete m_pEventProxy;
    delete m_pEventDelegate;
}

void Widget_Alarm_Event::setVideoOpener(std::function<void(const QString &)> opener)
{
    s_videoOpener = std::move(opener);
}

void Widget_Alarm_Event::buildForm()
{
    setObjectName(QStringLiteral("Widget_Alarm_Event"));
    resize(811, 709);
    auto *page = new QVBoxLayout(this);

    m_pAllChkBar = new QFrame(this);
    m_pAllChkBar->setFrameShape(QFrame::StyledPanel);
    m_pAllChkBar->setFrameShadow(QFrame::Raised);
    auto *bar = new QVBoxLayout(m_pAllChkBar);
    bar->setSpacing(9);
    bar->setContentsMargins(15, bar->contentsMargins().top(), bar->contentsMargins().right(),
                            bar->contentsMargins().bottom());
    auto *groups = new QHBoxLayout;
    groups->setSpacing(9);
    m_labAlarmType = new QLabel(LoadStringFromID(12), m_pAllChkBar);
    m_chkMotion = checkBox(145, m_pAllChkBar);
    m_chkVideoEx = checkBox(304, m_pAllChkBar);
    m_chkPIR = checkBox(186, m_pAllChkBar);
    m_chkIO = checkBox(5, m_pAllChkBar);
    m_chkIntel = checkBox(109, m_pAllChkBar);
    m_chkThermal = checkBox(2672, m_pAllChkBar);
    m_chkPerson = checkBox(1314, m_pAllChkBar);
    for (QWidget *w : {static_cast<QWidget *>(m_labAlarmType), static_cast<QWidget *>(m_chkMotion),
                       static_cast<QWidget *>(m_chkVideoEx), static_cast<QWidget *>(m_chkPIR),
                       static_cast<QWidget *>(m_chkIO), static_cast<QWidget *>(m_chkIntel),
                       static_cast<QWidget *>(m_chkThermal), static_cast<QWidget *>(m_chkPerson)})
        groups->addWidget(w);
    groups->addStretch();
    auto *levels = new QHBoxLayout;
    levels->setSpacing(9);
    m_labLevel = new QLabel(LoadStringFromID(2779), m_pAllChkBar);
    m_chkUrgent = checkBox(2780, m_pAllChkBar);
    m_chkMajor = checkBox(2781, m_pAllChkBar);
    m_chkNormal = checkBox(156, m_pAllChkBar);
    m_chkUnknown = checkBox(648, m_pAllChkBar);
    for (QWidget *w : {static_cast<QWidget *>(m_labLevel), static_cast<QWidget *>(m_chkUrgent),
                       static_cast<QWidget *>(m_chkMajor), static_cast<QWidget *>(m_chkNormal),
                       static_cast<QWidget *>(m_chkUnknown)})
        levels->addWidget(w);
    levels->addStretch();
    bar->addLayout(groups);
    bar->addLayout(levels);
    page->addWidget(m_pAllChkBar);

    m_pSearchBar = new QFrame(this);
    auto *search = new QHBoxLayout(m_pSearchBar);
    search->setSpacing(12);
    search->setContentsMargins(search->contentsMargins().left(), 0, search->contentsMargins().right(), 0);
    m_btnBatch = new QPushButton(m_pSearchBar);
    m_btnBatch->setFixedSize(32, 32);
    m_btnBatch->setIcon(svgIcon("Alarm/BatchProcess"));
    m_btnBatch->setIconSize(QSize(24, 24));
    m_btnBatch->setToolTip(LoadStringFromID(2782));
    m_btnBatch->setObjectName(QStringLiteral("tablebtn"));
    m_chkAutoChoose = new QCheckBox(LoadStringFromID(2783), m_pSearchBar);
    m_filterEdit = new kvBaseLineEdit(m_pSearchBar);
    m_filterEdit->setMaximumSize(200, 30);
    m_filterEdit->setPlaceholderText(LoadStringFromID(475));
    m_filterEdit->setClearButtonEnabled(true);
    m_pSearchAction = new QAction(svgIcon("preview/Zoom"), QString(), m_filterEdit);
    m_filterEdit->addAction(m_pSearchAction, QLineEdit::TrailingPosition);
    search->addWidget(m_btnBatch);
    search->addWidget(m_chkAutoChoose);
    search->addStretch();
    search->addWidget(m_filterEdit);
    page->addWidget(m_pSearchBar);

    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("AlarmTable"));
    page->addWidget(m_tableView, 1);

    m_pAllDetails = new QFrame(this);
    auto *details = new QVBoxLayout(m_pAllDetails);
    details->setSpacing(0);
    details->setContentsMargins(0, 0, 0, 0);
    m_pDetailsTitle = new QFrame(m_pAllDetails);
    auto *title = new QHBoxLayout(m_pDetailsTitle);
    title->setSpacing(12);
    title->setContentsMargins(title->contentsMargins().left(), 3, 3, 3);
    m_labDetails = new QLabel(LoadStringFromID(2784), m_pDetailsTitle);
    m_labSrcName = new QLabel(m_pDetailsTitle);
    m_labAlarmName = new QLabel(m_pDetailsTitle);
    for (QLabel *l : {m_labDetails, m_labSrcName, m_labAlarmName})
        l->setObjectName(QStringLiteral("itemName"));
    title->addWidget(m_labDetails);
    title->addStretch();
    auto *names = new QHBoxLayout;
    names->setSpacing(42);
    names->addWidget(m_labSrcName);
    names->addWidget(m_labAlarmName);
    title->addLayout(names);
    title->addStretch();
    m_btnSendEmail = new QPushButton(LoadStringFromID(1439), m_pDetailsTitle);
    m_btnProcess = new QPushButton(LoadStringFromID(2785), m_pDetailsTitle);
    for (QPushButton *b : {m_btnSendEmail, m_btnProcess}) {
        b->setMinimumSize(90, 30);
        b->setToolTip(b->text());
        b->setObjectName(QStringLiteral("detailBtn"));
        b->setEnabled(false);
        title->addWidget(b);
    }
    auto *fold = new QHBoxLayout;
    fold->setSpacing(3);
    fold->setContentsMargins(0, 0, 0, 0);
    m_labHideOrShow = new QLabel(LoadStringFromID(kShownText), m_pDetailsTitle);
    m_labHideOrShow->setObjectName(QStringLiteral("itemName"));
    m_btnHideOrShow = new QToolButton(m_pDetailsTitle);
    m_btnHideOrShow->setMinimumSize(24, 24);
    m_btnHideOrShow->setIcon(svgIcon("Alarm/AlarmClose"));
    m_btnHideOrShow->setIconSize(QSize(20, 20));
    m_btnHideOrShow->setObjectName(QStringLiteral("toolbutton"));
    fold->addWidget(m_labHideOrShow);
    fold->addWidget(m_btnHideOrShow);
    title->addLayout(fold);
    details->addWidget(m_pDetailsTitle);

    m_pDetailsFrame = new QFrame(m_pAllDetails);
    m_pDetailsFrame->setObjectName(QStringLiteral("normal"));
    auto *columns = new QHBoxLayout(m_pDetailsFrame);
    columns->setSpacing(12);
    columns->setContentsMargins(12, 3, 12, 3);

    auto *picColumn = new QVBoxLayout;
    picColumn->addWidget(titleLabel(617, m_pDetailsFrame));
    m_stackWidgetPic = new QStackedWidget(m_pDetailsFrame);
    m_stackWidgetPic->addWidget(emptyPage("Alarm/NoPicture", 48, 2787, new QFrame(m_stackWidgetPic)));
    m_picture = new KvFacePicWidget(m_stackWidgetPic);
    m_stackWidgetPic->addWidget(m_picture);
    picColumn->addWidget(m_stackWidgetPic);

    auto *videoColumn = new QVBoxLayout;
    videoColumn->addWidget(titleLabel(303, m_pDetailsFrame));
    m_stackWidgetVideo = new QStackedWidget(m_pDetailsFrame);
    m_stackWidgetVideo->addWidget(emptyPage("Alarm/NoVideo", 48, 2788, new QFrame(m_stackWidgetVideo)));
    m_video = new KvAlarmPlayBackWidget(m_stackWidgetVideo);
    m_stackWidgetVideo->addWidget(m_video);
    videoColumn->addWidget(m_stackWidgetVideo);

    auto *processFrame = new QFrame(m_pDetailsFrame);
    auto *recColumn = new QVBoxLayout(processFrame);
    recColumn->setContentsMargins(recColumn->contentsMargins().left(), recColumn->contentsMargins().top(), 0, 0);
    recColumn->addWidget(titleLabel(2786, processFrame));
    m_stackWidgetRec = new QStackedWidget(processFrame);
    auto *noRec = new QFrame(m_stackWidgetRec);
    m_stackWidgetRec->addWidget(emptyPage("Alarm/NoRecord", 64, 2789, noRec));
    m_listWidget = new KvProcessListWidget(m_stackWidgetRec);
    m_listWidget->setObjectName(QStringLiteral("AlarmListWidget"));
    m_stackWidgetRec->addWidget(m_listWidget);
    recColumn->addWidget(m_stackWidgetRec);

    columns->addLayout(picColumn, 1);
    columns->addLayout(videoColumn, 1);
    columns->addWidget(processFrame, 1);
    details->addWidget(m_pDetailsFrame);
    page->addWidget(m_pAllDetails);

    m_pProcessDlg = new KvAlarmProcess(this);
    m_picTimer = new QTimer(this);
    m_picTimer->setInterval(kPicturePollMs);
}

void Widget_Alarm_Event::init()
{
    applyEditionRules();
    if (!KvEMailManager::isSupportEmail())
        m_btnSendEmail->hide();

    m_pHeadView = new KvEquipmentHeadView(0, Qt::Horizontal, m_tableView);
    m_tableView->setHorizontalHeader(m_pHeadView);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setShowGrid(false);
    m_pEventProxy->setSourceModel(m_pEventModel);
    m_pEventModel->setProxyModel(m_pEventProxy);
    m_tableView->setModel(m_pEventProxy);
    m_tableView->setItemDelegate(m_pEventDelegate);
    m_tableView->setSortingEnabled(true);
    m_tableView->sortByColumn(KvAlarmEventModel::TimeColumn, Qt::DescendingOrder);
    m_pHeadView->setSortIndicatorShown(true);
    m_pHeadView->setHighlightSections(false);
    m_pHeadView->setStretchLastSection(true);
    m_pHeadView->setSectionResizeMode(0, QHeaderView::Fixed);
    m_tableView->setMouseTracking(true);
    m_tableView->verticalHeader()->hide();
    for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
        m_tableView->setColumnWidth(c, kColumnWidths[c]);

    m_picture->installEventFilter(this);
    if (Model_ServiceLocator::kv_nLoginType == kLoginDevice)
        devLogin();
}

void Widget_Alarm_Event::applyEditionRules()
{
    const KvAppSettings *s = KvAppSettings::instance();
    const bool mirad = s && s->isMirad;
    bool personModel = false;
    if (mirad) {
        const DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
        personModel = device && device->m_paramWrap
                      && miradPersonModels().contains(device->m_paramWrap->m_DeviceNameType);
    }
    m_chkPerson->setVisible(personModel);
    if (personModel) {
        m_chkPIR->hide();
        m_chkIO->hide();
    }
    if (mirad) {
        m_chkVideoEx->hide();
        m_chkIntel->hide();
    }
    if (s && s->isTolva) {
        m_chkIO->hide();
        m_chkVideoEx->hide();
        m_chkThermal->hide();
    }
    if (s && s->isDenvar) {
        m_chkPIR->hide();
        m_chkThermal->hide();
    }
}

void Widget_Alarm_Event::createConnect()
{
    connect(m_pEventModel, &KvAlarmEventModel::checkStateToHeaderView, m_pHeadView,
            &KvEquipmentHeadView::onCheckStateChangeToTable);
    connect(m_pHeadView, &KvEquipmentHeadView::checkStateChange, m_pEventModel, &KvAlarmEventModel::onCheckStateChange);
    connect(m_btnHideOrShow, &QToolButton::clicked, this, &Widget_Alarm_Event::hideOrShowDetails);
    for (QCheckBox *box : {m_chkMotion, m_chkVideoEx, m_chkIO, m_chkPIR, m_chkIntel, m_chkPerson, m_chkThermal,
                           m_chkUnknown, m_chkNormal, m_chkMajor, m_chkUrgent})
        connect(box, &QCheckBox::stateChanged, this, &Widget_Alarm_Event::stateChanged);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &Widget_Alarm_Event::SearchFilter);
    // The magnifier runs the same search as typing.
    connect(m_pSearchAction, &QAction::triggered, this, [this] { SearchFilter(m_filterEdit->text()); });
    connect(m_pEventModel, &KvAlarmEventModel::addAlarm, this, &Widget_Alarm_Event::addAlarmRsp);
    // A rebuild or a trim of the rows may free the alarm of the details pane.
    connect(m_pEventModel, &QAbstractItemModel::modelReset, this, &Widget_Alarm_Event::dropCurrentIfGone);
    connect(m_pEventModel, &QAbstractItemModel::rowsRemoved, this, &Widget_Alarm_Event::dropCurrentIfGone);
    connect(m_tableView, &QTableView::clicked, this, &Widget_Alarm_Event::clicked);
    connect(m_btnBatch, &QPushButton::clicked, this, &Widget_Alarm_Event::processPopup);
    connect(m_btnProcess, &QPushButton::clicked, this, &Widget_Alarm_Event::processPopup);
    connect(m_pProcessDlg, &KvAlarmProcess::submitComments, this, &Widget_Alarm_Event::processRecords);
    connect(m_pEventDelegate, &KvAlarmEventDelegate::openPicReq, this, [this](const QString &path) {
        if (!m_bFullView)
            openPicture(path);
    });
    connect(m_pEventDelegate, &KvAlarmEventDelegate::openVideoReq, this, [this](const QString &path) {
        if (!m_bFullView)
            openVideo(path);
    });
    connect(m_video, &KvAlarmPlayBackWidget::videoFullScreen, this, &Widget_Alarm_Event::openVideo);
    connect(m_picTimer, &QTimer::timeout, this, &Widget_Alarm_Event::delayshowPic);
    connect(m_engine, &alarm_tablemodel::updateProcessReq, this, &Widget_Alarm_Event::processRecordsByPopup);
    connect(m_btnSendEmail, &QPushButton::clicked, this, &Widget_Alarm_Event::sendEmail);
    if (KvEMailManager::isSupportEmail()) {
        if (KvEMailManager *mail = KvEMailManager::GetEMailManager())
            connect(mail, &KvEMailManager::SendMailResultSig, this, &Widget_Alarm_Event::onEmailRsp);
    }
}

void Widget_Alarm_Event::stateChanged(int)
{
    QVector<ALARM_TYPE> groups;
    if (m_chkMotion->isChecked())
        groups << ALARM_MOTION;
    if (m_chkVideoEx->isChecked())
        groups << ALARM_VIDEO_LOSS << ALARM_VIDEO_TAMPER;
    if (m_chkIO->isChecked())
        groups << ALARM_IO;
    if (m_chkPIR->isChecked())
        groups << ALARM_PIR;
    if (m_chkIntel->isChecked())
        groups << ALARM_INTELLIGENT;
    if (m_chkPerson->isChecked())
        groups << ALARM_PERSON;
    if (m_chkThermal->isChecked())
        groups << ALARM_THERMAL;
    QVector<int> levels;
    if (m_chkUnknown->isChecked())
        levels << 0;
    if (m_chkNormal->isChecked())
        levels << 1;
    if (m_chkMajor->isChecked())
        levels << 2;
    if (m_chkUrgent->isChecked())
        levels << 3;
    m_engine->setShowAlarmType(groups, levels);
}

void Widget_Alarm_Event::SetHideIoAlarm() { m_chkIO->hide(); }

void Widget_Alarm_Event::SetHidePirAlarm() { m_chkPIR->hide(); }

void Widget_Alarm_Event::SearchFilter(const QString &text)
{
    m_pEventProxy->setFilterRegExp(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
    m_pEventModel->analyseDataChange();
}

void Widget_Alarm_Event::clicked(const QModelIndex &index)
{
    const QModelIndex source = m_pEventProxy->mapToSource(index);
    auto *item = static_cast<alarm_modelitem *>(source.internalPointer());
    if (!source.isValid() || !item || item == m_pCurItem)
        return;
    selectAlarm(item);
}

void Widget_Alarm_Event::selectAlarm(alarm_modelitem *item)
{
    m_pEventDelegate->setSelectID(item->m_id);
    m_tableView->viewport()->update();
    updateDetails(item);
    m_btnProcess->setEnabled(true);
    m_btnSendEmail->setEnabled(!m_bMailSending);
}

void Widget_Alarm_Event::addAlarmRsp(alarm_modelitem *item, alarm_modelitem *delitem)
{
    if (delitem && delitem == m_pCurItem)
        updateDetails(nullptr);
    if (m_chkAutoChoose->isChecked() && item)
        selectAlarm(item);
}

void Widget_Alarm_Event::dropCurrentIfGone()
{
    if (m_pCurItem && !m_engine->rows().contains(m_pCurItem))
        updateDetails(nullptr);
}

void Widget_Alarm_Event::updateDetails(alarm_modelitem *item)
{
    // The engine frees rows that leave its list (also rows the filter hides,
    // which no model signal reports): the details must not outlive theirs.
    if (item != m_pCurItem) {
        disconnect(m_curItemGone);
        if (item)
            m_curItemGone = connect(item, &QObject::destroyed, this, [this] { updateDetails(nullptr); });
    }
    m_pCurItem = item;
    if (!item) {
        m_labSrcName->clear();
        m_labAlarmName->clear();
        m_video->stop();
        m_stackWidgetPic->setCurrentIndex(0);
        m_stackWidgetVideo->setCurrentIndex(0);
        m_stackWidgetRec->setCurrentIndex(0);
        m_listWidget->clearAll();
        m_btnProcess->setEnabled(false);
        m_btnSendEmail->setEnabled(false);
        return;
    }
    m_labSrcName->setText(LoadStringFromID(10) + QStringLiteral(": ") + item->m_devName + QLatin1Char(' ')
                          + item->m_chName);
    m_labAlarmName->setText(LoadStringFromID(107) + QStringLiteral(": ") + item->m_alarmText);
    if (item->m_captureRequested && !item->m_capturePath.isEmpty()) {
        m_stackWidgetPic->setCurrentIndex(1);
        if (QFileInfo::exists(item->m_capturePath)) {
            m_picture->m_picPath = item->m_capturePath;
            m_picture->update();
        } else if (!m_picTimer->isActive()) {
            m_picture->m_picPath.clear();
            m_picTimer->start();
        }
    } else {
        m_stackWidgetPic->setCurrentIndex(0);
    }
    if (item->m_recordRequested && !item->m_recordPath.isEmpty()) {
        m_video->setfilePath(item->m_recordPath);
        m_stackWidgetVideo->setCurrentIndex(1);
    } else {
        m_video->stop();
        m_stackWidgetVideo->setCurrentIndex(0);
    }
    showRecords();
}

void Widget_Alarm_Event::showRecords()
{
    m_listWidget->clearAll();
    if (!m_pCurItem || m_pCurItem->m_processRecords.isEmpty()) {
        m_stackWidgetRec->setCurrentIndex(0);
        return;
    }
    m_stackWidgetRec->setCurrentIndex(1);
    for (const ProcessInfo &record : qAsConst(m_pCurItem->m_processRecords))
        m_listWidget->appendRecord(record);
}

void Widget_Alarm_Event::delayshowPic()
{
    if (!m_pCurItem) {
        m_picTimer->stop();
        return;
    }
    if (QFileInfo::exists(m_pCurItem->m_capturePath)) {
        m_picture->m_picPath = m_pCurItem->m_capturePath;
        m_picture->update();
        m_picTimer->stop();
    }
}

void Widget_Alarm_Event::hideOrShowDetails()
{
    m_bDetailsHidden = !m_bDetailsHidden;
    m_pDetailsFrame->setVisible(!m_bDetailsHidden);
    m_labHideOrShow->setText(LoadStringFromID(m_bDetailsHidden ? kHiddenText : kShownText));
    m_btnHideOrShow->setIcon(svgIcon(m_bDetailsHidden ? "Alarm/AlarmOpen" : "Alarm/AlarmClose"));
}

void Widget_Alarm_Event::setWidgetShow(bool full)
{
    m_bFullView = full;
    for (QWidget *w : {static_cast<QWidget *>(m_pAllChkBar), static_cast<QWidget *>(m_pSearchBar),
                       static_cast<QWidget *>(m_pDetailsTitle), static_cast<QWidget *>(m_pDetailsFrame)})
        w->setVisible(full);
    m_tableView->setColumnHidden(KvAlarmEventModel::ProcessedColumn, !full);
    const int margin = full ? 9 : 0;
    layout()->setContentsMargins(margin, margin, margin, margin);
    if (full) {
        if (m_bDetailsHidden)
            hideOrShowDetails();
        if (Model_ServiceLocator::kv_nLoginType == kLoginDevice)
            devLogin();
    }
}

void Widget_Alarm_Event::devLogin()
{
    for (int c : {KvAlarmEventModel::PictureColumn, KvAlarmEventModel::VideoColumn, KvAlarmEventModel::LevelColumn,
                  KvAlarmEventModel::ProcessedColumn})
        m_tableView->setColumnHidden(c, true);
    const DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
    const bool camera = device && device->isIPCDevice();
    if (device && device->m_paramWrap) {
        m_chkIO->setVisible(device->m_paramWrap->isSupportIOAlarm());
        m_chkVideoEx->setVisible(!device->m_paramWrap->isWirelessDev() && !camera);
    } else {
        m_chkIO->hide();
        m_chkVideoEx->setVisible(!camera);
    }
    for (QWidget *w : {static_cast<QWidget *>(m_labLevel), static_cast<QWidget *>(m_chkUrgent),
                       static_cast<QWidget *>(m_chkMajor), static_cast<QWidget *>(m_chkNormal),
                       static_cast<QWidget *>(m_chkUnknown), static_cast<QWidget *>(m_pSearchBar),
                       static_cast<QWidget *>(m_pDetailsTitle), static_cast<QWidget *>(m_pDetailsFrame)})
        w->hide();
}

bool Widget_Alarm_Event::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonDblClick && m_pCurItem)
        openPicture(m_pCurItem->m_capturePath);
    return QWidget::eventFilter(watched, event);
}

void Widget_Alarm_Event::openVideo(QString path)
{
    if (!path.isEmpty() && s_videoOpener)
        s_videoOpener(path);
}
