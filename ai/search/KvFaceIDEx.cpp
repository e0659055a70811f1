#include "KvFaceIDEx.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvFaceID.h"
#include "KvFlowlayout.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QEvent>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTextSelectDevice = 747;
constexpr int kTileMargin = 22;
constexpr int kTileSpacing = 18;
constexpr int kTitleHeight = 44;

} // namespace

KvFaceDevItem::KvFaceDevItem(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvFaceDevItem"));
    resize(165, 127);
    setMinimumSize(165, 127);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pLabPic = new QLabel(this);
    m_pLabPic->setObjectName(QStringLiteral("m_pLabPic"));
    m_pLabPic->setAlignment(Qt::AlignCenter);
    m_pLabPic->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("faceID/face_dev"))));
    m_pLabName = new QLabel(QStringLiteral("DevName"), this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pLabName->setMinimumHeight(20);
    m_pLabName->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pLabPic, 1);
    layout->addWidget(m_pLabName);
}

void KvFaceDevItem::setDevName(const QString &name) { m_pLabName->setText(name); }
QString KvFaceDevItem::devName() const { return m_pLabName->text(); }

KvFaceDevWidget::KvFaceDevWidget(KvEquipmentModel *model, QWidget *parent) : QFrame(parent), m_model(model)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layout = new KvFlowlayout(this, kTileMargin, kTileSpacing, kTileSpacing);
}

QList<KvFaceDevItem *> KvFaceDevWidget::tiles() const
{
    QList<KvFaceDevItem *> out;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto *t = qobject_cast<KvFaceDevItem *>(m_layout->itemAt(i)->widget()))
            out << t;
    return out;
}

void KvFaceDevWidget::addTile(DeviceIteminfo *dev)
{
    auto *tile = new KvFaceDevItem(this);
    tile->setDevName(dev->m_name);
    tile->installEventFilter(this);
    m_tiles.insert(tile, dev->deviceId());
    m_layout->addWidget(tile);
    tile->setEnabled(dev->isOnlineDev());
}

void KvFaceDevWidget::OnAddDevsForFaceID()
{
    if (m_model)
        for (DeviceIteminfo *dev : m_model->getSupportFaceOPDev())
            addTile(dev);
}

void KvFaceDevWidget::OnAddDevsForLogSearch()
{
    if (m_model)
        for (DeviceIteminfo *dev : m_model->getSupportRemoteLogOPDev())
            addTile(dev);
}

void KvFaceDevWidget::delWidgetForDevDel(quint64 devId)
{
    KvFaceDevItem *tile = tileOf(devId);
    if (!tile)
        return;
    m_layout->removeWidget(tile);
    m_tiles.remove(tile);
    delete tile;
}

void KvFaceDevWidget::OnDevConnectStatusChange(quint64 devId)
{
    DeviceIteminfo *dev = m_model ? m_model->getDevItemByID(devId) : nullptr;
    if (!dev)
        return;
    const bool online = dev->isOnlineDev();
    if (KvFaceDevItem *tile = tileOf(devId)) {
        if (online && !dev->m_supportFaceOp)
            delWidgetForDevDel(devId);
        else
            tile->setEnabled(online);
        return;
    }
    if (online && dev->m_supportFaceOp)
        addTile(dev);
}

bool KvFaceDevWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *tile = qobject_cast<KvFaceDevItem *>(watched);
        if (tile && tile->isEnabled() && m_tiles.contains(tile))
            emit openFaceIDOPReq(m_tiles.value(tile));
    }
    return QFrame::eventFilter(watched, event);
}

KvFaceIDEx::KvFaceIDEx(QWidget *parent, KvEquipmentModel *model)
    : QFrame(parent), m_model(model ? model : Model_ServiceLocator::getDevicesModel())
{
    resize(1024, 728);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pStackedWidget = new QStackedWidget(this);
    m_pStackedWidget->setObjectName(QStringLiteral("m_pStackedWidget"));
    outer->addWidget(m_pStackedWidget);
    m_pDevPage = new QWidget(m_pStackedWidget);
    m_pDevPage->setObjectName(QStringLiteral("m_pDevPage"));
    auto *page = new QVBoxLayout(m_pDevPage);
    m_pLabFaceDevTitle = new QLabel(QStringLiteral("Please select a device to operate (double click)"), m_pDevPage);
    m_pLabFaceDevTitle->setObjectName(QStringLiteral("m_pLabFaceDevTitle"));
    m_pLabFaceDevTitle->setMinimumHeight(kTitleHeight);
    page->addWidget(m_pLabFaceDevTitle);
    auto *scroll = new QScrollArea(m_pDevPage);
    scroll->setWidgetResizable(true);
    m_pFaceDevWidget = new KvFaceDevWidget(m_model, scroll);
    m_pFaceDevWidget->setObjectName(QStringLiteral("m_pFaceDevWidget"));
    scroll->setWidget(m_pFaceDevWidget);
    page->addWidget(scroll, 1);
    m_pStackedWidget->addWidget(m_pDevPage);
    m_pFaceDevWidget->OnAddDevsForFaceID();
    m_pLabFaceDevTitle->setText(LoadStringFromID(kTextSelectDevice));
    connect(m_pFaceDevWidget, &KvFaceDevWidget::openFaceIDOPReq, this, &KvFaceIDEx::openFacePage);
    if (m_model) {
        connect(m_model, &KvEquipmentModel::delDevForVMSOpReq, this, &KvFaceIDEx::delDevForFaceIDRsp);
        connect(m_model, &KvEquipmentModel::devConnectStatusChange, this, &KvFaceIDEx::OnDevConnectStatusChange);
    }
}

KvFaceIDEx::~KvFaceIDEx()
{
    if (m_pCurDev)
        m_pCurDev->m_facePageOpen = false;
}

void KvFaceIDEx::openFacePage(quint64 devId)
{
    DeviceIteminfo *dev = m_model ? m_model->getDevItemByID(devId) : nullptr;
    if (!dev)
        return;
    if (dev != m_pCurDev) {
        if (m_pCurDev)
            m_pCurDev->m_facePageOpen = false;
        dropFacePage();
        m_pCurDev = dev;
        dev->m_facePageOpen = true;
        m_pFacePage = new KvFaceID(true, dev, this);
        connect(m_pFacePage, &KvFaceID::goBackMainWidget, this, &KvFaceIDEx::goBackMainRsp, Qt::UniqueConnection);
        m_pStackedWidget->addWidget(m_pFacePage);
    }
    OnSwitchPage(m_pDevPage, m_pFacePage, -1);
}

void KvFaceIDEx::dropFacePage()
{
    if (!m_pFacePage)
        return;
    m_pStackedWidget->removeWidget(m_pFacePage);
    m_pFacePage->disconnect(this);
    delete m_pFacePage;
    m_pFacePage = nullptr;
}

void KvFaceIDEx::goBackMainRsp()
{
    if (m_pFacePage)
        OnSwitchPage(m_pFacePage, m_pDevPage, 1);
}

void KvFaceIDEx::delDevForFaceIDRsp(quint64 devId)
{
    m_pFaceDevWidget->delWidgetForDevDel(devId);
    if (m_pCurDev && m_pCurDev->deviceId() == devId) {
        if (m_pStackedWidget->currentWidget() == m_pFacePage)
            m_pStackedWidget->setCurrentWidget(m_pDevPage);
        dropFacePage();
        m_pCurDev->m_facePageOpen = false;
        m_pCurDev = nullptr;
    }
}

void KvFaceIDEx::OnDevConnectStatusChange(quint64 devId) { m_pFaceDevWidget->OnDevConnectStatusChange(devId); }

void KvFaceIDEx::OnSwitchPage(QWidget *leave, QWidget *show, int direction)
{
    if (!leave || !show)
        return;
    delete m_slide;
    const QRect from = leave->geometry();
    auto *out = new QPropertyAnimation(leave, "geometry");
    out->setDuration(kSlideMs);
    out->setStartValue(from);
    out->setEndValue(QRect(direction * from.width(), 0, from.width(), from.height()));
    show->setGeometry(QRect(-direction * from.width(), 0, from.width(), from.height()));
    show->show();
    auto *in = new QPropertyAnimation(show, "geometry");
    in->setDuration(kSlideMs);
    in->setStartValue(show->geometry());
    in->setEndValue(from);
    m_slide = new QParallelAnimationGroup(this);
    m_slide->addAnimation(out);
    m_slide->addAnimation(in);
    connect(m_slide, &QParallelAnimationGroup::finished, this, [this] {
        QWidget *next = m_pStackedWidget->currentWidget() == m_pDevPage && m_pFacePage
                            ? static_cast<QWidget *>(m_pFacePage)
                            : m_pDevPage;
        m_pStackedWidget->setCurrentWidget(next);
        m_pDevPage->setGeometry(m_pStackedWidget->rect());
        if (m_pFacePage)
            m_pFacePage->setGeometry(m_pStackedWidget->rect());
    });
    m_slide->start();
}
