#include "Widget_Account_Copy.h"

#include "CXmlLanguage.h"
#include "KvUser.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCopySaveText = 715;
constexpr int kCopyWidth = 360;
constexpr int kCopyHeight = 320;
constexpr int kCopyButtonWidth = 100;
} // namespace

Widget_Account_Copy::Widget_Account_Copy(KvUser *source, const QList<KvUser *> &users, QWidget *parent)
    : Widget_DialogBase(parent), m_source(source)
{
    setObjectName(QStringLiteral("Widget_Account_Copy"));
    resize(kCopyWidth, kCopyHeight);
    auto *v = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    v->addWidget(m_list);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_save = new QPushButton(LoadStringFromID(kCopySaveText), this);
    m_save->setObjectName(QStringLiteral("tablebtn"));
    m_save->setMinimumWidth(kCopyButtonWidth);
    row->addWidget(m_save);
    v->addLayout(row);
    connect(m_save, &QPushButton::clicked, this, &Widget_Account_Copy::OnBtnSave);
    getUserlist(users);
}

void Widget_Account_Copy::getUserlist(const QList<KvUser *> &users)
{
    m_users.clear();
    m_list->clear();
    for (KvUser *u : users) {
        if (!u || (m_source && u->Name == m_source->Name))
            continue;
        m_users.append(u);
        auto *item = new QListWidgetItem(u->Name, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void Widget_Account_Copy::OnBtnSave()
{
    m_chosen.clear();
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            m_chosen.append(m_users.value(i));
    emit doneRequest(ResultConfirmed, nullptr);
}
