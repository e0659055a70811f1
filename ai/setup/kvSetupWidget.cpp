#include "kvSetupWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModel.h"
#include "KvFaceDevBtn.h"
#include "KvSessionWait.h"
#include "play/KvPlayTypes.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvAiSetupGeometry.h"
#include "kvAlarmCopyWidget.h"
#include "kvSetupDeviceList.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTextCopy = 716;
constexpr int kTextDeviceOffline = 4453;
constexpr int kButtonMinWidth = 75;
constexpr int kListRowHeight = 30;
constexpr int kGroupIconKind = 364;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;
constexpr uint kLanguageRussian = 4;
constexpr uint kLanguageItalian = 32;
constexpr int kButtonsPerFirstRow = 7;

const int kCaptions[kvSetupWidget::FunctionCount] = {1048, 1378, 1434, 1433, 1448, 1503, 1713, 1714, 1754, 1755, 1504};
const char *const kButtonNames[kvSetupWidget::FunctionCount] = {
    "m_pBtnFD", "m_pBtnPVD", "m_pBtnPID", "m_pBtnLCD", "m_pBtnCC", "m_pBtnHeatMap",
    "m_pBtnCD", "m_pBtnQD",  "m_pBtnLPD", "m_pBtnRSD", "m_pBtnSchedule"};

// Windows that may receive pictures. The player calls the picture callback
// on its own thread; a window leaves the set (under the lock) before it stops
// its stream and dies, so a late frame never reaches a destroyed window.
QMutex &liveWindowsLock()
{
    static QMutex lock;
    return lock;
}
QSet<const QObject *> &liveWindows()
{
    static QSet<const QObject *> windows;
    return windows;
}

qint64 steadyMs()
{
    static QElapsedTimer timer;
    static const bool started = (timer.start(), true);
    Q_UNUSED(started);
    return timer.elapsed();
}
std::atomic<qint64 (*)()> s_clock{&steadyMs};

} // namespace

std::atomic<qint64> kvSetupWidget::s_oldtime{0};

kvSetupWidgetEnv kvSetupWidgetEnv::fromServices()
{
    kvSetupWidgetEnv env;
    env.devices = &kvaisetup::sortedDevices;
    env.device = &kvaisetup::deviceById;
    env.groupIcon = [](quint64 groupId) {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        kvGroupData *group = tree ? tree->getGroupByGrpID(groupId) : nullptr;
        return group ? group->icon(kGroupIconKind) : QIcon();
    };
    env.message = &kvaisetup::showMessage;
    env.startWait = &kvaisetup::startWait;
    env.stopWait = &kvaisetup::stopWait;
    env.chooseCopy = &kvSetupWidgetEnv::copyDialog;
    env.language = &kvaisetup::currentLanguage;
    return env;
}

void kvSetupWidgetEnv::copyDialog(QWidget *parent, const QStringList &items, const QString &source, QString &chosen,
                                  QStringList &targets)
{
    auto *content = new kvAlarmCopyWidget;
    content->setItems(items, source, LoadStringFromID(1319));
    Dialog_Base dialog(content, LoadStringFromID(1442), parent, true, 0);
    QObject::connect(content, &kvAlarmCopyWidget::copyRequest, &dialog,
                     [&](const QString &from, const QStringList &to) {
                         chosen = from;
                         targets = to;
                     });
    dialog.exec();
}

kvSetupWidget::kvSetupWidget(QWidget *parent) : kvSetupWidget(parent, kvSetupWidgetEnv::fromServices()) {}

kvSetupWidget::kvSetupWidget(QWidget *parent, kvSetupWidgetEnv env) : QWidget(parent), m_env(std::move(env))
{
    m_sessionWait = new KvSessionWait(this, [this] { playOnNewSession(); });
    buildForm();
    buildPages();
    fitStackToPage(m_stack->currentIndex());
    init();
    createConnect();
    QMutexLocker lock(&liveWindowsLock());
    liveWindows().insert(this);
}

kvSetupWidget::~kvSetupWidget()
{
    {
        QMutexLocker lock(&liveWindowsLock());
        liveWindows().remove(this);
    }
    stopStream();
    detachDevice();
}

void kvSetupWidget::setPictureClock(qint64 (*clockMs)()) { s_clock.store(clockMs ? clockMs : &steadyMs); }

QWidget *kvSetupWidget::page(int function) const
{
    return function >= 0 && function < FunctionCount ? m_pages[size_t(function)].page : nullptr;
}

DeviceIteminfo *kvSetupWidget::currentDevice() const
{
    return m_hasCurDev && m_env.device ? m_env.device(m_curDevId) : nullptr;
}

QPoint kvSetupWidget::buttonCell(int function) const
{
    return kvaisetup::gridCell(m_buttonGrid, functionButton(function));
}

void kvSetupWidget::buildForm()
{
    setObjectName(QStringLiteral("kvSetupWidget"));
    resize(942, 693);
    setWindowTitle(tr("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);

    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_10"));
    left->setSpacing(0);
    m_pListGroup = new QListWidget(this);
    m_pListGroup->setObjectName(QStringLiteral("m_pListGroup"));
    left->addWidget(m_pListGroup);
    auto *copyRow = new QHBoxLayout;
    copyRow->setObjectName(QStringLiteral("horizontalLayout_15"));
    copyRow->setSpacing(6);
    copyRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnCopyDev = new QPushButton(this);
    m_pBtnCopyDev->setObjectName(QStringLiteral("m_pBtnCopyDev"));
    m_pBtnCopyDev->setMinimumSize(70, 35);
    copyRow->addWidget(m_pBtnCopyDev);
    left->addLayout(copyRow);
    grid->addLayout(left, 0, 0, 2, 1);

    m_buttonGrid = new QGridLayout;
    m_buttonGrid->setObjectName(QStringLiteral("gridLayout"));
    m_buttonGrid->setSpacing(6);
    for (int f = 0; f < FunctionCount; ++f) {
        auto *button = new KvFaceDevBtn(this);
        button->setObjectName(QLatin1String(kButtonNames[f]));
        if (f != LPD && f != RSD)
            button->setMinimumSize(kButtonMinWidth, 25);
        const int row = f < kButtonsPerFirstRow ? 0 : 1;
        const int column = f < kButtonsPerFirstRow ? f : f - kButtonsPerFirstRow;
        m_buttonGrid->addWidget(button, row, column);
        m_buttons[size_t(f)] = button;
    }
    grid->addLayout(m_buttonGrid, 0, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scrollArea_Setup"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("verticalLayout"));
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(content);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    contentLayout->addWidget(m_stack);
    // The scroll area makes room for the page shown, not for the largest of
    // the hidden ones: a stack asks for the room of all its pages.
    connect(m_stack, &QStackedWidget::currentChanged, this, &kvSetupWidget::fitStackToPage);
    scroll->setWidget(content);
    grid->addWidget(scroll, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

void kvSetupWidget::fitStackToPage(int shown)
{
    // The page shown is never narrower than it wants, so that its texts
    // stay whole: the area scrolls sideways instead.
    for (int i = 0; i < m_stack->count(); ++i) {
        if (i == shown)
            m_stack->widget(i)->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        else
            m_stack->widget(i)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    m_stack->updateGeometry();
}

void kvSetupWidget::init()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kvaisetup::editionLook().background);
    setPalette(pal);

    m_pListGroup->setStyleSheet(QStringLiteral("border:1px solid #9cb7c4;"));
    for (int f = 0; f < FunctionCount; ++f) {
        m_buttons[size_t(f)]->setName(LoadStringFromID(kCaptions[f]));
        m_buttons[size_t(f)]->hideClose();
    }
    m_pBtnCopyDev->setText(LoadStringFromID(kTextCopy));

    if (m_pages[FD].hide)
        m_pages[FD].hide();
    m_stack->setCurrentIndex(0);
    m_curFuncIndex = 0;
    changeBtnState();

    const uint language = m_env.language ? m_env.language() : 1u;
    if (language == kLanguageRussian || language == kLanguageItalian) {
        for (KvFaceDevBtn *button : m_buttons)
            button->setWordWrap(true);
    } else {
        // On one line each the function names do not fit the window's own
        // width and are cut mid-word ("Face D", "Line Cr"): the operator could
        // not tell which function a button opens. They wrap in every language.
        for (int f = 0; f < FunctionCount; ++f)
            kvaisetup::keepCaptionWhole(m_buttons[size_t(f)], f == LPD || f == RSD ? 0 : kButtonMinWidth);
    }
    fillDeviceList(false);
}

void kvSetupWidget::createConnect()
{
    if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
        connect(model, &KvEquipmentModel::devConnectStatusChange, this,
                [this](qulonglong id) { connectStatusChanged(quint64(id)); });
    // A device added, removed or renamed in the tree changes the list at
    // once; the rebuild also answers the connection changes before it.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &kvTreeModel::UpdataConfig, this, [this] {
            m_statusRebuild.answered();
            updataDevLogin();
        });
    connect(m_pListGroup, &QListWidget::itemClicked, this, &kvSetupWidget::OnSingleClicked);
    connect(m_pBtnCopyDev, &QPushButton::clicked, this, &kvSetupWidget::copyDevToDevs);
    for (int f = 0; f < FunctionCount; ++f)
        connect(m_buttons[size_t(f)], &KvFaceDevBtn::btnClicked, this, [this, f] { selectFunction(f); });
    connect(this, &kvSetupWidget::sendPicture, this, &kvSetupWidget::recvPicture);
}

void kvSetupWidget::changeBtnState()
{
    for (KvFaceDevBtn *button : m_buttons)
        button->setSelectedEx(false, false);
    if (m_curFuncIndex >= 0 && m_curFuncIndex < FunctionCount)
        m_buttons[size_t(m_curFuncIndex)]->setSelectedEx(true, false);
}

bool kvSetupWidget::listable(const DeviceIteminfo *dev, bool onlineOnly) const
{
    if (!dev || !dev->m_supportFaceOp)
        return false;
    if (dev->m_realProtocol != 0 && dev->m_realProtocol != 1)
        return false;
    if (dev->isIPCDevice())
        return false;
    return !onlineOnly || dev->isOnlineDev();
}

void kvSetupWidget::fillDeviceList(bool onlineOnly)
{
    m_pListGroup->clear();
    const QList<DeviceIteminfo *> devices = m_env.devices ? m_env.devices() : QList<DeviceIteminfo *>();
    for (DeviceIteminfo *dev : devices) {
        if (!listable(dev, onlineOnly))
            continue;
        // The item type carries the device ID: rows find their device by it.
        auto *item = new QListWidgetItem(m_env.groupIcon ? m_env.groupIcon(dev->m_groupId) : QIcon(), dev->m_name,
                                         nullptr, int(dev->deviceId()));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(item->sizeHint().width(), kListRowHeight));
        m_pListGroup->addItem(item);
    }
    m_pBtnCopyDev->setEnabled(m_pListGroup->count() >= 2);
}

int kvSetupWidget::listRowOf(quint64 id) const
{
    for (int row = 0; row < m_pListGroup->count(); ++row) {
        if (quint64(m_pListGroup->item(row)->type()) == id)
            return row;
    }
    return -1;
}

void kvSetupWidget::resetToFirstPage()
{
    m_curFuncIndex = 0;
    changeBtnState();
    if (m_pages[FD].clear)
        m_pages[FD].clear();
    if (m_pages[FD].hide)
        m_pages[FD].hide();
    m_stack->setCurrentIndex(0);
}

void kvSetupWidget::updataDevLogin(quint64 id)
{
    Q_UNUSED(id);
    fillDeviceList(true);
    followCurrentDevice();
}

void kvSetupWidget::connectStatusChanged(quint64 id)
{
    m_statusRebuild.request();
    // The current device going off line is what the operator sees: it leaves
    // the list and the window at once, whenever the next rebuild comes.
    if (!m_statusRebuild.isPending() || !m_hasCurDev || id != m_curDevId)
        return;
    if (listable(m_env.device ? m_env.device(id) : nullptr, true))
        return;
    const int row = listRowOf(id);
    if (row >= 0)
        delete m_pListGroup->takeItem(row);
    m_pBtnCopyDev->setEnabled(m_pListGroup->count() >= 2);
    followCurrentDevice();
}

void kvSetupWidget::followCurrentDevice()
{
    if (m_hasCurDev) {
        // The row of the current device is found by its ID, not by its name:
        // two devices may share a name and the device may be gone already.
        const int row = listRowOf(m_curDevId);
        if (row >= 0) {
            m_pListGroup->setCurrentRow(row);
            return;
        }
        // Off line (a logout, an edit of the device, a lost connection): the
        // device leaves the list of online devices with its settings and its
        // picture, which the operator is told; a removed device just goes.
        const bool offline = m_env.device && m_env.device(m_curDevId) && isVisible();
        m_curChannel = -1;
        stopStream();
        detachDevice();
        if (offline)
            message(LoadStringFromID(kTextDeviceOffline));
    }
    m_menuLayout.forget();
    resetToFirstPage();
    if (m_env.stopWait)
        m_env.stopWait();
}

void kvSetupWidget::attachDevice(DeviceIteminfo *dev)
{
    detachDevice();
    if (!dev)
        return;
    m_curDevId = dev->deviceId();
    m_hasCurDev = true;
    m_attached = dev;
    connect(dev, &DeviceIteminfo::sendHttpObjSigSetupWidget, this, &kvSetupWidget::HttpRespSlot, Qt::UniqueConnection);
    connect(dev, &DeviceIteminfo::DevLogout, this, &kvSetupWidget::logoutStreamstop, Qt::UniqueConnection);
    connect(dev, &DeviceIteminfo::devicePageArrived, this, &kvSetupWidget::devicePageArrived, Qt::UniqueConnection);
}

void kvSetupWidget::detachDevice()
{
    m_sessionWait->cancel();
    if (m_attached) {
        disconnect(m_attached, &DeviceIteminfo::sendHttpObjSigSetupWidget, this, &kvSetupWidget::HttpRespSlot);
        disconnect(m_attached, &DeviceIteminfo::DevLogout, this, &kvSetupWidget::logoutStreamstop);
        disconnect(m_attached, &DeviceIteminfo::devicePageArrived, this, &kvSetupWidget::devicePageArrived);
    }
    m_attached = nullptr;
    m_hasCurDev = false;
    m_curDevId = 0;
}

void kvSetupWidget::OnSingleClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    if (m_hasCurDev) {
        m_curChannel = -1;
        stopStream();
        detachDevice();
    }
    DeviceIteminfo *dev = m_env.device ? m_env.device(quint64(item->type())) : nullptr;
    if (!dev)
        return;
    attachDevice(dev);
    m_bCopying = false;
    m_bRefreshing = false;
    m_bSaving = false;
    m_menuLayout.forget();
    AnalyzeAlarmConfig();
}

void kvSetupWidget::selectFunction(int function)
{
    if (function < 0 || function >= FunctionCount || !currentDevice())
        return;
    m_bRefreshing = true;
    m_curFuncIndex = function;
    changeBtnState();
    if (function != Schedule && m_pages[size_t(function)].clear)
        m_pages[size_t(function)].clear();
    sendHttpReq(rangeCode(function));
}

int kvSetupWidget::channelIndex(const QString &name, int analogChannels)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\d+")).match(name);
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const int n = m.captured(0).toInt(&ok);
    if (!ok)
        return -1;
    return name.contains(QLatin1String("IP")) ? analogChannels + n - 1 : n - 1;
}

void kvSetupWidget::channelChangeSlot(const QString &curChannel)
{
    DeviceIteminfo *dev = currentDevice();
    if (!dev)
        return;
    const int index = channelIndex(curChannel, int(dev->m_analogNum));
    if (index < 0 || index == m_curChannel)
        return;
    m_curChannel = index;
    startStream(index);
}

void kvSetupWidget::startStream(int channel)
{
    if (m_previewHandle)
        stopStream();
    // Another channel chosen while the picture waits for the device's new
    // session: that session's login plays it.
    if (m_sessionWait->waiting())
        return;
    DeviceIteminfo *dev = currentDevice();
    devBase *session = dev ? dev->m_conn : nullptr;
    if (!session)
        return;
    int total = 0;
    int analog = 0;
    session->getchNums(total, analog);
    if (channel < 0 || channel >= total)
        return;
    const bool sub = !dev->m_paramWrap || dev->m_paramWrap->isSupportSubStream(qulonglong(channel));
    const QByteArray request =
        QJsonDocument(QJsonObject{{QStringLiteral("channel"), channel},
                                  {QStringLiteral("stream type"), sub ? QStringLiteral("sub stream")
                                                                      : QStringLiteral("main stream")},
                                  {QStringLiteral("auto connect"), true}})
            .toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = request.constData();
    params.pictureCallback = reinterpret_cast<void *>(&kvSetupWidget::pictureCb);
    m_previewHandle = session->startPreview(params);
    m_previewSession = session;
    s_oldtime.store(s_clock.load()());
}

bool kvSetupWidget::waitsForSession() const { return m_sessionWait->waiting(); }

void kvSetupWidget::stopStream()
{
    m_sessionWait->cancel();
    endStream();
}

void kvSetupWidget::endStream()
{
    if (!m_previewHandle)
        return;
    // The session the stream was started on, not the current device's: the
    // current device may have changed or gone since.
    if (devBase *session = qobject_cast<devBase *>(m_previewSession.data()))
        session->stopPreview(m_previewHandle);
    m_previewHandle = nullptr;
    m_previewSession = nullptr;
    qDebug() << "close video";
}

void kvSetupWidget::stopStream(quint64 id)
{
    if (m_hasCurDev && m_curDevId == id)
        stopStream();
}

void kvSetupWidget::logoutStreamstop(quint64 devid, qint32 chid)
{
    if (!m_hasCurDev || m_curDevId != devid || chid != -1)
        return;
    // A new session follows (an edit of the device, a new login after the
    // device ended the session): the picture of the chosen channel ends with
    // the old session and plays again on the new one.
    DeviceIteminfo *dev = currentDevice();
    if ((m_previewHandle || m_sessionWait->waiting()) && KvSessionWait::newSessionFollows(dev, chid)) {
        endStream();
        m_sessionWait->begin(dev);
        return;
    }
    stopStream();
}

void kvSetupWidget::playOnNewSession()
{
    if (!m_previewHandle && m_hasCurDev && m_curChannel >= 0)
        startStream(m_curChannel);
}

void kvSetupWidget::pictureCb(PICTURE_RENDER_INFO *info, void *user)
{
    if (!info)
        return;
    const qint64 now = s_clock.load()();
    if (now - s_oldtime.load() < kPictureGapMs)
        return;
    // The player hands back the stream's session record, whose receiver is
    // the window; a stopped session's record is not read, and the window is
    // used only while it is alive (its destructor waits for this lock).
    QObject *receiver = devBase::sessionReceiver(user);
    if (!receiver)
        return;
    QMutexLocker lock(&liveWindowsLock());
    if (!liveWindows().contains(receiver))
        return;
    s_oldtime.store(now);
    static_cast<kvSetupWidget *>(receiver)->setPixmap(reinterpret_cast<const char *>(info->bmp), info->size);
}

void kvSetupWidget::setPixmap(const char *data, int length)
{
    // A QImage, not a QPixmap: pixmaps belong to the GUI thread.
    if (!data || length <= 0)
        return;
    QImage picture;
    if (!picture.loadFromData(reinterpret_cast<const uchar *>(data), length))
        return;
    emit sendPicture(picture.scaled(kPictureWidth, kPictureHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void kvSetupWidget::recvPicture(const QImage &picture)
{
    if (m_curFuncIndex < 0 || m_curFuncIndex >= FunctionCount)
        return;
    const PageOps &ops = m_pages[size_t(m_curFuncIndex)];
    if (ops.picture)
        ops.picture(QPixmap::fromImage(picture));
}
