/*
 * Edits the mail settings in a form and can send a test mail from what the form holds. InitSetting
 * fills the widgets from the mail manager, and mailInfo reads them back for both saving and
 * testing. Saving checks the fields first and hands the result to the manager only when they all
 * pass. A test runs asynchronously through one KvSmtpClient at a time: a timer animates the label
 * until testFinished shows the outcome and releases the client.
 */
#include "Widget_Config_Email.h"

#include "KvConfigPageForward.h"

#include "KvAddressRules.h"
#include "KvAlarmConfigBtn.h"
#include "KvEMailManager.h"
#include "KvXPComboBox.h"
#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolTip>

namespace {

constexpr int kMailFieldHeight = 35;
// The number of animation steps, not the most dots shown: the remainder runs from 0 to 3.
constexpr int kDots = 4;
constexpr int kTextBusy = 2705;
constexpr int kTextSending = 2706;
constexpr int kTextSent = 2707;
constexpr int kTextNoConnection = 2708;
constexpr int kTextLoginRefused = 2709;
constexpr int kTextNotAccepted = 2710;
constexpr int kTextUserNotAddress = 3793;
constexpr int kTextReceiverNotAddress = 3794;
constexpr int kTextServerNotHost = 4150;
constexpr int kTextSentButRefused = 4500;
constexpr int kTextEveryReceiverRefused = 4501;
constexpr int kTextFailedAndRefused = 4502;
constexpr int kTextDeferred = 4531;
constexpr int kRefusalMs = 3000;
// The place in this array is the value kept in MailInfo::encryption: the third entry is kept as 2.
// Reordering would give settings already stored another meaning.
const int kEncryptionTexts[] = {995, 2697, 2698, 2699};
// The setting holds the index and not the number shown, so "10" is kept as 2. New entries belong
// at the end, or stored indexes shift.
const char *const kIntervals[] = {"3", "5", "10"};
const char kTestSubject[] = "Test EMail";
const char kTestBody[] = "Hello!\r\nThis is a test Email.";

} // namespace

Widget_Config_Email::Widget_Config_Email(QWidget *parent) : QWidget(parent)
{
    // The widgets must exist before the connections below use them, and the settings are loaded
    // last, once both widgets and connections are in place.
    buildForm();
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_SwitchBtn, &KvAlarmConfigBtn::statusChange, this, &Widget_Config_Email::SetWidgetEnable);
    connect(m_BtnTest, &QPushButton::clicked, this, &Widget_Config_Email::SendTestEMail);
    connect(m_timer, &QTimer::timeout, this, &Widget_Config_Email::progressTick);
    InitSetting();
}

void Widget_Config_Email::buildForm()
{
    setObjectName(QStringLiteral("Widget_Config_Email"));
    resize(880, 636);
    // The form scrolls where the window is lower than its rows (a 1280 x 800
    // screen); the widgets below are made on the page and the grid takes
    // them into the form.
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("emailForm"));
    area->setWidget(form);
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns on the background fill of the widget it takes, so switching it
    // off only works after that call.
    form->setAutoFillBackground(false);
    page->addWidget(area);
    auto *grid = new QGridLayout(form);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(12);
    grid->setContentsMargins(12, 12, 6, 12);
    int row = 0;
    // Puts the text in column 0 without moving to the next row. The last widget added for a row
    // advances it with row++, so a label and its field stay side by side; the port row advances
    // only with its range hint.
    auto label = [&](const QString &text) { grid->addWidget(new QLabel(text, this), row, 0); };

    label(LoadStringFromID(833));
    m_SwitchBtn = new KvAlarmConfigBtn(this);
    grid->addWidget(m_SwitchBtn, row++, 1, Qt::AlignLeft);

    label(LoadStringFromID(2696));
    m_ComboBoxEncryp = new KvXPComboBox(this);
    m_ComboBoxEncryp->setFixedHeight(kMailFieldHeight);
    for (int i = 0; i < 4; ++i)
        m_ComboBoxEncryp->addItem(LoadStringFromID(kEncryptionTexts[i]), i);
    grid->addWidget(m_ComboBoxEncryp, row++, 1);

    label(LoadStringFromID(2700));
    m_SpinBoxPort = new QSpinBox(this);
    m_SpinBoxPort->setRange(kPortMin, kPortMax);
    m_SpinBoxPort->setValue(kDefaultPort);
    m_SpinBoxPort->setFixedHeight(kMailFieldHeight);
    grid->addWidget(m_SpinBoxPort, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("(1 ~ 65535)"), this), row++, 2);

    auto line = [&](int textId, kvBaseLineEdit *edit) {
        label(LoadStringFromID(textId));
        grid->addWidget(edit, row++, 1);
        return edit;
    };
    m_LineEditServer = static_cast<kvBaseLineEdit *>(line(2701, new kvBaseLineEdit(this)));
    m_LineEditUserName = static_cast<kvBaseLineEdit *>(line(728, new kvBaseLineEdit(this)));
    m_LineEditPassword = new kvLineEdit(this);
    m_LineEditPassword->setEchoMode(QLineEdit::Password);
    // QLineEdit also cuts text set by code to this length, so it applies to the password
    // InitSetting loads as well as to typing.
    m_LineEditPassword->setMaxLength(kPasswordMaxLength);
    line(174, m_LineEditPassword);
    m_LineEditSender = line(2702, new kvBaseLineEdit(this));
    // Holds the addresses of the member pointers, so the loop can create each field and store it
    // in its member. The labels count from 1, the same number SaveSetting puts into its refusal.
    kvBaseLineEdit **receivers[] = {&m_LineEditReceiver1, &m_LineEditReceiver2, &m_LineEditReceiver3};
    for (int i = 0; i < 3; ++i) {
        label(LoadStringFromID(2703) + QStringLiteral(" %1").arg(i + 1));
        *receivers[i] = new kvBaseLineEdit(this);
        grid->addWidget(*receivers[i], row++, 1);
    }
    label(LoadStringFromID(810));
    m_ComboBoxInterval = new KvXPComboBox(this);
    m_ComboBoxInterval->setFixedHeight(kMailFieldHeight);
    for (const char *i : kIntervals)
        m_ComboBoxInterval->addItem(QLatin1String(i));
    grid->addWidget(m_ComboBoxInterval, row++, 1);

    m_BtnTest = new QPushButton(LoadStringFromID(2704), this);
    m_BtnTest->setObjectName(QStringLiteral("tablebtn"));
    grid->addWidget(m_BtnTest, row, 0);
    m_LabTest = new QLabel(this);
    // A result may name the receivers the server refused: it wraps in the room of the fields.
    m_LabTest->setWordWrap(true);
    grid->addWidget(m_LabTest, row++, 1, 1, 3);
    // Takes the spare height below the rows, so that they stay together at the top. The test
    // button sits in row 11, row is 12 by now, and the spacer goes into row 13.
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), row + 1, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 4);
    // Each call places its second widget right after its first, so the pairs must run from the top
    // of the form down to build one chain.
    setTabOrder(m_ComboBoxEncryp, m_SpinBoxPort);
    setTabOrder(m_SpinBoxPort, m_LineEditServer);
    setTabOrder(m_LineEditServer, m_LineEditUserName);
    setTabOrder(m_LineEditUserName, m_LineEditPassword);
    setTabOrder(m_LineEditPassword, m_LineEditSender);
    setTabOrder(m_LineEditSender, m_LineEditReceiver1);
    setTabOrder(m_LineEditReceiver1, m_LineEditReceiver2);
    setTabOrder(m_LineEditReceiver2, m_LineEditReceiver3);
    setTabOrder(m_LineEditReceiver3, m_ComboBoxInterval);
}

void Widget_Config_Email::InitSetting()
{
    KvEMailManager *manager = KvEMailManager::GetEMailManager();
    // Without a manager or stored settings the form shows a default MailInfo. It is a named local
    // because m refers to it until the end of the method.
    const MailInfo *info = manager ? manager->GetMailSetting() : nullptr;
    const MailInfo empty;
    const MailInfo &m = info ? *info : empty;
    m_SwitchBtn->setBtnStatus(m.enabled);
    // Called directly, so the fields match the switch even if setting its status emits no
    // statusChange.
    SetWidgetEnable(m.enabled);
    m_ComboBoxEncryp->setCurrentIndex(m.encryption);
    m_SpinBoxPort->setValue(m.port);
    m_LineEditServer->setText(m.server);
    m_LineEditUserName->setText(m.userName);
    m_LineEditPassword->setText(m.password);
    m_LineEditSender->setText(m.sender);
    // QStringList::value gives an empty string past the end, so a list with fewer than three
    // receivers leaves the remaining fields blank.
    m_LineEditReceiver1->setText(m.receivers.value(0));
    m_LineEditReceiver2->setText(m.receivers.value(1));
    m_LineEditReceiver3->setText(m.receivers.value(2));
    m_ComboBoxInterval->setCurrentIndex(m.interval);
}

MailInfo Widget_Config_Email::mailInfo() const
{
    MailInfo m;
    m.enabled = m_SwitchBtn->getBtnStatus();
    // A combo box with nothing selected reports -1, which the cast alone would turn into 255; qMax
    // makes it 0, the first entry.
    m.interval = quint8(qMax(0, m_ComboBoxInterval->currentIndex()));
    m.encryption = quint8(qMax(0, m_ComboBoxEncryp->currentIndex()));
    m.port = quint16(m_SpinBoxPort->value());
    m.server = m_LineEditServer->text();
    m.userName = m_LineEditUserName->text();
    m.password = m_LineEditPassword->text();
    m.sender = m_LineEditSender->text();
    // Blank fields keep their place, so the list has three entries and entry 0 belongs to the
    // first field, as InitSetting reads it.
    m.receivers = QStringList{m_LineEditReceiver1->text(), m_LineEditReceiver2->text(), m_LineEditReceiver3->text()};
    return m;
}

// Stops at the first field refused and returns false before the manager is given anything.
// Widget_Config::SaveSet calls this after writing its own values and leaves out the "Saved"
// message on false.
bool Widget_Config_Email::SaveSetting()
{
    // With mail on every alarm mail goes to this server: blanks, a text
    // that names no host or an address no host has (0.0.0.0, a broadcast or
    // multicast address, a link-local IPv6 address without its interface)
    // would fail each of them long after "Settings saved".
    const kvaddress::HostProblem serverProblem = kvaddress::hostProblem(m_LineEditServer->text());
    // The server is checked only while mail is switched on, so a form that is off may leave it
    // blank. The address checks below run in either state, but pass blank fields.
    if (m_SwitchBtn->getBtnStatus() && serverProblem != kvaddress::HostProblem::None) {
        refuseField(m_LineEditServer, LoadStringFromID(kvaddress::hostProblemTextId(serverProblem, kTextServerNotHost)));
        return false;
    }
    // The mails go out from the user name and to the receivers: a text there
    // that is no mail address would make every alarm mail fail later, long
    // after "Settings saved". The sender is the name shown with the address.
    const QString user = m_LineEditUserName->text().trimmed();
    if (!user.isEmpty() && !kvaddress::isMailAddress(user)) {
        refuseField(m_LineEditUserName, LoadStringFromID(kTextUserNotAddress));
        return false;
    }
    kvBaseLineEdit *const receivers[] = {m_LineEditReceiver1, m_LineEditReceiver2, m_LineEditReceiver3};
    for (int i = 0; i < 3; ++i) {
        const QString receiver = receivers[i]->text().trimmed();
        if (!receiver.isEmpty() && !kvaddress::isMailAddress(receiver)) {
            refuseField(receivers[i], LoadStringFromID(kTextReceiverNotAddress).arg(i + 1));
            return false;
        }
    }
    KvEMailManager *manager = KvEMailManager::GetEMailManager();
    // No manager counts as a failed save, just like an update the manager turns down.
    return manager && manager->UpdateMailSetting(mailInfo());
}

void Widget_Config_Email::refuseField(QWidget *field, const QString &text)
{
    // Said as a message, on the page brought forward: the window's Save may
    // be pressed on another tab.
    kvlocalconfig::bringPageForward(field);
    // The page comes forward first because a field on a hidden tab cannot take the keyboard focus
    // at that moment.
    field->setFocus(Qt::OtherFocusReason);
    Msg()->setMsg(text, false, 0, false, kRefusalMs, true);
}

// Changes the form only; the manager keeps its settings until SaveSetting runs.
void Widget_Config_Email::SetDefault()
{
    m_SwitchBtn->setBtnStatus(false);
    SetWidgetEnable(false);
    m_ComboBoxEncryp->setCurrentIndex(0);
    m_SpinBoxPort->setValue(kDefaultPort);
    for (QLineEdit *e : {static_cast<QLineEdit *>(m_LineEditServer), static_cast<QLineEdit *>(m_LineEditUserName),
                         static_cast<QLineEdit *>(m_LineEditPassword), static_cast<QLineEdit *>(m_LineEditSender),
                         static_cast<QLineEdit *>(m_LineEditReceiver1), static_cast<QLineEdit *>(m_LineEditReceiver2),
                         static_cast<QLineEdit *>(m_LineEditReceiver3)})
        e->clear();
    m_ComboBoxInterval->setCurrentIndex(0);
}

void Widget_Config_Email::SetWidgetEnable(bool on)
{
    // The switch itself is left out, since a disabled switch could not turn the form on again.
    // Disabling the test button keeps a new test from starting but does not stop one under way.
    for (QWidget *w : {static_cast<QWidget *>(m_ComboBoxEncryp), static_cast<QWidget *>(m_SpinBoxPort),
                       static_cast<QWidget *>(m_LineEditServer), static_cast<QWidget *>(m_LineEditUserName),
                       static_cast<QWidget *>(m_LineEditPassword), static_cast<QWidget *>(m_LineEditSender),
                       static_cast<QWidget *>(m_LineEditReceiver1), static_cast<QWidget *>(m_LineEditReceiver2),
                       static_cast<QWidget *>(m_LineEditReceiver3), static_cast<QWidget *>(m_ComboBoxInterval),
                       static_cast<QWidget *>(m_LabTest), static_cast<QWidget *>(m_BtnTest)})
        w->setEnabled(on);
}

void Widget_Config_Email::SendTestEMail()
{
    // m_client holds a single client, so a second press during a test only shows a hint.
    // testFinished clears the flag and allows the next test.
    if (m_testRunning) {
        QToolTip::showText(QCursor::pos(), LoadStringFromID(kTextBusy), this);
        return;
    }
    m_testRunning = true;
    m_LabTest->setText(LoadStringFromID(kTextSending) + QStringLiteral("..."));
    // Taken from the widgets, so settings can be tried before they are saved. The two changes
    // below touch this copy and not the form.
    MailInfo info = mailInfo();
    info.enabled = false;
    info.interval = 0;
    m_client = new KvSmtpClient(info, this);
    connect(m_client, &KvSmtpClient::SendResultSig, this, &Widget_Config_Email::testFinished);
    // The signal is connected and the timer started before sending. If the result came during
    // SendEmail, a timer started afterwards would keep running and write over it.
    m_timer->start();
    m_client->SendEmail(QLatin1String(kTestSubject), QLatin1String(kTestBody));
}

void Widget_Config_Email::progressTick()
{
    // Shows 0, 1, 2, 3 dots and starts again: at m_ticks 5 the remainder is 1, so one dot.
    m_LabTest->setText(LoadStringFromID(kTextSending) + QString(m_ticks % kDots, QLatin1Char('.')));
    ++m_ticks;
}

// The signal's flag is ignored: the outcome comes from the client's error code and recipient
// lists, which tell more cases apart.
void Widget_Config_Email::testFinished(bool)
{
    // Stopped first, so that no later tick replaces the result with the sending text.
    m_timer->stop();
    KvSmtpClient *client = m_client;
    int text = kTextSent;
    const KvSmtpClient::ErrorCode code = client ? client->GetErrorCode() : KvSmtpClient::NoError;
    switch (code) {
    case KvSmtpClient::MailSendingError: text = kTextNotAccepted; break;
    case KvSmtpClient::AuthenticationError: text = kTextLoginRefused; break;
    case KvSmtpClient::ConnectionError: text = kTextNoConnection; break;
    default: break;
    }
    // A receiver the mail server refused is named: after the others got the
    // mail, when it refused them all, or after what else kept the mail back.
    const QStringList refused = client ? client->RefusedRecipients() : QStringList();
    const QString names = refused.join(QStringLiteral(", "));
    // The error code and the refused list together choose the text. With NoError and one refused
    // address, the mail counts as sent and that address is named. With AuthenticationError and
    // only some refused, the login text fills the first place and the names the second. A refused
    // list that is not empty implies a client, so the later branches use it without a check.
    if (refused.isEmpty())
        m_LabTest->setText(LoadStringFromID(text));
    else if (code == KvSmtpClient::NoError)
        m_LabTest->setText(LoadStringFromID(kTextSentButRefused).arg(names));
    else if (client->AllRecipientsRefused())
        m_LabTest->setText(LoadStringFromID(kTextEveryReceiverRefused).arg(names));
    else
        m_LabTest->setText(LoadStringFromID(kTextFailedAndRefused).arg(LoadStringFromID(text), names));
    // Those turned away for now are told apart: not refused, to be sent again.
    const QStringList deferred = client ? client->DeferredRecipients() : QStringList();
    // Added as a line of its own below whichever result was chosen, so it can follow a success as
    // well as a failure.
    if (!deferred.isEmpty())
        m_LabTest->setText(m_LabTest->text() + QLatin1Char('\n')
                           + LoadStringFromID(kTextDeferred).arg(deferred.join(QStringLiteral(", "))));
    m_testRunning = false;
    // This slot runs from the client's own signal, so the client must outlive the call;
    // deleteLater frees it once control is back in the event loop. Its lists were read above,
    // before it is given up.
    if (client)
        client->deleteLater();
    m_client = nullptr;
}
