#include "KvShellWidgets.h"

#include "KvDialogRunner.h"

#include "CXmlLanguage.h"
#include "KvAccountLog.h"
#include "Dialog_Base.h"
#include "KvClock.h"
#include "KvShellServices.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "kvBaseLineEdit.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Room beside the widest line, so that rounding never wraps it.
constexpr int kNoticeSlack = 8;
} // namespace

int kvshell::confirm(const QString &text, const QString &title, bool tipsOnly, QWidget *parent)
{
    Dialog_Base dialog(title, parent, true, 0);
    auto *box = new Widget_ConfirmBox(text);
    if (tipsOnly)
        box->OnlyTipsStyle();
    dialog.setContentWidget(box);
    dialog.activateWindow();
    return kvwidgets::runDialog(&dialog);
}

int kvshell::notice(const QString &text, const QString &title, QWidget *parent)
{
    Dialog_Base dialog(title, parent, true, 0);
    auto *box = new Widget_ConfirmBox(text);
    box->OnlyTipsStyle();
    QLabel *label = box->messageLabel();
    const QFontMetrics fm(label->font());
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    const QMargins margins = box->layout() ? box->layout()->contentsMargins() : QMargins();
    // The box's own size is the least; a line never wraps inside a name.
    const int width = qMax(box->minimumWidth(), widest + margins.left() + margins.right() + 2 * label->margin()
                                                    + 2 * label->frameWidth() + kNoticeSlack);
    const int least = box->minimumHeight();
    box->setMinimumSize(0, 0);
    box->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    box->setFixedSize(width, qMax(least, box->heightForWidth(width)));
    dialog.setContentWidget(box);
    dialog.activateWindow();
    return kvwidgets::runDialog(&dialog);
}

KvEmptyPage::KvEmptyPage(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvEmptyPage"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("KvEmptyPageTitle"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

namespace {
constexpr int kLockPasswordText = 174;
constexpr int kWrongPasswordText = 853;
constexpr int kUnlockText = 2166;
constexpr int kPasswordMinWidth = 120;
constexpr int kPasswordHeight = 35;
constexpr int kUnlockMinWidth = 70;
} // namespace

Widget_Account_Lock::Widget_Account_Lock(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LockWidget"));
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    m_hint = new QLabel(this);
    m_hint->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("login/Password"))));
    row->addStretch();
    row->addWidget(m_hint);
    m_password = new kvBaseLineEdit(this);
    m_password->setObjectName(QStringLiteral("lineedit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(kPasswordMinWidth);
    m_password->setFixedHeight(kPasswordHeight);
    row->addWidget(m_password);
    row->insertWidget(row->indexOf(m_password), new QLabel(LoadStringFromID(kLockPasswordText), this));
    m_unlock = new QPushButton(LoadStringFromID(kUnlockText), this);
    m_unlock->setObjectName(QStringLiteral("tablebtn"));
    m_unlock->setMinimumWidth(kUnlockMinWidth);
    row->addWidget(m_unlock);
    row->addStretch();
    // Return and Enter reach keyPressEvent: the field and the button pass them on.
    connect(m_unlock, &QPushButton::clicked, this, &Widget_Account_Lock::tryUnlock);
}

void Widget_Account_Lock::ClearPwd() { m_password->clear(); }

void Widget_Account_Lock::ShowPicOnly()
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w != m_hint)
            w->hide();
    }
}

void Widget_Account_Lock::setDefaultFouce() { m_password->setFocus(Qt::OtherFocusReason); }

void Widget_Account_Lock::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastPos = event->globalPos();
    }
    event->ignore();
}

void Widget_Account_Lock::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint now = event->globalPos();
        emit moveWindowRequest(now - m_lastPos);
        m_lastPos = now;
    }
    event->ignore();
}

void Widget_Account_Lock::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->ignore();
}

void Widget_Account_Lock::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        tryUnlock();
    event->ignore();
}

void Widget_Account_Lock::tryUnlock()
{
    if (KvShellServices::instance()->checkPassword(m_password->text())) {
        m_password->clear();
        KvAccountLog::writeLock(false, Model_ServiceLocator::getCurUser());
        emit UnlockApp();
        return;
    }
    // The field keeps its text; the tip stands at its top-left corner.
    QToolTip::showText(m_password->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kWrongPasswordText), m_password);
}

