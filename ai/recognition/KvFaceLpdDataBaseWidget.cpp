#include "KvFaceLpdDataBaseWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentHeadView.h"
#include "KvEquipmentModel.h"
#include "KvFaceConfigDateBaseModel.h"
#include "Model_ServiceLocator.h"
#include "kvFacesEnv.h"
#include "kvTreeModel.h"
#include "kvVerifyPassWord.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
// Said when the export's folder choice ends with none and no folder was
// chosen before: a text of its own, as the import's one asks for a database
// file.
constexpr int kTextChooseExportFolder = 3330;

QPushButton *pathButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("tablebtn"));
    button->setMinimumHeight(35);
    return button;
}
} // namespace

KvFaceLpdDataBaseWidget::KvFaceLpdDataBaseWidget(int kind, QWidget *parent) : QWidget(parent), m_nDbKind(kind)
{
    setObjectName(QStringLiteral("KvFaceLpdDataBaseWidget"));
    resize(666, 308);
    auto *grid = new QGridLayout(this);
    auto *line = new QHBoxLayout;
    comboBox = new QComboBox(this);
    comboBox->setMinimumSize(150, 35);
    comboBox->addItem(LoadStringFromID(758), 1);
    comboBox->addItem(LoadStringFromID(1156), 0);
    lineEdit = new QLineEdit(this);
    lineEdit->setMinimumSize(200, 35);
    lineEdit->setReadOnly(true);
    m_BtnSelPath = pathButton(QStringLiteral("..."), this);
    m_DataBaseImport = pathButton(LoadStringFromID(758), this);
    m_DataBaseExPort = pathButton(LoadStringFromID(1156), this);
    line->addWidget(comboBox);
    line->addWidget(lineEdit);
    line->addWidget(m_BtnSelPath);
    line->addWidget(m_DataBaseImport);
    line->addWidget(m_DataBaseExPort);
    line->addStretch(1);
    grid->addLayout(line, 0, 0);
    m_tableView = new QTableView(this);
    grid->addWidget(m_tableView, 1, 0);

    m_pHeadView = new KvEquipmentHeadView(0, Qt::Horizontal, m_tableView);
    m_tableView->setHorizontalHeader(m_pHeadView);
    m_pModel = new KvFaceConfigDateBaseModel(kind, this);
    m_tableView->setModel(m_pModel);
    m_pDelegate = new KvFaceConfigDataBaseDelegate(m_tableView);
    m_tableView->setItemDelegate(m_pDelegate);
    const int widths[] = {20, 30, 250, 250, 250};
    for (int c = 0; c < 5; ++c)
        m_tableView->setColumnWidth(c, widths[c]);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setShowGrid(false);
    m_tableView->verticalHeader()->hide();
    m_tableView->setMouseTracking(true);

    connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KvFaceLpdDataBaseWidget::ChangeWay);
    connect(m_BtnSelPath, &QPushButton::clicked, this, &KvFaceLpdDataBaseWidget::SelPath);
    connect(m_DataBaseImport, &QPushButton::clicked, this, [this] { startTransfer(true); });
    connect(m_DataBaseExPort, &QPushButton::clicked, this, [this] { startTransfer(false); });
    connect(m_pDelegate, &KvFaceConfigDataBaseDelegate::SendloadDate, this, &KvFaceLpdDataBaseWidget::recvloadData);
    connect(m_pHeadView, &KvEquipmentHeadView::checkStateChange, m_pModel, &KvFaceConfigDateBaseModel::onCheckStateChange);
    connect(m_pModel, &KvFaceConfigDateBaseModel::checkStateToHeaderView, m_pHeadView,
            &KvEquipmentHeadView::onCheckStateChangeToTable);
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, [this](qulonglong) { m_statusRebuild.request(); });
    // A device added, removed or renamed in the tree changes who is listed at
    // once; the rebuild also answers the connection changes before it.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &kvTreeModel::UpdataConfig, this, [this] {
            m_statusRebuild.answered();
            ReFreshDevList();
        });

    m_pModel->initData();
    comboBox->setCurrentIndex(0);
    applyWay(1);
}

int KvFaceLpdDataBaseWidget::way() const { return comboBox->currentData(Qt::UserRole).toInt(); }

void KvFaceLpdDataBaseWidget::applyWay(int way)
{
    m_pModel->m_operateModel = way;
    m_tableView->viewport()->update();
    m_DataBaseImport->setEnabled(way == 1);
    m_DataBaseExPort->setEnabled(way != 1);
}

void KvFaceLpdDataBaseWidget::setbtnStatus(int way) { applyWay(way); }

void KvFaceLpdDataBaseWidget::ChangeWay(int)
{
    const int w = way();
    lineEdit->setText(w == 1 ? m_ImportPath : m_ExportPath);
    applyWay(w);
}

void KvFaceLpdDataBaseWidget::SelPath()
{
    const bool import = way() == 1;
    QStringList chosen;
    if (import) {
        chosen = kvfaces::chooseDatabaseFiles();
    } else {
        const QString folder = kvfaces::env().chooseFolder(kvfaces::lastFolder());
        if (!folder.isEmpty())
            chosen << folder;
    }
    if (chosen.size() != 1) {
        if (lineEdit->text().isEmpty())
            kvfaces::notice(import ? 1206 : kTextChooseExportFolder, false);
        return;
    }
    const QString path = chosen.first();
    kvfaces::setLastFolder(QFileInfo(path).absolutePath());
    lineEdit->setText(path);
    (import ? m_ImportPath : m_ExportPath) = path;
}

void KvFaceLpdDataBaseWidget::ReFreshDevList(quint64) { m_pModel->initData(); }

void KvFaceLpdDataBaseWidget::TransDbInfo() { startTransfer(way() == 1); }

void KvFaceLpdDataBaseWidget::startTransfer(bool import)
{
    if (m_pHeadView->state() == 0) {
        kvfaces::notice(474, false);
        return;
    }
    const QString path = import ? m_ImportPath : m_ExportPath;
    if (path.isEmpty()) {
        kvfaces::notice(import ? 2271 : 2272, false);
        return;
    }
    const QString password = getInputPassword();
    if (password.isEmpty())
        return;
    m_pModel->OnbatchSelBaseData(path, password);
}

void KvFaceLpdDataBaseWidget::recvloadData(int row)
{
    const QString password = getInputPassword();
    if (password.isEmpty())
        return;
    m_pModel->OperateBase(row, password);
}

QString KvFaceLpdDataBaseWidget::getInputPassword()
{
    auto *verify = new kvVerifyPassWord(nullptr, 0);
    Dialog_Base dialog(verify, LoadStringFromID(1664), this);
    dialog.activateWindow();
    dialog.raise();
    if (kvwidgets::runDialog(&dialog) != 1)
        return QString();
    return verify->m_password;
}
