#include "KvEquipmentDelegate.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelEnv.h"
#include "KvImageButtons.h"
#include "ResFun.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFontMetrics>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QToolTip>

namespace {

constexpr int kUpgradeNone = 0;
constexpr int kUpgradeRunning = 1;
constexpr int kUpgradeEnded = 2;
constexpr int kConnBlocked = 16;
constexpr int kFirmwareNewer = 1;
constexpr int kUpgradeRunningText = 2373;
constexpr int kUpgradeWaitingText = 2374;
constexpr int kUpgradeResultFirstText = 2375;
constexpr int kUpgradeResultLastCode = 18;
constexpr int kUpgradeResult20Text = 2394;
constexpr int kUpgradeResultOtherText = 2393;
// Code 19 means the file is through and the device restarts: no error text fits it.
constexpr int kUpgradeRestartingCode = 19;
constexpr int kUpgradeRestartingText = 4090;
constexpr int kFirstLoginText = 1693;
constexpr int kLockedText = 1192;
constexpr int kConnLocked = 12;
constexpr int kConnCertificateChanged = 20;
constexpr int kStatusOtherText = 1006;
constexpr int kLoginText = 2546;
constexpr int kLogoutText = 2547;
constexpr int kExportText = 2885;
constexpr int kUpgradeText = 1661;
constexpr int kRecoverText = 1759;

// Tool tip of a connection status code (index) while no upgrade runs.
constexpr int kStatusTexts[] = {66,  68,  67,  63,  298,  302,  313,  64,   287,  301,
                                95,  125, 0,   169, 171,  1693, 1698, 1749, 1750, 2031, 3270, 3298};

QString buttonImage(const char *name) { return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg")); }

SSPushButton *makeButton(const char *image)
{
    auto *button = new SSPushButton;
    button->setBorderImage(buttonImage(image), 3, 20, 6, 0);
    return button;
}

QVariant role(const QModelIndex &index, int r) { return index.data(r); }

// The device of a table row, through the sort proxy.
const DeviceIteminfo *deviceOfRow(const QModelIndex &index)
{
    QModelIndex source = index;
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model()))
        source = proxy->mapToSource(source);
    auto *model = qobject_cast<const KvEquipmentModel *>(source.model());
    return model ? model->getDeviceByRow(source.row()) : nullptr;
}

bool vendorHasSettings(const QModelIndex &index)
{
    const int vendor = DeviceIteminfo::getVendor(role(index, KvEquipmentModel::DevFactoryTypeRole).toInt());
    return vendor == 0 || vendor == 3;
}

QPoint roundedPos(QEvent *event) { return static_cast<QMouseEvent *>(event)->localPos().toPoint(); }

bool leftButton(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton;
}

QPoint globalPos(QEvent *event) { return static_cast<QMouseEvent *>(event)->globalPos(); }

// The view also hands key presses (edit triggers, keyboard search) to the
// delegate; only mouse events carry a position.
bool isMouseEvent(QEvent *event) { return dynamic_cast<QMouseEvent *>(event) != nullptr; }

} // namespace

KvEquipmentDelegate::KvEquipmentDelegate(QWidget *parent) : QStyledItemDelegate(parent)
{
    // Never shown: the widgets the style draws the buttons with, so that
    // the style sheet decides their look.
    m_p2pButton = new QPushButton;
    m_p2pButton->setObjectName(QStringLiteral("TableP2Pbtn"));
    m_editButton = makeButton("Equipmentmanagement/Edit");
    m_settingButton = makeButton("Equipmentmanagement/Setting");
    m_loginButton = makeButton("Equipmentmanagement/logindev");
    m_deleteButton = makeButton("Equipmentmanagement/delete");
    m_upgradeButton = makeButton("Equipmentmanagement/Upgrade");
    m_recoverButton = makeButton("Equipmentmanagement/Key");
    m_exportButton = makeButton("Equipmentmanagement/paraExport");
    m_statusButton = new QPushButton;
    m_statusButton->setStyleSheet(QStringLiteral("background: transparent;"));
    m_p2pIcon = QIcon(buttonImage("Equipmentmanagement/P2P"));
    m_p2pHoverIcon = QIcon(buttonImage("Equipmentmanagement/P2P_hover"));
    m_offlineIcon = QIcon(buttonImage("Equipmentmanagement/Offline"));
    m_onlineIcon = QIcon(buttonImage("Equipmentmanagement/Online"));
    m_firstLoginIcon = QIcon(buttonImage("Equipmentmanagement/FirstLogin"));
    m_blockIcon = QIcon(buttonImage("Equipmentmanagement/Block"));
    m_updateSuccessIcon = QIcon(buttonImage("Equipmentmanagement/UpdateSuccess"));
    m_updateFailIcon = QIcon(buttonImage("Equipmentmanagement/UpdateFail"));
    m_operateTips << LoadStringFromID(2112) << LoadStringFromID(212) << LoadStringFromID(2546)
                  << LoadStringFromID(54);
}

KvEquipmentDelegate::~KvEquipmentDelegate()
{
    delete m_p2pButton;
    delete m_editButton;
    delete m_settingButton;
    delete m_loginButton;
    delete m_deleteButton;
    delete m_upgradeButton;
    delete m_recoverButton;
    delete m_exportButton;
    delete m_statusButton;
}

bool KvEquipmentDelegate::restoreCursor()
{
    QCursor *cursor = QApplication::overrideCursor();
    if (!cursor || cursor->shape() == Qt::ArrowCursor)
        return false;
    QApplication::restoreOverrideCursor();
    return true;
}

void KvEquipmentDelegate::setPointingCursor()
{
    QCursor *cursor = QApplication::overrideCursor();
    if (!cursor || cursor->shape() != Qt::PointingHandCursor)
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
}

int KvEquipmentDelegate::sourceRow(const QModelIndex &index) const
{
    if (m_proxyModel && index.model() == m_proxyModel)
        return m_proxyModel->mapToSource(index).row();
    return index.row();
}

// ---- geometry ----------------------------------------------------------------------------

QRect KvEquipmentDelegate::centredSquare(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kButtonSize) / 2, cell.top() + (cell.height() - kButtonSize) / 2,
                 kButtonSize, kButtonSize);
}

QRect KvEquipmentDelegate::operationRect(const QRect &cell, int i, int n)
{
    const int total = kButtonSize * n + kButtonSpacing * (n - 1);
    const int left = cell.left() + (cell.width() - total) / 2;
    const QRect square = centredSquare(cell);
    return QRect(left + (kButtonSize + kButtonSpacing) * i, square.top(), kButtonSize, kButtonSize);
}

QList<int> KvEquipmentDelegate::operationsOf(const QModelIndex &index)
{
    QList<int> kinds{OpEdit, OpSettings, OpLogin, OpDelete};
    if (role(index, KvEquipmentModel::DevLoginedRole).toBool() && role(index, KvEquipmentModel::DevHttpLinkRole).toBool())
        kinds << OpExport;
    if (role(index, KvEquipmentModel::DevFirmwareCheckRole).toInt() != 0)
        kinds << OpUpgrade;
    if (role(index, KvEquipmentModel::DevRecoverShowRole).toBool())
        kinds << OpRecover;
    return kinds;
}

QString KvEquipmentDelegate::statusToolTip(const QModelIndex &index)
{
    QString text;
    const int state = role(index, KvEquipmentModel::DevUpgradeStateRole).toInt();
    const int code = role(index, KvEquipmentModel::DevUpgradeStatusRole).toInt();
    if (state == kUpgradeRunning) {
        text = LoadStringFromID(code == 1 || code == 19 ? kUpgradeRunningText : kUpgradeWaitingText);
    } else if (const DeviceIteminfo *device = deviceOfRow(index);
               state == kUpgradeNone && device && device->hostNameUnresolved()) {
        // Not reached because its host name did not resolve: the cause, as the
        // device tree tells it.
        text = device->getDevLoginStatus();
    } else if (state == kUpgradeNone) {
        const QJsonObject lock = role(index, KvEquipmentModel::DevLockInfoRole).toJsonObject();
        const int status = lock.value(QStringLiteral("m_nConnStatus")).toInt();
        if (status == kConnLocked) {
            const int count = lock.value(QStringLiteral("loginlimitcount")).toString().toInt();
            const int times = lock.value(QStringLiteral("times")).toString().toInt();
            text = LoadStringFromID(kLockedText).arg(QString::number(count), QString::number(times));
        } else if (status >= 0 && status < int(sizeof(kStatusTexts) / sizeof(kStatusTexts[0]))) {
            text = LoadStringFromID(kStatusTexts[status]);
        } else {
            text = LoadStringFromID(kStatusOtherText);
        }
    } else if (code >= 0 && code <= kUpgradeResultLastCode) {
        text = LoadStringFromID(kUpgradeResultFirstText + code);
    } else if (code == 20) {
        text = LoadStringFromID(kUpgradeResult20Text);
    } else if (code == kUpgradeRestartingCode) {
        text = LoadStringFromID(kUpgradeRestartingText);
    } else {
        text = LoadStringFromID(kUpgradeResultOtherText);
    }
    if (role(index, KvEquipmentModel::DevFirstLoginRole).toBool())
        text = LoadStringFromID(kFirstLoginText);
    return text;
}

// ---- painting ----------------------------------------------------------------------------

void KvEquipmentDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (index.column() == KvEquipmentModel::ColCheck) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
}

void KvEquipmentDelegate::drawButton(QPainter *painter, const QRect &rect, QStyle::State state, QWidget *widget,
                                     const QIcon &icon) const
{
    QStyleOptionButton button;
    button.rect = rect;
    button.state = state;
    if (!icon.isNull()) {
        button.icon = icon;
        button.iconSize = QSize(kButtonSize, kButtonSize);
    }
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

void KvEquipmentDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    switch (index.column()) {
    case KvEquipmentModel::ColStatus:
        paintStatus(painter, option, index);
        break;
    case KvEquipmentModel::ColP2P:
        if (role(index, KvEquipmentModel::DevHasP2PIdRole).toBool()) {
            const QRect square = centredSquare(option.rect);
            QStyle::State state = QStyle::State_Enabled;
            if (square.contains(m_mousePos)) {
                if (m_hoverState == 0)
                    state |= QStyle::State_MouseOver;
                else if (m_hoverState == 1)
                    state |= QStyle::State_Sunken;
            }
            const bool lit = square.contains(m_mousePos) && m_hoverState >= 0;
            drawButton(painter, square, state, m_p2pButton, lit ? m_p2pHoverIcon : m_p2pIcon);
        }
        break;
    case KvEquipmentModel::ColOperate:
        paintOperations(painter, option, index);
        break;
    default:
        break;
    }
}

QSize KvEquipmentDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == KvEquipmentModel::ColOperate) {
        const int n = operationsOf(index).size();
        size.setWidth(qMax(size.width(), kButtonSize * n + kButtonSpacing * (n - 1) + 2 * kButtonSpacing));
    }
    return size;
}

void KvEquipmentDelegate::paintStatus(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const int state = role(index, KvEquipmentModel::DevUpgradeStateRole).toInt();
    const QRect square = centredSquare(option.rect);
    if (state == kUpgradeNone) {
        if (role(index, KvEquipmentModel::DevLoginedRole).toBool())
            drawButton(painter, square, QStyle::State_Enabled, m_statusButton, m_onlineIcon);
        else if (role(index, KvEquipmentModel::DevFirstLoginRole).toBool())
            drawButton(painter, square, QStyle::State_Enabled, m_statusButton, m_firstLoginIcon);
        else if (role(index, KvEquipmentModel::DevConnStatusRole).toInt() == kConnBlocked
                 || role(index, KvEquipmentModel::DevConnStatusRole).toInt() == kConnCertificateChanged)
            drawButton(painter, square, QStyle::State_Enabled, m_statusButton, m_blockIcon);
        else
            drawButton(painter, square, QStyle::State_Off, m_statusButton, m_offlineIcon);
    } else if (state == kUpgradeRunning) {
        const QVariant progressValue = role(index, KvEquipmentModel::DevUpgradeProgressRole);
        if (progressValue.isNull())
            return;
        const int progress = progressValue.toInt();
        const QRect bar(option.rect.left() + kBarMargin, option.rect.top() + kBarMargin,
                        option.rect.width() - 2 * kBarMargin, option.rect.height() - 2 * kBarMargin);
        painter->save();
        painter->setPen(QColor(255, 255, 255));
        painter->setBrush(QColor(189, 189, 189));
        painter->drawRect(bar);
        const QRect done(bar.left(), bar.top(), int(progress / 100.0 * bar.width()), bar.height());
        painter->setBrush(QColor(0, 255, 51));
        painter->drawRect(done);
        painter->restore();
        const QString text = QStringLiteral("%1%").arg(progress);
        const QFontMetrics metrics{QFont()};
        const QSize size(metrics.horizontalAdvance(text) + 5, metrics.height());
        const QRect textRect(bar.left() + (bar.width() - size.width()) / 2,
                             bar.top() + (bar.height() - size.height()) / 2, size.width(), size.height());
        painter->drawText(textRect, text, QTextOption());
    } else if (state == kUpgradeEnded) {
        const bool ok = role(index, KvEquipmentModel::DevUpgradeFlagRole).toBool();
        drawButton(painter, square, QStyle::State_Enabled, m_statusButton, ok ? m_updateSuccessIcon : m_updateFailIcon);
    }
}

QWidget *KvEquipmentDelegate::operationButton(int kind) const
{
    switch (kind) {
    case OpEdit:
        return m_editButton;
    case OpSettings:
        return m_settingButton;
    case OpLogin:
        return m_loginButton;
    case OpDelete:
        return m_deleteButton;
    case OpExport:
        return m_exportButton;
    case OpUpgrade:
        return m_upgradeButton;
    case OpRecover:
        return m_recoverButton;
    default:
        return nullptr;
    }
}

void KvEquipmentDelegate::paintOperations(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const QList<int> kinds = operationsOf(index);
    const bool loggedIn = role(index, KvEquipmentModel::DevLoginedRole).toBool();
    const bool upgrading = role(index, KvEquipmentModel::DevUpgradeStateRole).toInt() == kUpgradeRunning;
    for (int i = 0; i < kinds.size(); ++i) {
        const int kind = kinds.at(i);
        const QRect rect = operationRect(option.rect, i, kinds.size());
        QStyle::State state = QStyle::State_Enabled;
        if (kind == OpSettings && (!loggedIn || !vendorHasSettings(index))) {
            state = QStyle::State_Off;
        } else if (rect.contains(m_mousePos)) {
            if (m_hoverState == 0)
                state |= QStyle::State_MouseOver;
            else if (m_hoverState == 1)
                state |= QStyle::State_Sunken;
        }
        if (upgrading)
            state = QStyle::State_Off;
        if (kind == OpEdit && kvedition::noDeviceEdit())
            continue;
        if (kind == OpLogin)
            m_loginButton->setBorderImage(buttonImage(loggedIn ? "Equipmentmanagement/logoutdev" : "Equipmentmanagement/logindev"),
                                          3, 20, 6, 0);
        if (kind == OpUpgrade) {
            const int offer = role(index, KvEquipmentModel::DevFirmwareCheckRole).toInt();
            m_upgradeButton->setBorderImage(
                buttonImage(offer == kFirmwareNewer ? "Equipmentmanagement/Upgrade_on" : "Equipmentmanagement/Upgrade"), 3, 20,
                6, 0);
        }
        drawButton(painter, rect, state, operationButton(kind));
    }
}

// ---- mouse -------------------------------------------------------------------------------

bool KvEquipmentDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    const Qt::ItemFlags itemFlags = index.flags();
    if (!(itemFlags & Qt::ItemIsEnabled))
        return false;
    restoreCursor();
    switch (index.column()) {
    case KvEquipmentModel::ColCheck:
    case KvEquipmentModel::ColAutoPreview:
        return (itemFlags & Qt::ItemIsUserCheckable) ? CheckEvent(event, option, index, model) : false;
    case KvEquipmentModel::ColStatus:
        return LogStatusEvent(event, option, index, model);
    case KvEquipmentModel::ColP2P:
        return P2PIDEvent(event, option, index);
    case KvEquipmentModel::ColOperate:
        return OperateEvent(event, option, index);
    default:
        return false;
    }
}

bool KvEquipmentDelegate::CheckEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                                     QAbstractItemModel *model)
{
    if (event->type() != QEvent::MouseButtonPress || !leftButton(event))
        return false;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (index.column() == KvEquipmentModel::ColAutoPreview) {
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    }
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
    if (!indicator.contains(roundedPos(event)))
        return false;
    const bool toChecked = index.data(Qt::CheckStateRole).toInt() != Qt::Checked;
    model->setData(index, toChecked, Qt::CheckStateRole);
    return true;
}

bool KvEquipmentDelegate::LogStatusEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                                         QAbstractItemModel *)
{
    const QRect square = centredSquare(option.rect);
    if (event->type() == QEvent::MouseButtonRelease && leftButton(event) && square.contains(roundedPos(event))) {
        if (role(index, KvEquipmentModel::DevFirstLoginRole).toBool())
            emit GetPasswordRuleSig(sourceRow(index));
        else if (role(index, KvEquipmentModel::DevConnStatusRole).toInt() == kConnBlocked)
            emit reconnectSig(sourceRow(index));
        else if (role(index, KvEquipmentModel::DevConnStatusRole).toInt() == kConnCertificateChanged)
            emit trustCertificateSig(sourceRow(index));
        return false;
    }
    if (event->type() == QEvent::MouseMove && square.contains(roundedPos(event))) {
        setPointingCursor();
        QToolTip::showText(globalPos(event), statusToolTip(index), nullptr, QRect(), kTooltipMs);
        return true;
    }
    return false;
}

bool KvEquipmentDelegate::P2PIDEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!isMouseEvent(event) || !role(index, KvEquipmentModel::DevHasP2PIdRole).toBool())
        return false;
    m_mousePos = roundedPos(event);
    m_hoverState = -1;
    m_pressResult = true;
    const QRect square = centredSquare(option.rect);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressResult = false;
        if (leftButton(event) && square.contains(m_mousePos))
            m_hoverState = 1;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (leftButton(event) && square.contains(m_mousePos))
            emit getP2PID(sourceRow(index));
    } else if (event->type() == QEvent::MouseMove && square.contains(m_mousePos)) {
        setPointingCursor();
        m_hoverState = 0;
    }
    return m_pressResult;
}

bool KvEquipmentDelegate::OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!isMouseEvent(event))
        return false;
    m_mousePos = roundedPos(event);
    const QList<int> kinds = operationsOf(index);
    const bool loggedIn = role(index, KvEquipmentModel::DevLoginedRole).toBool();
    const bool upgrading = role(index, KvEquipmentModel::DevUpgradeStateRole).toInt() == kUpgradeRunning;
    m_hoverState = -1;
    m_pressResult = true;
    for (int i = 0; i < kinds.size(); ++i) {
        const int kind = kinds.at(i);
        if ((kind == OpSettings || kind == OpUpgrade) && (!loggedIn || !vendorHasSettings(index)))
            continue;
        if (kind == OpEdit && kvedition::noDeviceEdit())
            continue;
        if (upgrading)
            continue;
        const QRect rect = operationRect(option.rect, i, kinds.size());
        const bool inside = rect.contains(m_mousePos);
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressResult = false;
            if (leftButton(event) && inside)
                m_hoverState = 1;
            m_pressed = true;
            QToolTip::showText(QPoint(), QString());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressed = false;
            if (!leftButton(event) || !inside)
                continue;
            const int row = sourceRow(index);
            switch (kind) {
            case OpEdit:
                emit ModifyInfo(row);
                break;
            case OpSettings:
                emit RemoteInfo(row);
                break;
            case OpLogin:
                emit LoginOrOutDev(row, loggedIn);
                break;
            case OpDelete:
                emit deleteInfo(row);
                break;
            case OpExport:
                emit exportParameters(row);
                break;
            case OpUpgrade:
                emit upgradeDev(row);
                break;
            case OpRecover:
                emit setRecoverWay(row);
                break;
            default:
                break;
            }
        } else if (event->type() == QEvent::MouseMove && inside) {
            setPointingCursor();
            m_hoverState = 0;
            QString tip;
            switch (kind) {
            case OpEdit:
            case OpSettings:
            case OpDelete:
                tip = m_operateTips.value(kind);
                break;
            case OpLogin:
                tip = LoadStringFromID(loggedIn ? kLogoutText : kLoginText);
                break;
            case OpExport:
                tip = LoadStringFromID(kExportText);
                break;
            case OpUpgrade:
                tip = LoadStringFromID(kUpgradeText);
                break;
            case OpRecover:
                tip = LoadStringFromID(kRecoverText);
                break;
            default:
                break;
            }
            if (!tip.isEmpty() && !m_pressed)
                QToolTip::showText(globalPos(event), tip, nullptr, QRect(), kTooltipMs);
        }
    }
    return m_pressResult;
}
