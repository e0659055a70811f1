#include "kvAlarmSpkTableView.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentHeadView.h"
#include "KvIpcRelationModel.h"
#include "KvSpeakerConfigEnv.h"
#include "associatedDevAdd.h"
#include "kvSpeakerRelation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kAddText = 720;
constexpr int kDeleteText = 54;
constexpr int kRefreshedText = 209;
// The new-group text names the group dialogs of the device trees; this
// dialog associates cameras, which one English cannot say with it.
constexpr int kDialogTitle = 3510;
constexpr int kAddedText = 2274;
constexpr int kDeletedText = 1307;
constexpr int kSavedText = 1017;
constexpr int kTableWidth = 779;
constexpr int kTableHeight = 396;
constexpr int kButtonMinWidth = 70;
constexpr int kButtonMinHeight = 30;

QPushButton *tableButton(QWidget *parent, int text)
{
    auto *button = new QPushButton(LoadStringFromID(text), parent);
    button->setMinimumSize(kButtonMinWidth, kButtonMinHeight);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setObjectName(QStringLiteral("tablebtn"));
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->setEnabled(false);
    return button;
}
} // namespace

kvAlarmSpkTableView::kvAlarmSpkTableView(QWidget *parent) : QWidget(parent)
{
    resize(kTableWidth, kTableHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnAddSpk = tableButton(this, kAddText);
    m_btnDeleteSpk = tableButton(this, kDeleteText);
    buttons->addWidget(m_btnAddSpk);
    buttons->addWidget(m_btnDeleteSpk);
    outer->addLayout(buttons);

    m_pSpeakerTableView = new QTableView(this);
    m_pSpeakerTableView->setObjectName(QStringLiteral("m_pSpeakerTableView"));
    outer->addWidget(m_pSpeakerTableView);
    KvIpcRelationModel *model = kvspeakercfg::relationModel();
    m_pSpeakerTableView->setModel(model);
    m_header = new KvEquipmentHeadView(0, Qt::Horizontal, this);
    m_pSpeakerTableView->setHorizontalHeader(m_header);
    m_delegate = new KvIpcRelationDelegate(nullptr);
    m_pSpeakerTableView->setItemDelegate(m_delegate);
    m_pSpeakerTableView->setFocusPolicy(Qt::NoFocus);
    m_pSpeakerTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pSpeakerTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pSpeakerTableView->setEditTriggers(QAbstractItemView::CurrentChanged);
    m_pSpeakerTableView->verticalHeader()->hide();
    m_pSpeakerTableView->setAlternatingRowColors(true);
    m_pSpeakerTableView->setShowGrid(false);
    m_pSpeakerTableView->setMouseTracking(true);
    m_pSpeakerTableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_pSpeakerTableView->setColumnWidth(0, kNarrowColumn);
    m_pSpeakerTableView->setColumnWidth(1, kNarrowColumn);

    connect(m_btnAddSpk, &QPushButton::clicked, this, &kvAlarmSpkTableView::addBtnClickSlot);
    connect(m_btnDeleteSpk, &QPushButton::clicked, this, &kvAlarmSpkTableView::deleteBtnClickSlot);
    if (model) {
        connect(model, &KvIpcRelationModel::checkStateToHeaderView, m_header,
                &KvEquipmentHeadView::onCheckStateChangeToTable);
        connect(m_header, &KvEquipmentHeadView::checkStateChange, model, &KvIpcRelationModel::setCheckStatus);
    }
}

kvAlarmSpkTableView::~kvAlarmSpkTableView()
{
    if (KvIpcRelationModel *model = kvspeakercfg::relationModel())
        model->setRelationChannel({});
    m_pSpeakerTableView->setItemDelegate(nullptr);
    delete m_delegate;
}

void kvAlarmSpkTableView::setCurIpSpeaker(DeviceIteminfo *speaker)
{
    m_speaker = speaker;
    if (speaker) {
        refreshTable();
        return;
    }
    if (KvIpcRelationModel *model = kvspeakercfg::relationModel())
        model->setRelationChannel({});
    m_btnAddSpk->setEnabled(false);
    m_btnDeleteSpk->setEnabled(false);
}

void kvAlarmSpkTableView::refreshTable()
{
    if (!m_speaker)
        return;
    if (KvIpcRelationModel *model = kvspeakercfg::relationModel())
        model->setRelationChannel(kvSpeakerRelation::getRelationChannel(m_speaker));
    m_btnAddSpk->setEnabled(true);
    m_btnDeleteSpk->setEnabled(true);
    kvspeakercfg::showSuccess(LoadStringFromID(kRefreshedText));
}

void kvAlarmSpkTableView::addBtnClickSlot()
{
    KvIpcRelationModel *model = kvspeakercfg::relationModel();
    if (!m_speaker || !model)
        return;
    auto *content = new associatedDevAdd(model->getRelationChannel(), nullptr);
    Dialog_Base dialog(content, LoadStringFromID(kDialogTitle), nullptr, true, 0);
    if (kvwidgets::runDialog(&dialog) != 0)
        return;
    model->updateRelationChannel(content->getSelectedChannel());
    kvspeakercfg::showSuccess(LoadStringFromID(kAddedText));
}

void kvAlarmSpkTableView::deleteBtnClickSlot()
{
    if (KvIpcRelationModel *model = kvspeakercfg::relationModel())
        model->deteteSelectedChannel();
    kvspeakercfg::showSuccess(LoadStringFromID(kDeletedText));
}

void kvAlarmSpkTableView::saveChange()
{
    KvIpcRelationModel *model = kvspeakercfg::relationModel();
    if (!m_speaker || !model)
        return;
    QString message;
    if (kvSpeakerRelation::setRelationChannel(m_speaker, model->getRelationChannel(), message))
        kvspeakercfg::showSuccess(LoadStringFromID(kSavedText));
    else
        kvspeakercfg::showFailure(message);
}

void kvAlarmSpkTableView::resizeEvent(QResizeEvent *event)
{
    const int width = (event->size().width() - kFixedColumnsWidth) / 2;
    m_pSpeakerTableView->setColumnWidth(2, width);
    m_pSpeakerTableView->setColumnWidth(3, width);
    QWidget::resizeEvent(event);
}
