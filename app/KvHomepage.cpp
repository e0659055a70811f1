/*
 * Builds the start page of the client from two constant tables of tiles, one for each section. The
 * constructor creates a button for each entry and files it, with its description, under the tile's
 * id; InitWindows then adds texts, pictures and edition colours, and CreateLayout connects the
 * signals. Which tiles show is worked out by a free function from the user's rights, the AI switch
 * and the edition flags, and applied to the buttons by id. Hovering a tile looks up its
 * description by the same id for the bar at the bottom.
 */
#include "KvHomepage.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvImageButtons.h"
#include "KvWebLink.h"
#include "ResFun.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// One tile. The id is the key for the button, its description and its visibility, so it must be
// unique across both tables: a duplicate would replace the earlier button in the map, which would
// then get no text and no signals. Caption and description are string numbers for
// LoadStringFromID; picture is a file name under home/controlPanel, which also needs a variant
// ending in _hover.
struct Tile {
    int id;
    const char *object;
    int caption;
    int description; // 0: none
    const char *picture;
};
// Operation section, then configuration section, left to right.
const Tile kOperation[] = {
    {0, "m_pBtnPreview", 131, 633, "01_MainView"},
    {1, "m_pBtnRemotePlayBack", 213, 2580, "02_RemotePB"},
    {2, "m_pBtnLocalPlayBack", 626, 635, "03_LocalPB"},
    {3, "m_pBtnLocalLog", 369, 636, "04_Log"},
    {4, "m_pBtnFileManege", 627, 637, "05_File"},
    {5, "m_pBtnFaceID", 628, 638, "06_Face"},
    {21, "m_pBtnTopology", 1699, 1700, "22_Topology"},
    {16, "m_pFaceAttendance", 1159, 0, "17_Attendance"},
    {15, "m_pBtnAISearch", 1529, 1532, "19_AI_Search"},
    {19, "m_pDataAnalysis", 1530, 1533, "20_Data_Analysis"},
    {20, "m_pBtnScene", 1531, 1534, "21_Scene"},
};
const Tile kConfig[] = {
    {6, "m_pBtnDeviceManege", 843, 639, "07_Device"},
    {7, "m_pBtnAlarmConfig", 629, 640, "08_AlarmConfig"},
    {8, "m_pBtnCruiseSetting", 630, 641, "09_Cruise"},
    {9, "m_pBtnAccountManege", 631, 642, "10_Account"},
    {10, "m_pBtnLocalRecord", 1042, 643, "11_Record"},
    {11, "m_pBtnSystemConfig", 276, 644, "12_Config"},
    {12, "m_pBtnIntelligentSearch", 632, 645, "13_Intelligent"},
    {18, "m_pBtnFaceConfig", 1393, 1194, "16_AISearch"},
    {13, "m_pBtnEmap", 1126, 1127, "14_Map"},
    {22, "m_pBtnEmapView", 2336, 2335, "23_MapView"},
};
constexpr int kTolvaCruiseCaption = 2625;
constexpr int kTolvaAiSearchDescription = 2607;
constexpr int kOperationTitle = 760;
constexpr int kConfigTitle = 761;
// Minimum width; the constructor lets a tile grow to 116, while the height is fixed.
constexpr int kTileWidth = 112;
constexpr int kTileHeight = 136;
} // namespace

// Later assignments override earlier ones, so the order matters: everything visible, then the
// rights, then the hidden tiles, then the edition. For example, with isTolva set and
// isCorvaneSecurity clear, a user with the emap right gets true for tile 13 at first, and the
// edition branch turns it to false.
QMap<int, bool> homeButtonVisibility(const KvUserRights &r, bool aiEnabled, const KvAppSettings &e)
{
    QMap<int, bool> v;
    // Every id gets an entry here, so the caller also shows again what an earlier user could not
    // see. Tiles 0, 1, 9, 10 and 11 are not touched below and stay visible for every user.
    for (const Tile &t : kOperation)
        v[t.id] = true;
    for (const Tile &t : kConfig)
        v[t.id] = true;
    v[7] = r.alarmConfig;
    v[3] = r.log;
    v[15] = aiEnabled && r.aiSearch;
    v[20] = r.aiScene;
    v[19] = r.dataAnalyze;
    // The right alone is not enough: one of these edition flags must be set too.
    v[21] = r.topology && (e.isNormal || e.isQIV || e.isQuarn || e.isTamrel || e.isOlvest || e.isSorvik || e.isIxtra);
    v[16] = r.attendance;
    v[18] = r.aiConfig;
    // Both map tiles, the setup and the view, hang on one right.
    v[13] = v[22] = r.emap;
    v[6] = r.device;
    // Hidden whatever the rights and the edition.
    v[2] = v[12] = false;
    if (e.isBrelva || e.isWistrel)
        v[13] = v[22] = false;
    v[5] = v[4] = v[8] = false;
    // Tested first, so it wins if both edition flags are set. Tile 16 is switched on here without
    // asking for a right.
    if (e.isCorvaneSecurity) {
        v[21] = v[19] = v[20] = v[8] = v[13] = v[22] = false;
        v[16] = true;
    } else if (e.isTolva) {
        v[20] = v[16] = v[13] = v[22] = false;
    } else {
        v[16] = false;
    }
    return v;
}

KvHomepage::KvHomepage(QWidget *parent) : QWidget(parent)
{
    resize(1251, 644);
    setMinimumWidth(1000);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(20);
    page->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Builds one titled section. Frame and title are references to the member pointers, so the
    // call fills them in. The stretches at both ends of the tile row keep the tiles centred, also
    // when some are hidden, as a hidden widget takes no room in the layout.
    auto section = [&](QFrame *&frame, QLabel *&title, const Tile *tiles, int n) {
        frame = new QFrame(this);
        frame->setMinimumHeight(200);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        auto *column = new QVBoxLayout(frame);
        column->setSpacing(3);
        column->setContentsMargins(0, 0, 0, 0);
        auto *titleRow = new QHBoxLayout;
        titleRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        title = new QLabel(frame);
        titleRow->addWidget(title);
        titleRow->addSpacerItem(new QSpacerItem(418, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        row->setContentsMargins(0, 15, 0, 25);
        row->addStretch();
        for (int i = 0; i < n; ++i) {
            auto *b = new HomeToolButton(frame);
            b->setObjectName(QLatin1String(tiles[i].object));
            b->setMinimumSize(kTileWidth, kTileHeight);
            b->setMaximumSize(116, kTileHeight);
            if (tiles[i].id == 13)
                b->setFixedSize(kTileWidth, kTileHeight);
            // Both maps must be complete before InitWindows runs, which uses the buttons without a
            // null check and replaces one description.
            m_buttons.insert(tiles[i].id, b);
            m_descriptions.insert(tiles[i].id, tiles[i].description);
            row->addWidget(b);
        }
        row->addStretch();
        column->addLayout(titleRow, 1);
        column->addLayout(row, 5);
        page->addWidget(frame);
    };
    section(m_pFrameOperation, m_pOperationTitleLab, kOperation, int(std::size(kOperation)));
    page->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    section(m_pFrameConfig, m_pConfigTitleLab, kConfig, int(std::size(kConfig)));
    page->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pInfoBottom = new QFrame(this);
    m_pInfoBottom->setMinimumSize(740, 52);
    auto *infoOuter = new QHBoxLayout(m_pInfoBottom);
    infoOuter->setContentsMargins(3, 3, 3, 3);
    auto *info = new QHBoxLayout;
    info->setSpacing(10);
    info->setContentsMargins(3, 3, 3, 3);
    m_pBtnMenuInfo = new QToolButton(m_pInfoBottom);
    m_pBtnMenuInfo->setFixedSize(27, 27);
    m_pBtnMenuInfo->setIconSize(QSize(27, 27));
    m_pInfoBottomLab = new QLabel(m_pInfoBottom);
    info->addWidget(m_pBtnMenuInfo);
    info->addWidget(m_pInfoBottomLab, 1);
    infoOuter->addLayout(info);
    page->addWidget(m_pInfoBottom);
    page->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto *linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(0, 6, 0, 6);
    m_pLablink = new QLabel(this);
    linkRow->addStretch();
    linkRow->addWidget(m_pLablink);
    linkRow->addStretch();
    page->addLayout(linkRow);
    connect(m_pLablink, &QLabel::linkActivated, this, &KvHomepage::on_m_pLablink_linkActivated);
    // Only after both sections exist: the two calls work on the labels, frames and buttons created
    // above.
    InitWindows();
    CreateLayout();
}

void KvHomepage::InitWindows()
{
    m_pOperationTitleLab->setObjectName(QStringLiteral("HomepageTitleLabe"));
    m_pConfigTitleLab->setObjectName(QStringLiteral("HomepageTitleLabe"));
    m_pFrameOperation->setObjectName(QStringLiteral("HomepageOperationFrame"));
    m_pFrameConfig->setObjectName(QStringLiteral("HomepageOperationFrame"));
    m_pInfoBottom->setObjectName(QStringLiteral("HomepageBottomFrame"));
    m_pBtnMenuInfo->setObjectName(QStringLiteral("HomepageMenuInfo"));
    m_pInfoBottomLab->setObjectName(QStringLiteral("HomepageBottomLabe"));
    setObjectName(QStringLiteral("KvHomepage"));

    // Stands in when there are no settings yet; static, so that the reference below stays valid.
    static KvAppSettings none;
    const KvAppSettings &e = KvAppSettings::instance() ? *KvAppSettings::instance() : none;
    QColor background(245, 247, 248);
    // Stays true only if one of the flags below picks a colour; the first match wins.
    bool editionGround = true;
    if (e.isHarlen)
        background = QColor(119, 119, 119);
    else if (e.isFerrow)
        background = QColor(185, 185, 185);
    else if (e.isDrimel)
        background = QColor(236, 236, 236);
    else if (e.isPellorin)
        background = QColor(83, 83, 83);
    else
        editionGround = false;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    setAutoFillBackground(true);
    // The theme's style sheet paints the page's ground over the palette; an
    // edition's own ground is set on the page so that it wins. The other
    // editions keep the theme's ground, which its panels and texts are drawn for.
    if (editionGround)
        setStyleSheet(QStringLiteral("QWidget#KvHomepage{background-color: %1;}").arg(background.name()));

    m_pLablink->setObjectName(QStringLiteral("m_pLablink"));
    kvwidgets::showWebLink(m_pLablink, e.isSevrin);
    if (e.isUlmark) {
        m_pOperationTitleLab->hide();
        m_pConfigTitleLab->hide();
    }
    if (e.isZandor)
        m_pInfoBottom->setStyleSheet(QStringLiteral("QFrame#HomepageBottomFrame{border:1px solid #23a3a4;}"));
    m_pOperationTitleLab->setText(LoadStringFromID(kOperationTitle));
    m_pConfigTitleLab->setText(LoadStringFromID(kConfigTitle));
    m_pBtnMenuInfo->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("home/controlPanel/MenuInfo"))));
    // In this list the arrays decay to plain pointers and lose their length, so it is found again
    // by comparing the pointer.
    for (const Tile *list : {kOperation, kConfig}) {
        const int n = list == kOperation ? int(std::size(kOperation)) : int(std::size(kConfig));
        for (int i = 0; i < n; ++i) {
            const Tile &t = list[i];
            HomeToolButton *b = m_buttons.value(t.id);
            const QString name = QStringLiteral("home/controlPanel/") + QLatin1String(t.picture);
            // The id goes to the button along with the caption, since the hover slots work by id.
            b->setTextAndID(LoadStringFromID(t.id == 8 && e.isTolva ? kTolvaCruiseCaption : t.caption), t.id);
            b->setStatusIcon(ResFun::GetPngResUrlByName(name),
                             ResFun::GetPngResUrlByName(name + QStringLiteral("_hover")), QString(), QString());
        }
    }
    // Has to follow the constructor's filling of the map, or the table's value would overwrite it.
    if (e.isTolva)
        m_descriptions[15] = kTolvaAiSearchDescription;
    CheckBasePermission();
}

void KvHomepage::CreateLayout()
{
    for (HomeToolButton *b : qAsConst(m_buttons)) {
        connect(b, &HomeToolButton::mouseEnter, this, &KvHomepage::showInfo);
        connect(b, &HomeToolButton::mouseLeave, this, &KvHomepage::clearInfo);
        connect(b, &HomeToolButton::mouseClicked, this, &KvHomepage::openPage);
    }
    connect(KvShellServices::instance(), &KvShellServices::curUserChangeSingal, this,
            &KvHomepage::OnUserChangeResponse);
}

// Reads rights, AI switch and settings afresh and sets each button both ways, shown or hidden, so
// it can be repeated after any change.
void KvHomepage::CheckBasePermission()
{
    static KvAppSettings none;
    const KvAppSettings &e = KvAppSettings::instance() ? *KvAppSettings::instance() : none;
    KvShellServices *services = KvShellServices::instance();
    const QMap<int, bool> v = homeButtonVisibility(services->rights(), services->aiEnabled(), e);
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        if (HomeToolButton *b = m_buttons.value(it.key()))
            b->setVisible(it.value());
}

void KvHomepage::SetBtnDisable(bool disabled)
{
    for (HomeToolButton *b : qAsConst(m_buttons))
        b->setDisable(disabled);
}

// An unknown id and a description of 0 both give an empty text; tile 16 thus shows the icon with
// no words beside it.
void KvHomepage::showInfo(int id)
{
    const int text = m_descriptions.value(id);
    m_pInfoBottomLab->setText(text ? LoadStringFromID(text) : QString());
    m_pBtnMenuInfo->show();
    m_pInfoBottomLab->show();
}

// Hides the bar's contents but leaves the text, so infoText still returns the last description.
void KvHomepage::clearInfo(int)
{
    m_pBtnMenuInfo->hide();
    m_pInfoBottomLab->hide();
}

QString KvHomepage::infoText() const { return m_pInfoBottomLab->text(); }
// Asks whether the label would show if the page did, so the answer does not depend on the page
// itself being on screen.
bool KvHomepage::infoVisible() const { return m_pInfoBottomLab->isVisibleTo(const_cast<KvHomepage *>(this)); }

// Scales the tiles to squares in proportion to the given value, 140 pixels at 768.
void KvHomepage::resizeBtnsRsp(int value)
{
    // Multiplied before dividing to keep the precision: 1080 gives 151200 / 768 = 196, whereas
    // dividing first would give 140.
    const int side = value * 140 / 768;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const int id = it.key();
        HomeToolButton *b = it.value();
        // These tiles keep the size limits set in the constructor.
        if (id == 16 || id == 18 || id == 19 || id == 20)
            continue;
        // Replaces the constructor's minimum and maximum, including the fixed size of tile 13.
        b->setFixedSize(side, side);
    }
}

void KvHomepage::on_m_pLablink_linkActivated(const QString &link) { QDesktopServices::openUrl(QUrl(link)); }
