#include "Widget_VoicePrompts_set.h"

#include "CXmlLanguage.h"
#include "KvLicensePlateInfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvDialogsSupport.h"
#include "KvFileDialog.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "TimeList.h"
#include "Widget_VoicePrompts.h"
#include "Widget_VoicePrompts_upload.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kReadChunk = 1024;
// Title of the file chooser of a voice prompt's audio file.
constexpr int kTextChooseVoiceFile = 608;
// Frame, margins and arrow of a drop-down box beside its text.
constexpr int kComboChrome = 40;

struct ModeText {
    const char *value;
    const char *text;
};
const ModeText kModes[] = {{"File", "Import Files"},
                           {"LocalText", "Local Conversion"},
                           {"NetworkText", "Internet Server Conversion"}};

QString successText() { return QStringLiteral("Success to upload audio"); }
QString failureText() { return QStringLiteral("Failed to upload audio"); }

} // namespace

Widget_VoicePrompts_set::Widget_VoicePrompts_set(TimeList *row, QJsonObject range, QString language, QString plate,
                                                 int controlType, QWidget *parent)
    : Widget_DialogBase(parent), m_row(row), m_range(std::move(range)), m_language(std::move(language)),
      m_plate(std::move(plate)), m_controlType(controlType)
{
    buildForm();
    const bool audio = row && row->hasAudio();
    m_btnRemove->setEnabled(audio);
    m_btnSound->setEnabled(audio);
    QMetaObject::connectSlotsByName(this);
    setUp();
    connect(m_textEdit, &QTextEdit::textChanged, this,
            [this] { m_btnImport->setEnabled(!m_textEdit->toPlainText().isEmpty()); });
    if (row) {
        connect(row, &TimeList::SendHttpInfoToSubWidget, this, &Widget_VoicePrompts_set::Parserespond);
        connect(row, &TimeList::ChangeVoiceStatus, this, &Widget_VoicePrompts_set::setVoiceStatus);
    }
}

Widget_VoicePrompts_set::~Widget_VoicePrompts_set() { kvdialogs::registerTopWidget(this, false); }

void Widget_VoicePrompts_set::buildForm()
{
    setWindowTitle(QStringLiteral("Form"));
    m_labModel = new QLabel(tr("Model"), this);
    m_labModel->setObjectName(QStringLiteral("labModel"));
    m_labModel->setFixedWidth(75);
    m_comboBoxModel = new KvXPComboBox(this);
    m_comboBoxModel->setObjectName(QStringLiteral("comboBoxModel"));
    m_comboBoxModel->setFixedSize(190, 35);
    m_btnRemove = new QToolButton(this);
    m_btnRemove->setObjectName(QStringLiteral("btnRemove"));
    m_btnRemove->setFixedSize(28, 28);
    m_btnSound = new QToolButton(this);
    m_btnSound->setObjectName(QStringLiteral("btnSound"));
    m_btnSound->setMaximumSize(24, 24);
    m_labLaguage = new QLabel(tr("Language"), this);
    m_labLaguage->setObjectName(QStringLiteral("labLaguage"));
    m_labLaguage->setFixedWidth(75);
    m_comboBoxLanguage = new KvXPComboBox(this);
    m_comboBoxLanguage->setObjectName(QStringLiteral("comboBoxLanguage"));
    m_comboBoxLanguage->setFixedSize(190, 35);
    m_labPlainText = new QLabel(tr("Plain Text"), this);
    m_labPlainText->setObjectName(QStringLiteral("labPlainText"));
    m_labPlainText->setFixedHeight(20);
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setFixedHeight(50);
    m_textEdit->setAcceptRichText(false);
    m_btnImport = new QPushButton(this);
    m_btnImport->setObjectName(QStringLiteral("btnImport"));
    m_btnImport->setFixedWidth(70);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(m_labModel);
    modeRow->addWidget(m_comboBoxModel);
    modeRow->addWidget(m_btnRemove);
    modeRow->addWidget(m_btnSound);
    modeRow->addStretch();
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(m_labLaguage);
    languageRow->addWidget(m_comboBoxLanguage);
    languageRow->addStretch();
    auto *importRow = new QHBoxLayout;
    importRow->addStretch();
    importRow->addWidget(m_btnImport);
    column->addLayout(modeRow);
    column->addLayout(languageRow);
    column->addWidget(m_labPlainText);
    column->addWidget(m_textEdit);
    column->addLayout(importRow);
    grid->addLayout(column, 0, 0);
}

void Widget_VoicePrompts_set::setUp()
{
    kvdialogs::registerTopWidget(this, true);
    const QJsonObject data = m_range.value("data").toObject();
    const QJsonObject language = data.value("language").toObject();
    const QJsonArray hidden = language.value("hide_items").toArray();
    for (const QJsonValue &v : language.value("items").toArray()) {
        if (!hidden.contains(v))
            m_comboBoxLanguage->insertItem(m_comboBoxLanguage->count(), v.toString());
    }
    const int current = m_comboBoxLanguage->findText(m_language);
    if (current >= 0)
        m_comboBoxLanguage->setCurrentIndex(current);

    const QJsonValue modes = data.value("convert_mode");
    if (!modes.isUndefined() && !modes.isNull()) {
        for (const QJsonValue &v : modes.toObject().value("items").toArray()) {
            for (const ModeText &m : kModes) {
                if (v.toString() == QLatin1String(m.value))
                    m_comboBoxModel->insertItem(m_comboBoxModel->count(), QString::fromLatin1(m.text),
                                                QString::fromLatin1(m.value));
            }
        }
    }

    for (QToolButton *b : {m_btnRemove, m_btnSound}) {
        const bool remove = b == m_btnRemove;
        const int edge = remove ? 28 : 24;
        b->setIcon(QIcon(ResFun::GetPngResUrlByName(remove ? QStringLiteral("faceID/delete_red")
                                                           : QStringLiteral("preview/soundOn"),
                                                    true, QStringLiteral("svg"))));
        b->setIconSize(QSize(edge, edge));
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral("background: #00000000"));
    }
    m_btnImport->setText(LoadStringFromID(758));
    m_btnImport->setToolTip(LoadStringFromID(539));
    m_btnImport->setObjectName(QStringLiteral("tablebtn"));
    // Captions and mode names stay whole in every font: the boxes and
    // labels grow beyond their usual width where a text needs it. Cut, the
    // operator could not read which mode or language a list holds
    // ("Internet Server Conversion" does not fit 190 pixels).
    int caption = m_labModel->width();
    for (QLabel *l : {m_labModel, m_labLaguage})
        caption = qMax(caption, l->fontMetrics().horizontalAdvance(l->text()) + 6);
    m_labModel->setFixedWidth(caption);
    m_labLaguage->setFixedWidth(caption);
    int widest = 0;
    for (int i = 0; i < m_comboBoxModel->count(); ++i)
        widest = qMax(widest, m_comboBoxModel->fontMetrics().horizontalAdvance(m_comboBoxModel->itemText(i)));
    m_comboBoxModel->setFixedWidth(qMax(m_comboBoxModel->width(), widest + kComboChrome));
    m_comboBoxLanguage->setFixedWidth(m_comboBoxModel->width());
    applyModeRule();

    const int packet = data.value("package_size").toObject().value("max").toInt();
    m_packetSize = packet > 0 ? packet : kDefaultPacketSize;
    m_textLimit = data.value("text").toObject().value("max_len").toInt();
    m_fileNameLimit = data.value("file_name").toObject().value("max_len").toInt();
}

void Widget_VoicePrompts_set::applyModeRule()
{
    const QString mode = m_comboBoxModel->currentData().toString();
    const bool text = mode == QLatin1String("LocalText") || mode == QLatin1String("NetworkText");
    for (QWidget *w : {static_cast<QWidget *>(m_labLaguage), static_cast<QWidget *>(m_comboBoxLanguage),
                       static_cast<QWidget *>(m_labPlainText), static_cast<QWidget *>(m_textEdit)})
        w->setVisible(text);
    m_comboBoxLanguage->setEnabled(mode == QLatin1String("NetworkText"));
    m_btnImport->setEnabled(mode == QLatin1String("File"));
}

void Widget_VoicePrompts_set::on_comboBoxModel_currentTextChanged(const QString &) { applyModeRule(); }

void Widget_VoicePrompts_set::on_btnImport_clicked()
{
    const QString mode = m_comboBoxModel->currentData().toString();
    if (mode == QLatin1String("File")) {
        importFile();
    } else if (mode == QLatin1String("LocalText")) {
        m_mode = kLocalTextMode;
        emit SendVoicePromptsSig();
    } else if (mode == QLatin1String("NetworkText")) {
        m_mode = kNetworkTextMode;
        emit SendVoicePromptsSig();
    }
}

void Widget_VoicePrompts_set::on_btnRemove_clicked()
{
    if (m_row)
        emit m_row->btnSoundRequest(kRemoveType);
}

void Widget_VoicePrompts_set::on_btnSound_clicked()
{
    if (m_row)
        emit m_row->btnSoundRequest(kPlayType);
}

void Widget_VoicePrompts_set::setVoiceStatus(bool bStatus)
{
    m_btnRemove->setEnabled(bStatus);
    m_btnSound->setEnabled(bStatus);
}

void Widget_VoicePrompts_set::setFileText(const QByteArray &base64, const QString &name)
{
    m_mode = kFileMode;
    m_fileText = base64;
    m_fileTextLength = base64.size();
    m_packetCount = m_fileTextLength / m_packetSize + (m_fileTextLength % m_packetSize ? 1 : 0);
    m_fileName = name;
    m_packetIndex = 0;
}

bool Widget_VoicePrompts_set::loadFile(const QString &path)
{
    m_filePath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // Type and size are checked before a byte is read: a refused file is
    // never held in memory.
    if (!Widget_VoicePrompts_upload::refusal(path, size).isEmpty()) {
        setFileText(QByteArray(), name);
        return false;
    }
    QByteArray bytes;
    bytes.reserve(int(size));
    char chunk[kReadChunk];
    while (bytes.size() < size) {
        const qint64 n = file.read(chunk, qMin<qint64>(kReadChunk, size - bytes.size()));
        if (n <= 0)
            break;
        bytes.append(chunk, int(n));
    }
    file.close();
    setFileText(bytes.toBase64(), name);
    return true;
}

void Widget_VoicePrompts_set::importFile()
{
    KvFileDialog chooser;
    chooser.m_strTitle = LoadStringFromID(kTextChooseVoiceFile);
    chooser.m_fileMode = QFileDialog::ExistingFile;
    chooser.m_strFilter = tr("Custom File(*.mp3 *.wav *.wma)");
    chooser.m_strDir = Model_ServiceLocator::s_bcurPath.isEmpty()
                           ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                           : Model_ServiceLocator::s_bcurPath;
    chooser.showDialog();
    if (chooser.m_strFile.isEmpty())
        return;
    const QString path = chooser.m_strFile;
    Model_ServiceLocator::s_bcurPath = QFileInfo(path).path();
    if (!QFile::exists(path))
        return;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return;
    const qint64 size = probe.size();
    probe.close();
    loadFile(path);
    auto *upload = new Widget_VoicePrompts_upload(this, nullptr);
    upload->getFileInfo(path, size);
    Dialog_Base frame(upload, LoadStringFromID(2233), this, true, 0);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}

QByteArray Widget_VoicePrompts_set::getpackageByte()
{
    const qint64 from = qint64(m_packetIndex) * m_packetSize;
    const qint64 to = qMin<qint64>(from + m_packetSize, m_fileTextLength);
    ++m_packetIndex;
    return from < to ? m_fileText.mid(int(from), int(to - from)) : QByteArray();
}

QJsonObject Widget_VoicePrompts_set::getCurObject()
{
    QJsonObject d;
    if (m_mode == kFileMode) {
        const int index = m_packetIndex;
        const QString packet = QString::fromLatin1(getpackageByte());
        d.insert(QStringLiteral("convert_mode"), QStringLiteral("File"));
        d.insert(QStringLiteral("file_name"), m_fileName);
        d.insert(QStringLiteral("packet_index"), index);
        d.insert(QStringLiteral("data"), packet);
        d.insert(QStringLiteral("file_data"), packet);
        d.insert(QStringLiteral("download_mode"), QStringLiteral("mp3"));
        d.insert(QStringLiteral("file_count"), m_packetCount);
        d.insert(QStringLiteral("package_size"), packet.size());
    } else {
        d.insert(QStringLiteral("convert_mode"),
                 m_mode == kLocalTextMode ? QStringLiteral("LocalText") : QStringLiteral("NetworkText"));
        d.insert(QStringLiteral("language"), m_comboBoxLanguage->currentText());
        d.insert(QStringLiteral("text"), m_textEdit->toPlainText());
    }
    if (m_controlType == 2)
        d.insert(QStringLiteral("license_plate"), m_plate);
    d.insert(QStringLiteral("control_type"), Widget_VoicePrompts::controlType(m_controlType));
    d.insert(QStringLiteral("command"), QStringLiteral("Upload"));
    d.insert(QStringLiteral("index"), m_row ? m_row->index() : 0);
    return QJsonObject{{"version", "1.0"}, {"data", d}};
}

void Widget_VoicePrompts_set::Parserespond(int index, QJsonObject obj, int res)
{
    if (index != kSetType)
        return;
    const bool ok = res == 0 && obj.value("result").toString() == QLatin1String("success");
    if (ok) {
        if (m_mode != kFileMode)
            return;
        if (m_packetIndex < m_packetCount) {
            emit SendVoicePromptsSig();
        } else {
            m_packetIndex = 0;
            emit SendUploadFileTextStatus(true, successText());
        }
        return;
    }
    m_packetIndex = 0;
    const QJsonValue code = obj.value("error_code");
    const QString message = code.isString() && !code.toString().isEmpty() ? code.toString() : failureText();
    Msg()->setMsg(message, false, 0, false, kvplate::kMessageMs, true);
    if (m_mode == kFileMode)
        emit SendUploadFileTextStatus(false, message);
}
