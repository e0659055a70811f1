#include "Widget_Channel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QCheckBox *box(const char *name, const char *text, QWidget *parent)
{
    auto *b = new QCheckBox(QLatin1String(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

Widget_Channel::Widget_Channel(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Channel"));
    setWindowTitle(QStringLiteral("Form"));
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    m_chkSelectAll = box("chkSelectAll", "Select All", this);
    top->addWidget(m_chkSelectAll);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *channels = new QHBoxLayout;
    channels->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_chkLocal = box("chkLocal", "Local", this);
    m_chkIPCH2 = box("chkIPCH2", "IP CH2", this);
    m_chkIPCH3 = box("chkIPCH3", "IP CH3", this);
    m_chkIPCH5 = box("chkIPCH5", "IP CH5", this);
    for (QCheckBox *b : channelBoxes())
        channels->addWidget(b);
    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_3"));
    bottom->setContentsMargins(0, 0, 10, 0);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnExit = new QPushButton(QStringLiteral("Exit"), this);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    m_btnExit->setFixedWidth(70);
    bottom->addWidget(m_btnExit);
    column->addLayout(top);
    column->addLayout(channels);
    column->addLayout(bottom);
    QMetaObject::connectSlotsByName(this);
    init();
}

Widget_Channel::~Widget_Channel() = default;

QList<QCheckBox *> Widget_Channel::channelBoxes() const { return {m_chkLocal, m_chkIPCH2, m_chkIPCH3, m_chkIPCH5}; }

void Widget_Channel::init()
{
    setFixedSize(400, 155);
    m_btnExit->setObjectName(QStringLiteral("tablebtn"));
}

void Widget_Channel::on_chkSelectAll_clicked()
{
    const bool on = m_chkSelectAll->isChecked();
    for (QCheckBox *b : channelBoxes())
        b->setChecked(on);
}

void Widget_Channel::channelClicked()
{
    bool all = true;
    for (QCheckBox *b : channelBoxes())
        all = all && b->isChecked();
    m_chkSelectAll->setChecked(all);
}

void Widget_Channel::on_chkLocal_clicked() { channelClicked(); }
void Widget_Channel::on_chkIPCH2_clicked() { channelClicked(); }
void Widget_Channel::on_chkIPCH3_clicked() { channelClicked(); }
void Widget_Channel::on_chkIPCH5_clicked() { channelClicked(); }
void Widget_Channel::on_btnExit_clicked() { close(); }
