#include "KvFaceConfig.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvLookEditions.h"
#include "kvRecognition.h"

#include <QColor>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The page's window colour: the first four colour editions have one each.
QColor windowColour()
{
    switch (kvColourEdition()) {
    case 1: return QColor(119, 119, 119);
    case 2: return QColor(185, 185, 185);
    case 3: return QColor(73, 73, 73);
    case 4: return QColor(83, 83, 83);
    default: return QColor(245, 247, 248);
    }
}

} // namespace

KvFaceConfig::KvFaceConfig(QWidget *parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvFaceConfig"));
    resize(888, 642);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(2, 4, 2, 2);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabEdit = new QWidget(m_tabWidget);
    m_tabAttendance = new QWidget(m_tabWidget);
    m_tabWidget->addTab(m_tabEdit, QString());
    m_tabWidget->addTab(m_tabAttendance, QString());
    layout->addWidget(m_tabWidget);
    init();
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &KvFaceConfig::onTabWidgetChange);
    onTabWidgetChange(0);
}

void KvFaceConfig::init()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, windowColour());
    setPalette(p);
    m_tabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{min-width:200}"));
    m_tabWidget->setTabText(0, LoadStringFromID(2224));
    if (settings && settings->isTolva)
        m_tabWidget->removeTab(1); // the attendance page is still made by a quick open, shown in no tab
    else
        m_tabWidget->setTabText(1, LoadStringFromID(1598));
    m_tabWidget->tabBar()->setObjectName(QStringLiteral("tabbar"));
    m_tabWidget->setCurrentIndex(0);
}

void KvFaceConfig::host(QWidget *tab, QWidget *page)
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(page);
    tab->setLayout(layout);
}

void KvFaceConfig::onTabWidgetChange(int index)
{
    if (index == 0 && !m_recognition) {
        m_recognition = new kvRecognition(this);
        host(m_tabEdit, m_recognition);
    } else if (index == 1 && !m_attendance) {
        m_attendance = new kvAttendanceWidget(this);
        host(m_tabAttendance, m_attendance);
    }
}

void KvFaceConfig::quickOpenPage()
{
    onTabWidgetChange(1);
    m_tabWidget->setCurrentIndex(1);
    m_attendance->OnPersonnelPageClick();
}

void KvFaceConfig::setBaseCurDev(DeviceIteminfo *device)
{
    if (m_attendance)
        m_attendance->setAttendanceDev(device);
}

void KvFaceConfig::savedata()
{
    if (m_attendance)
        m_attendance->saveSQLData();
}
