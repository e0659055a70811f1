#include "previewTalkWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvIpSpeakerFacade.h"
#include "KvPreviewCommon.h"
#include "ResFun.h"
#include "httpObj.h"
#include "kvChannelData.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr int kTalkButtonSize = 32;
constexpr int kTalkIconSize = 30;
constexpr int kTalkInitialWidth = 200;
constexpr int kTalkTopGap = 2;
constexpr int kTalkDevTypeIpc = 4;
const QColor kTalkBarColour(43, 44, 46);
const char *const kFloodlightPath = "/API/PreviewChannel/Floodlight2AudioAlarm/Set";
} // namespace

// ---- the bar -----------------------------------------------------------------------------

previewTalkWidgetPrvate::previewTalkWidgetPrvate(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewTalkWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(154, kHeight);
    auto *row = new QHBoxLayout(this);
    const QMargins m = row->contentsMargins();
    row->setContentsMargins(m.left(), 3, m.right(), 3);
    m_pBtntalkshow = new QToolButton(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_pBtntalkstop = new QToolButton(this);
    row->addWidget(m_pBtntalkshow);
    row->addWidget(m_label, 1);
    row->addWidget(m_pBtntalkstop);
    Init();
    CreateConnect();
}

void previewTalkWidgetPrvate::Init()
{
    for (QToolButton *b : {m_pBtntalkshow, m_pBtntalkstop}) {
        b->setMinimumSize(kTalkButtonSize, kTalkButtonSize);
        b->setIconSize(QSize(kTalkIconSize, kTalkIconSize));
        b->setObjectName(QStringLiteral("toolbutton"));
    }
    m_pBtntalkshow->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/talkShow"))));
    m_pBtntalkstop->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/talkStop"))));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral(
        "QLabel{color: #ffffff}QToolTip{background-color: #ffffff;color: #000000;font-weight: bold;}"));
    resize(kTalkInitialWidth, kHeight);
}

void previewTalkWidgetPrvate::CreateConnect()
{
    connect(m_pBtntalkstop, &QToolButton::clicked, this, &previewTalkWidgetPrvate::closeTalkBtnClicked,
            Qt::UniqueConnection);
}

void previewTalkWidgetPrvate::SetLabelText(const QString &text)
{
    m_text = text;
    m_label->setToolTip(text);
    elide();
}

void previewTalkWidgetPrvate::elide()
{
    m_label->setText(m_label->fontMetrics().elidedText(m_text, Qt::ElideMiddle, m_label->width()));
}

void previewTalkWidgetPrvate::SetShowBtnIcon(const QIcon &icon) { m_pBtntalkshow->setIcon(icon); }

void previewTalkWidgetPrvate::resizeEvent(QResizeEvent *event)
{
    elide();
    QWidget::resizeEvent(event);
}

void previewTalkWidgetPrvate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kTalkBarColour);
}

// ---- the owner ---------------------------------------------------------------------------

previewTalkWidget *previewTalkWidget::s_TalkWidget = nullptr;
bool previewTalkWidget::s_delp = false;

previewTalkWidget *previewTalkWidget::GetInstance()
{
    if (s_TalkWidget)
        return s_TalkWidget;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (!s_TalkWidget) {
        s_TalkWidget = new previewTalkWidget;
        s_delp = false;
        // Deleted at program exit with the other statics of the process.
        static struct Owner {
            ~Owner()
            {
                if (!s_delp)
                    delete s_TalkWidget;
            }
        } owner;
    }
    return s_TalkWidget;
}

previewTalkWidget::previewTalkWidget()
{
    setShowIcon(QStringLiteral("preview/talkShow"));
    CreateTalkWidget();
}

previewTalkWidget::~previewTalkWidget()
{
    s_delp = true;
    s_TalkWidget = nullptr;
    delete m_pTalkWidget.data();
}

void previewTalkWidget::CreateTalkWidget()
{
    if (m_pTalkWidget)
        m_pTalkWidget->deleteLater();
    m_pTalkWidget = new previewTalkWidgetPrvate;
    m_pTalkWidget->hide();
    connect(m_pTalkWidget, &previewTalkWidgetPrvate::closeTalkBtnClicked, this, &previewTalkWidget::closeTalk);
    applyLook();
}

void previewTalkWidget::setShowIcon(const QString &name)
{
    m_showIconName = name;
    m_showIcon = QIcon(ResFun::GetPngResUrlByName(name));
}

void previewTalkWidget::applyLook()
{
    if (!m_pTalkWidget)
        return;
    if (!m_showIcon.isNull())
        m_pTalkWidget->SetShowBtnIcon(m_showIcon);
    m_pTalkWidget->SetLabelText(m_labelText);
}

void previewTalkWidget::ShowWidget(QWidget *parent)
{
    if (!parent)
        return;
    if (!m_pTalkWidget)
        CreateTalkWidget();
    m_pTalkWidget->setParent(parent, Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    m_pTalkWidget->setAttribute(Qt::WA_TranslucentBackground);
    ConnectWindowMove(parent->window());
    AdjustPos();
    m_pTalkWidget->show();
}

void previewTalkWidget::HideWidget()
{
    if (!isVisible())
        return;
    disconnect(m_moveConnection);
    m_pTalkWidget->hide();
    m_device = nullptr;
    m_channel = nullptr;
    m_pTalkWidget->setParent(nullptr);
    CreateTalkWidget();
}

void previewTalkWidget::ConnectWindowMove(QWidget *window)
{
    disconnect(m_moveConnection);
    // The main window announces its moves with windowBaseMove(); other
    // windows do not, and the bar then stays until the grid resizes.
    if (window && window->metaObject()->indexOfSignal("windowBaseMove()") >= 0)
        m_moveConnection = connect(window, SIGNAL(windowBaseMove()), this, SLOT(UpdatePos()), Qt::UniqueConnection);
}

void previewTalkWidget::UpdatePos()
{
    QWidget *parent = widgetParent();
    if (parent && isVisible() && sender() == parent->window())
        AdjustPos();
}

void previewTalkWidget::AdjustPos()
{
    QWidget *parent = widgetParent();
    if (!parent)
        return;
    const int w = parent->width() / 4;
    m_pTalkWidget->resize(w, previewTalkWidgetPrvate::kHeight);
    const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
    m_pTalkWidget->move(origin.x() + (parent->width() - w) / 2, origin.y() + kTalkTopGap);
}

bool previewTalkWidget::isVisible() const { return m_pTalkWidget && m_pTalkWidget->isVisible(); }

QWidget *previewTalkWidget::widgetParent() const { return m_pTalkWidget ? m_pTalkWidget->parentWidget() : nullptr; }

void previewTalkWidget::postAudioAlarmOff(DeviceIteminfo *device, int channel)
{
    if (!device || !device->m_httpObj)
        return;
    const QJsonObject data{{QStringLiteral("channel"), device->getBoardChName(channel)},
                           {QStringLiteral("audioAlarm_switch"), false},
                           {QStringLiteral("operation_type"), QStringLiteral("AudioAlarm")}};
    device->m_httpObj->postAPI(QString::fromLatin1(kFloodlightPath), QJsonObject{{QStringLiteral("data"), data}},
                               kFloodlightCommand, kFloodlightTimeoutSec);
}

void previewTalkWidget::setDevice(DeviceIteminfo *device)
{
    if (device && KvAppSettings::instance()->isQuarn && device->m_devType == kTalkDevTypeIpc)
        postAudioAlarmOff(device, 0);
    m_device = device;
    if (!device)
        return;
    m_labelText = device->m_name;
    setShowIcon(QStringLiteral("preview/talkShow"));
    applyLook();
}

void previewTalkWidget::setChannel(kvChannelData *channel)
{
    if (!channel) {
        m_nReportProgress = 0;
        m_channel = nullptr;
        return;
    }
    DeviceIteminfo *device = channel->getDevice();
    if (device)
        postAudioAlarmOff(device, int(channel->getNO()));
    m_nReportProgress = 0;
    m_channel = channel;
    m_labelText = channel->itemName();
    // In the grey live-view edition a camera whose related IP speaker is
    // online shows the speaker icon: the talk goes through the speaker.
    DeviceIteminfo *speaker = kvpv::greyLiveEdition() ? IPSpeakerManager::relatedSpeaker(channel) : nullptr;
    setShowIcon(speaker && speaker->isOnlineDev() ? QStringLiteral("preview/ipspeakerShow")
                                                  : QStringLiteral("preview/talkShow"));
    applyLook();
}

void previewTalkWidget::setReportProgress(int done, int total)
{
    if (!m_channel)
        return;
    m_nReportProgress = done;
    const QString count = QStringLiteral("%1/%2").arg(done).arg(total == -1 ? LoadStringFromID(kStrOpenTotal)
                                                                             : QString::number(total));
    m_labelText = QStringLiteral("%1 %2").arg(m_channel->itemName(), count);
    applyLook();
}

void previewTalkWidget::closeTalk() { emit closetalkSig(); }
