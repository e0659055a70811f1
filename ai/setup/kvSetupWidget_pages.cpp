// The eleven function pages of the AI setup window: each made in its stack
// container and described to the window by what it calls on the page.
#include "kvSetupWidget.h"

#include "kvSetupCCountWidget.h"
#include "kvSetupCDWidget.h"
#include "kvSetupFDWidget.h"
#include "kvSetupHMWidget.h"
#include "kvSetupLcdWidget.h"
#include "kvSetupPidWidget.h"
#include "kvSetupPVDWidget.h"
#include "kvSetupRSDWidget.h"
#include "kvSetupScheduleWidget.h"

#include <QGridLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indexed by the Function enum, so the entries must stay in enum order: CD is 6 and takes "page",
// QD is 7 and takes "page_2". A new enumerator without a name here still compiles and leaves a
// null pointer at the end of the table.
const char *const kContainerNames[kvSetupWidget::FunctionCount] = {
    "page_FD", "page_PVD", "page_PID", "page_LCD", "page_CC", "page_HeatMap",
    "page",    "page_2",   "page_3",   "page_4",   "page_Schedule"};
// Same indexing as the container names. PVD and LPD, and likewise CD and QD, are instances of one
// class each, so the object name is what tells the two widgets apart.
const char *const kPageNames[kvSetupWidget::FunctionCount] = {
    "fdWidget", "pvdWidget", "pidWidget", "lcdWidget", "CCountingWidget", "heatMapWidget",
    "CDWidget", "QDWidget",  "LPDWidget", "RSDWidget", "scheduleWidget"};

} // namespace

// Works in two passes: first all the containers, then the pages with their callbacks in m_pages.
// Needs m_stack to exist already. Because every container is there before the first page, the
// pages below can be made in any order without changing the stack's order.
void kvSetupWidget::buildPages()
{
    // Only a lookup table for this call; the containers themselves belong to m_stack through their
    // parent.
    QWidget *containers[FunctionCount];
    for (int f = 0; f < FunctionCount; ++f) {
        auto *container = new QWidget(m_stack);
        container->setObjectName(QLatin1String(kContainerNames[f]));
        // addWidget appends, so in a stack that starts empty the index of a container equals its
        // Function value, for example 10 for Schedule. Adding anything else to the stack before
        // this loop would shift that match.
        m_stack->addWidget(container);
        containers[f] = container;
    }
    // Each container holds its page alone: vertical boxes without margins for
    // FD to the heat map, grids for CD to RSD, the schedule with default margins.
    auto place = [&](int f, QWidget *page) {
        page->setObjectName(QLatin1String(kPageNames[f]));
        // Relies on CD, QD, LPD and RSD being neighbours in the enum (6 to 9). An enumerator
        // inserted between them would get a grid too.
        if (f >= CD && f <= RSD) {
            auto *grid = new QGridLayout(containers[f]);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(page, 0, 0);
        } else {
            auto *box = new QVBoxLayout(containers[f]);
            if (f != Schedule)
                box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(page);
        }
        // A plain pointer without ownership: the page is a child of its container and is deleted
        // with it.
        m_pages[size_t(f)].page = page;
    };
    auto saveOf = [this](int f) {
        // The returned handler outlives this function, so it takes the function number by value.
        // It has no parameters, which lets it connect to the save signal of any page class.
        return [this, f] {
            // Raised before the request goes out, so saving() is already true while sendHttpReq
            // runs.
            m_bSaving = true;
            // The Set code of the function: FD gives 41 + 0 + 2 = 43, Schedule gives 41 + 30 + 2 =
            // 73, the last one before kCodeChannelList (74).
            sendHttpReq(rangeCode(f) + 2);
        };
    };

    auto *fd = new kvSetupFDWidget(containers[FD]);
    place(FD, fd);
    // The callbacks copy the page pointer, because the local variable is gone when they run. They
    // are valid only as long as the page is, so a page must not be deleted while its entry in
    // m_pages is still in use.
    m_pages[FD].range = [fd](const QJsonObject &o) { fd->analysisFDRange(o); };
    m_pages[FD].get = [fd](const QJsonObject &o) { fd->analysisFDData(o); };
    m_pages[FD].update = [fd] { fd->updateFDInterface(QString()); };
    m_pages[FD].body = [fd] { return fd->getJsonObject(); };
    m_pages[FD].timeOut = [fd] { fd->refreshTimeOut(); };
    m_pages[FD].clear = [fd] { fd->clearData(); };
    m_pages[FD].picture = [fd](const QPixmap &p) { fd->setPixmap(p); };
    // The other pages leave this callback empty. Calling an empty std::function throws
    // std::bad_function_call, so a caller has to test it first.
    m_pages[FD].hide = [fd] { fd->hideWidget(); };
    connect(fd, &kvSetupFDWidget::channelChange, this, &kvSetupWidget::channelChangeSlot);
    // A page's refresh request takes the same path as choosing its function, so there is no
    // separate reload to maintain.
    connect(fd, &kvSetupFDWidget::refreshFDReq, this, [this] { selectFunction(FD); });
    connect(fd, &kvSetupFDWidget::savaFDRrq, this, saveOf(FD));

    // Two independent pages of one class, each with its own callbacks. They differ by the function
    // number alone: a save on PVD sends code 46, one on LPD sends 67.
    for (int f : {PVD, LPD}) {
        auto *pvd = new kvSetupPVDWidget(containers[f]);
        place(f, pvd);
        m_pages[size_t(f)].range = [pvd](const QJsonObject &o) { pvd->analysisPVDRange(o); };
        m_pages[size_t(f)].get = [pvd](const QJsonObject &o) { pvd->analysisPVDData(o); };
        m_pages[size_t(f)].update = [pvd] { pvd->updatePVDInterface(QString()); };
        m_pages[size_t(f)].body = [pvd] { return pvd->getJsonObject(); };
        m_pages[size_t(f)].timeOut = [pvd] { pvd->refreshTimeOut(); };
        m_pages[size_t(f)].clear = [pvd] { pvd->clearData(); };
        m_pages[size_t(f)].picture = [pvd](const QPixmap &p) { pvd->setPixmap(p); };
        connect(pvd, &kvSetupPVDWidget::channelChange, this, &kvSetupWidget::channelChangeSlot);
        // The loop variable is captured by value; a reference would dangle once the loop has
        // ended.
        connect(pvd, &kvSetupPVDWidget::refreshPVDReq, this, [this, f] { selectFunction(f); });
        connect(pvd, &kvSetupPVDWidget::savePVDReq, this, saveOf(f));
    }

    // Has no picture callback, so its entry stays null, yet its channel changes are still reported
    // to the window like those of the other channel pages.
    auto *rsd = new kvSetupRSDWidget(containers[RSD]);
    place(RSD, rsd);
    m_pages[RSD].range = [rsd](const QJsonObject &o) { rsd->analysisRSDRange(o); };
    m_pages[RSD].get = [rsd](const QJsonObject &o) { rsd->analysisRSDData(o); };
    m_pages[RSD].update = [rsd] { rsd->updateRSDInterface(QString()); };
    m_pages[RSD].body = [rsd] { return rsd->getJsonObject(); };
    m_pages[RSD].timeOut = [rsd] { rsd->refreshTimeOut(); };
    m_pages[RSD].clear = [rsd] { rsd->clearData(); };
    connect(rsd, &kvSetupRSDWidget::channelChange, this, &kvSetupWidget::channelChangeSlot);
    connect(rsd, &kvSetupRSDWidget::refreshRSDReq, this, [this] { selectFunction(RSD); });
    connect(rsd, &kvSetupRSDWidget::saveRSDReq, this, saveOf(RSD));

    auto *cc = new kvSetupCCountWidget(containers[CC]);
    place(CC, cc);
    m_pages[CC].range = [cc](const QJsonObject &o) { cc->analysisCCRange(o); };
    m_pages[CC].get = [cc](const QJsonObject &o) { cc->analysisCCData(o); };
    m_pages[CC].update = [cc] { cc->updateCCInterface(QString()); };
    m_pages[CC].body = [cc] { return cc->getJsonObject(); };
    m_pages[CC].timeOut = [cc] { cc->refreshTimeOut(); };
    m_pages[CC].clear = [cc] { cc->clearData(); };
    m_pages[CC].picture = [cc](const QPixmap &p) { cc->setPixmap(p); };
    connect(cc, &kvSetupCCountWidget::channelChange, this, &kvSetupWidget::channelChangeSlot);
    connect(cc, &kvSetupCCountWidget::refreshCCReq, this, [this] { selectFunction(CC); });
    connect(cc, &kvSetupCCountWidget::saveCCountReq, this, saveOf(CC));

    auto *hm = new kvSetupHMWidget(containers[HeatMap]);
    place(HeatMap, hm);
    m_pages[HeatMap].range = [hm](const QJsonObject &o) { hm->analysisHMRange(o); };
    m_pages[HeatMap].get = [hm](const QJsonObject &o) { hm->analysisHMData(o); };
    m_pages[HeatMap].update = [hm] { hm->updateHMInterface(QString()); };
    m_pages[HeatMap].body = [hm] { return hm->getJsonObject(); };
    m_pages[HeatMap].timeOut = [hm] { hm->refreshTimeOut(); };
    m_pages[HeatMap].clear = [hm] { hm->clearData(); };
    m_pages[HeatMap].picture = [hm](const QPixmap &p) { hm->setPixmap(p); };
    connect(hm, &kvSetupHMWidget::channelChange, this, &kvSetupWidget::channelChangeSlot);
    connect(hm, &kvSetupHMWidget::refreshHMReq, this, [this] { selectFunction(HeatMap); });
    connect(hm, &kvSetupHMWidget::saveHMapReq, this, saveOf(HeatMap));

    // The page with the fewest callbacks: clear, picture and hide all stay empty and no channel
    // change is connected. Code that walks over m_pages must check these before calling them.
    auto *schedule = new kvSetupScheduleWidget(containers[Schedule]);
    place(Schedule, schedule);
    m_pages[Schedule].range = [schedule](const QJsonObject &o) { schedule->analysisScheRange(o); };
    m_pages[Schedule].get = [schedule](const QJsonObject &o) { schedule->analysisScheData(o); };
    m_pages[Schedule].update = [schedule] { schedule->updateScheInterface(); };
    m_pages[Schedule].body = [schedule] { return schedule->getJsonObject(); };
    m_pages[Schedule].timeOut = [schedule] { schedule->refreshTimeOut(); };
    connect(schedule, &kvSetupScheduleWidget::refreshScheReq, this, [this] { selectFunction(Schedule); });
    connect(schedule, &kvSetupScheduleWidget::saveScheapReq, this, saveOf(Schedule));

    // One class serves both functions here as well; the captured number keeps their requests
    // apart, with Set code 61 for CD and 64 for QD.
    for (int f : {CD, QD}) {
        auto *cd = new kvSetupCDWidget(containers[f]);
        place(f, cd);
        m_pages[size_t(f)].range = [cd](const QJsonObject &o) { cd->analysisCDRange(o); };
        m_pages[size_t(f)].get = [cd](const QJsonObject &o) { cd->analysisCDData(o); };
        m_pages[size_t(f)].update = [cd] { cd->updateCDInterface(QString()); };
        m_pages[size_t(f)].body = [cd] { return cd->getJsonObject(); };
        m_pages[size_t(f)].timeOut = [cd] { cd->refreshTimeOut(); };
        m_pages[size_t(f)].clear = [cd] { cd->clearData(); };
        m_pages[size_t(f)].picture = [cd](const QPixmap &p) { cd->setPixmap(p); };
        connect(cd, &kvSetupCDWidget::channelChange, this, &kvSetupWidget::channelChangeSlot);
        connect(cd, &kvSetupCDWidget::refreshCdReq, this, [this, f] { selectFunction(f); });
        connect(cd, &kvSetupCDWidget::saveCDReq, this, saveOf(f));
    }

    // The perimeter and line-crossing pages share their rule page base.
    auto rulePage = [&](int f, kvAiRuleSetupPage *page) {
        // The page arrives as a base class pointer, so everything wired here must be declared in
        // kvAiRuleSetupPage. What a single rule page needs beyond that has to be added after the
        // rulePage call.
        place(f, page);
        m_pages[size_t(f)].range = [page](const QJsonObject &o) { page->analysisRange(o); };
        m_pages[size_t(f)].get = [page](const QJsonObject &o) { page->analysisValue(o); };
        m_pages[size_t(f)].update = [page] { page->updateInterface(QString()); };
        // The rule pages name their methods differently from the others, for example getHttpObject
        // instead of getJsonObject; the PageOps entry hides that from the window.
        m_pages[size_t(f)].body = [page] { return page->getHttpObject(); };
        m_pages[size_t(f)].timeOut = [page] { page->refreshTimeOut(); };
        m_pages[size_t(f)].clear = [page] { page->clearData(); };
        m_pages[size_t(f)].picture = [page](const QPixmap &p) { page->setPixmap(p); };
        connect(page, &kvAiRuleSetupPage::channelChange, this, &kvSetupWidget::channelChangeSlot);
        connect(page, &kvAiRuleSetupPage::refreshReq, this, [this, f] { selectFunction(f); });
        connect(page, &kvAiRuleSetupPage::saveReq, this, saveOf(f));
    };
    // The outer lambda captures by reference, which is fine because it is called only here, while
    // containers and saveOf still exist. The handlers it stores or connects hold copies instead.
    rulePage(PID, new kvSetupPidWidget(containers[PID]));
    rulePage(LCD, new kvSetupLcdWidget(containers[LCD]));
}
