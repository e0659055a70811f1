/*
 * Shows one of four search pages beside a column of tab buttons and builds the content of a page
 * when it is first shown. The constructor makes empty page frames, dresses the buttons, connects
 * the signals and then selects the face page, in that order. A click switches the stack, whose
 * currentChanged signal builds the page if needed; the click handler then sets which KvFaceID page
 * is connected and redraws the buttons. The last two pages come from static factories, which have
 * to be set before their tabs are first opened.
 */
#include "kvFaceSearch.h"

#include "CXmlLanguage.h"
#include "KvFaceID.h"
#include "ResFun.h"
#include "kvAiSetupGeometry.h"
#include "KvEditionLook.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 1140;
constexpr int kWindowHeight = 710;
constexpr int kTabSpacing = 3;
constexpr int kButtonSpacing = 6;
constexpr int kButtonSide = 48;
constexpr int kSpacerWidth = 20;
constexpr int kSpacerHeight = 40;

struct TabLook {
    const char *button;
    const char *page;
    int tooltip;
    const char *icon;
};
// The array is indexed by tab number, so its rows have to stand in the order of the tab constants.
const TabLook kTabs[kvFaceSearch::kTabCount] = {
    {"m_pBtnFace", "m_facePage", 1310, "faceID/Faceid"},
    {"m_pBtnHumanVehicle", "m_HumanVehiclePage", 1492, "faceID/humanAndvehicle"},
    {"m_pBtnRepeatVisitors", "m_RepeatVisitorsPage", 1160, "faceID/Repeat_Visitors"},
    {"m_pBtnLicensePlate", "m_LicensePlatePage", 2029, "faceID/plate_search"},
};

// A static inside a function is created on first use, so a factory can be set before any window
// exists.
kvFaceSearch::PageMaker &visitorsMaker()
{
    static kvFaceSearch::PageMaker maker;
    return maker;
}

kvFaceSearch::PageMaker &platesMaker()
{
    static kvFaceSearch::PageMaker maker;
    return maker;
}

QIcon tabIconOf(int tab, bool current)
{
    // The current face tab, for example, gives "faceID/Faceid_on", and the others end in "_off".
    const QString name = QLatin1String(kTabs[tab].icon) + (current ? QLatin1String("_on") : QLatin1String("_off"));
    return QIcon(ResFun::GetPngResUrlByName(name, true));
}

} // namespace

void kvFaceSearch::setRepeatVisitorsTabFactory(PageMaker maker) { visitorsMaker() = std::move(maker); }

void kvFaceSearch::setPlateTabFactory(PageMaker maker) { platesMaker() = std::move(maker); }

kvFaceSearch::kvFaceSearch(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("kvFaceSearch"));
    resize(kWindowWidth, kWindowHeight);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(kTabSpacing);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    QMargins m = buttons->contentsMargins();
    m.setBottom(kButtonSpacing);
    buttons->setContentsMargins(m);
    row->addLayout(buttons);
    for (int t = 0; t < kTabCount; ++t) {
        m_buttons[t] = new QPushButton(this);
        m_buttons[t]->setObjectName(QLatin1String(kTabs[t].button));
        m_buttons[t]->setMinimumSize(kButtonSide, kButtonSide);
        buttons->addWidget(m_buttons[t]);
    }
    buttons->addItem(new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *area = new QWidget(this);
    auto *areaGrid = new QGridLayout(area);
    areaGrid->setSpacing(0);
    areaGrid->setContentsMargins(0, 0, 0, 0);
    m_stacked = new QStackedWidget(area);
    m_stacked->setObjectName(QStringLiteral("stackedWidget"));
    areaGrid->addWidget(m_stacked);
    row->addWidget(area, 1);
    for (int t = 0; t < kTabCount; ++t) {
        m_pageWidgets[t] = new QWidget;
        m_pageWidgets[t]->setObjectName(QLatin1String(kTabs[t].page));
        auto *outer = new QGridLayout(m_pageWidgets[t]);
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        // The inner grid stays empty for now; stackedWidgetChange() puts the real page into it
        // later.
        m_innerGrids[t] = new QGridLayout;
        outer->addLayout(m_innerGrids[t], 0, 0);
        m_stacked->addWidget(m_pageWidgets[t]);
    }
    // Left on the human/vehicle page while nothing is connected, so that the
    // switch to the face page below builds that page and only that one.
    m_stacked->setCurrentIndex(kHumanVehicleTab);
    init();
    CreateConnect();
    // The stack signals only a real change of index, and it stood on the face page after the first
    // addWidget(). Coming from the human/vehicle page makes this call a change.
    m_stacked->setCurrentIndex(kFaceTab);
}

kvFaceSearch::~kvFaceSearch() = default;

void kvFaceSearch::init()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kvaisetup::editionLook().background);
    setPalette(p);
    for (int t = 0; t < kTabCount; ++t) {
        m_buttons[t]->setToolTip(LoadStringFromID(kTabs[t].tooltip));
        // All tab buttons share this name from here on, so code has to tell them apart by their
        // place in m_buttons.
        m_buttons[t]->setObjectName(QStringLiteral("tabbutton"));
        m_buttons[t]->setIconSize(QSize(kButtonSide, kButtonSide));
        m_buttons[t]->setIcon(tabIconOf(t, t == kFaceTab));
        setbuttonUpdata(m_buttons[t], t == kFaceTab);
    }
    // Only the buttons are hidden. The two pages stay in the stack, so the tab numbers do not
    // shift.
    if (kvEditionFlags().tolva) {
        m_buttons[kRepeatVisitorsTab]->hide();
        m_buttons[kLicensePlateTab]->hide();
    }
}

void kvFaceSearch::CreateConnect()
{
    // This form of connect is matched by text at run time, so renaming the slot would still
    // compile but leave the pages unbuilt.
    connect(m_stacked, SIGNAL(currentChanged(int)), this, SLOT(stackedWidgetChange(int)));
    for (int t = 0; t < kTabCount; ++t)
        connect(m_buttons[t], &QAbstractButton::clicked, this, [this, t] { onTabClicked(t); });
}

void kvFaceSearch::setbuttonUpdata(QWidget *button, bool selected)
{
    button->setProperty("selected", selected);
    // A changed property does not restyle a widget by itself; taking the style off and putting it
    // on again makes style sheet rules on "selected" apply.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

void kvFaceSearch::stackedWidgetChange(int index)
{
    // A page that is already built is left alone, so switching back and forth keeps its state. The
    // range check also covers -1, which the stack reports when it has no page.
    if (index < 0 || index >= kTabCount || m_pages[index])
        return;
    QWidget *page = nullptr;
    switch (index) {
    case kFaceTab:
        page = m_face = new KvFaceID(true, nullptr, this);
        break;
    case kHumanVehicleTab:
        page = m_humanVehicle = new KvFaceID(false, nullptr, this);
        break;
    case kRepeatVisitorsTab:
        page = visitorsMaker() ? visitorsMaker()(this) : nullptr;
        break;
    default:
        page = platesMaker() ? platesMaker()(this) : nullptr;
        break;
    }
    // A missing factory, or one that returns null, gives a blank page. It is stored like a real
    // one, so a factory set afterwards has no effect on this tab of this window.
    if (!page)
        page = new QWidget(this);
    m_pages[index] = page;
    m_innerGrids[index]->addWidget(page);
}

void kvFaceSearch::onTabClicked(int tab)
{
    // The switch runs stackedWidgetChange() before it returns, so on a first visit the page
    // already exists when connectSignal() is called below.
    m_stacked->setCurrentIndex(tab);
    // The two KvFaceID pages take turns: the one shown is connected and the other is not. The
    // remaining tabs leave both as they were.
    if (tab == kFaceTab) {
        if (m_humanVehicle)
            m_humanVehicle->connectSignal(false);
        if (m_face)
            m_face->connectSignal(true);
    } else if (tab == kHumanVehicleTab) {
        if (m_humanVehicle)
            m_humanVehicle->connectSignal(true);
        if (m_face)
            m_face->connectSignal(false);
    }
    // All the buttons are set anew, so the tab that was current before need not be remembered.
    for (int t = 0; t < kTabCount; ++t) {
        setbuttonUpdata(m_buttons[t], t == tab);
        m_buttons[t]->setIcon(tabIconOf(t, t == tab));
    }
}
