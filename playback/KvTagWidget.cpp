/*
 * Lets the operator edit a tag's name beside its channel and time, and reports the outcome through
 * doneRequest. SetInitChnNameTime fills the fields before the dialog runs, and getTagName gives
 * the name once it is confirmed.
 */
#include "KvTagWidget.h"

#include "CXmlLanguage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvpb_tag {
constexpr int kChannelText = 751;
constexpr int kTimeText = 201;
constexpr int kNameText = 717;
constexpr int kOkText = 312;
constexpr int kCancelText = 28;
constexpr int kMaxNameChars = 32;
} // namespace kvpb_tag
using namespace kvpb_tag;

KvTagWidget::KvTagWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvTagWidget"));
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_channel = new QLabel(this);
    m_time = new QLabel(this);
    m_name = new QLineEdit(this);
    // The limit holds for setText too, so a longer existing name is cut to 32 characters when it
    // is filled in.
    m_name->setMaxLength(kMaxNameChars);
    form->addRow(LoadStringFromID(kChannelText), m_channel);
    form->addRow(LoadStringFromID(kTimeText), m_time);
    form->addRow(LoadStringFromID(kNameText), m_name);
    column->addLayout(form);
    auto *row = new QHBoxLayout;
    m_ok = new QPushButton(LoadStringFromID(kOkText), this);
    m_cancel = new QPushButton(LoadStringFromID(kCancelText), this);
    m_ok->setObjectName(QStringLiteral("tablebtn"));
    m_cancel->setObjectName(QStringLiteral("tablebtn"));
    row->addStretch();
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    column->addLayout(row);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // A blank name is not confirmed: the click does nothing and the form stays open.
        if (!m_name->text().trimmed().isEmpty())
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

// Trimmed in the same way as in the confirm test, so a confirmed name is not empty and " Gate "
// comes back as "Gate".
QString KvTagWidget::getTagName() const { return m_name->text().trimmed(); }
