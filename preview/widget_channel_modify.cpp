#include "widget_channel_modify.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvDevTableView.h"
#include "kvLineEdit.h"
#include "kvTreeModel.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kIconTextName = 479;
constexpr int kIconTextIcon = 1062;
constexpr int kIconTextSave = 221;
constexpr int kIconTextSaveFailed = 208;
constexpr int kIconMsgMs = 3000;
constexpr int kChoiceIconSide = 32;

bool writeRowThroughModel(kvChannelData *channel)
{
    kvTreeModel *model = kvTreeModel::getGroupModel();
    return model && model->modChannel(channel);
}

widget_channel_modify::RowWriter &rowWriter()
{
    static widget_channel_modify::RowWriter writer = &writeRowThroughModel;
    return writer;
}

QLabel *iconLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(QIcon(ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg"))).pixmap(kChoiceIconSide, kChoiceIconSide));
    return l;
}
} // namespace

void widget_channel_modify::setRowWriter(RowWriter writer) { rowWriter() = writer ? writer : &writeRowThroughModel; }

widget_channel_modify::widget_channel_modify(kvChannelData *channel, QWidget *parent)
    : Widget_DialogBase(parent), m_channel(channel)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    resize(454, 373);
    setMinimumSize(300, 120);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(20);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(10);
    m_label = new QLabel(LoadStringFromID(kIconTextName), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_plinedit = new kvLineEdit(this);
    m_plinedit->setObjectName(QStringLiteral("m_plinedit"));
    m_plinedit->setMinimumSize(150, 35);
    nameRow->addWidget(m_label);
    nameRow->addWidget(m_plinedit);
    grid->addLayout(nameRow, 0, 0, 1, 3);
    m_label2 = new QLabel(LoadStringFromID(kIconTextIcon), this);
    m_label2->setObjectName(QStringLiteral("label_2"));
    m_radiogun = new QRadioButton(this);
    m_radiogun->setObjectName(QStringLiteral("m_radiogun"));
    m_label3 = iconLabel(QStringLiteral("model/ch_online"), this);
    m_label3->setObjectName(QStringLiteral("label_3"));
    m_radioball = new QRadioButton(this);
    m_radioball->setObjectName(QStringLiteral("m_radioball"));
    m_label4 = iconLabel(QStringLiteral("model/Ball_machine/ch_online"), this);
    m_label4->setObjectName(QStringLiteral("label_4"));
    grid->addWidget(m_label2, 1, 0);
    grid->addWidget(m_radiogun, 1, 1);
    grid->addWidget(m_label3, 1, 2);
    grid->addWidget(m_radioball, 2, 1);
    grid->addWidget(m_label4, 2, 2);
    m_btnSave = new QPushButton(LoadStringFromID(kIconTextSave), this);
    m_btnSave->setObjectName(QStringLiteral("tablebtn"));
    m_btnSave->setFixedSize(75, 23);
    grid->addWidget(m_btnSave, 3, 2);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 0, 0);
    outer->addLayout(grid, 1, 1);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);
    m_label->hide();
    m_plinedit->hide();
    if (channel) {
        const int limit = channel->getChnLimitNum(true);
        if (limit != -1)
            m_plinedit->SetLength(limit);
        m_plinedit->setText(channel->itemName());
        if (channel->getReserve2())
            m_radioball->setChecked(true);
        else
            m_radiogun->setChecked(true);
    }
    connect(m_btnSave, &QPushButton::clicked, this, &widget_channel_modify::save);
}

widget_channel_modify::~widget_channel_modify() = default;

void widget_channel_modify::save()
{
    if (m_channel) {
        const int before = m_channel->getReserve2();
        m_channel->setReserve2(m_radiogun->isChecked() ? kFixed : kDome);
        // The tree draws the icon from the channel at once; the database must
        // hold the same choice, or the next start shows the old icon.
        if (m_channel->getReserve2() != before && !rowWriter()(m_channel)) {
            qWarning() << "channel icon: the channel row was not written, choice kept as before";
            m_channel->setReserve2(before);
            Msg()->setMsg(LoadStringFromID(kIconTextSaveFailed), kIconMsgMs);
            return;
        }
        m_channel->updateMode(QVector<int>());
    }
    emit doneRequest(ResultAccepted, nullptr);
}

void kvpvInstallChannelEditor()
{
    CheckBoxTableView::setChannelEditorFactory(
        [](kvChannelData *channel, QWidget *parent) -> QWidget * { return new widget_channel_modify(channel, parent); });
}
