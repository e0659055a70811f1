#include "Widget_Menu_OpenVideo.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvFisheyeModeWidget.h"
#include "KvVolumeWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvBaseLineEdit.h"
#include "kvPlayerListItem.h"
#include "kvinputpsdwidget.h"
#include "kvPlaybackCommon.h"

#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kOvSearchMs = 2000;
constexpr int kOvTimeReply = 512;
constexpr int kOvHeadBytes = 8;
constexpr int kOvMp4Probe = 64;
constexpr int kOvWrongPassword = -21;
// The path or the password does not fit the player's entry whole: the file
// is not opened (never under its path cut, nor with the password cut).
constexpr int kOvPathTooLong = -22;
constexpr int kOvPasswordTooLong = -23;
constexpr int kOvPathBytes = 1023;
constexpr int kOvPasswordBytes = 63;
constexpr int kOvMsgPathTooLong = 4557;
constexpr int kOvMsgPasswordTooLong = 4483;
constexpr int kOvMsgUnreadable = 1120;
constexpr int kOvMsgWrongPassword = 2397;
constexpr int kOvMsgAviFailed = 653;
constexpr int kOvMsgFileFailed = 654;
constexpr int kOvTitlePassword = 2402;
// The list button's tooltip once it has been pressed, whichever way it left the
// list: one text for both states, so not the bare "Hide" (762), which named a
// hidden list's button wrongly.
constexpr int kOvTipListToggle = 4031;
// The list starts hidden: its button first offers to show it.
constexpr int kOvTipListShow = 1033;
constexpr int kOvPasswordMin = 6;
constexpr int kOvPasswordMax = 32;
const char *const kOvSuffixes[] = {"rf", "mp4", "avi", "lf"};

// Suffixes in any letter case: cameras and phones name their files
// CLIP.MP4 and CLIP.AVI, and the player reads them as it reads clip.mp4.
bool ovKnownSuffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const char *s : kOvSuffixes)
        if (suffix.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ovContainsSuffix(const QString &path)
{
    for (const char *s : kOvSuffixes)
        if (path.contains(QLatin1Char('.') + QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

// The draw report of the player, for a window whose file is still open.
void ovDrawCallback(void *info, void *user)
{
    kvWithLiveLocalPlay(user, [info](QObject *receiver) {
        auto *window = qobject_cast<Widget_Menu_OpenVideo *>(receiver);
        if (!window)
            return;
        window->drawZoomOverlay();
        if (info)
            emit window->sendplaymsg(*static_cast<unsigned char *>(info));
    });
}

} // namespace

Widget_Menu_OpenVideo::Widget_Menu_OpenVideo(QObject *receiver, QWidget *parent) : Widget_DialogBase(receiver, parent)
{
    setObjectName(QStringLiteral("Widget_Menu_OpenVideo"));
    resize(1178, 598);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 3, 0, 0);
    m_fisheyePanel = new KvFisheyeModeWidget(this);
    m_fisheyePanel->setObjectName(QStringLiteral("fisheyeCtrlPanel"));
    m_fisheyePanel->setMinimumSize(160, 200);
    m_fisheyePanel->setMaximumWidth(200);
    left->addWidget(m_fisheyePanel);
    left->addStretch(1);
    grid->addLayout(left, 0, 0);
    m_video = new Widget_Video(this);
    m_video->setObjectName(QStringLiteral("widget"));
    // Made native when a file opens (its window id goes to the player): a
    // native child in the idle dialog would disturb the main window's tree.
    m_video->setMinimumSize(704, 470);
    m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_video, 0, 1);
    auto *right = new QVBoxLayout;
    m_search = new kvBaseLineEdit(this);
    m_search->setObjectName(QStringLiteral("lineEdit"));
    m_search->setMinimumSize(280, 35);
    m_search->setPlaceholderText(LoadStringFromID(2191));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setFixedWidth(280);
    m_list->setAlternatingRowColors(true);
    m_list->setSpacing(3);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    right->addWidget(m_search);
    right->addWidget(m_list, 1);
    grid->addLayout(right, 0, 2);

    auto *buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    // The control bar's pictures are drawn light, for a dark bar.
    buttonPanel->setStyleSheet(QStringLiteral("QFrame#buttonPanel{background-color: rgb(51, 73, 92);}"
                                              "QLabel{color: rgb(245, 247, 248);}"));
    auto *verticalLayout = new QVBoxLayout(buttonPanel);
    verticalLayout->setSpacing(0);
    auto *sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(20);
    m_slider = new QSlider(Qt::Horizontal, buttonPanel);
    m_slider->setObjectName(QStringLiteral("videoSlider"));
    m_slider->setMinimumWidth(710);
    m_slider->setMaximumWidth(730);
    m_slider->setPageStep(1);
    m_slider->setTracking(false);
    m_slider->setRange(0, 1000);
    sliderRow->addWidget(m_slider);
    auto *listButtons = new QHBoxLayout;
    listButtons->addStretch(1);
    const auto makeButton = [buttonPanel](const char *name, int size) {
        auto *b = new KvClientSvgPushBtn(buttonPanel);
        b->setProperty("formName", QLatin1String(name));
        b->setObjectName(QStringLiteral("previewCtrBtn"));
        b->setMinimumSize(size, size);
        return b;
    };
    addRecFile = makeButton("addRecFile", 20);
    openRecDir = makeButton("openRecDir", 20);
    ClearRecFiles = makeButton("ClearRecFiles", 20);
    showOrHideBtn = makeButton("showOrHideBtn", 20);
    for (KvClientSvgPushBtn *b : {addRecFile, openRecDir, ClearRecFiles, showOrHideBtn})
        listButtons->addWidget(b);
    sliderRow->addLayout(listButtons);
    verticalLayout->addLayout(sliderRow);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addStretch(1);
    slowBtn = makeButton("slowBtn", 32);
    playBtn = makeButton("playBtn", 32);
    stopBtn = makeButton("stopBtn", 32);
    fastBtn = makeButton("fastBtn", 32);
    single_stepBtn = makeButton("single_stepBtn", 32);
    fishBtn = makeButton("fishBtn", 32);
    soundBtn = makeButton("soundBtn", 32);
    zoomBtn = makeButton("zoomBtn", 32);
    captureBtn = makeButton("captureBtn", 32);
    for (KvClientSvgPushBtn *b : {slowBtn, playBtn, stopBtn, fastBtn, single_stepBtn, fishBtn})
        controls->addWidget(b);
    m_speed = new QLabel(buttonPanel);
    m_speed->setObjectName(QStringLiteral("Speed"));
    m_speed->setFixedWidth(40);
    controls->addWidget(m_speed);
    controls->addStretch(1);
    for (KvClientSvgPushBtn *b : {soundBtn, zoomBtn, captureBtn})
        controls->addWidget(b);
    verticalLayout->addLayout(controls);
    auto *timeRow = new QHBoxLayout;
    m_time = new QLabel(buttonPanel);
    m_time->setObjectName(QStringLiteral("label"));
    timeRow->addWidget(m_time);
    timeRow->addStretch(1);
    verticalLayout->addLayout(timeRow);
    grid->addWidget(buttonPanel, 1, 0, 1, 3);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setInterval(kOvSearchMs);
    m_posTimer = new QTimer(this);
    m_posTimer->setInterval(1000);
    m_volume = new KvVolumeWidget(this);
    m_volume->hide();
    InitWindows();
    CreatConnection();
}

Widget_Menu_OpenVideo::~Widget_Menu_OpenVideo() { stop(); }

KvClientSvgPushBtn *Widget_Menu_OpenVideo::button(const char *objectName) const
{
    for (KvClientSvgPushBtn *b : findChildren<KvClientSvgPushBtn *>())
        if (b->property("formName").toString() == QLatin1String(objectName))
            return b;
    return nullptr;
}

void Widget_Menu_OpenVideo::setButton(KvClientSvgPushBtn *b, const char *image, int tip)
{
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), QString(), 4, 2);
    if (tip)
        b->setToolTip(LoadStringFromID(tip));
}

void Widget_Menu_OpenVideo::InitWindows()
{
    setButton(addRecFile, "playback/Zoom+Timeline", 1032);
    setButton(openRecDir, "playback/openfile", 2758);
    setButton(ClearRecFiles, "Equipmentmanagement/delete", 969);
    setButton(showOrHideBtn, "playback/RightTimeline", kOvTipListShow);
    for (KvClientSvgPushBtn *b : {addRecFile, openRecDir, ClearRecFiles, showOrHideBtn})
        b->setIconSize(QSize(20, 20));
    setButton(playBtn, "playback/Controlbar_play", 190);
    setButton(stopBtn, "playback/Controlbar_stop", 266);
    setButton(slowBtn, "playback/Controlbar_Backward", 246);
    setButton(fastBtn, "playback/Controlbar_forward", 82);
    setButton(single_stepBtn, "playback/Controlbar_single", 244);
    setButton(fishBtn, "preview/CtrBar_fisheye", 88);
    setButton(soundBtn, "playback/Controlbar_mute", 253);
    setButton(zoomBtn, "preview/CtrBar_zoom", 315);
    setButton(captureBtn, "preview/CtrBar_snap", 30);
    for (KvClientSvgPushBtn *b : {playBtn, stopBtn, slowBtn, fastBtn, single_stepBtn, fishBtn, soundBtn, zoomBtn, captureBtn})
        b->setIconSize(QSize(24, 24));
    fishBtn->setCheckable(true);
    if (const KvAppSettings *settings = KvAppSettings::instance(); settings && !settings->isFisheyeSupported())
        fishBtn->hide();
    zoomBtn->setCheckable(true);
    ClearRecFiles->hide();
    m_list->hide();
    m_search->hide();
    m_fisheyePanel->hide();
    setAcceptDrops(true);
    m_video->installEventFilter(this);
    m_slider->installEventFilter(this);
    changeBtnStatus(Stopped);
    playBtn->setEnabled(true);
}

void Widget_Menu_OpenVideo::CreatConnection()
{
    connect(addRecFile, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::addNewFile);
    connect(openRecDir, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::SelectFileDir);
    connect(ClearRecFiles, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::closeRsp);
    connect(showOrHideBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::hideListWidget);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &Widget_Menu_OpenVideo::itemDoubleClicked);
    connect(m_list, &QListWidget::entered, this, &Widget_Menu_OpenVideo::itemEnterEvent);
    connect(m_search, &QLineEdit::textChanged, m_searchTimer, [this] { m_searchTimer->start(); });
    connect(m_searchTimer, &QTimer::timeout, this, &Widget_Menu_OpenVideo::SearchItem);
    connect(m_posTimer, &QTimer::timeout, this, &Widget_Menu_OpenVideo::OnTimer);
    connect(m_slider, &QSlider::sliderPressed, this, &Widget_Menu_OpenVideo::videoSliderPressed);
    connect(m_slider, &QSlider::sliderReleased, this, [this] { videoSliderReleased(-1); });
    connect(m_slider, &QSlider::sliderMoved, this, [this](int v) { m_nLastMoved = v; });
    connect(playBtn, &QPushButton::clicked, this, [this] { play(); });
    connect(stopBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::stop);
    connect(slowBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::slow);
    connect(fastBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::fast);
    connect(single_stepBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::single_step);
    connect(captureBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::capture);
    connect(soundBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::sound);
    connect(zoomBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::zoom);
    connect(fishBtn, &QPushButton::clicked, this, &Widget_Menu_OpenVideo::hideOrShowFishDlg);
    connect(m_fisheyePanel, &KvFisheyeModeWidget::setFisheyeModeReq, this, &Widget_Menu_OpenVideo::setFisheyeModeRsp);
    connect(this, &Widget_Menu_OpenVideo::sendplaymsg, this, &Widget_Menu_OpenVideo::recvplaymsg, Qt::UniqueConnection);
    connect(m_volume, &KvVolumeWidget::setVolumeReq, this, &Widget_Menu_OpenVideo::setVolumeResp);
    connect(m_volume, &KvVolumeWidget::SoundControlReq, this, &Widget_Menu_OpenVideo::setSoundResp);
    connect(m_volume, &KvVolumeWidget::volumepageclose, this, [this] {
        if (!soundBtn->rect().contains(soundBtn->mapFromGlobal(QCursor::pos())))
            m_volume->setOpen(false);
    });
}

void Widget_Menu_OpenVideo::message(int id, int ms) const
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), false, 0, false, ms, true);
}

int Widget_Menu_OpenVideo::getFileFactory(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return kUnreadable;
    const QByteArray head = f.read(kOvHeadBytes);
    if (head.size() < kOvHeadBytes || head == "ALKvFile")
        return 0;
    if (head.startsWith("IMKH"))
        return 1;
    if (head.startsWith("DHAV"))
        return 2;
    return 0;
}

int Widget_Menu_OpenVideo::getMP4FileVendor(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -16;
    int result = -16;
    const QByteArray first = f.read(kOvMp4Probe);
    if (!first.isEmpty())
        result = first.contains("IMKH") ? -15 : -16;
    if (f.size() >= kOvMp4Probe && f.seek(f.size() - kOvMp4Probe)) {
        const QByteArray last = f.read(kOvMp4Probe);
        if (last.contains("KvFm"))
            result = 0;
    }
    return result;
}

kvPlayerListItem *Widget_Menu_OpenVideo::rowOf(QListWidgetItem *item) const
{
    return item ? qobject_cast<kvPlayerListItem *>(m_list->itemWidget(item)) : nullptr;
}

QString Widget_Menu_OpenVideo::pathOf(QListWidgetItem *item) const
{
    kvPlayerListItem *row = rowOf(item);
    return row ? m_paths.key(row) : QString();
}

QString Widget_Menu_OpenVideo::playingPath() const { return pathOf(m_playingItem); }

void Widget_Menu_OpenVideo::setFileName(const QString &path, bool play)
{
    if (kvPlayerListItem *listed = m_paths.value(path)) {
        // Opened again while nothing is open (after a stop, from the file
        // search page or the alarm list): the file is chosen and plays, as
        // a new one would. Left as it was, the player stayed black, saying
        // nothing, until Play was pressed.
        if (!play || m_hPlay)
            return;
        for (QListWidgetItem *item : m_passwords.keys()) {
            if (rowOf(item) == listed) {
                m_list->setCurrentItem(item);
                this->play(item, QString());
                return;
            }
        }
        return;
    }
    auto *item = new QListWidgetItem;
    item->setData(Qt::ToolTipRole, QFileInfo(path).absoluteFilePath());
    item->setSizeHint(QSize(250, 66));
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isPellarEdition)
        item->setBackground(QBrush(QColor(126, 126, 126, 255), Qt::SolidPattern));
    m_list->addItem(item);
    auto *row = new kvPlayerListItem(this);
    row->setFilePath(path);
    row->setFileName(QFileInfo(path).fileName());
    m_list->setItemWidget(item, row);
    connect(row, &kvPlayerListItem::remoteCurItem, this, &Widget_Menu_OpenVideo::remoteCurItemWidget);
    if (!m_hPlay)
        m_list->setCurrentItem(item);
    m_paths.insert(path, row);
    m_passwords.insert(item, QString());
    if (play && !m_hPlay)
        this->play(item, QString());
}

void Widget_Menu_OpenVideo::addNewFile()
{
    QString filter;
    for (const QString &s : FileSearch::recordSuffixs())
        filter += QStringLiteral("*.") + s + QLatin1Char(' ');
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strFilter = filter;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.showDialog();
    if (dialog.m_fileList.isEmpty())
        return;
    Model_ServiceLocator::s_bcurPath = QFileInfo(dialog.m_fileList.first()).absolutePath();
    for (const QString &path : qAsConst(dialog.m_fileList)) {
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString &name : dir.entryList())
                if (ovContainsSuffix(name))
                    setFileName(path.endsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name, true);
        } else if (ovContainsSuffix(path)) {
            setFileName(path, true);
        }
    }
}

void Widget_Menu_OpenVideo::SelectFileDir()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::Directory;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.showDialog();
    for (const QString &path : qAsConst(dialog.m_fileList)) {
        const QFileInfo info(path);
        if (!info.isDir())
            continue;
        Model_ServiceLocator::s_bcurPath = path;
        const QFileInfoList entries =
            QDir(path).entryInfoList({QStringLiteral("*.rf"), QStringLiteral("*.mp4"), QStringLiteral("*.avi"),
                                      QStringLiteral("*.lf")},
                                     QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &e : entries)
            if (ovContainsSuffix(e.absoluteFilePath()))
                setFileName(e.absoluteFilePath(), false);
    }
}

QString Widget_Menu_OpenVideo::droppedFile(const QMimeData *data, const QPoint &at) const
{
    if (!data || !m_video->geometry().contains(at))
        return QString();
    // Only files of this workstation: a URL of any other scheme names no
    // file here, whatever its path looks like.
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (ovKnownSuffix(path))
            return QFileInfo(path).absoluteFilePath();
    }
    return QString();
}

bool Widget_Menu_OpenVideo::dropFiles(const QMimeData *data, const QPoint &at)
{
    const QString path = droppedFile(data, at);
    if (path.isEmpty())
        return false;
    setFileName(path, true);
    return true;
}

void Widget_Menu_OpenVideo::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->accept();
    else
        event->ignore();
}

void Widget_Menu_OpenVideo::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedFile(event->mimeData(), event->posF().toPoint()).isEmpty())
        event->ignore();
    else
        event->accept();
}

void Widget_Menu_OpenVideo::dropEvent(QDropEvent *event)
{
    if (dropFiles(event->mimeData(), event->posF().toPoint()))
        event->accept();
    else
        event->ignore();
}

void Widget_Menu_OpenVideo::failOpen(const QString &path)
{
    message(path.right(3).toLower() == QLatin1String("avi") ? kOvMsgAviFailed : kOvMsgFileFailed);
    m_video->RenderImageBySdk(false);
}

void Widget_Menu_OpenVideo::play(QListWidgetItem *listitem, QString password)
{
    if (m_hPlay) {
        // Play and pause of the open file.
        if (m_nPlayState == Playing) {
            if (pause_(QStringLiteral("pause")) == 0) {
                m_nSpeed = kNormalSpeed;
                changeBtnStatus(Paused);
            }
        } else if (m_nPlayState == Paused) {
            if (pause_(QStringLiteral("normal")) == 0) {
                m_nSpeed = kNormalSpeed;
                changeBtnStatus(Playing);
            }
        } else if (m_nPlayState == SpeedChanged) {
            if (updateSpeedStatus() != 0)
                return;
            const int previous = m_nSpeed;
            m_nSpeed = kNormalSpeed;
            if (updateSpeedStatus() == -1)
                m_nSpeed = previous;
            changeBtnStatus(Playing);
        }
        return;
    }
    m_playingItem = nullptr;
    QListWidgetItem *item = listitem ? listitem : m_list->currentItem();
    kvPlayerListItem *row = rowOf(item);
    if (!row)
        return;
    const QString path = m_paths.key(row);
    if (path.isEmpty())
        return;
    m_nVendor = getFileFactory(path);
    if (m_nVendor == kUnreadable)
        return message(kOvMsgUnreadable);
    zoomBtn->setVisible(m_nVendor != 1 && m_nVendor != 2);
    if (password.isEmpty() && row->isEncrypted()) {
        m_video->RenderImageBySdk(false);
        decryptfile(item);
        return;
    }
    QJsonObject request{{QStringLiteral("file name"), path}, {QStringLiteral("strategy"), kvpb::playStrategy()}};
    QJsonObject logged = request;
    if (!password.isEmpty())
        request.insert(QStringLiteral("password"), password);
    const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = text.constData();
    params.window = reinterpret_cast<void *>(m_video->winId());
    params.drawCallback = reinterpret_cast<void *>(&ovDrawCallback);
    params.statusCallback = &devBase::sysCallback;
    kv_error_code error = 0;
    void *handle = devBase::startLocalPlay(m_nVendor, kvevent::LocalPlayStatus, params, error);
    qDebug() << "localplay:" << QJsonDocument(logged).toJson(QJsonDocument::Compact) << "m_playID:" << handle;
    if (!handle) {
        if (error == kOvWrongPassword) {
            message(kOvMsgWrongPassword);
            m_video->RenderImageBySdk(false);
            return;
        }
        if (error == kOvPathTooLong || error == kOvPasswordTooLong) {
            if (Model_MsgHelper *m = Msg())
                m->setMsg(error == kOvPathTooLong ? LoadStringFromID(kOvMsgPathTooLong).arg(kOvPathBytes)
                                                  : LoadStringFromID(kOvMsgPasswordTooLong).arg(kOvPasswordBytes),
                          false, 0, false, 3000, true);
            m_video->RenderImageBySdk(false);
            return;
        }
        return failOpen(path);
    }
    char reply[kOvTimeReply] = {};
    const int r = devBase::getLocalPlayTime(m_nVendor, path, reply, kOvTimeReply, password);
    const QJsonObject range = QJsonDocument::fromJson(QByteArray(reply, int(qstrnlen(reply, kOvTimeReply)))).object();
    if (r != 0 || range.isEmpty()) {
        if (range.isEmpty())
            row->setFileTime(QStringLiteral("invalid File"));
        devBase::stopLocalPlay(m_nVendor, handle);
        return failOpen(path);
    }
    m_hPlay = handle;
    m_bPictureShown = false;
    publishZoom();
    const QJsonValue end = range.value(QStringLiteral("end time"));
    if (!end.isUndefined() && !end.isNull()) {
        m_strEnd = end.toString();
        m_strBegin = range.value(QStringLiteral("begin time")).toString();
        const QDateTime b = QDateTime::fromString(m_strBegin, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const QDateTime e = QDateTime::fromString(m_strEnd, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        row->setFileTime(KvTime::toString(QTime(0, 0).addSecs(int(b.secsTo(e))), QStringLiteral("hh:mm:ss")));
        updatePlaySlider(m_strBegin);
    } else {
        m_nTotal = quint32(range.value(QStringLiteral("end time millisecond")).toVariant().toULongLong());
        qDebug() << "end:" << m_nTotal;
        updatePlaySlider(0u);
        row->setFileTime(QStringLiteral("invalid File"));
    }
    m_posTimer->start();
    m_video->RenderImageBySdk(true);
    changeBtnStatus(Playing);
    if (!password.isEmpty()) {
        if (m_passwords.contains(item))
            m_passwords[item] = password;
        row->setFileStatus(false);
    }
    m_playingItem = item;
}

void Widget_Menu_OpenVideo::decryptfile(QListWidgetItem *item)
{
    QString password = m_passwords.value(item);
    if (password.isEmpty()) {
        auto *input = new kvinputpsdwidget;
        input->SetInputLength(kOvPasswordMin, kOvPasswordMax);
        Dialog_Base dialog(input, LoadStringFromID(kOvTitlePassword), this, true, 0);
        if (kvwidgets::runDialog(&dialog) == ResultAccepted)
            password = input->m_strPassword;
    }
    if (password.isEmpty())
        return;
    play(item, password);
}

void Widget_Menu_OpenVideo::itemEnterEvent(QModelIndex index) { m_enteredIndex = index; }

void Widget_Menu_OpenVideo::itemDoubleClicked(QListWidgetItem *item)
{
    stop();
    play(item, QString());
}

void Widget_Menu_OpenVideo::remoteCurItemWidget(QWidget *widget)
{
    QListWidgetItem *item = nullptr;
    for (QListWidgetItem *i : m_passwords.keys())
        if (m_list->itemWidget(i) == widget)
            item = i;
    if (!item)
        return;
    if (auto *row = qobject_cast<kvPlayerListItem *>(widget))
        m_paths.remove(row->getPath());
    if (item == m_list->currentItem())
        stop();
    m_list->setItemWidget(item, nullptr);
    m_passwords.remove(item);
    if (item == m_playingItem)
        m_playingItem = nullptr;
    delete item;
}

void Widget_Menu_OpenVideo::SearchItem()
{
    m_searchTimer->stop();
    const QString text = m_search->text();
    for (QListWidgetItem *item : m_passwords.keys()) {
        kvPlayerListItem *row = rowOf(item);
        if (!row)
            continue;
        item->setHidden(!text.isEmpty() && !row->getFileName().contains(text));
    }
}

void Widget_Menu_OpenVideo::hideListWidget()
{
    m_bListShown = !m_bListShown;
    for (QWidget *w : {static_cast<QWidget *>(ClearRecFiles), static_cast<QWidget *>(m_list), static_cast<QWidget *>(m_search)})
        w->setVisible(m_bListShown);
    setButton(showOrHideBtn, m_bListShown ? "playback/LeftTimeline" : "playback/RightTimeline", kOvTipListToggle);
    showOrHideBtn->setIconSize(QSize(20, 20));
}

void Widget_Menu_OpenVideo::closeRsp() { clearAllItems(); }

void Widget_Menu_OpenVideo::clearAllItems()
{
    stop();
    m_playingItem = nullptr;
    m_paths.clear();
    m_passwords.clear();
    m_list->clear();
}
