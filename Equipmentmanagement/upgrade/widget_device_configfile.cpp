#include "widget_device_configfile.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "kvDeviceConfigModel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>

namespace {
constexpr int kConfigFormWidth = 400;
constexpr int kConfigFormHeight = 295;
constexpr int kExportMaxHeight = 130;
constexpr int kConfigRowHeight = 30;
constexpr int kHeaderHeight = 30;
constexpr int kConfigMessageMs = 3000;
constexpr int kConfigTextTitle = 1071;
constexpr int kConfigTextOk = 715;
constexpr int kConfigTextNoPath = 1090;
constexpr int kColCheckWidth = 20;
constexpr int kColNameWidth = 100;
const char kSuffix[] = ".bin";

widget_device_configfile::PathChooser &pathChooser()
{
    static widget_device_configfile::PathChooser c;
    return c;
}

QPushButton *configButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setMinimumHeight(kConfigRowHeight);
    return b;
}
} // namespace

void widget_device_configfile::setPathChooser(PathChooser chooser) { pathChooser() = std::move(chooser); }

QString widget_device_configfile::binPath(const QString &chosen)
{
    const int slash = qMax(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    // Only the file name is cut; a dot in a folder name stays.
    const QString stem = dot > slash ? chosen.left(dot) : chosen;
    return stem + QLatin1String(kSuffix);
}

widget_device_configfile::widget_device_configfile(int mode, QWidget *parent)
    : Widget_DialogBase(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("widget_device_configfile"));
    resize(kConfigFormWidth, kConfigFormHeight);
    setMinimumWidth(kConfigFormWidth);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *pathRow = new QHBoxLayout;
    pathRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLabPath = new QLabel(this);
    m_pLabPath->setObjectName(QStringLiteral("m_pLabPath"));
    m_pLabPath->setMinimumHeight(kConfigRowHeight);
    m_pLinePath = new QLineEdit(this);
    m_pLinePath->setObjectName(QStringLiteral("m_pLinePath"));
    m_pLinePath->setReadOnly(true);
    m_pLinePath->setMinimumHeight(kConfigRowHeight);
    m_pBtnPath = configButton(QStringLiteral("..."), this);
    pathRow->addWidget(m_pLabPath);
    pathRow->addWidget(m_pLinePath);
    pathRow->addWidget(m_pBtnPath);
    auto *okRow = new QHBoxLayout;
    okRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    okRow->addItem(new QSpacerItem(168, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnOK = configButton(QString(), this);
    m_pBtnOK->setMinimumSize(80, kConfigRowHeight);
    okRow->addWidget(m_pBtnOK);
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    grid->addLayout(pathRow, 0, 0);
    grid->addLayout(okRow, 1, 0);
    grid->addWidget(tableView, 2, 0);
    Init();
    connect(m_pBtnPath, &QPushButton::clicked, this, &widget_device_configfile::onPathClicked);
    connect(m_pBtnOK, &QPushButton::clicked, this, &widget_device_configfile::onOKClicked);
}

widget_device_configfile::~widget_device_configfile() = default;

void widget_device_configfile::Init()
{
    m_pLabPath->setText(LoadStringFromID(kConfigTextTitle));
    m_pBtnOK->setText(LoadStringFromID(kConfigTextOk));
    m_model = new kvDeviceConfigModel(this);
    tableView->setModel(m_model);
    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->horizontalHeader()->setFixedHeight(kHeaderHeight);
    // The style's minimum would widen the check box column.
    tableView->horizontalHeader()->setMinimumSectionSize(kColCheckWidth);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->verticalHeader()->hide();
    tableView->setMouseTracking(true);
    tableView->horizontalHeader()->setMouseTracking(true);
    tableView->setAlternatingRowColors(true);
    tableView->setShowGrid(false);
    if (isExport()) {
        tableView->hide();
        setMaximumHeight(kExportMaxHeight);
    }
}

void widget_device_configfile::setDeviceList(const QList<DeviceIteminfo *> &devices) { m_model->setdevicelist(devices); }

QString widget_device_configfile::getPath() const { return m_pLinePath->text(); }

void widget_device_configfile::onPathClicked()
{
    QString chosen;
    if (pathChooser()) {
        chosen = pathChooser()(isExport());
    } else {
        QFileDialog dialog(nullptr, QString(), QString(), QString());
        dialog.setFileMode(isExport() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setAcceptMode(isExport() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setNameFilter(QStringLiteral("*.bin"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (!chosen.isEmpty())
        m_pLinePath->setText(binPath(chosen));
}

void widget_device_configfile::onOKClicked()
{
    const QString path = getPath();
    if (path.isEmpty()) {
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(LoadStringFromID(kConfigTextNoPath), false, 0, false, kConfigMessageMs, true);
        return;
    }
    if (isExport()) {
        emit doneRequest(ResultAccepted, this);
        return;
    }
    m_model->CheckDevice(path);
}

void widget_device_configfile::showEvent(QShowEvent *event)
{
    Widget_DialogBase::showEvent(event);
    tableView->setColumnWidth(0, kColCheckWidth);
    tableView->setColumnWidth(1, kColNameWidth);
    tableView->setColumnWidth(2, tableView->width() - kColCheckWidth - kColNameWidth);
}
