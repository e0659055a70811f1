/*
 * Builds a one-field name form and reports its outcome through doneRequest. The Enter key and the
 * confirm button both end in confirm, which checks the name against a list copied at construction;
 * cancelling skips the check. The accepted name is not sent with the signal but stays in the field
 * for getGroupName.
 */
#include "Widget_Group_Add.h"

#include "CXmlLanguage.h"
#include "kvBaseLineEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
constexpr int kGroupTextAdd = 720;
constexpr int kGroupTextCancel = 28;
constexpr int kGroupFieldHeight = 35;
constexpr int kGroupMinWidth = 300;
constexpr int kGroupMinHeight = 120;
} // namespace

Widget_Group_Add::Widget_Group_Add(QStringList namesInUse, QWidget *parent)
    : Widget_DialogBase(parent), m_names(std::move(namesInUse))
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setMinimumSize(kGroupMinWidth, kGroupMinHeight);
    m_plinedit = new kvBaseLineEdit(this);
    m_plinedit->setObjectName(QStringLiteral("m_plinedit"));
    m_plinedit->setFixedHeight(kGroupFieldHeight);
    m_btnAdd = new QPushButton(LoadStringFromID(kGroupTextAdd), this);
    m_btnCancel = new QPushButton(LoadStringFromID(kGroupTextCancel), this);
    for (QPushButton *b : {m_btnAdd, m_btnCancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumHeight(kGroupFieldHeight);
    }
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_plinedit);
    layout->addLayout(buttons);
    // Enter goes through the button's click, so it has no effect while the button is disabled.
    connect(m_plinedit, &QLineEdit::returnPressed, m_btnAdd, &QPushButton::click);
    connect(m_btnAdd, &QPushButton::clicked, this, &Widget_Group_Add::confirm);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

void Widget_Group_Add::setGroupName(const QString &name, const QString &confirmText, bool)
{
    // The list of names in use is not touched here, so confirming an unchanged name is refused if
    // that list contains it.
    m_plinedit->setText(name);
    m_btnAdd->setText(confirmText);
}

QString Widget_Group_Add::getGroupName() const { return m_plinedit->text(); }

void Widget_Group_Add::setDefaultFouce() { m_plinedit->setFocus(); }

bool Widget_Group_Add::isNameAccepted(const QString &name) const { return !name.isEmpty() && !m_names.contains(name); }

void Widget_Group_Add::showEvent(QShowEvent *event)
{
    Widget_DialogBase::showEvent(event);
    // A field gets the keyboard only in an active window, so the window is activated before the
    // focus is set.
    activateWindow();
    m_plinedit->setFocus();
}

void Widget_Group_Add::confirm()
{
    const QString name = getGroupName();
    // Nothing is trimmed, so a single space counts as a name. A refusal returns without
    // doneRequest, and the typed text stays for correction.
    if (name.isEmpty() || m_names.contains(name)) {
        QToolTip::showText(m_plinedit->mapToGlobal(QPoint(0, 0)),
                           LoadStringFromID(name.isEmpty() ? kTextEmpty : kTextInUse), m_plinedit);
        return;
    }
    emit doneRequest(ResultAccepted, nullptr);
}
