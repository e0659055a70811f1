#include "Widget_Group_Add.h"

#include "CXmlLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTextName = 717;
constexpr int kTextCancel = 28;
constexpr int kContentWidth = 360;
} // namespace

Widget_Group_Add::Widget_Group_Add(QStringList refusedNames, QWidget *parent)
    : Widget_DialogBase(parent), m_refused(std::move(refusedNames))
{
    auto *label = new QLabel(LoadStringFromID(kTextName), this);
    m_edit = new QLineEdit(this);
    m_confirm = new QPushButton(this);
    m_cancel = new QPushButton(LoadStringFromID(kTextCancel), this);

    auto *row = new QHBoxLayout();
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setFixedWidth(kContentWidth);

    connect(m_edit, &QLineEdit::textChanged, this, &Widget_Group_Add::updateConfirm);
    connect(m_edit, &QLineEdit::returnPressed, m_confirm, &QPushButton::click);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (isNameAccepted(getGroupName()))
            emit doneRequest(ResultAccepted, this);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
    updateConfirm();
}

void Widget_Group_Add::setGroupName(const QString &name, const QString &confirmText, bool selectAll)
{
    m_edit->setText(name);
    if (selectAll)
        m_edit->selectAll();
    m_confirm->setText(confirmText);
    updateConfirm();
}

QString Widget_Group_Add::getGroupName() const { return m_edit->text().trimmed(); }

bool Widget_Group_Add::isNameAccepted(const QString &name) const
{
    return !name.isEmpty() && !m_refused.contains(name);
}

void Widget_Group_Add::updateConfirm() { m_confirm->setEnabled(isNameAccepted(getGroupName())); }
