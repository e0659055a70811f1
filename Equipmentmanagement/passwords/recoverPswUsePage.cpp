#include "recoverPswUsePage.h"
#include "KvHostText.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModelEnv.h"
#include "KvFileDialog.h"
#include "KvMulticastExchange.h"
#include "KvPasswordUi.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_CipherStrength.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
using namespace kvpwdui;
constexpr int kUseFirstQuestion = 1760;
constexpr int kUseQuestionCount = 15;
constexpr int kModeAnswer = 1775;
constexpr int kModeCertificate = 1776;
constexpr int kModeSuper = 1777;
constexpr int kModeLabel = 1787;
constexpr int kUseQuestionLabel = 1783;
constexpr int kUseAnswerText = 864;
constexpr int kNewPwdText = 836;
constexpr int kConfirmPwdText = 837;
constexpr int kStrengthText = 866;
constexpr int kImportText = 758;
constexpr int kMismatch = 852;
constexpr int kNoAnswer = 1778;
constexpr int kNoSuperCode = 1779;
constexpr int kNoCertificate = 1780;
constexpr int kNoPassword = 1671;
constexpr int kSealFailed = 3290;
constexpr int kAnswerPage = 0;
constexpr int kCertificatePage = 1;
constexpr int kSuperPage = 2;
constexpr int kRepliesNeeded = 3;
constexpr quint16 kHttpsPort = 443;

QLabel *redTip(QWidget *parent)
{
    auto *tip = new QLabel(parent);
    tip->setObjectName(QStringLiteral("LabelRedTip"));
    tip->setWordWrap(true);
    return tip;
}
} // namespace

recoverPswUsePage::recoverPswUsePage(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setMinimumSize(800, 572);
    for (int i = 0; i < kUseQuestionCount; ++i)
        m_questions << LoadStringFromID(kUseFirstQuestion + i);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(LoadStringFromID(kModeLabel), this), 2);
    m_pModeCombo = new KvXPComboBox(this);
    top->addWidget(m_pModeCombo, 3);
    layout->addLayout(top);
    stackedWidget = new QStackedWidget(this);
    layout->addWidget(stackedWidget, 1);
    const QString invisible = ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"));
    for (int page = 0; page < 3; ++page) {
        auto *w = new QWidget(stackedWidget);
        auto *grid = new QGridLayout(w);
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(1, 3);
        int row = 0;
        if (page == kAnswerPage) {
            for (int q = 0; q < 3; ++q) {
                grid->addWidget(new QLabel(LoadStringFromID(kUseQuestionLabel + q), w), row, 0);
                m_pQuesCombo[q] = new KvXPComboBox(w);
                m_pQuesCombo[q]->setEnabled(false);
                grid->addWidget(m_pQuesCombo[q], row++, 1);
                grid->addWidget(new QLabel(LoadStringFromID(kUseAnswerText), w), row, 0);
                m_pAnswerEdit[q] = new kvBaseLineEdit(w);
                grid->addWidget(m_pAnswerEdit[q], row++, 1);
                m_pAnswerTip[q] = redTip(w);
                grid->addWidget(m_pAnswerTip[q], row++, 1);
            }
        } else if (page == kCertificatePage) {
            grid->addWidget(new QLabel(LoadStringFromID(kModeCertificate), w), row, 0);
            auto *certRow = new QHBoxLayout;
            m_pCertificateEdit = new kvLineEdit(w);
            m_pCertificateEdit->setEnabled(false);
            m_pImport = new QPushButton(LoadStringFromID(kImportText), w);
            m_pImport->setObjectName(QStringLiteral("tablebtn"));
            certRow->addWidget(m_pCertificateEdit, 1);
            certRow->addWidget(m_pImport);
            grid->addLayout(certRow, row++, 1);
        } else {
            grid->addWidget(new QLabel(LoadStringFromID(kModeSuper), w), row, 0);
            m_pSuperCodeEdit = new kvBaseLineEdit(w);
            grid->addWidget(m_pSuperCodeEdit, row++, 1);
            m_pTimeMacLabel = new QLabel(w);
            m_pTimeMacLabel->setObjectName(QStringLiteral("LabelGreenTip"));
            grid->addWidget(m_pTimeMacLabel, row++, 1);
        }
        grid->addWidget(new QLabel(LoadStringFromID(kNewPwdText), w), row, 0);
        m_pNewPwdEdit[page] = new kvLineEdit(w);
        grid->addWidget(m_pNewPwdEdit[page], row++, 1);
        m_pTip[page][0] = redTip(w);
        grid->addWidget(m_pTip[page][0], row++, 1);
        grid->addWidget(new QLabel(LoadStringFromID(kStrengthText), w), row, 0);
        m_pCipher[page] = new Widget_CipherStrength(w);
        grid->addWidget(m_pCipher[page], row++, 1);
        grid->addWidget(new QLabel(LoadStringFromID(kConfirmPwdText), w), row, 0);
        m_pComfirmPwdEdit[page] = new kvLineEdit(w);
        grid->addWidget(m_pComfirmPwdEdit[page], row++, 1);
        m_pTip[page][1] = redTip(w);
        grid->addWidget(m_pTip[page][1], row++, 1);
        grid->setRowStretch(row, 1);
        for (kvLineEdit *edit : {m_pNewPwdEdit[page], m_pComfirmPwdEdit[page]}) {
            edit->setEchoMode(QLineEdit::Password);
            QAction *eye = edit->addAction(QIcon(invisible), QLineEdit::TrailingPosition);
            connect(eye, &QAction::triggered, this, &recoverPswUsePage::ShowpassWord);
            m_eyes << eye;
        }
        connect(m_pNewPwdEdit[page], &kvLineEdit::pwdChanged, m_pCipher[page],
                &Widget_CipherStrength::onPasswordEditTextChange);
        stackedWidget->addWidget(w);
        (page == kAnswerPage ? m_pQuesPage : page == kCertificatePage ? m_pCertificatePage : m_pSuperCodePage) = w;
    }
    layout->addLayout(okCancelRow(this, &m_pOkButton, &m_pCancelButton, QSize(75, 25), true));
    m_http = new Httparam(this);
    connect(m_http, &Httparam::HttpResp, this, &recoverPswUsePage::dispatchHttpResp);
    connect(m_pOkButton, &QPushButton::clicked, this, &recoverPswUsePage::onBtnOkClicked);
    connect(m_pImport, &QPushButton::clicked, this, &recoverPswUsePage::onBtnImportClicked);
    connect(m_pCancelButton, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
    connect(m_pModeCombo, &QComboBox::currentTextChanged, this, &recoverPswUsePage::swtichPage);
}

recoverPswUsePage::~recoverPswUsePage() { m_http->clear_http(); }

void recoverPswUsePage::setUinfo(const useRecoverPwdInfo &info)
{
    m_info = info;
    adjustUI();
}

void recoverPswUsePage::setPwdLength(int maximum, int minimum)
{
    m_info.m_rules.maxLength = maximum;
    m_info.m_rules.minLength = minimum;
}

void recoverPswUsePage::adjustUI()
{
    const struct {
        const char *mode;
        int text;
        QWidget *page;
    } modes[] = {{"Answer", kModeAnswer, m_pQuesPage},
                 {"Certificate", kModeCertificate, m_pCertificatePage},
                 {"SuperPwd", kModeSuper, m_pSuperCodePage}};
    for (const auto &m : modes) {
        // One edition never offers the super code, whatever the device says.
        const bool refused = m.page == m_pSuperCodePage && kvedition::noSuperCode();
        if (!refused && m_info.m_modes.contains(QLatin1String(m.mode)))
            m_pModeCombo->addItem(LoadStringFromID(m.text));
        else
            stackedWidget->removeWidget(m.page);
    }
    // Fewer than three ids, or one outside 1..15, leaves that question empty.
    for (int q = 0; q < 3 && q < m_info.m_questionIds.size(); ++q) {
        const int id = m_info.m_questionIds.at(q);
        if (id >= 1 && id <= kUseQuestionCount)
            m_pQuesCombo[q]->addItem(m_questions.at(id - 1));
    }
    if (!m_info.m_systemTime.isEmpty() && !m_info.m_mac.isEmpty())
        m_pTimeMacLabel->setText(m_info.m_systemTime + QStringLiteral(" MAC Address: ") + m_info.m_mac);
    for (kvBaseLineEdit *edit : m_pAnswerEdit)
        edit->setMaxLength(m_info.m_answerMax);
    for (int page = 0; page < 3; ++page) {
        m_pNewPwdEdit[page]->setMaxLength(m_info.m_rules.maxLength);
        m_pComfirmPwdEdit[page]->setMaxLength(m_info.m_rules.maxLength);
    }
}

void recoverPswUsePage::swtichPage(const QString &text)
{
    if (text == LoadStringFromID(kModeAnswer))
        stackedWidget->setCurrentWidget(m_pQuesPage);
    else if (text == LoadStringFromID(kModeCertificate))
        stackedWidget->setCurrentWidget(m_pCertificatePage);
    else if (text == LoadStringFromID(kModeSuper))
        stackedWidget->setCurrentWidget(m_pSuperCodePage);
}

void recoverPswUsePage::ShowpassWord()
{
    auto *eye = qobject_cast<QAction *>(sender());
    auto *edit = eye ? qobject_cast<QLineEdit *>(eye->parent()) : nullptr;
    if (edit)
        toggleEcho(edit, eye);
}

void recoverPswUsePage::onBtnImportClicked()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFile;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.m_strFilter = QStringLiteral("*.txt");
    dialog.showDialog();
    const QString chosen = dialog.m_strFile;
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    Model_ServiceLocator::s_bcurPath = info.absolutePath();
    m_pCertificateEdit->setText(info.fileName());
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QString line = QString::fromUtf8(file.readLine());
    const int nul = line.indexOf(QChar(0));
    if (nul >= 0)
        line.truncate(nul);
    m_certificate = line;
    m_bCertificate = true;
}

bool recoverPswUsePage::getDevInfo(QString *protocol, QString *address, QString *port) const
{
    if (m_pFoundDevice) {
        *protocol = m_pFoundDevice->webPort == kHttpsPort ? QStringLiteral("https") : QStringLiteral("http");
        *address = m_pFoundDevice->ip;
        *port = QString::number(m_pFoundDevice->webPort);
        return !address->isEmpty() && m_pFoundDevice->webPort != 0;
    }
    if (!m_pDevice)
        return false;
    const int proto = m_pDevice->httpProtocol();
    if (proto != 0 && proto != 1)
        return false;
    *protocol = proto == 1 ? QStringLiteral("https") : QStringLiteral("http");
    *address = m_pDevice->loginInfoIp();
    *port = QString::number(m_pDevice->loginInfoPort());
    return !address->isEmpty();
}

void recoverPswUsePage::post(const QString &path, const QJsonObject &body, int kind)
{
    QString protocol;
    QString address;
    QString port;
    if (!getDevInfo(&protocol, &address, &port))
        return;
    m_http->post_http(QStringLiteral("%1://%2:%3%4").arg(protocol, kvtext::url_host(address), port, path), body, requestContext(), kind);
}

void recoverPswUsePage::onBtnOkClicked()
{
    if (!m_info.m_bNeedKeys) {
        generateJsonObj();
        return;
    }
    m_replies = 0;
    const QJsonObject version{{QStringLiteral("version"), QStringLiteral("1.0")}};
    for (const auto &kind : {qMakePair(kBaseXKind, QStringLiteral("base_x_public")),
                             qMakePair(kSaltKind, QStringLiteral("base_salt"))}) {
        QJsonObject body = version;
        body.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("type"), QJsonArray{kind.second}}});
        post(QStringLiteral("/API/Login/TransKey/Get"), body, kind.first);
    }
    post(QStringLiteral("/API/AccountRules/Get"), version, kRulesKind);
}

void recoverPswUsePage::dispatchHttpResp(QString target, int failed, HttparamContext *context, int kind,
                                         QJsonObject answer)
{
    if (context != &m_context && context != &m_foundContext)
        return;
    if (failed != 0) {
        qDebug() << "dispatchHttpResp" << target << "  failed";
        return;
    }
    const QJsonObject data = answer.value(QStringLiteral("data")).toObject();
    const QJsonObject first = data.value(QStringLiteral("Key_lists")).toArray().first().toObject();
    if (kind == kRulesKind) {
        m_info.setPswObj(data.value(QStringLiteral("password")).toObject());
    } else if (kind == kSaltKind) {
        if (!first.isEmpty())
            m_info.setSalt(first.value(QStringLiteral("key")).toString().toStdString(),
                           first.value(QStringLiteral("seq")).toInt(), first.value(QStringLiteral("iter")).toInt(), true);
    } else if (kind == kBaseXKind) {
        m_info.setBasex(first.value(QStringLiteral("key")).toString().toStdString(),
                        first.value(QStringLiteral("seq")).toInt());
    } else {
        return;
    }
    if (++m_replies == kRepliesNeeded)
        generateJsonObj();
}

void recoverPswUsePage::generateJsonObj()
{
    m_jsonObj = QJsonObject();
    if (stackedWidget->currentWidget() == m_pQuesPage)
        recoverByAnswer();
    else if (stackedWidget->currentWidget() == m_pCertificatePage)
        recoverByCertificate();
    else
        recoverBySuperCode();
}

HttparamContext *recoverPswUsePage::requestContext() { return m_pFoundDevice ? &m_foundContext : &m_context; }

bool recoverPswUsePage::encrypted() const
{
    return (m_pFoundDevice && m_pFoundDevice->passwordEnc) || (m_pDevice && m_pDevice->m_passwordEnc);
}

void recoverPswUsePage::showTips(int page, const QString &text)
{
    m_pTip[page][0]->setText(text);
    m_pTip[page][1]->setText(text);
}

bool recoverPswUsePage::checkNewPassword(int page)
{
    const QString password = m_pNewPwdEdit[page]->text();
    if (password != m_pComfirmPwdEdit[page]->text()) {
        showTips(page, LoadStringFromID(kMismatch));
        return false;
    }
    m_info.m_password = password;
    QString message;
    if (!m_info.isPasswordOk(message)) {
        showTips(page, message);
        return false;
    }
    return true;
}

bool recoverPswUsePage::addPassword(int page, QJsonObject &data)
{
    const QString password = m_pNewPwdEdit[page]->text();
    if (!encrypted()) {
        data.insert(QStringLiteral("password"), password);
        return true;
    }
    const std::string cipher = m_info.enc_baseX(password.toUtf8().toStdString());
    // An empty ciphertext would stand for the new password itself: the device
    // could take a password nobody typed while the opener keeps the typed one.
    if (cipher.empty()) {
        showTips(page, LoadStringFromID(kSealFailed));
        return false;
    }
    data.insert(QStringLiteral("base_enc_password"),
                QJsonObject{{QStringLiteral("seq"), m_info.getBasex().second},
                            {QStringLiteral("peer_key"), QString::fromStdString(m_info.getMyPbk())},
                            {QStringLiteral("cipher"), QString::fromStdString(cipher)}});
    return true;
}

void recoverPswUsePage::finish(QJsonObject data)
{
    m_jsonObj = QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
    emit doneRequest(ResultAccepted, nullptr);
}

void recoverPswUsePage::recoverByAnswer()
{
    if (!checkNewPassword(kAnswerPage))
        return;
    for (int q = 0; q < 3; ++q)
        if (m_pAnswerEdit[q]->text().isEmpty()) {
            m_pAnswerTip[q]->setText(LoadStringFromID(kNoAnswer));
            return;
        }
    for (int i = 0; i < 2; ++i)
        if ((i == 0 ? m_pNewPwdEdit : m_pComfirmPwdEdit)[kAnswerPage]->text().isEmpty()) {
            m_pTip[kAnswerPage][i]->setText(LoadStringFromID(kNoPassword));
            return;
        }
    QJsonObject data{{QStringLiteral("mode"), QStringLiteral("Answer")}};
    if (encrypted()) {
        QJsonArray digests;
        for (kvBaseLineEdit *edit : m_pAnswerEdit) {
            const std::string digest = m_info.enc_salt(edit->text().toUtf8().toStdString(), true);
            // A digest that could not be made is never sent in its place.
            if (digest.empty()) {
                showTips(kAnswerPage, LoadStringFromID(kSealFailed));
                return;
            }
            digests << QString::fromStdString(digest);
        }
        data.insert(QStringLiteral("enc_answers"),
                    QJsonObject{{QStringLiteral("seq"), m_info.getSalt().second}, {QStringLiteral("cipher"), digests}});
    } else {
        data.insert(QStringLiteral("answers"),
                    QJsonArray{m_pAnswerEdit[0]->text(), m_pAnswerEdit[1]->text(), m_pAnswerEdit[2]->text()});
    }
    if (!addPassword(kAnswerPage, data))
        return;
    m_strNewPwd = m_pNewPwdEdit[kAnswerPage]->text();
    finish(data);
}

void recoverPswUsePage::recoverByCertificate()
{
    if (!m_bCertificate) {
        showTips(kCertificatePage, LoadStringFromID(kNoCertificate));
        return;
    }
    if (!checkNewPassword(kCertificatePage))
        return;
    QJsonObject data{{QStringLiteral("certificate"), m_certificate}, {QStringLiteral("mode"), QStringLiteral("Certificate")}};
    if (!addPassword(kCertificatePage, data))
        return;
    m_strNewPwd = m_pNewPwdEdit[kCertificatePage]->text();
    finish(data);
}

void recoverPswUsePage::recoverBySuperCode()
{
    if (!checkNewPassword(kSuperPage))
        return;
    if (m_pSuperCodeEdit->text().isEmpty()) {
        showTips(kSuperPage, LoadStringFromID(kNoSuperCode));
        return;
    }
    QJsonObject data{{QStringLiteral("super_pwd"), m_pSuperCodeEdit->text()}, {QStringLiteral("mode"), QStringLiteral("SuperPwd")}};
    if (!addPassword(kSuperPage, data))
        return;
    m_strNewPwd = m_pNewPwdEdit[kSuperPage]->text();
    finish(data);
}
