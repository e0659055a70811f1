#include "Widget_Account_Copy.h"

#include "CXmlLanguage.h"
#include "KvUser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kCopyCancelText = 28;
constexpr int kCopySaveText = 221;
constexpr int kCopyWidth = 360;
constexpr int kCopyHeight = 320;
constexpr int kCopyButtonWidth = 100;
constexpr int kCopyNameColumn = 1;
} // namespace

Widget_Account_Copy::Widget_Account_Copy(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Account_Copy"));
    resize(kCopyWidth, kCopyHeight);
    auto *v = new QVBoxLayout(this);
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setColumnCount(2);
    tableWidget->horizontalHeader()->hide();
    tableWidget->verticalHeader()->hide();
    tableWidget->setShowGrid(false);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The name column takes what the check column leaves, also after a resize.
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->horizontalHeader()->setMinimumSectionSize(kCheckColumnWidth);
    v->addWidget(tableWidget);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_pBtnCancel = new QPushButton(LoadStringFromID(kCopyCancelText), this);
    m_pBtnSave = new QPushButton(LoadStringFromID(kCopySaveText), this);
    for (QPushButton *b : {m_pBtnCancel, m_pBtnSave}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumWidth(kCopyButtonWidth);
        row->addWidget(b);
    }
    v->addLayout(row);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &Widget_Account_Copy::OnBtnCancel);
    connect(m_pBtnSave, &QPushButton::clicked, this, &Widget_Account_Copy::OnBtnSave);
}

Widget_Account_Copy::Widget_Account_Copy(KvUser *source, const QList<KvUser *> &users, QWidget *parent)
    : Widget_Account_Copy(parent)
{
    m_source = source;
    getUserlist(users);
}

void Widget_Account_Copy::getUserlist(const QList<KvUser *> &users)
{
    m_users = users;
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    tableWidget->setColumnWidth(0, kCheckColumnWidth);
    tableWidget->setColumnWidth(kCopyNameColumn, qMax(0, tableWidget->width() - kCheckColumnWidth));
    for (KvUser *u : users) {
        if (!u || (m_source && u->Name == m_source->Name))
            continue;
        const int r = tableWidget->rowCount();
        tableWidget->insertRow(r);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Unchecked);
        tableWidget->setItem(r, 0, check);
        auto *name = new QTableWidgetItem(u->Name);
        name->setFlags(Qt::ItemIsEnabled);
        tableWidget->setItem(r, kCopyNameColumn, name);
    }
}

void Widget_Account_Copy::OnBtnCancel() { emit doneRequest(ResultCancelled, nullptr); }

void Widget_Account_Copy::OnBtnSave()
{
    m_chosen.clear();
    for (int r = 0; r < tableWidget->rowCount(); ++r) {
        const QTableWidgetItem *check = tableWidget->item(r, 0);
        const QTableWidgetItem *name = tableWidget->item(r, kCopyNameColumn);
        if (!check || !name || check->checkState() != Qt::Checked)
            continue;
        // Every offered account of that name receives the copy.
        for (KvUser *u : qAsConst(m_users))
            if (u && u->Name == name->text() && !m_chosen.contains(u))
                m_chosen.append(u);
    }
    emit doneRequest(ResultConfirmed, nullptr);
}
