#include "widget_ChangePwd.h"

#include "CXmlLanguage.h"
#include "KvDeviceFieldRules.h"
#include "KvPasswordUi.h"
#include "PSW_Vertify_info.h"
#include "ResFun.h"
#include "kvLineEdit.h"
#include "widget_syncipc_warning.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {
using namespace kvpwdui;
constexpr int kHeadingText = 903;
constexpr int kAdviceText = 904;
constexpr int kNewText = 836;
constexpr int kConfirmText = 837;
constexpr int kMismatchText = 852;
constexpr int kNoActivationText = 3206;
constexpr int kLengthText = 1733;
constexpr int kSyncText = 2825;
constexpr int kActivationText = 2824;
constexpr int kPasswordBytesText = 4483;
constexpr int kEditMinWidth = 200;
constexpr int kEditMinHeight = 42;
constexpr int kChangeButtonMinWidth = 96;
const char kDefaultPlaceholder[] = "****************";
const char kPrintableAscii[] = "^[ -~]+$";

void paintLabel(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

widget_ChangePwd::widget_ChangePwd(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("widget_ChangePwd"));
    resize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    m_pLabModPwd = new QLabel(LoadStringFromID(kHeadingText), this);
    m_pLabModPwd->setObjectName(QStringLiteral("LabLogin"));
    m_pLabWizard = new QLabel(LoadStringFromID(kAdviceText), this);
    m_pLabWizard->setWordWrap(true);
    layout->addWidget(m_pLabModPwd);
    layout->addWidget(m_pLabWizard);

    auto *grid = new QGridLayout;
    m_pLabNewPwd = new QLabel(LoadStringFromID(kNewText), this);
    m_pEdtNewPwd = new kvLineEdit(this);
    m_pLabConPwd = new QLabel(LoadStringFromID(kConfirmText), this);
    m_pEdtConPwd = new kvLineEdit(this);
    const QString invisible = ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"));
    for (kvLineEdit *edit : {m_pEdtNewPwd, m_pEdtConPwd}) {
        edit->setMinimumSize(kEditMinWidth, kEditMinHeight);
        edit->setEchoMode(QLineEdit::Password);
        edit->setValidator(new QRegExpValidator(QRegExp(QLatin1String(kPrintableAscii), Qt::CaseSensitive), edit));
        // The new password is also the one the device table keeps, in the
        // stored-password form of 32 bytes: a longer one would be stored as nothing.
        edit->SetByteLength(kvdevicefields::kStoredCredentialBytes,
                            LoadStringFromID(kPasswordBytesText).arg(kvdevicefields::kStoredCredentialBytes));
        QAction *eye = edit->addAction(QIcon(invisible), QLineEdit::TrailingPosition);
        connect(eye, &QAction::triggered, this, &widget_ChangePwd::ShowOrHidepassWord);
        (edit == m_pEdtNewPwd ? m_newEye : m_conEye) = eye;
    }
    grid->addWidget(m_pLabNewPwd, 0, 0);
    grid->addWidget(m_pEdtNewPwd, 0, 1);
    grid->addWidget(m_pLabConPwd, 1, 0);
    grid->addWidget(m_pEdtConPwd, 1, 1);
    m_pLabTip = new QLabel(this);
    m_pLabTip->setObjectName(QStringLiteral("LabelRedTip"));
    m_pLabTip->setWordWrap(true);
    grid->addWidget(m_pLabTip, 2, 0, 1, 2);
    m_pChkActivation = new QCheckBox(LoadStringFromID(kSyncText), this);
    grid->addWidget(m_pChkActivation, 3, 0, 1, 2);
    m_pLabActivationPwd = new QLabel(LoadStringFromID(kActivationText), this);
    m_pLineActivationPwd = new kvLineEdit(this);
    m_pLineActivationPwd->setMinimumHeight(kEditMinHeight);
    m_pLineActivationPwd->setEyesShow(true);
    m_pLineActivationPwd->installEventFilter(this);
    grid->addWidget(m_pLabActivationPwd, 4, 0);
    grid->addWidget(m_pLineActivationPwd, 4, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    for (QWidget *w : {static_cast<QWidget *>(m_pChkActivation), static_cast<QWidget *>(m_pLabActivationPwd),
                       static_cast<QWidget *>(m_pLineActivationPwd)})
        w->hide();

    layout->addLayout(okCancelRow(this, &m_pBtnOK, &m_pBtnCancel, QSize(kChangeButtonMinWidth, 0)));

    connect(m_pBtnOK, &QPushButton::clicked, this, &widget_ChangePwd::onBtnOKClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &widget_ChangePwd::onBtnCancelClicked);
    connect(m_pChkActivation, &QCheckBox::stateChanged, this, &widget_ChangePwd::setStateChanged);
    connect(m_pLineActivationPwd, &QLineEdit::textEdited, this, [this] { m_bActivationTyped = true; });
}

void widget_ChangePwd::setVinfo(PSW_Vertify_info *info)
{
    m_info = info;
    const QString tips = info ? info->getTips() : QString();
    m_pEdtNewPwd->setToolTip(tips);
    m_pEdtConPwd->setToolTip(tips);
}

void widget_ChangePwd::setPwdLength(int maximum, int minimum)
{
    m_maxLength = maximum;
    m_minLength = minimum;
}

void widget_ChangePwd::setActivationPwd(bool show, bool checked, bool useDefault)
{
    m_bUseDefault = useDefault;
    for (QWidget *w : {static_cast<QWidget *>(m_pChkActivation), static_cast<QWidget *>(m_pLabActivationPwd),
                       static_cast<QWidget *>(m_pLineActivationPwd)})
        w->setVisible(show);
    if (show && checked) {
        const QSignalBlocker blocker(m_pChkActivation);
        m_pChkActivation->setChecked(true);
    }
    if (useDefault)
        m_pLineActivationPwd->setText(QString::fromLatin1(kDefaultPlaceholder));
}

bool widget_ChangePwd::getActivationEnable() const { return m_pChkActivation->isChecked(); }
QString widget_ChangePwd::getActivationPwd() const { return m_pLineActivationPwd->text(); }
bool widget_ChangePwd::getUseDefaultPwd() const { return m_bUseDefault && !m_bActivationTyped; }
QString widget_ChangePwd::getMyPbk() const
{
    return m_info ? QString::fromStdString(m_info->getMypbk()) : QString();
}
int widget_ChangePwd::getSeq() const { return m_info ? m_info->m_seq : 0; }

void widget_ChangePwd::setTips(const QString &text)
{
    m_pLabWizard->setText(text);
    paintLabel(m_pLabWizard, Qt::red);
}

void widget_ChangePwd::restoreTips()
{
    m_pLabWizard->setText(LoadStringFromID(kAdviceText));
    paintLabel(m_pLabWizard, Qt::black);
}

void widget_ChangePwd::onBtnOKClicked()
{
    m_strNewPwd = m_pEdtNewPwd->text();
    const QString confirm = m_pEdtConPwd->text();
    if (m_strNewPwd.isEmpty() || confirm.isEmpty() || m_strNewPwd != confirm) {
        m_pLabTip->setText(LoadStringFromID(kMismatchText));
        return;
    }
    if (m_pLineActivationPwd->isVisible() && !m_pChkActivation->isChecked() && m_pLineActivationPwd->text().isEmpty()) {
        m_pLabTip->setText(LoadStringFromID(kNoActivationText));
        return;
    }
    if (m_info && m_info->rulesReceived()) {
        emit encryChangePwd(m_strNewPwd, m_strNewPwd);
        emit doneRequest(ResultAccepted, nullptr);
        return;
    }
    if (m_strNewPwd.size() >= m_minLength && m_strNewPwd.size() <= m_maxLength) {
        emit changePwd(m_strNewPwd);
        emit doneRequest(ResultAccepted, nullptr);
        return;
    }
    m_pLabTip->setText(LoadStringFromID(kLengthText).arg(m_minLength).arg(m_maxLength));
}

void widget_ChangePwd::onBtnCancelClicked()
{
    emit changePwd(QString());
    emit doneRequest(ResultCancelled, nullptr);
}

void widget_ChangePwd::setStateChanged(int)
{
    widget_syncipc_warning::onActivationBox(m_pChkActivation, m_pLineActivationPwd, m_pLabActivationPwd, this);
}

void widget_ChangePwd::ShowOrHidepassWord()
{
    auto *eye = qobject_cast<QAction *>(sender());
    kvLineEdit *edit = eye == m_newEye ? m_pEdtNewPwd : eye == m_conEye ? m_pEdtConPwd : nullptr;
    if (edit)
        toggleEcho(edit, eye);
}

bool widget_ChangePwd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pLineActivationPwd && m_bUseDefault) {
        const QString placeholder = QString::fromLatin1(kDefaultPlaceholder);
        if (event->type() == QEvent::Leave) {
            // Only an emptied field goes back to the default: a typed password stays the one sent.
            if (m_pLineActivationPwd->text().isEmpty()) {
                m_pLineActivationPwd->setText(placeholder);
                m_bActivationTyped = false;
            }
            if (m_pLineActivationPwd->echoMode() == QLineEdit::Normal)
                m_pLineActivationPwd->ShowpassWord();
        } else if (event->type() == QEvent::FocusIn && m_pLineActivationPwd->text() == placeholder) {
            m_pLineActivationPwd->clear();
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}
