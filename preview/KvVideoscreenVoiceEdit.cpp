#include "KvVideoscreenVoiceEdit.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvComboBox.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

BroadcastInfo KvVideoscreenVoiceEditWidget::s_BroadcastInfo;

namespace {
constexpr int kStrBroadcast = 2805;
constexpr int kStrContent = 2806;
constexpr int kStrIntercom = 2807;
constexpr int kStrAudioType = 2817;
constexpr int kStrPlayCount = 2819;
constexpr int kStrOk = 715;
constexpr int kMessageMs = 3000;
constexpr int kMenuButtonSize = 26;
constexpr int kMenuIconSize = 36;
constexpr int kMenuMargin = 5;
constexpr int kMenuSpacing = 6;

// A combo box whose model and view are one list widget; each item's tooltip
// is its text.
void fillList(KvXPComboBox *box, const QStringList &texts)
{
    auto *list = new QListWidget(box);
    box->setModel(list->model());
    box->setView(list);
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(text, list);
        item->setToolTip(text);
    }
    box->setCurrentIndex(0);
}

QLabel *centredLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

KvVideoscreenVoiceEditWidget::KvVideoscreenVoiceEditWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvVideoscreenVoiceEditWidget"));
    resize(526, 166);
    setMinimumWidth(500);

    m_labFileType = centredLabel(LoadStringFromID(kStrAudioType), this);
    m_cboxFileType = new KvXPComboBox(this);
    m_cboxFileType->setMinimumSize(100, 30);
    m_labPlayCount = centredLabel(LoadStringFromID(kStrPlayCount), this);
    m_cboxPlayType = new KvXPComboBox(this);
    m_cboxPlayType->setMinimumSize(100, 30);
    m_spinBox = new QSpinBox(this);
    m_spinBox->setMinimumSize(40, 30);
    m_spinBox->setRange(1, kMaxPlays);
    auto *firstRow = new QHBoxLayout;
    firstRow->addWidget(m_labFileType);
    firstRow->addWidget(m_cboxFileType);
    firstRow->addWidget(m_labPlayCount);
    firstRow->addWidget(m_cboxPlayType);
    firstRow->addWidget(m_spinBox);
    firstRow->addStretch(1);

    m_labBroadcastContent = centredLabel(LoadStringFromID(kStrContent), this);
    m_cboxFile = new KvFileComboBox(this);
    m_cboxFile->setMinimumSize(300, 30);
    m_lineEdit = new kvBaseLineEdit(this);
    m_lineEdit->setMinimumHeight(30);
    m_lineEdit->setMaxLength(kMaxTextLength);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_cboxFile);
    fileRow->addStretch(1);
    auto *content = new QVBoxLayout;
    content->addLayout(fileRow);
    content->addWidget(m_lineEdit);
    auto *secondRow = new QHBoxLayout;
    secondRow->addWidget(m_labBroadcastContent);
    secondRow->addLayout(content, 1);

    m_pushButton = new QPushButton(LoadStringFromID(kStrOk), this);
    m_pushButton->setMinimumSize(80, 30);
    m_pushButton->setObjectName(QStringLiteral("tablebtn"));
    auto *lastRow = new QHBoxLayout;
    lastRow->addStretch(1);
    lastRow->addWidget(m_pushButton);

    auto *column = new QVBoxLayout(this);
    column->addLayout(firstRow);
    column->addLayout(secondRow);
    column->addLayout(lastRow);

    fillList(m_cboxFileType, {LoadStringFromID(kStrText), LoadStringFromID(kStrAudioFile)});
    m_cboxFile->hide();
    m_cboxFile->setFileMode(QFileDialog::ExistingFile);
    m_cboxFile->setFileOption(QFileDialog::ReadOnly);
    m_cboxFile->setNameFilter(tr("Audio File(*.wav *.mp3)"));
    fillList(m_cboxPlayType, {LoadStringFromID(kStrWithCount), LoadStringFromID(kStrWithoutCount)});

    connect(m_pushButton, &QPushButton::clicked, this, &KvVideoscreenVoiceEditWidget::onOk);
    connect(m_cboxPlayType, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { m_spinBox->setVisible(text == LoadStringFromID(kStrWithCount)); });
    connect(m_cboxFileType, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        m_cboxFile->setVisible(text == LoadStringFromID(kStrAudioFile));
        m_lineEdit->setVisible(text == LoadStringFromID(kStrText));
    });
}

void KvVideoscreenVoiceEditWidget::onOk()
{
    if (m_cboxFileType->currentText() == LoadStringFromID(kStrAudioFile)) {
        const QString path = m_cboxFile->currentText();
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            emit doneRequest(ResultConfirmed, nullptr);
            return;
        }
        Msg()->setMsg(LoadStringFromID(kStrNoFile), false, 0, false, kMessageMs, true);
        return;
    }
    if (!m_lineEdit->text().isEmpty()) {
        emit doneRequest(ResultConfirmed, nullptr);
        return;
    }
    Msg()->setMsg(LoadStringFromID(kStrNoText), false, 0, false, kMessageMs, true);
}

void KvVideoscreenVoiceEditWidget::setBroadcastMsg(const BroadcastInfo &info)
{
    m_cboxFileType->setCurrentText(LoadStringFromID(info.isAudioFile ? kStrAudioFile : kStrText));
    m_cboxPlayType->setCurrentText(LoadStringFromID(info.playCount == -1 ? kStrWithoutCount : kStrWithCount));
    if (info.isAudioFile) {
        if (m_cboxFile->findText(info.content) < 0)
            m_cboxFile->insertItem(0, info.content);
        m_cboxFile->setCurrentIndex(m_cboxFile->findText(info.content));
    } else {
        m_lineEdit->setText(info.content);
    }
    if (info.playCount > 0 && info.playCount <= kMaxPlays)
        m_spinBox->setValue(info.playCount);
}

BroadcastInfo KvVideoscreenVoiceEditWidget::getBroadcastMsg()
{
    BroadcastInfo info;
    info.isAudioFile = m_cboxFileType->currentText() == LoadStringFromID(kStrAudioFile);
    info.content = info.isAudioFile ? m_cboxFile->currentText() : m_lineEdit->text();
    info.playCount = m_cboxPlayType->currentText() == LoadStringFromID(kStrWithoutCount) ? -1 : m_spinBox->value();
    info.playedCount = 0;
    s_BroadcastInfo = info;
    return info;
}

KvVideoScreenIntercomMenu::KvVideoScreenIntercomMenu(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvVideoScreenIntercomMenu"));
    resize(68, 36);
    m_btnIntercom = new QToolButton(this);
    m_btnBroadcast = new QToolButton(this);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(kMenuSpacing);
    row->setContentsMargins(kMenuMargin, kMenuMargin, kMenuMargin, kMenuMargin);
    for (QToolButton *b : {m_btnIntercom, m_btnBroadcast}) {
        b->setFixedSize(kMenuButtonSize, kMenuButtonSize);
        b->setIconSize(QSize(kMenuIconSize, kMenuIconSize));
        row->addWidget(b);
    }
    Init();
    setWindowFlags(Qt::Popup);
    setStyleSheet(QStringLiteral("background: #2b2c2e;"));
}

void KvVideoScreenIntercomMenu::Init()
{
    const struct {
        QToolButton *button;
        int tip;
        const char *icon;
        bool intercom;
    } buttons[] = {{m_btnIntercom, kStrIntercom, "preview/ipspeaker_talk", true},
                   {m_btnBroadcast, kStrBroadcast, "preview/ipspeaker_broadcast", false}};
    for (const auto &b : buttons) {
        b.button->setObjectName(QStringLiteral("ipspeakertoolbutton"));
        b.button->setToolTip(LoadStringFromID(b.tip));
        b.button->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(b.icon), true, QStringLiteral("svg"))));
        const bool intercom = b.intercom;
        connect(b.button, &QToolButton::clicked, this, [this, intercom] { emit intercomTypeSig(intercom); });
    }
}

void KvVideoScreenIntercomMenu::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

bool kvAskVoiceBroadcast(QWidget *parent, BroadcastInfo *info)
{
    constexpr int kTitleBroadcast = 2805;
    auto *edit = new KvVideoscreenVoiceEditWidget;
    edit->setBroadcastMsg(KvVideoscreenVoiceEditWidget::s_BroadcastInfo);
    Dialog_Base dialog(edit, LoadStringFromID(kTitleBroadcast), parent, true, 0);
    if (kvwidgets::runDialog(&dialog) != ResultConfirmed)
        return false;
    *info = edit->getBroadcastMsg();
    return true;
}
