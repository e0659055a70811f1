#include "widget_syncipc_warning.h"

#include "CXmlLanguage.h"
#include "KvPasswordUi.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "kvLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
using namespace kvpwdui;
constexpr int kWarningText = 2827;
constexpr int kWarningTitle = 309;
} // namespace

widget_syncipc_warning::widget_syncipc_warning(QWidget *parent)
    : Widget_DialogBase(parent)
{
    auto *grid = new QGridLayout(this);
    m_pLabInfo = new QLabel(LoadStringFromID(kWarningText), this);
    m_pLabInfo->setObjectName(QStringLiteral("m_pLabInfo"));
    m_pLabInfo->setWordWrap(true);
    m_pLabInfo->setFixedWidth(kInfoWidth);
    grid->addWidget(m_pLabInfo, 0, 0);
    grid->addLayout(okCancelRow(this, &m_pBtnOK, &m_pBtnCancel, QSize(kButtonMinWidth, 0)), 1, 0);
    grid->setRowStretch(0, 1);
    connect(m_pBtnOK, &QPushButton::clicked, this, &widget_syncipc_warning::onOKclicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &widget_syncipc_warning::onCancelClicked);
}

void widget_syncipc_warning::onOKclicked() { emit doneRequest(ResultAccepted, nullptr); }
void widget_syncipc_warning::onCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }

void widget_syncipc_warning::onActivationBox(QCheckBox *box, QWidget *field, QLabel *label, QWidget *page)
{
    if (!box->isChecked()) {
        field->setEnabled(true);
        label->setEnabled(true);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->clear();
    field->setEnabled(false);
    label->setEnabled(false);
    auto *warning = new widget_syncipc_warning;
    Dialog_Base dialog(warning, LoadStringFromID(kWarningTitle), page);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted)
        return;
    const QSignalBlocker blocker(box);
    box->setChecked(false);
    box->setCheckState(Qt::Unchecked);
    field->setEnabled(true);
    label->setEnabled(true);
}
