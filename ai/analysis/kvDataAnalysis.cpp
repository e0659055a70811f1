#include "kvDataAnalysis.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvAttendance.h"
#include "ResFun.h"
#include "kvAttendanceDataAnalysis.h"
#include "kvDataAnalysisCross.h"
#include "kvDataAnalysisFace.h"
#include "kvDataAnalysisHeatMap.h"
#include "kvDataAnalysisHumanVehicle.h"
#include "kvStatisticsLook.h"
#include "kvTreeModel.h"

#include <QGridLayout>
#include <QListWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kButtonSize = 48;

struct ButtonLook {
    int tooltip;
    const char *on;
    const char *off;
    int page;
};
// Face, human and vehicle, cross, heat map, attendance, face attendance.
const ButtonLook kButtons[] = {
    {1048, "faceID/faceRec_on", "faceID/faceRec_off", kvDataAnalysis::FacePage},
    {1378, "faceID/humanVehicle_on", "faceID/humanVehicle_off", kvDataAnalysis::HumanVehiclePage},
    {1377, "faceID/Cross_on", "faceID/Cross_off", kvDataAnalysis::CrossPage},
    {1379, "faceID/heatmap_on", "faceID/heatMap_off", kvDataAnalysis::HeatMapPage},
    {1159, "faceID/attendanceRec_on", "faceID/attendanceRec_off", kvDataAnalysis::AttendancePage},
    {1606, "faceID/attendanceRec_on", "faceID/attendanceRec_off", kvDataAnalysis::FaceAttendancePage},
};
constexpr int kButtonCount = int(sizeof(kButtons) / sizeof(kButtons[0]));
constexpr int kFaceButton = 0;
constexpr int kHumanVehicleButton = 1;
constexpr int kAttendanceButton = 4;

QIcon themeIcon(const char *name) { return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true, "svg")); }

QColor editionColour()
{
    const kvstats::Editions e = kvstats::editions();
    if (e.grey)
        return QColor(119, 119, 119);
    if (e.silver)
        return QColor(185, 185, 185);
    if (e.charcoal)
        return QColor(73, 73, 73);
    if (e.dark)
        return QColor(83, 83, 83);
    if (e.pearl)
        return QColor(234, 234, 234);
    if (e.mint)
        return QColor(211, 229, 218);
    if (e.violet)
        return QColor(221, 208, 231);
    if (e.orange)
        return QColor(242, 225, 207);
    return QColor(214, 226, 236);
}
} // namespace

kvDataAnalysis::kvDataAnalysis(QWidget *parent, kvTreeModel *tree)
    : QWidget(parent), m_tree(tree ? tree : kvTreeModel::getGroupModel())
{
    buildForm();
    init();
    CreateConnect();
}

kvDataAnalysis::~kvDataAnalysis() = default;

void kvDataAnalysis::buildForm()
{
    setObjectName(QStringLiteral("Data_Analysis"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_5"));
    grid->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout_5"));
    const char *names[] = {"m_pBtnFaceInfoPage", "m_pBtnCarInfoPage", "m_pBtnCrossPage", "m_pBtnHeatMapPage",
                           "m_pBtnAttendancePage", "m_pBtnFaceAttendancePage"};
    QPushButton **targets[] = {&m_pBtnFaceInfoPage, &m_pBtnCarInfoPage, &m_pBtnCrossPage, &m_pBtnHeatMapPage,
                             &m_pBtnAttendancePage, &m_pBtnFaceAttendancePage};
    for (int i = 0; i < kButtonCount; ++i) {
        *targets[i] = new QPushButton(this);
        (*targets[i])->setObjectName(QLatin1String(names[i]));
        (*targets[i])->setFixedSize(kButtonSize, kButtonSize);
        column->addWidget(*targets[i]);
    }
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addLayout(column, 0, 0);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    m_pWidgetFace = new kvDataAnalysisFace(nullptr, m_tree);
    m_pWidgetFace->setObjectName(QStringLiteral("m_pWidgetFace"));
    m_pWidgetHumanVehicle = new kvDataAnalysisHumanVehicle(nullptr, m_tree);
    m_pWidgetHumanVehicle->setObjectName(QStringLiteral("m_pWidgetHumanVehicle"));
    m_pWidgetHeatMap = new kvDataAnalysisHeatMap(nullptr, m_tree);
    m_pWidgetHeatMap->setObjectName(QStringLiteral("m_pWidgetHeatMap"));
    m_pWidgetCross = new kvDataAnalysisCross(nullptr, m_tree);
    m_pWidgetCross->setObjectName(QStringLiteral("m_pWidgetCross"));
    // The cross page keeps its own layout, margins and row spacing like the
    // other pages: a second layout cannot be set on a widget that has one.
    m_pWidgetAttendance = new kvAttendanceDataAnalysis();
    m_pWidgetAttendance->setObjectName(QStringLiteral("m_pWidgetAttendance"));
    m_pWidgetFaceAttendance = new KvAttendance();
    m_pWidgetFaceAttendance->setObjectName(QStringLiteral("m_pWidgetFaceAttendance"));
    for (QWidget *page : std::initializer_list<QWidget *>{m_pWidgetFace, m_pWidgetHumanVehicle, m_pWidgetHeatMap,
                                                          m_pWidgetCross, m_pWidgetAttendance,
                                                          m_pWidgetFaceAttendance})
        stackedWidget->addWidget(page);
    grid->addWidget(stackedWidget, 0, 1);
}

QList<QPushButton *> kvDataAnalysis::buttons() const
{
    return {m_pBtnFaceInfoPage, m_pBtnCarInfoPage, m_pBtnCrossPage, m_pBtnHeatMapPage, m_pBtnAttendancePage,
            m_pBtnFaceAttendancePage};
}

void kvDataAnalysis::init()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, QPalette::Window, editionColour());
    setPalette(palette);
    setbuttonUpdata(m_pBtnFaceInfoPage, true);
    const QList<QPushButton *> all = buttons();
    for (int i = 0; i < all.size(); ++i) {
        all[i]->setObjectName(QStringLiteral("tabbutton"));
        all[i]->setIconSize(QSize(kButtonSize, kButtonSize));
        all[i]->setToolTip(LoadStringFromID(kButtons[i].tooltip));
        all[i]->setIcon(themeIcon(i == kFaceButton ? kButtons[i].on : kButtons[i].off));
    }
    stackedWidget->setCurrentIndex(FacePage);
    KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isTolva) {
        m_pBtnAttendancePage->hide();
        m_pBtnFaceAttendancePage->hide();
    }
}

void kvDataAnalysis::CreateConnect()
{
    const QList<QPushButton *> all = buttons();
    for (int i = 0; i < all.size(); ++i) {
        if (i == kAttendanceButton)
            connect(all[i], &QPushButton::clicked, this, &kvDataAnalysis::onAttendanceBtnClicked);
        else
            connect(all[i], &QPushButton::clicked, this, [this, i] { showButtonPage(i); });
    }
}

void kvDataAnalysis::showButtonPage(int button)
{
    const QList<QPushButton *> all = buttons();
    for (int i = 0; i < all.size(); ++i) {
        setbuttonUpdata(all[i], i == button);
        all[i]->setIcon(themeIcon(i == button ? kButtons[i].on : kButtons[i].off));
    }
    stackedWidget->setCurrentIndex(kButtons[button].page);
    // The face and human-and-vehicle pages share one selection, started afresh.
    if ((button == kFaceButton || button == kHumanVehicleButton) && m_tree)
        m_tree->clearChkForFaceStatistics();
}

void kvDataAnalysis::onAttendanceBtnClicked() { showButtonPage(kAttendanceButton); }

void kvDataAnalysis::quickSetCurDevice(DeviceIteminfo *device) { m_pWidgetAttendance->setCurDevice(device); }

void kvDataAnalysis::setbuttonUpdata(QWidget *button, bool selected)
{
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}
