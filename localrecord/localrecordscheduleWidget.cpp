#include "localrecordscheduleWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAlarmConfigDelege.h"
#include "KvDialogRunner.h"
#include "KvLocalRecordStrategy.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "LocalRecDelegates.h"
#include "LocalRecOperatModel.h"
#include "LocalRecShowModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "kvAccountTableModel.h"
#include "kvBaseLineEdit.h"
#include "kvItemData.h"
#include "kvScheduleBoard.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"
#include "localrecordscheduleModelMng.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kItemHeight = 25;
constexpr int kSwitchTimeMinWidth = 40;
} // namespace

localrecordscheduleWidget::localrecordscheduleWidget(const KvLocalRecordPageServices &services, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("localrecordscheduleWidget"));
    resize(1000, 628);
    auto *grid = new QGridLayout(this);

    auto *left = new QVBoxLayout;
    m_filterEdit = new kvBaseLineEdit(this);
    m_filterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    m_filterEdit->setMinimumHeight(35);
    left->addWidget(m_filterEdit);
    m_treeView = new KvTreeView(this);
    m_treeView->setObjectName(QStringLiteral("m_plocalrecordTreeView"));
    m_treeView->setFixedWidth(210);
    left->addWidget(m_treeView);
    grid->addLayout(left, 0, 0);

    auto *middle = new QVBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setFixedWidth(170);
    middle->addWidget(m_list);
    auto *listButtons = new QHBoxLayout;
    m_add = kvlocalrecui::tableButton(LoadStringFromID(720), this);
    m_delete = kvlocalrecui::tableButton(LoadStringFromID(54), this);
    listButtons->addWidget(m_add);
    listButtons->addWidget(m_delete);
    middle->addLayout(listButtons);
    grid->addLayout(middle, 0, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    right->setContentsMargins(right->contentsMargins().left(), 10, right->contentsMargins().right(), 0);
    auto *settingsRow = new QHBoxLayout;
    m_switchLabel = new QLabel(LoadStringFromID(976), this);
    m_switchTime = new QSpinBox(this);
    m_switchTime->setObjectName(QStringLiteral("m_pSwitchVideoTime"));
    m_switchTime->setRange(5, 60);
    m_switchTime->setMinimumWidth(kSwitchTimeMinWidth);
    m_minuteLabel = new QLabel(LoadStringFromID(977), this);
    settingsRow->addWidget(m_switchLabel);
    settingsRow->addWidget(m_switchTime);
    settingsRow->addWidget(m_minuteLabel);
    settingsRow->addStretch(1);
    m_streamLabel = new QLabel(LoadStringFromID(779), this);
    m_stream = new KvXPComboBox(this);
    m_stream->setObjectName(QStringLiteral("m_ComStream"));
    m_stream->setMinimumSize(150, 35);
    m_stream->addItem(QIcon(), LoadStringFromID(130), 0);
    m_stream->addItem(QIcon(), LoadStringFromID(272), 1);
    settingsRow->addWidget(m_streamLabel);
    settingsRow->addWidget(m_stream);
    right->addLayout(settingsRow);
    auto *typeRow = new QHBoxLayout;
    typeRow->addStretch(1);
    m_radioNormal = new QRadioButton(LoadStringFromID(968), this);
    m_radioAlarm = new QRadioButton(LoadStringFromID(6), this);
    typeRow->addWidget(m_radioNormal);
    typeRow->addWidget(m_radioAlarm);
    right->addLayout(typeRow);
    m_frame = new kvScheduleFrame(this);
    m_frame->setObjectName(QStringLiteral("Schedulesframe"));
    m_frame->setMinimumHeight(220);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Raised);
    right->addWidget(m_frame);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    m_clear = kvlocalrecui::tableButton(LoadStringFromID(969), this);
    m_save = kvlocalrecui::tableButton(LoadStringFromID(221), this);
    for (QPushButton *b : {m_clear, m_save}) {
        b->setMinimumWidth(80);
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        saveRow->addWidget(b);
    }
    right->addLayout(saveRow);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::StyledPanel);
    line->setFrameShadow(QFrame::Raised);
    right->addWidget(line);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("m_pTableInfoShow"));
    right->addWidget(m_table, 1);
    grid->addLayout(right, 0, 2);
    grid->setColumnStretch(2, 1);

    InitWidget();
    CreateConnect();
}

void localrecordscheduleWidget::InitWidget()
{
    m_filterEdit->setPlaceholderText(LoadStringFromID(475));
    m_filterEdit->setClearButtonEnabled(true);
    m_filterAction = m_filterEdit->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true)),
                                             QLineEdit::TrailingPosition);
    // Every strategy saved here records by time.
    m_radioNormal->setChecked(true);
    m_radioNormal->hide();
    m_radioAlarm->hide();

    m_treeView->setFocusPolicy(Qt::NoFocus);
    m_treeView->setIconSize(QSize(25, 25));
    m_treeView->setChannelDragEnabled(false);
    m_frame->SetRecordType(0);
    if (m_services.tree) {
        m_treeProxy = new kvTreeModelProxy(true, this);
        m_treeProxy->setRexType(kvTreeModelProxy::rexLocalRecordSchedule);
        m_treeProxy->setSourceModel(m_services.tree);
        m_treeProxy->setDynamicSortFilter(true);
        m_treeView->setModel(m_treeProxy);
        m_treeView->setProxyModel(m_treeProxy);
    }
    m_treeDelegate = new KvAlarmConfigDelege(KvAlarmConfigDelege::LocalRecord, this);
    m_treeView->setItemDelegate(m_treeDelegate);
    m_treeView->header()->setStretchLastSection(true);
    m_treeView->setHeaderHidden(true);

    fillStrategyList();
    connect(m_treeDelegate, &KvAlarmConfigDelege::UpDatascheduleView, m_treeView->viewport(),
            qOverload<>(&QWidget::update));
    if (QListWidgetItem *first = m_list->item(0)) {
        itemClickRes(first);
        m_list->setCurrentItem(first);
    }

    kvlocalrecui::setUpTable(m_table, new QHeaderView(Qt::Horizontal, m_table));
    m_table->setModel(m_services.shown);
    m_table->resizeColumnsToContents();
    if (m_services.operations) {
        m_services.operations->analyseDataChange();
        m_services.operations->updataTable();
    }
}

void localrecordscheduleWidget::CreateConnect()
{
    if (m_services.operations)
        connect(m_services.operations, &LocalRecOperatModel::dbSchedulesNotify, this, &localrecordscheduleWidget::StopWaiting);
    connect(m_treeView, &QTreeView::doubleClicked, this, &localrecordscheduleWidget::clickTreeItemRes);
    connect(m_list, &QListWidget::itemClicked, this, &localrecordscheduleWidget::itemClickRes);
    connect(m_add, &QPushButton::clicked, this, &localrecordscheduleWidget::addStrategy);
    connect(m_delete, &QPushButton::clicked, this, &localrecordscheduleWidget::delStraTegy);
    connect(m_save, &QPushButton::clicked, this, &localrecordscheduleWidget::SaveConcreteStrategy);
    connect(m_radioNormal, &QRadioButton::clicked, this, &localrecordscheduleWidget::RecordNormal);
    connect(m_radioAlarm, &QRadioButton::clicked, this, &localrecordscheduleWidget::RecordAlarm);
    connect(m_clear, &QPushButton::clicked, this, &localrecordscheduleWidget::ClearSchedule);
    connect(m_filterAction, &QAction::triggered, this, &localrecordscheduleWidget::SearchFilter);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &localrecordscheduleWidget::SearchFilter);
    // Another user may schedule other channels: the tree shows what this one may.
    if (kvAccountTableModel *users = m_services.users ? m_services.users : Model_ServiceLocator::getUsers())
        connect(users, &kvAccountTableModel::curUserChangeSingal, this, [this] {
            if (m_treeProxy)
                m_treeProxy->update();
            m_treeView->viewport()->update();
        });
}

void localrecordscheduleWidget::appendItem(const QString &name)
{
    auto *item = new QListWidgetItem(name, m_list);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, kItemHeight));
}

void localrecordscheduleWidget::fillStrategyList()
{
    localrecordscheduleModelMng *mng = m_services.strategies;
    if (!mng)
        return;
    // A first start gets one strategy to edit.
    if (mng->strategyCount() == 0)
        mng->addRecordStratrgy(LoadStringFromID(kNameText).replace(QStringLiteral("%1"), QStringLiteral("-1")));
    for (int i = 0; i < mng->strategyCount(); ++i)
        if (KvLocalRecordStrategy *s = mng->getLocalRecordStrategy(i))
            appendItem(s->name);
}

void localrecordscheduleWidget::itemClickRes(QListWidgetItem *item)
{
    const int row = item ? m_list->row(item) : -1;
    if (row < 0 || row >= m_list->count() || !m_services.strategies)
        return;
    KvLocalRecordStrategy *strategy = m_services.strategies->getLocalRecordStrategy(row);
    m_currentStrategy = strategy;
    if (!strategy || strategy->id == m_shownStrategyId)
        return;
    KvPeriodMap periods = strategy->weekPeriods;
    m_frame->setData(strategy->weekPlan.data(), periods);
    m_stream->setCurrentIndex(strategy->localRecordStreamType);
    m_switchTime->setValue(strategy->switchFileTime);
    strategy->recordType = m_radioAlarm->isChecked() ? 1 : 0;
    m_frame->SetRecordType(strategy->recordType);
    if (m_services.tree)
        m_services.tree->updateTreeForLocalRecordStategyID(qint64(strategy->id));
    m_shownStrategyId = strategy->id;
    m_treeView->viewport()->update();
}

void localrecordscheduleWidget::addStrategy()
{
    if (m_list->count() >= kMaxStrategies) {
        kvlocalrecui::showMessage(kTooManyText);
        return;
    }
    int n = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        const QStringList parts = m_list->item(i)->text().split(QLatin1Char('-'));
        bool ok = false;
        const int v = parts.size() > 1 ? parts.at(1).toInt(&ok) : 0;
        if (ok)
            n = qMax(n, v);
    }
    const QString name = LoadStringFromID(kNameText).replace(QStringLiteral("%1"), QStringLiteral("-%1").arg(n + 1));
    if (!m_services.strategies || !m_services.strategies->addRecordStratrgy(name))
        return;
    appendItem(name);
    QListWidgetItem *item = m_list->item(m_list->count() - 1);
    m_list->setCurrentItem(item);
    itemClickRes(item);
}

void localrecordscheduleWidget::delStraTegy()
{
    const int row = m_list->currentRow();
    auto *box = new Widget_ConfirmBox(LoadStringFromID(kDeleteQuestionText), nullptr, false, QString(),
                                      Widget_ConfirmBox::kNoCountDown);
    Dialog_Base dialog(box, LoadStringFromID(45), this);
    if (kvwidgets::runDialog(&dialog) != ResultConfirmed || !m_services.strategies)
        return;
    // The channels of the strategy being deleted lose their binding and stop
    // recording. The strategy of the row being deleted is the current one
    // whenever a deletion can succeed; a refused row unbinds nothing.
    KvLocalRecordStrategy *doomed = m_services.strategies->getLocalRecordStrategy(row);
    if (doomed && m_services.tree)
        m_services.tree->delTreeForLocalRecordStategyID(doomed->id);
    if (!m_services.strategies->delRecordStratrgy(row))
        return;
    delete m_list->takeItem(row);
    m_shownStrategyId = 0;
    m_currentStrategy = nullptr;
    if (QListWidgetItem *item = m_list->currentItem())
        itemClickRes(item);
}

void localrecordscheduleWidget::SaveConcreteStrategy()
{
    if (m_list->count() == 0 || !m_currentStrategy) {
        kvlocalrecui::showMessage(kNoStrategyText);
        return;
    }
    KvLocalRecordStrategy *s = m_currentStrategy;
    std::copy(m_frame->getData(), m_frame->getData() + KvLocalRecordStrategy::kPlanBytes, s->weekPlan.begin());
    s->weekPeriods = m_frame->getDetailData();
    s->localRecordStreamType = m_stream->currentIndex();
    s->recordType = m_radioNormal->isChecked() ? 0 : 1;
    s->switchFileTime = m_switchTime->value();
    QList<quint64> changed;
    QMap<quint64, kvChannelData *> channels;
    if (m_services.tree)
        m_services.tree->SaveCurRecordStategy(changed, channels);
    if (m_services.operations)
        m_services.operations->syncStrategies();
    if (!m_services.strategies || !m_services.strategies->SaveLocalRecordConfig(s)) {
        kvlocalrecui::showMessage(kSaveFailedText);
        return;
    }
    if (!m_services.operations)
        return;
    m_services.operations->saveLocalRecordSche(changed, channels);
    if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog()) {
        const QPoint centre = getCenterPos();
        waiting->startWaitForDialg(centre.x(), centre.y(), kWaitSeconds);
    }
}

void localrecordscheduleWidget::StopWaiting(int operation, bool success)
{
    if (operation != 0)
        return;
    kvlocalrecui::showMessage(success ? kSavedText : kSaveFailedText, success);
    if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
        waiting->stopWaitForDialg();
}

void localrecordscheduleWidget::ClearSchedule()
{
    const KvLocalRecordStrategy::WeekPlan empty{};
    m_frame->setData(empty.data(), KvPeriodMap());
}

void localrecordscheduleWidget::RecordNormal()
{
    if (m_currentStrategy)
        m_currentStrategy->recordType = 0;
    m_frame->SetRecordType(0);
}

void localrecordscheduleWidget::RecordAlarm()
{
    if (m_currentStrategy)
        m_currentStrategy->recordType = 1;
    m_frame->SetRecordType(1);
}

void localrecordscheduleWidget::clickTreeItemRes(const QModelIndex &index)
{
    if (!index.isValid() || !m_treeProxy || !m_services.strategies)
        return;
    const QModelIndex source = m_treeProxy->mapToSource(index);
    auto *node = static_cast<kvItemData *>(source.internalPointer());
    if (!node || node->getTreeItemType() != kvTree::Channel)
        return;
    const int id = node->getLocalRecordStrategyID();
    if (id == -1 || qint64(id) == m_services.tree->getCurLocalRecordStrategyID())
        return;
    KvLocalRecordStrategy *strategy = m_services.strategies->SearchLocalRecordStrategyById(quint64(id));
    if (!strategy || m_list->count() == 0)
        return;
    QListWidgetItem *target = m_list->item(m_list->count() - 1);
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text() == strategy->name) {
            target = m_list->item(i);
            break;
        }
    }
    m_list->setCurrentItem(target);
    itemClickRes(target);
}

void localrecordscheduleWidget::SearchFilter()
{
    if (!m_treeProxy)
        return;
    m_treeProxy->setRegExp(QRegExp(m_filterEdit->text(), Qt::CaseInsensitive, QRegExp::Wildcard));
    m_treeProxy->update();
    m_treeView->expandAll();
}

QPoint localrecordscheduleWidget::getCenterPos() const
{
    return mapToGlobal(pos()) + QPoint(width() / 2, height() / 2);
}

void localrecordscheduleWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = m_table->model() ? m_table->model()->columnCount() : 0;
    if (columns == 0)
        return;
    m_table->setColumnWidth(0, 40);
    for (int c = 1; c < columns; ++c)
        m_table->setColumnWidth(c, (m_table->width() - 30) / columns);
}
