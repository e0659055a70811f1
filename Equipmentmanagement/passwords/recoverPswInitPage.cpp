#include "recoverPswInitPage.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvFileDialog.h"
#include "KvPasswordUi.h"
#include "KvWriteFolder.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "X25519EncDec.h"
#include "kvBaseLineEdit.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>

namespace {
using namespace kvpwdui;
constexpr int kFirstQuestion = 1760;
constexpr int kQuestionCount = 15;
constexpr int kQuestionChkText = 1782;
constexpr int kQuestionLabel1 = 1783;
constexpr int kAnswerText = 864;
constexpr int kCertificateText = 1776;
constexpr int kExportText = 1156;
constexpr int kSuperCodeText = 1786;
constexpr int kNoCertificateText = 1781;
constexpr int kCertificateNotSavedText = 470;
constexpr int kEmptyAnswerText = 1778;
constexpr int kAnswerLengthText = 1737;
constexpr int kAnswersNotSealedText = 3635;
constexpr int kRequestTimeoutSec = 20;
constexpr int kPopupMs = 3000;
constexpr int kFieldHeight = 35;
constexpr int kSavedFileKind = 3;

} // namespace

// ---- recoverPwdInfo --------------------------------------------------------

recoverPwdInfo::recoverPwdInfo()
    : m_ctx(createX25519())
    , m_myPbk(getPublicKey(m_ctx, true))
{
}

recoverPwdInfo::recoverPwdInfo(const recoverPwdInfo &other)
    : recoverPwdInfo()
{
    *this = other;
}

recoverPwdInfo &recoverPwdInfo::operator=(const recoverPwdInfo &other)
{
    if (this == &other)
        return *this;
    std::copy(std::begin(other.m_ids), std::end(other.m_ids), std::begin(m_ids));
    m_answerMin = other.m_answerMin;
    m_answerMax = other.m_answerMax;
    m_devPbk = other.m_devPbk;
    m_seq = other.m_seq;
    m_questions = other.m_questions;
    m_certificate = other.m_certificate;
    m_superCode = other.m_superCode;
    return *this;
}

recoverPwdInfo::~recoverPwdInfo() { destroyX25519(m_ctx); }

void recoverPwdInfo::anlysisAuthRange(const QJsonObject &data)
{
    m_questions = m_questions || data.contains(QStringLiteral("answer_flag"));
    m_certificate = m_certificate || data.contains(QStringLiteral("certificate_flag"));
    m_superCode = m_superCode || data.contains(QStringLiteral("super_pwd_flag"));
    const QJsonObject answers = data.contains(QStringLiteral("enc_answers"))
                                    ? data.value(QStringLiteral("enc_answers")).toObject()
                                    : data.value(QStringLiteral("answers")).toObject();
    const QJsonObject first = answers.value(QStringLiteral("items")).toArray().first().toObject();
    if (first.contains(QStringLiteral("min_len")) && first.contains(QStringLiteral("max_len"))) {
        m_answerMax = first.value(QStringLiteral("max_len")).toInt();
        m_answerMin = first.value(QStringLiteral("min_len")).toInt();
    }
    const QJsonArray ids = data.value(QStringLiteral("questions"))
                               .toObject()
                               .value(QStringLiteral("items"))
                               .toArray()
                               .first()
                               .toObject()
                               .value(QStringLiteral("items"))
                               .toArray();
    for (int i = 0; i < ids.size() && i < kMaxIds; ++i)
        m_ids[i] = ids.at(i).toInt();
}

std::string recoverPwdInfo::enc(std::string plain) const
{
    std::string out;
    if (plain.empty() || m_devPbk.empty() || !encrypt(m_ctx, m_devPbk, plain, out, true))
        return std::string();
    return out;
}

void recoverPwdInfo::setDevPbkAndSeq(std::string key, int seq)
{
    m_devPbk = std::move(key);
    m_seq = seq;
}

void recoverPwdInfo::reset()
{
    m_questions = false;
    m_certificate = false;
    m_superCode = false;
}

// ---- recoverPswInitPage ----------------------------------------------------

recoverPswInitPage::recoverPswInitPage(DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent)
    , m_device(device)
{
    setObjectName(QStringLiteral("recoverPswInitPage"));
    resize(kWidth, kHeight);
    for (int i = 0; i < kQuestionCount; ++i)
        m_questions << LoadStringFromID(kFirstQuestion + i);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 9, 15, 9);
    widget = new QWidget(this);
    auto *questionBox = new QVBoxLayout(widget);
    questionBox->setContentsMargins(0, 0, 0, 0);
    m_pQuestionChk = new QCheckBox(LoadStringFromID(kQuestionChkText), widget);
    questionBox->addWidget(m_pQuestionChk);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    // Each question takes the full width under its label: the texts are long.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(LoadStringFromID(kQuestionLabel1 + i), widget), 3 * i, 0, 1, 2);
        m_pQuestionCombo[i] = new KvXPComboBox(widget);
        m_pQuestionCombo[i]->setMinimumHeight(kFieldHeight);
        m_pQuestionCombo[i]->setEnabled(false);
        grid->addWidget(m_pQuestionCombo[i], 3 * i + 1, 0, 1, 2);
        grid->addWidget(new QLabel(LoadStringFromID(kAnswerText), widget), 3 * i + 2, 0);
        m_pAnswerEdit[i] = new kvBaseLineEdit(widget);
        m_pAnswerEdit[i]->setMinimumHeight(kFieldHeight);
        m_pAnswerEdit[i]->setEnabled(false);
        grid->addWidget(m_pAnswerEdit[i], 3 * i + 2, 1);
    }
    questionBox->addLayout(grid);
    layout->addWidget(widget);
    auto *certRow = new QHBoxLayout;
    m_pAuthChkBox = new QCheckBox(LoadStringFromID(kCertificateText), this);
    m_pExportButton = new QPushButton(LoadStringFromID(kExportText), this);
    m_pExportButton->setObjectName(QStringLiteral("tablebtn"));
    m_pExportButton->setMinimumSize(75, 25);
    m_pExportButton->setEnabled(false);
    certRow->addWidget(m_pAuthChkBox);
    certRow->addStretch(1);
    certRow->addWidget(m_pExportButton);
    layout->addLayout(certRow);
    m_pSuperCodeChk = new QCheckBox(LoadStringFromID(kSuperCodeText), this);
    layout->addWidget(m_pSuperCodeChk);
    layout->addStretch(1);
    layout->addLayout(okCancelRow(this, &m_pOkButton, &m_pCancelButton, QSize(75, 25)));

    connect(m_pOkButton, &QPushButton::clicked, this, &recoverPswInitPage::onOkBtnClicked);
    connect(m_pCancelButton, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
    connect(m_pQuestionChk, &QCheckBox::clicked, this, [this](bool on) {
        for (int i = 0; i < 3; ++i) {
            m_pQuestionCombo[i]->setEnabled(on);
            m_pAnswerEdit[i]->setEnabled(on);
        }
    });
    connect(m_pAuthChkBox, &QCheckBox::clicked, m_pExportButton, &QPushButton::setEnabled);
    connect(m_pExportButton, &QPushButton::clicked, this, &recoverPswInitPage::getCertificate);
    for (KvXPComboBox *box : m_pQuestionCombo)
        connect(box, &QComboBox::currentTextChanged, this, &recoverPswInitPage::recvComboxIndexChange);
}

void recoverPswInitPage::setRinfo(const QJsonObject &data)
{
    m_info.anlysisAuthRange(data);
    adjustPage();
}

void recoverPswInitPage::adjustPage()
{
    widget->setVisible(m_info.m_questions);
    m_pAuthChkBox->setVisible(m_info.m_certificate);
    m_pExportButton->setVisible(m_info.m_certificate);
    m_pSuperCodeChk->setVisible(m_info.m_superCode);
    QSignalBlocker b0(m_pQuestionCombo[0]);
    QSignalBlocker b1(m_pQuestionCombo[1]);
    QSignalBlocker b2(m_pQuestionCombo[2]);
    for (KvXPComboBox *box : m_pQuestionCombo)
        box->clear();
    // A device that lists its ids out of order loses the questions from there on.
    for (int id = 1; id <= kQuestionCount && m_info.m_ids[id - 1] == id; ++id) {
        const QString text = m_questions.at(id - 1);
        for (int box = 0; box < 3; ++box)
            if (id > 3 || id == box + 1)
                m_pQuestionCombo[box]->addItem(text);
    }
    for (KvXPComboBox *box : m_pQuestionCombo)
        box->setCurrentIndex(0);
}

void recoverPswInitPage::recvComboxIndexChange(QString)
{
    const int changed = int(std::find(std::begin(m_pQuestionCombo), std::end(m_pQuestionCombo), sender())
                            - std::begin(m_pQuestionCombo));
    for (int box = 0; box < 3; ++box)
        if (box != changed)
            rebuildBox(box);
}

void recoverPswInitPage::rebuildBox(int box)
{
    KvXPComboBox *combo = m_pQuestionCombo[box];
    const QSignalBlocker blocker(combo);
    const QString keep = combo->currentText();
    combo->clear();
    const QString otherA = m_pQuestionCombo[(box + 1) % 3]->currentText();
    const QString otherB = m_pQuestionCombo[(box + 2) % 3]->currentText();
    for (const QString &text : m_questions)
        if (combo->findText(text, Qt::MatchFixedString) < 0 && text != otherA && text != otherB)
            combo->addItem(text);
    const int at = combo->findText(keep, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(at >= 0 ? at : 0);
}

void recoverPswInitPage::message(int text, QString arg1, QString arg2)
{
    QString line = LoadStringFromID(text);
    if (!arg1.isNull())
        line = line.arg(arg1, arg2);
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(line, false, 0, false, kPopupMs);
}

void recoverPswInitPage::onOkBtnClicked()
{
    if (!m_pAuthChkBox->isChecked() && !m_pQuestionChk->isChecked() && !m_pSuperCodeChk->isChecked()) {
        emit doneRequest(ResultCancelled, nullptr);
        return;
    }
    if (m_pAuthChkBox->isChecked() && !m_bSaved) {
        message(kNoCertificateText);
        return;
    }
    if (m_pQuestionChk->isChecked()) {
        for (kvBaseLineEdit *edit : m_pAnswerEdit)
            if (edit->text().isEmpty()) {
                message(kEmptyAnswerText);
                return;
            }
        for (kvBaseLineEdit *edit : m_pAnswerEdit) {
            const int n = edit->text().size();
            if (n < m_info.m_answerMin || n > m_info.m_answerMax) {
                message(kAnswerLengthText, QString::number(m_info.m_answerMin), QString::number(m_info.m_answerMax));
                return;
            }
        }
    }
    m_pAuthChkBox->setEnabled(false);
    m_pQuestionChk->setEnabled(false);
    m_pSuperCodeChk->setEnabled(false);
    SendRequestToDev(kTransKeyType);
}

void recoverPswInitPage::SendRequestToDev(int messageType)
{
    if (!m_device || !m_device->m_httpObj)
        return;
    const QJsonObject version{{QStringLiteral("version"), QStringLiteral("1.0")}};
    if (messageType == kRangeType) {
        connect(m_device, &DeviceIteminfo::getRecoverPwdRangeRes, this, &recoverPswInitPage::recvdevinfo,
                Qt::UniqueConnection);
        m_device->m_httpObj->postAPI(QStringLiteral("/API/RecoverPassword/Range"), QJsonObject(), kRangeType,
                                     kRequestTimeoutSec);
    } else if (messageType == kTransKeyType) {
        connect(m_device, &DeviceIteminfo::sendGetPublicKeyRes, this, &recoverPswInitPage::recvdevinfo,
                Qt::UniqueConnection);
        QJsonObject body = version;
        body.insert(QStringLiteral("data"),
                    QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("base_x_public")}}});
        m_device->m_httpObj->postAPI(QStringLiteral("/API/Login/TransKey/Get"), body, kTransKeyType,
                                     kRequestTimeoutSec);
    } else if (messageType == kCertificateType) {
        connect(m_device, &DeviceIteminfo::sendGetCertificate, this, &recoverPswInitPage::recvCertificate,
                Qt::UniqueConnection);
        QJsonObject body = version;
        body.insert(QStringLiteral("data"), QJsonObject());
        m_device->m_httpObj->postAPI(QStringLiteral("/API/RecoverPassword/Certificate/Export"), body,
                                     kCertificateType, kRequestTimeoutSec);
    }
}

void recoverPswInitPage::recvdevinfo(int type, QJsonObject obj, int res)
{
    if (res != 0) {
        emit doneRequest(ResultCancelled, nullptr);
        return;
    }
    if (type == kRangeType) {
        emit SwitchRecoverPage();
        m_info.anlysisAuthRange(obj.value(QStringLiteral("data")).toObject());
        adjustPage();
    } else if (type == kTransKeyType) {
        const QJsonObject first = obj.value(QStringLiteral("data"))
                                      .toObject()
                                      .value(QStringLiteral("Key_lists"))
                                      .toArray()
                                      .first()
                                      .toObject();
        m_info.setDevPbkAndSeq(first.value(QStringLiteral("key")).toString().toStdString(),
                               first.value(QStringLiteral("seq")).toInt());
        buildResult();
    }
}

void recoverPswInitPage::buildResult()
{
    QJsonObject result{{QStringLiteral("answer_flag"), m_pQuestionChk->isChecked()},
                       {QStringLiteral("email_flag"), false},
                       {QStringLiteral("certificate_flag"), m_pAuthChkBox->isChecked()},
                       {QStringLiteral("super_pwd_flag"), m_pSuperCodeChk->isChecked()}};
    if (m_pQuestionChk->isChecked()) {
        QList<QPair<int, QString>> pairs;
        for (int i = 0; i < 3; ++i)
            pairs << qMakePair(int(m_questions.indexOf(m_pQuestionCombo[i]->currentText())) + 1,
                               m_pAnswerEdit[i]->text());
        std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QJsonArray ids;
        QJsonArray ciphers;
        QJsonArray plain;
        bool sealFailed = false;
        for (const auto &pair : pairs) {
            ids << pair.first;
            plain << pair.second;
            const std::string cipher = m_info.enc(pair.second.toUtf8().toStdString());
            sealFailed = sealFailed || cipher.empty();
            ciphers << QString::fromStdString(cipher);
        }
        result.insert(QStringLiteral("questions"), ids);
        if (m_device && m_device->m_passwordEnc) {
            // Answers that cannot be sealed (no usable device key) are not
            // handed over: empty ciphers would replace the operator's answers,
            // and closing would let the host switch recovery off. The page
            // stays open so that OK asks for a key again, or Cancel ends it.
            if (sealFailed) {
                message(kAnswersNotSealedText);
                m_pAuthChkBox->setEnabled(true);
                m_pQuestionChk->setEnabled(true);
                m_pSuperCodeChk->setEnabled(true);
                return;
            }
            result.insert(QStringLiteral("enc_answers"),
                          QJsonObject{{QStringLiteral("seq"), m_info.m_seq},
                                      {QStringLiteral("peer_key"), QString::fromStdString(m_info.myPbk())},
                                      {QStringLiteral("cipher"), ciphers}});
        } else {
            result.insert(QStringLiteral("answers"), plain);
        }
    }
    m_jsonResult = result;
    emit doneRequest(ResultAccepted, nullptr);
}

QString recoverPswInitPage::certificatePath(const QString &chosen)
{
    const QFileInfo info(chosen);
    QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return info.dir().filePath(name + QStringLiteral(".txt"));
}

void recoverPswInitPage::getCertificate() { SendRequestToDev(kCertificateType); }

void recoverPswInitPage::recvCertificate(int, QJsonObject obj, int res)
{
    if (res != 0)
        return;
    // The client's own file dialog (its delegate, above the video views),
    // starting in the working folder rather than a remembered one.
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::AnyFile;
    dialog.m_acceptMode = QFileDialog::AcceptSave;
    dialog.m_strDir = QString();
    dialog.m_strFilter = QStringLiteral(".txt");
    dialog.showDialog();
    const QString chosen = dialog.m_strFile;
    if (chosen.isEmpty())
        return;
    const QString path = certificatePath(chosen);
    const QByteArray text =
        obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("certificate")).toString().toUtf8();
    // Saved only once the whole certificate is on the disk: a cut one could
    // not recover the password. A certificate the disk cannot take is told
    // and leaves a certificate saved under the name before as it was.
    const kvwritefolder::WholeFile written = kvwritefolder::writeWhole(path, text, kvwritefolder::Existing::Replace);
    if (written != kvwritefolder::WholeFile::Saved) {
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(kvwritefolder::notWrittenText(written, path, kCertificateNotSavedText), false, 0, false,
                        kPopupMs);
        return;
    }
    m_bSaved = true;
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(path, true, kSavedFileKind, false, kPopupMs);
}
