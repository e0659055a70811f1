#include "Attendance_LeaveSetupWidget.h"

#include "CXmlLanguage.h"
#include "KvHolidaySetupDelegate.h"
#include "ResFun.h"
#include "kvLeaveTypeListWidgetModel.h"
#include "kvLeaveTypeModel.h"
#include "kvTriStateHeaderView.h"

#include <QAction>
#include <QDebug>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTextNewGroup = 1619;
constexpr int kTextNewType = 1620;
constexpr int kTextSearch = 475;
} // namespace

Attendance_LeaveSetupWidget::Attendance_LeaveSetupWidget(QWidget *parent) : QWidget(parent)
{
    init();
    CreateConnect();
}

Attendance_LeaveSetupWidget::~Attendance_LeaveSetupWidget() { delete m_TypeModel; }

void Attendance_LeaveSetupWidget::init()
{
    setWindowTitle(QStringLiteral("Form"));
    resize(1026, 559);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    auto *groupButtons = new QHBoxLayout;
    groupButtons->setSpacing(8);
    m_BtnGroupAdd = new QToolButton(this);
    m_BtnGroupDel = new QToolButton(this);
    groupButtons->addWidget(m_BtnGroupAdd);
    groupButtons->addWidget(m_BtnGroupDel);
    groupButtons->addStretch(1);
    left->addLayout(groupButtons);
    // The group search field: built with its magnifier, but kept hidden, so
    // the page offers no search.
    m_LinEditSearch = new QLineEdit(this);
    m_LinEditSearch->setObjectName(QStringLiteral("m_LinEditSearch"));
    m_LinEditSearch->setPlaceholderText(LoadStringFromID(kTextSearch));
    m_LinEditSearch->setClearButtonEnabled(true);
    m_SearchAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true, "png")),
                                 QString(), m_LinEditSearch);
    m_LinEditSearch->addAction(m_SearchAction, QLineEdit::TrailingPosition);
    m_LinEditSearch->hide();
    left->addWidget(m_LinEditSearch);
    m_GroupView = new QListView(this);
    m_GroupView->setMinimumWidth(250);
    left->addWidget(m_GroupView);
    outer->addLayout(left);
    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    auto *typeButtons = new QHBoxLayout;
    typeButtons->setSpacing(8);
    m_BtnChirdAdd = new QToolButton(this);
    m_BtnChirdDel = new QToolButton(this);
    typeButtons->addWidget(m_BtnChirdAdd);
    typeButtons->addWidget(m_BtnChirdDel);
    typeButtons->addStretch(1);
    right->addLayout(typeButtons);
    m_ChirdView = new QTableView(this);
    right->addWidget(m_ChirdView);
    outer->addLayout(right, 1);

    const QIcon add(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/AddDevice"), true, "png"));
    const QIcon del(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/DeleteDevice"), true, "png"));
    for (QToolButton *b : {m_BtnGroupAdd, m_BtnChirdAdd}) {
        b->setText(LoadStringFromID(720));
        b->setIcon(add);
    }
    for (QToolButton *b : {m_BtnGroupDel, m_BtnChirdDel}) {
        b->setText(LoadStringFromID(54));
        b->setIcon(del);
    }
    for (QToolButton *b : {m_BtnGroupAdd, m_BtnGroupDel, m_BtnChirdAdd, m_BtnChirdDel}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(60, 25);
        b->setMaximumHeight(25);
    }

    m_TypeModel = new kvLeaveTypeModel;
    m_HeaderView = new KvLeaveTypeHeaderView(Qt::Horizontal, this);
    m_TypeDelegate = new kvLeaveTypeDelegate(this);
    m_ChirdView->verticalHeader()->hide();
    m_ChirdView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ChirdView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ChirdView->setShowGrid(false);
    m_ChirdView->setMouseTracking(true);
    m_HeaderView->setMouseTracking(true);
    m_ChirdView->setFocusPolicy(Qt::NoFocus);
    m_ChirdView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ChirdView->setAlternatingRowColors(true);
    m_ChirdView->setHorizontalHeader(m_HeaderView);
    m_ChirdView->setModel(m_TypeModel);
    m_ChirdView->setItemDelegate(m_TypeDelegate);
    m_HeaderView->setSectionResizeMode(QHeaderView::Interactive);
    m_HeaderView->setSectionResizeMode(0, QHeaderView::Fixed);
    m_HeaderView->resizeSection(0, 50);

    m_ListModel = new kvLeaveTypeListWidgetModel(this);
    m_GroupView->setModel(m_ListModel);
    m_ListDelegate = new kvLeaveTypeListWidgetDelegate(this);
    m_GroupView->setItemDelegate(m_ListDelegate);
    m_GroupView->setMouseTracking(true);
    m_GroupView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_BtnChirdAdd->setEnabled(false);
    m_BtnChirdDel->setEnabled(false);
}

void Attendance_LeaveSetupWidget::CreateConnect()
{
    connect(m_TypeModel, &kvLeaveTypeModel::changeCheckBox, m_HeaderView,
            &KvLeaveTypeHeaderView::onCheckStateChangeToTable);
    connect(m_HeaderView, &KvLeaveTypeHeaderView::checkStateChange, m_TypeModel, &kvLeaveTypeModel::changeSubCheckBox);
    connect(m_ListDelegate, &kvLeaveTypeListWidgetDelegate::getCurrentIndex, this,
            [this](const QModelIndex &index) { setTypeData(index); });
    connect(m_ListDelegate, &kvLeaveTypeListWidgetDelegate::updateListWidget, m_ListModel,
            &kvLeaveTypeListWidgetModel::updateWidgetSlot);
    connect(m_ListDelegate, &kvLeaveTypeListWidgetDelegate::openPersistentEditorReq, this,
            &Attendance_LeaveSetupWidget::renameGroup);
    connect(m_ListDelegate, &kvLeaveTypeListWidgetDelegate::closeEditor, this, [this] {
        for (int r = 0; r < m_ListModel->rowCount(); ++r)
            if (m_GroupView->isPersistentEditorOpen(m_ListModel->index(r, 0)))
                m_GroupView->closePersistentEditor(m_ListModel->index(r, 0));
    });
    connect(m_TypeDelegate, &kvLeaveTypeDelegate::closeTypeEditor, this, [this](int row, int column) {
        m_ChirdView->closePersistentEditor(m_TypeModel->index(row, column));
    });
    connect(m_TypeModel, &kvLeaveTypeModel::deleteBtnEnableSig, m_BtnChirdDel, &QToolButton::setEnabled);
    connect(m_TypeDelegate, &kvLeaveTypeDelegate::Modifyitemindex, this, [this](int row, int column) {
        const QModelIndex index = m_TypeModel->index(row, column);
        m_ChirdView->openPersistentEditor(index);
        if (QWidget *editor = m_ChirdView->indexWidget(index))
            editor->setFocus(Qt::OtherFocusReason);
    });
    connect(m_BtnGroupAdd, &QToolButton::clicked, this, &Attendance_LeaveSetupWidget::addGroup);
    connect(m_BtnGroupDel, &QToolButton::clicked, this, &Attendance_LeaveSetupWidget::deleteGroup);
    connect(m_BtnChirdAdd, &QToolButton::clicked, this,
            [this] { m_TypeModel->addTypeInfo(LoadStringFromID(kTextNewType)); });
    connect(m_BtnChirdDel, &QToolButton::clicked, m_TypeModel, &kvLeaveTypeModel::deleteGroupInfo);
    connect(m_ListModel, &kvLeaveTypeListWidgetModel::closeEditor, this, [this](int row) {
        const QModelIndex index = m_ListModel->index(row, 0);
        if (m_GroupView->isPersistentEditorOpen(index))
            m_GroupView->closePersistentEditor(index);
    });
}

void Attendance_LeaveSetupWidget::setLeaveTypeData(const QStringList &groups, const QMap<QString, QStringList> &types)
{
    m_GroupList = groups;
    m_ChirdMap = types;
    for (const QString &g : groups)
        if (!m_ChirdMap.contains(g))
            m_ChirdMap.insert(g, QStringList());
    GroupViewInit();
}

void Attendance_LeaveSetupWidget::GroupViewInit()
{
    if (!m_GroupList.isEmpty())
        m_ListModel->setSrcData(m_GroupList);
}

void Attendance_LeaveSetupWidget::setTypeData(const QModelIndex &index, bool save)
{
    if (save && m_CurGroupRow >= 0) {
        const QString name = m_ListModel->getData(m_CurGroupRow);
        if (!m_ChirdMap.contains(name))
            m_ChirdMap.remove(m_OldGroupName);
        m_ChirdMap.insert(name, m_TypeModel->getTypeinfoList());
    }
    if (!index.isValid())
        return;
    const QString name = m_ListModel->getData(index.row());
    m_GroupView->setCurrentIndex(index);
    m_BtnChirdAdd->setEnabled(true);
    m_TypeModel->setTypeInfo(m_ChirdMap.value(name));
    m_CurGroupRow = index.row();
}

void Attendance_LeaveSetupWidget::addGroup()
{
    const QString base = LoadStringFromID(kTextNewGroup);
    QString candidate = base;
    for (int n = 1; m_ChirdMap.contains(candidate); ++n)
        candidate = base + QStringLiteral("(%1)").arg(n);
    m_ChirdMap.insert(candidate, QStringList());
    m_GroupList << candidate;
    m_ListModel->addListItem(candidate);
    setTypeData(m_ListModel->index(m_ListModel->rowCount() - 1, 0));
    m_ListDelegate->setSearchItemCheck(m_ListModel->rowCount() - 1);
}

void Attendance_LeaveSetupWidget::deleteGroup()
{
    const int row = m_GroupView->currentIndex().row();
    if (row >= 0) {
        m_ChirdMap.remove(m_ListModel->getData(row));
        if (row < m_GroupList.size())
            m_GroupList.removeAt(row);
        m_ListModel->deleteItem(row);
        qDebug() << "leave groups left:" << m_ChirdMap.keys();
    }
    m_TypeModel->setTypeInfo(QStringList());
    const int rows = m_ListModel->rowCount();
    const int next = row < 0 ? -1 : qMin(row, rows - 1);
    if (next >= 0)
        setTypeData(m_ListModel->index(next, 0), false);
    m_ListDelegate->setSearchItemCheck(next);
}

void Attendance_LeaveSetupWidget::renameGroup(int row)
{
    const QModelIndex index = m_ListModel->index(row, 0);
    if (!index.isValid())
        return;
    m_OldGroupName = m_ListModel->getData(row);
    for (int r = 0; r < m_ListModel->rowCount(); ++r)
        if (r != row && m_GroupView->isPersistentEditorOpen(m_ListModel->index(r, 0)))
            m_GroupView->closePersistentEditor(m_ListModel->index(r, 0));
    m_GroupView->openPersistentEditor(index);
}

QStringList Attendance_LeaveSetupWidget::saveGroupData()
{
    m_GroupList.clear();
    for (int row = 0; row < m_ListModel->rowCount(); ++row)
        m_GroupList << m_ListModel->getData(row);
    return m_GroupList;
}

QMap<QString, QStringList> Attendance_LeaveSetupWidget::saveChirdData()
{
    if (m_CurGroupRow >= 0 && m_CurGroupRow < m_ListModel->rowCount()) {
        const QString name = m_ListModel->getData(m_CurGroupRow);
        if (!m_ChirdMap.contains(name))
            m_ChirdMap.remove(m_OldGroupName);
        m_ChirdMap.insert(name, m_TypeModel->getTypeinfoList());
    }
    QMap<QString, QStringList> out;
    for (const QString &g : qAsConst(m_GroupList))
        out.insert(g, m_ChirdMap.value(g));
    return out;
}
