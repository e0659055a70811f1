/*
 * Builds the rename form and checks the entered name before the dialog ends. setName fills the
 * field and m_name together; after that the typed text reaches m_name through onOkclicked alone.
 * The dialog does not close itself: both buttons emit doneRequest with a result and leave the rest
 * to whoever receives it.
 */
#include "kvModifyName.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "kvBaseLineEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// The field's label says what it holds; "Rename" (142) stays the title and
// the menu entry that open the dialog.
constexpr int kNameText = 4080;
constexpr int kNameOkText = 715;
constexpr int kNameCancelText = 28;
constexpr int kEmptyNameText = 1964;
constexpr int kNameMessageMs = 3000;
} // namespace

kvModifyName::kvModifyName(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvModifyName"));
    resize(374, 107);
    auto *grid = new QGridLayout(this);
    auto *rows = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    m_pLabNameN = new QLabel(LoadStringFromID(kNameText), this);
    m_pLabNameN->setObjectName(QStringLiteral("m_pLabNameN"));
    m_pLabNameN->setMinimumSize(100, 25);
    m_pLineName = new kvBaseLineEdit(this);
    m_pLineName->setObjectName(QStringLiteral("m_pLineName"));
    m_pLineName->setMinimumSize(200, 35);
    m_pLineName->setFixedHeight(35);
    nameRow->addWidget(m_pLabNameN);
    nameRow->addWidget(m_pLineName);
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnOk = new QPushButton(LoadStringFromID(kNameOkText), this);
    m_pBtnOk->setMinimumSize(80, 25);
    m_pBtnCancel = new QPushButton(LoadStringFromID(kNameCancelText), this);
    m_pBtnCancel->setMinimumSize(80, 25);
    buttons->addWidget(m_pBtnOk);
    buttons->addWidget(m_pBtnCancel);
    rows->addLayout(nameRow);
    rows->addLayout(buttons);
    grid->addLayout(rows, 0, 0);
    // Both buttons carry the same object name, so they cannot be told apart by it; use okButton
    // and cancelButton instead.
    m_pBtnOk->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    connect(m_pBtnOk, &QPushButton::clicked, this, &kvModifyName::onOkclicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &kvModifyName::onCancelclicked);
}

void kvModifyName::setName(const QString &name)
{
    // An empty name is ignored, which leaves the field and m_name as they were.
    if (name.isEmpty())
        return;
    m_name = name;
    m_pLineName->setText(name);
}

void kvModifyName::onOkclicked()
{
    const QString text = m_pLineName->text();
    // An empty field shows a message for 3000 ms and returns without a doneRequest, so the user
    // can correct the name.
    if (text.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kEmptyNameText), false, 0, false, kNameMessageMs, true);
        return;
    }
    // The name is stored before the signal, so a receiver that calls getName at once reads the new
    // one.
    m_name = text;
    emit doneRequest(ResultAccepted, this);
}

// m_name is left alone, so text typed and then cancelled is not seen through getName.
void kvModifyName::onCancelclicked() { emit doneRequest(ResultCancelled, this); }
