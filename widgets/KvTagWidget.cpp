#include "KvTagWidget.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "kvLineEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kvpb_tag {
constexpr int kChannelText = 751;
constexpr int kTimeText = 1684;
constexpr int kNameText = 1674;
constexpr int kSaveText = 221;
constexpr int kCancelText = 28;
constexpr int kMsgEmptyName = 1683;
// "The name can hold at most %1 letters."
constexpr int kNameLettersText = 4550;
constexpr int kTagEditorMessageMs = 3000;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
} // namespace kvpb_tag

KvTagWidget::KvTagWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    using namespace kvpb_tag;
    setObjectName(QStringLiteral("KvTagWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    const auto row = [this, grid](int at, const char *name, int text, QWidget *value) {
        auto *line = new QHBoxLayout;
        line->setObjectName(QLatin1String(name));
        line->addWidget(new QLabel(LoadStringFromID(text), this));
        line->addWidget(value, 1);
        grid->addLayout(line, at, 1);
    };
    m_channel = new QLabel(this);
    m_channel->setObjectName(QStringLiteral("lab_ChaName"));
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("lab_Time"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("m_pLineEdit"));
    grid->setRowStretch(0, 1);
    row(1, "horizontalLayout", kChannelText, m_channel);
    row(2, "horizontalLayout_2", kTimeText, m_time);
    row(3, "horizontalLayout_3", kNameText, m_name);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_ok = new QPushButton(LoadStringFromID(kSaveText), this);
    m_ok->setObjectName(QStringLiteral("tablebtn"));
    m_ok->setMinimumSize(kButtonWidth, kButtonHeight);
    m_cancel = new QPushButton(LoadStringFromID(kCancelText), this);
    m_cancel->setObjectName(QStringLiteral("tablebtn"));
    m_cancel->setMinimumSize(kButtonWidth, kButtonHeight);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    // Names longer than the device keeps are cut, also when pasted, to the
    // whole letters that fit, and the field says so.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        kvLineEdit::holdToLength(m_name, kMaxNameChars, LoadStringFromID(kNameLettersText).arg(kMaxNameChars));
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_name->text().isEmpty()) {
            Msg()->setMsg(LoadStringFromID(kMsgEmptyName), kTagEditorMessageMs);
            return;
        }
        emit doneRequest(ResultConfirmed, nullptr);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void KvTagWidget::SetInitChnNameTime(const QString &channel, const QString &time, const QString &name)
{
    m_channel->setText(channel);
    m_time->setText(time);
    m_name->setText(name);
}

QString KvTagWidget::getTagName() const { return m_name->text(); }
