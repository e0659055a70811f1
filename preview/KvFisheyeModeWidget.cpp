/*
 * Builds four pages of fisheye mode buttons, one page for each mount, and turns a click on a mode
 * button into setFisheyeModeReq. The mount buttons only switch the page. The static tables drive
 * everything: a button's position in its table gives its place in the grid, its picture and its
 * tooltip, while the table's value is the mode that is sent. At most one mode is left on after a
 * click, across all pages, and clicking it again switches the mode off. Code that sets buttons
 * must mind the difference between click(), which sends a request, and setChecked(), which does
 * not.
 */
#include "KvFisheyeModeWidget.h"

#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "KvImageButtons.h"
#include "ResFun.h"

#include <QButtonGroup>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QStyle>

namespace {

// One mount button with its page: the two object names, the picture, which also exists with the
// suffix "_on" for the checked state, and the id of the tooltip text.
struct Mount {
    const char *name;
    const char *page;
    const char *picture;
    int tooltip;
};
// In list order: ceiling, wall, desktop, tilt; the pages follow the same order.
const Mount kMountTable[KvFisheyeModeWidget::kMounts] = {
    {"m_pBtnCeil", "m_pCeilWidget", "fisheye/ceil", 1274},
    {"m_pBtnWall", "m_pWallWidget", "fisheye/wall", 1276},
    {"m_pBtnDesktop", "m_pDesktopWidget", "fisheye/desktop", 1275},
    {"m_pBtnTilt", "m_pTileWidget", "fisheye/tile", 1277},
};

// The value doubles as the key of m_combBtnMap, so it must be unique across all four tables. The
// picture is both the file name under "fisheye/" and the key for tooltipOf.
struct Combination {
    int value;
    const char *picture;
};
// Button N of each page (grid order), with the mode it selects.
const QList<Combination> kCeiling = {{0, "Fisheye"},    {1, "VR"},        {2, "Cylinder"},  {5, "2ptz"},
                                     {6, "4ptz"},       {4, "panorama180"}, {3, "panorama360"}, {7, "360_ptz"},
                                     {8, "360_3ptz"},   {9, "360_6ptz"},  {10, "360_8ptz"}, {11, "3ptz"},
                                     {12, "8ptz"}};
// The wall values follow the desktop ones, although the wall page comes second. mountOf depends on
// these ranges: ceiling 0 to 12, desktop 13 to 24, wall 25 to 32, tilt 33 to 40.
const QList<Combination> kWall = {{25, "Fisheye"}, {26, "VR"}, {27, "panorama"}, {28, "4ptz"},
                                  {29, "panorama180_3ptz"}, {30, "panorama180_8ptz"}, {31, "3ptz"}, {32, "8ptz"}};
const QList<Combination> kDesktop = {{13, "Fisheye"},   {14, "VR"},       {15, "Cylinder"}, {18, "4ptz"},
                                     {17, "panorama180"}, {16, "panorama360"}, {19, "360_ptz"}, {20, "360_3ptz"},
                                     {21, "360_6ptz"},  {22, "360_8ptz"}, {23, "3ptz"},     {24, "8ptz"}};
const QList<Combination> kTilt = {{33, "Fisheye"}, {34, "VR"}, {35, "panorama"}, {36, "4ptz"},
                                  {37, "panorama180_3ptz"}, {38, "panorama180_8ptz"}, {39, "3ptz"}, {40, "8ptz"}};

// Mounts that share a picture share its tooltip, so "4ptz" gives 1281 on each page. A picture
// without an entry gets the text of "Fisheye", 88.
int tooltipOf(const QString &picture)
{
    static const QMap<QString, int> ids = {
        {"Fisheye", 88},           {"VR", 1278},         {"Cylinder", 1279},         {"2ptz", 1280},
        {"4ptz", 1281},            {"panorama", 1282},   {"panorama180", 1283},      {"panorama180_3ptz", 1284},
        {"panorama180_8ptz", 1285}, {"panorama360", 1286}, {"360_ptz", 1287},        {"360_3ptz", 1288},
        {"360_6ptz", 1289},        {"360_8ptz", 1290},   {"3ptz", 1291},             {"8ptz", 1292},
    };
    return ids.value(picture, 88);
}

constexpr int kMountIcon = 32;
constexpr int kCombButton = 48;
constexpr int kCombIcon = 40;
constexpr int kGridSpacing = 16;
constexpr int kGridMargin = 24;
constexpr int kColumns = 3;

} // namespace

KvFisheyeModeWidget::KvFisheyeModeWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvFisheyeModeWidget"));
    resize(237, 379);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_6"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("m_pFisheyeWidget"));
    outer->addWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setObjectName(QStringLiteral("verticalLayout_5"));
    column->setSpacing(0);
    column->setContentsMargins(0, 6, 0, 0);
    auto *mountRow = new QHBoxLayout;
    mountRow->setObjectName(QStringLiteral("horizontalLayout"));
    mountRow->setSpacing(kGridSpacing);
    column->addLayout(mountRow);
    m_pages = new QStackedWidget(body);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));
    m_pages->setMinimumSize(200, 0);
    column->addWidget(m_pages);

    // These three arrays must keep the order of kMountTable, since one index m picks the table,
    // the button list and the name prefix of a mount.
    const QList<Combination> *tables[kMounts] = {&kCeiling, &kWall, &kDesktop, &kTilt};
    QList<KvClientSvgPushBtn *> *lists[kMounts] = {&m_ceilBtnList, &m_wallBtnList, &m_desktopBtnList, &m_tiltBtnList};
    const char *prefixes[kMounts] = {"m_pBtnCeil", "m_pBtnWall", "m_pBtnDesktop", "m_pBtnTilt"};
    for (int m = 0; m < kMounts; ++m) {
        auto *mount = new SSRadioButton(body);
        mount->setObjectName(QLatin1String(kMountTable[m].name));
        mount->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        mount->setMinimumSize(kMountIcon, kMountIcon);
        mount->setIconSize(QSize(kMountIcon, kMountIcon));
        mountRow->addWidget(mount);
        m_mountBtnList << mount;

        auto *page = new QWidget(m_pages);
        page->setObjectName(QLatin1String(kMountTable[m].page));
        auto *pageColumn = new QVBoxLayout(page);
        pageColumn->setSpacing(0);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        auto *grid = new QGridLayout;
        grid->setSpacing(kGridSpacing);
        const int bottom = style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
        grid->setContentsMargins(kGridMargin, kGridMargin, kGridMargin, bottom);
        pageColumn->addLayout(grid);
        const QList<Combination> &table = *tables[m];
        for (int i = 0; i < table.size(); ++i) {
            auto *b = new KvClientSvgPushBtn(page);
            b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefixes[m])).arg(i + 1));
            b->setFixedSize(kCombButton, kCombButton);
            b->setIconSize(QSize(kCombIcon, kCombIcon));
            b->setCheckable(true);
            // Fills the rows from the left, three to a row: i = 4 lands in row 1, column 1.
            grid->addWidget(b, i / kColumns, i % kColumns);
            lists[m]->append(b);
            m_combBtnMap.insert(table.at(i).value, b);
        }
        // The stretching spacer goes one row below the last buttons and pushes them to the top.
        // Ceiling has 13 buttons, so its last row is 12 / 3 = 4 and the spacer sits in row 5; wall
        // has 8 and gets it in row 3.
        const int lastRow = (table.size() - 1) / kColumns;
        grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), lastRow + 1, 0);
        m_pages->addWidget(page);
    }
    // The order counts: Init needs the finished button lists for pictures and groups, and the
    // click below opens the first page only through the connections made by createConncet.
    Init();
    createConncet();
    m_mountBtnList.first()->click();
    updateBtnStatus();
}

KvFisheyeModeWidget::~KvFisheyeModeWidget() = default;

// Button i of a page is matched with entry i of its table, so buttons must have been appended in
// table order.
void KvFisheyeModeWidget::Init()
{
    for (int m = 0; m < kMounts; ++m) {
        const QString picture = ResFun::GetPngResUrlByName(QLatin1String(kMountTable[m].picture), true,
                                                           QStringLiteral("png"));
        const QString checked = ResFun::GetPngResUrlByName(QLatin1String(kMountTable[m].picture) + QStringLiteral("_on"),
                                                           true, QStringLiteral("png"));
        m_mountBtnList.at(m)->setImage(picture, QString(), checked, QString(), kMountIcon);
        m_mountBtnList.at(m)->setToolTip(LoadStringFromID(kMountTable[m].tooltip));
    }
    const QList<Combination> *tables[kMounts] = {&kCeiling, &kWall, &kDesktop, &kTilt};
    for (int m = 0; m < kMounts; ++m) {
        const QList<KvClientSvgPushBtn *> list = combinations(m);
        for (int i = 0; i < list.size(); ++i) {
            const QString picture = QLatin1String(tables[m]->at(i).picture);
            list.at(i)->LoadImagePath(
                ResFun::GetPngResUrlByName(QStringLiteral("fisheye/") + picture, true, QStringLiteral("png")), QString(),
                4, 2);
            list.at(i)->setToolTip(LoadStringFromID(tooltipOf(picture)));
        }
    }
    auto *mounts = new QButtonGroup(this);
    mounts->setExclusive(true);
    for (SSRadioButton *b : qAsConst(m_mountBtnList))
        mounts->addButton(b, -1);
    for (int m = 0; m < kMounts; ++m) {
        auto *group = new QButtonGroup(this);
        // An exclusive group would refuse to uncheck its active button, and a second click could
        // then not switch the mode off. It would also cover just one page; onCombination keeps the
        // modes exclusive over all four.
        group->setExclusive(false);
        for (KvClientSvgPushBtn *b : combinations(m))
            group->addButton(b, -1);
    }
}

void KvFisheyeModeWidget::createConncet()
{
    for (int m = 0; m < kMounts; ++m) {
        QWidget *page = m_pages->widget(m);
        // Captures the page itself, so the connection does not depend on the page's index in the
        // stack.
        connect(m_mountBtnList.at(m), &QAbstractButton::clicked, this, [this, page] { m_pages->setCurrentWidget(page); });
    }
    for (auto it = m_combBtnMap.cbegin(); it != m_combBtnMap.cend(); ++it) {
        const int value = it.key();
        it.value()->setCheckable(true);
        // The context object this makes sender() work inside onCombination, which needs it to tell
        // the clicked button from the others.
        connect(it.value(), &QAbstractButton::clicked, this, [this, value](bool checked) { onCombination(value, checked); });
    }
}

// Takes the mount index in list order, 0 ceiling, 1 wall, 2 desktop, 3 tilt; any other index gives
// an empty list.
QList<KvClientSvgPushBtn *> KvFisheyeModeWidget::combinations(int mount) const
{
    switch (mount) {
    case 0:
        return m_ceilBtnList;
    case 1:
        return m_wallBtnList;
    case 2:
        return m_desktopBtnList;
    case 3:
        return m_tiltBtnList;
    default:
        return {};
    }
}

// Runs after the button has changed its state, so checked is the new state. Clicking "VR" on the
// ceiling page sends 1, and clicking it once more sends kModeOff. Called outside a signal it does
// nothing, since sender() is null then.
void KvFisheyeModeWidget::onCombination(int value, bool checked)
{
    auto *source = qobject_cast<KvClientSvgPushBtn *>(sender());
    if (!source)
        return;
    // setChecked raises toggled but not clicked, so clearing the others does not come back into
    // this method or send requests.
    for (KvClientSvgPushBtn *b : qAsConst(m_combBtnMap))
        if (b != source)
            b->setChecked(false);
    qDebug() << "FISHEYE_COMB_TYPE_E index :" << value << "bchecked:" << (checked ? "true" : "false");
    emit setFisheyeModeReq(FISHEYE_COMB_TYPE_E(checked ? value : kModeOff));
}

// Finds the mount by range, and the results are list positions, not in ascending order: 15 lies
// between 13 and 24 and gives index 2, desktop, while 27 gives index 1, wall. Anything above 32
// counts as tilt, so the caller checks first that the value exists.
SSRadioButton *KvFisheyeModeWidget::mountOf(int value) const
{
    if (value <= 12)
        return m_mountBtnList.at(0);
    if (value <= 24)
        return m_mountBtnList.at(2);
    if (value <= 32)
        return m_mountBtnList.at(1);
    return m_mountBtnList.at(3);
}

// Selects a mode as if the operator had clicked it, so setFisheyeModeReq goes out as well. For 18
// the desktop page opens and its "4ptz" button is checked. A value without a button leaves all
// modes unchecked and sends nothing.
void KvFisheyeModeWidget::setfishType(kvFISHEYE_COMB_TYPE_E type)
{
    // Clearing comes first because click() toggles: on a button that was still checked it would
    // switch the mode off and send kModeOff.
    for (KvClientSvgPushBtn *b : qAsConst(m_combBtnMap))
        b->setChecked(false);
    KvClientSvgPushBtn *button = m_combBtnMap.value(int(type));
    if (!button)
        return;
    mountOf(int(type))->click();
    button->click();
    button->updatePressStatus();
}

// Checks the first button of each page without a request, as setChecked raises no clicked signal;
// the final click merely opens the ceiling page.
void KvFisheyeModeWidget::resetFishBtn()
{
    for (int m = 0; m < kMounts; ++m) {
        const QList<KvClientSvgPushBtn *> list = combinations(m);
        if (!list.isEmpty())
            list.first()->setChecked(true);
    }
    m_mountBtnList.first()->click();
}

void KvFisheyeModeWidget::restoreFishMode()
{
    const QList<QAbstractButton *> order = {m_mountBtnList.at(0), m_ceilBtnList.first(), m_desktopBtnList.first(),
                                            m_tiltBtnList.first(), m_wallBtnList.first()};
    for (QAbstractButton *b : order) {
        // With signals blocked, click() still changes the button's own state, but neither the page
        // switch nor a mode request follows. That is why the page is set by hand after the loop.
        // The previous blocking state is put back, in case a caller had blocked the button
        // already.
        const bool blocked = b->blockSignals(true);
        b->click();
        b->blockSignals(blocked);
    }
    m_pages->setCurrentIndex(0);
    updateBtnStatus();
}

// Applies a state of the kind fillButtonStatus collects, without sending a mode request. The
// indices are positions on a page, not mode values: combIdx 3 for the ceiling means the button
// with value 5.
void KvFisheyeModeWidget::setfisheyebtnStatus(const btnStatus_s &status)
{
    for (int m = 0; m < kMounts; ++m) {
        const QList<KvClientSvgPushBtn *> list = combinations(m);
        if (list.isEmpty())
            continue;
        // A negative or too large index falls back to the first button; 9 on the wall page, which
        // has 8 buttons, becomes 0.
        const int i = status.combIdx[m] >= 0 && status.combIdx[m] < list.size() ? status.combIdx[m] : 0;
        list.at(i)->setChecked(true);
    }
    const int mount = status.mountIdx >= 0 && status.mountIdx < kMounts ? status.mountIdx : 0;
    m_mountBtnList.at(mount)->click();
}

btnStatus_s KvFisheyeModeWidget::buttonStatus() const
{
    btnStatus_s status;
    fillButtonStatus(status);
    return status;
}

// Writes only what it finds checked: a page without a checked button leaves its combIdx as the
// caller passed it. With several checked on one page the last one counts.
void KvFisheyeModeWidget::fillButtonStatus(btnStatus_s &status) const
{
    for (int m = 0; m < kMounts; ++m) {
        if (m_mountBtnList.at(m)->isChecked())
            status.mountIdx = m;
        const QList<KvClientSvgPushBtn *> list = combinations(m);
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i)->isChecked())
                status.combIdx[m] = i;
    }
}

void KvFisheyeModeWidget::updateBtnStatus()
{
    for (int m = 0; m < kMounts; ++m)
        for (KvClientSvgPushBtn *b : combinations(m)) {
            const bool blocked = b->blockSignals(true);
            b->setChecked(b->isChecked());
            b->blockSignals(blocked);
        }
}

// A hide event also arrives when a parent widget is hidden, so hideFisheye is not limited to a
// direct hide() of this widget.
void KvFisheyeModeWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit hideFisheye();
}
