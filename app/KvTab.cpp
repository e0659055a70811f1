/*
 * Draws a tab and turns mouse input on it into signals for its owner. Presses, releases, enter,
 * leave, setEnabled and setPressed go through changeStatus, which picks the icon and text colour
 * and schedules a repaint; paintEvent then chooses the background from the stored status. A drag
 * moves the widget directly, and on release animationMove slides it back to m_restRect, which
 * moveEvent and resizeEvent update only while neither a drag nor a slide is running. The tab asks
 * for its removal by signal and does not delete itself.
 */
#include "KvTab.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvPushButton.h"
#include "KvShellServices.h"
#include "KvWindBase.h"
#include "MainWindow.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kHomeTabText = 1041;
constexpr int kSlideMs = 200;
constexpr int kToolTipMs = 3000;
const char *const kIndexSheetWhite = "background:transparent; color:white";
const char *const kIndexSheetGrey = "background:transparent; color:#8193a3";
// "The name can hold at most %1 letters."
constexpr int kTitleLettersText = 4550;
const char *const kTitleSheet = "border-width:0; background:transparent; color:#ffffff";

const KvAppSettings &editions()
{
    // Stands in when there is no settings instance, so callers can read edition flags without a
    // null check.
    static KvAppSettings none;
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? *s : none;
}
} // namespace

KvTab::KvTab(const QString &icon, const QString &iconHover, const QString &text, QWidget *parent, bool closable,
             bool movable)
    : QWidget(parent), m_iconPath(icon), m_iconHoverPath(iconHover), m_closable(closable), m_movable(movable),
      m_icon(icon), m_iconHover(iconHover), m_text(text)
{
    // changeStatus writes to the labels made here, so the widgets must be built before it runs.
    CreateWidget();
    setAttribute(Qt::WA_TranslucentBackground);
    m_selected = false;
    m_mousePressed = false;
    m_enabled = true;
    m_dragEnable = true;
    changeStatus(Current);
}

KvTab::~KvTab()
{
    // Hands the name back so that getWndIndexName can give it to a later live tab.
    if (!m_indexName.isEmpty())
        KvWindBase::clearWndIndexName(m_indexName);
}

void KvTab::CreateWidget()
{
    m_font = QFont();
    m_font.setPixelSize(18);
    m_closeBtn = new KvPushButton(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/TabClose")), QSize(16, 16),
                                  this);
    m_closeBtn->hide();
    m_closeBtn->raise();
    connect(m_closeBtn, &QPushButton::clicked, this, &KvTab::closeBtnClicked);
    // A change of user asks for the removal of this tab just as a click does; closeBtnClicked
    // spares the home tab.
    connect(KvShellServices::instance(), &KvShellServices::curUserChangeSingal, this, &KvTab::closeBtnClicked);
    m_addBtn = new KvPushButton(ResFun::GetPngResUrlByName(QStringLiteral("common/Add")), QSize(20, 20), this);
    m_addBtn->hide();
    connect(m_addBtn, &QPushButton::clicked, this, &KvTab::addPreviewWnd);
    m_indexLabel = new QLabel(m_indexName, this);
    m_indexLabel->setAlignment(Qt::AlignLeft);
    m_indexLabel->setFont(m_font);
    m_indexLabel->hide();
    m_iconLabel = new QLabel(this);
    const KvAppSettings &ed = editions();
    if (ed.isPellorin || ed.isQuillon) {
        // Made in these two editions only; elsewhere m_titleEdit stays null, which the shared code
        // tests for.
        m_titleEdit = new QLineEdit(this);
        m_titleEdit->setAlignment(Qt::AlignCenter);
        m_titleEdit->setFont(m_font);
        m_titleEdit->setStyleSheet(QLatin1String(kTitleSheet));
        m_titleEdit->installEventFilter(this);
        connect(m_titleEdit, &QLineEdit::textChanged, this, &KvTab::titleNameMax);
    }
    if (ed.isMirad && Model_ServiceLocator::kv_nLoginType == 1)
        m_iconLabel->setFixedSize(110, 46);
    m_iconLabel->setMinimumSize(30, 26);
    // The pixmap is made for the label's present size, so the size calls above come first.
    m_iconLabel->setPixmap(m_iconHover.pixmap(m_iconLabel->size()));
    auto *row = new QHBoxLayout;
    row->addWidget(m_iconLabel, 0, Qt::AlignCenter);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacerItem(new QSpacerItem(0, 6, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row);
    column->addSpacerItem(new QSpacerItem(0, 6, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addLayout(column);
    if (m_titleEdit)
        main->addWidget(m_titleEdit);
    m_slide = new QPropertyAnimation(this, "geometry", this);
    m_restRect = geometry();
}

// Hides QWidget::setEnabled and does not call it, so Qt still delivers mouse events and the
// handlers test m_enabled themselves. The flag is set first because changeStatus turns any status
// into Disabled while it is false.
void KvTab::setEnabled(bool enabled)
{
    m_enabled = enabled;
    changeStatus(enabled ? Normal : Disabled);
}

// Changes the look without emitting presseTab. m_selected tells leaveEvent and mouseReleaseEvent
// which look to return to.
void KvTab::setPressed(bool pressed)
{
    m_selected = pressed;
    changeStatus(pressed ? Current : Normal);
}

void KvTab::setAddEnable(bool add, const QString &indexName, const QString &mainName, const QString &title)
{
    m_addEnable = add;
    m_indexName = indexName;
    m_mainName = mainName;
    m_indexLabel->setText(indexName);
    m_addBtn->setVisible(add);
    m_indexLabel->setVisible(add);
    if (m_titleEdit) {
        if (mainName.isEmpty())
            m_titleEdit->hide();
        // setText emits textChanged as typing does, so a title set here also passes through
        // titleNameMax.
        m_titleEdit->setText(title);
        m_titleEdit->setReadOnly(true);
    }
}

void KvTab::setClose(bool closable)
{
    m_closable = closable;
    m_closeBtn->setVisible(closable);
}

void KvTab::setMove(bool movable) { m_movable = movable; }

QString KvTab::getTitleName() const { return m_titleEdit ? m_titleEdit->text() : QString(); }

bool KvTab::closeButtonShown() const { return m_closeBtn->isVisible(); }

void KvTab::hideCloseButton() { m_closeBtn->hide(); }

void KvTab::changeStatus(int status)
{
    // A disabled tab asked for Hover stores Disabled (3), falls to the default branch and keeps
    // its last icon and text colour.
    m_status = m_enabled ? status : Disabled;
    const KvAppSettings &ed = editions();
    switch (m_status) {
    case Current:
        m_iconLabel->setPixmap(m_iconHover.pixmap(m_iconLabel->size()));
        m_indexLabel->setStyleSheet(QLatin1String(kIndexSheetWhite));
        break;
    case Hover:
        if (ed.isHarlen)
            m_iconLabel->setPixmap(m_iconHover.pixmap(m_iconLabel->size()));
        m_indexLabel->setStyleSheet(QLatin1String(kIndexSheetWhite));
        break;
    case Normal:
        m_iconLabel->setPixmap(m_icon.pixmap(m_iconLabel->size()));
        m_indexLabel->setStyleSheet(QLatin1String(ed.isWembrant ? kIndexSheetWhite : kIndexSheetGrey));
        break;
    default:
        break;
    }
    update();
}

// Stops a running slide first so that the new one starts where the tab is now. With its rest at x
// 200 and the tab dropped at x 260, it travels from 260 to 200 in 200 ms.
void KvTab::animationMove()
{
    if (m_mousePressed)
        return;
    if (m_slide->state() == QAbstractAnimation::Running)
        m_slide->stop();
    m_slide->setDuration(kSlideMs);
    m_slide->setStartValue(geometry());
    m_slide->setEndValue(m_restRect);
    m_slide->start();
}

void KvTab::closeBtnClicked()
{
    // The home tab is recognised by its displayed text and ignores the close request.
    if (m_text == LoadStringFromID(kHomeTabText))
        return;
    emit removeTab(this);
}

void KvTab::addPreviewWnd()
{
    if (auto *main = qobject_cast<MainWindow *>(KvWindBase::s_mainwindow))
        main->openSubWindow(0, false);
}

void KvTab::titleNameMax(const QString &)
{
    kvLineEdit::holdToLength(m_titleEdit, kTitleMaxChars, LoadStringFromID(kTitleLettersText).arg(kTitleMaxChars));
}

bool KvTab::eventFilter(QObject *watched, QEvent *event)
{
    if (m_titleEdit && watched == m_titleEdit) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_titleEdit->setReadOnly(false);
            m_titleEdit->setStyleSheet(QStringLiteral("border-width:0;"));
            // Consumed, so QLineEdit does not also select the word under the pointer.
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            m_titleEdit->setStyleSheet(QLatin1String(kTitleSheet));
            m_titleEdit->setReadOnly(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KvTab::mousePressEvent(QMouseEvent *event)
{
    if (!m_enabled || event->button() != Qt::LeftButton)
        return;
    m_mousePressed = true;
    m_selected = true;
    // The grip point within the tab; mouseMoveEvent keeps it under the pointer.
    m_pressPos = QPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
    if (m_closable)
        m_closeBtn->show();
    changeStatus(Current);
    raise();
    emit presseTab(this, event);
}

void KvTab::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mousePressed || !m_movable)
        return;
    // Gripped at 30 with the tab at x 200, a pointer now at 45 gives 200 + 45 - 30 = 215. y is
    // kept, so the drag is sideways only.
    move(x() + event->pos().x() - m_pressPos.x(), y());
    raise();
    emit moveTab(this, event);
}

void KvTab::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_mousePressed) {
        // Cleared before animationMove, which returns at once while the button counts as held.
        m_mousePressed = false;
        setWindowFlags(windowFlags() & ~Qt::Window);
        animationMove();
    }
    changeStatus(m_selected ? Current : Hover);
}

void KvTab::enterEvent(QEvent *)
{
    if (!m_enabled)
        return;
    changeStatus(Hover);
    if (m_closable)
        m_closeBtn->show();
    // A title in the edit wins over the tab text, but a tab with an empty text shows no tip at
    // all.
    if (!m_text.isEmpty()) {
        const QString tip = (m_titleEdit && !m_titleEdit->text().isEmpty()) ? m_titleEdit->text() : m_text;
        QToolTip::showText(mapToGlobal(rect().bottomLeft()) + QPoint(-2, -15), tip, this, QRect(), kToolTipMs);
    }
}

void KvTab::leaveEvent(QEvent *)
{
    changeStatus(m_selected ? Current : Normal);
    if (m_closable)
        m_closeBtn->hide();
}

void KvTab::paintEvent(QPaintEvent *)
{
    QString background;
    if (m_status == Current)
        background = QStringLiteral("home/Header/TabBg_on");
    else if (m_status == Hover)
        background = QStringLiteral("home/Header/TabBg_hover");
    // Normal and Disabled paint nothing, and the translucent widget lets its parent show through.
    if (background.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(ResFun::GetPngResUrlByName(background)));
}

void KvTab::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A drag or a slide passes through positions that are not the tab's place; recording them
    // would make animationMove return to the wrong spot.
    if (!m_mousePressed && m_slide->state() != QAbstractAnimation::Running)
        m_restRect = geometry();
}

void KvTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // At width 160 the button covers x 143 to 158, leaving one free pixel at the right edge.
    m_closeBtn->setGeometry(w - 17, 0, 16, 16);
    m_addBtn->move(w - 17, h - 21);
    m_indexLabel->setGeometry(0, h - 21, 20, 16);
    if (!m_mousePressed && m_slide->state() != QAbstractAnimation::Running)
        m_restRect = geometry();
}
