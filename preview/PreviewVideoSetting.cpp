// The channel settings dialog: form, binding and tab choice, live picture,
// load and save protocol, event routing, slider clicks and device logout.
#include "PreviewVideoSetting.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvSessionWait.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewPicStream.h"
#include "ResFun.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvChannelData.h"
#include "kvChannelOperationLog.h"
#include "kvDevWrap.h"
#include "KvXPComboBox.h"
#include "kvLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

// When a picture was last passed on to a dialog. It is static, so the minimum gap in pictureCb
// holds for the dialogs together and not for each one.
QTime PreviewVideoSetting::s_oldtime;
// The dialogs that exist now, as plain addresses. Read and change it only under MyMutex: pictureCb
// relies on it to tell whether the receiver of a picture is still there.
QList<QObject *> PreviewVideoSetting::SVec;
QMutex PreviewVideoSetting::MyMutex;

namespace {

constexpr int kTextVsTitleName = 717;
constexpr int kTextVsTitleImage = 796;
// The tab holds the flood light, the siren and the red and blue light; the
// white-light text is the live view's light button, one of the three.
constexpr int kTextVsTitleLight = 3652;
constexpr int kTextNameLetters = 4550;

QLabel *formLabel(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    return l;
}

QSlider *formSlider(QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setMinimumSize(150, 19);
    // The same range as in formSpinBox. Slider and box are tied to each other in setupUi, and with
    // unequal ranges one would clamp a value and send the changed one back.
    s->setRange(0, 99);
    return s;
}

QSpinBox *formSpinBox(QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setMinimumSize(50, 35);
    s->setRange(0, 99);
    return s;
}

QToolButton *formToolButton(QWidget *parent, const char *icon, int tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("toolbutton"));
    const QIcon picture(ResFun::GetPngResUrlByName(QString::fromLatin1(icon), true, QStringLiteral("svg")));
    b->setIcon(picture);
    b->setToolTip(LoadStringFromID(tip));
    // Without its theme picture the row says in words what it sets.
    b->setText(b->toolTip());
    b->setToolButtonStyle(picture.availableSizes().isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    return b;
}

// The client's combo box: a wheel turned over it scrolls the page and never
// changes a setting that goes to the camera at once.
KvXPComboBox *formCombo(QWidget *parent, const QStringList &items)
{
    auto *c = new KvXPComboBox(parent);
    c->addItems(items);
    // Wide enough for its longest item in the language and theme in use.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

// Room for a channel name of this many average letters.
constexpr int kNameLetters = 16;
// What a line edit keeps free on each side of its text.
constexpr int kLineEditMargin = 2;

} // namespace

// Builds the form: the tabs on the left, the live picture on the right, the message line below the
// tabs. InitWindows later puts the language's texts on the tab titles, labels and buttons, so it
// has to run after this.
void Ui_PreviewVideoSetting::setupUi(QWidget *form)
{
    form->resize(652, 558);
    form->setMinimumHeight(35);
    auto *grid = new QGridLayout(form);
    grid->setObjectName(QStringLiteral("gridLayout_5"));
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 5, 5, 0);

    tabWidget = new QTabWidget(form);
    tabWidget->setMinimumHeight(350);
    tabWidget->setMaximumHeight(430);
    // The pages get their parent from addTab. A later removeTab takes a page out of the bar
    // without deleting it, so pointers to its controls stay valid and may still be used after the
    // tab has gone.
    tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    tab_2 = new QWidget;
    tab_2->setObjectName(QStringLiteral("tab_2"));
    tab_3 = new QWidget;
    tab_3->setObjectName(QStringLiteral("tab_3"));
    tabWidget->addTab(tab, QStringLiteral("Name"));
    tabWidget->addTab(tab_2, QStringLiteral("Color"));
    tabWidget->addTab(tab_3, QStringLiteral("Light"));
    grid->addWidget(tabWidget, 0, 0);

    PictureStream = new PreviewPicStream(form);
    PictureStream->setFixedSize(PreviewVideoSetting::kPictureWidth, PreviewVideoSetting::kPictureHeight);
    grid->addWidget(PictureStream, 0, 1);
    mInfoLabel = new QLabel(form);
    mInfoLabel->setMinimumHeight(23);
    grid->addWidget(mInfoLabel, 1, 0);

    // name and on-screen display
    auto *tabLayout = new QVBoxLayout(tab);
    groupBox_name = new QGroupBox(tab);
    tabLayout->addWidget(groupBox_name);
    auto *g = new QGridLayout(groupBox_name);
    label_name = formLabel(groupBox_name, QStringLiteral("Name"));
    lineEdit_name = new kvLineEdit(groupBox_name);
    m_pBtnSync = new QPushButton(QStringLiteral("Synchronize"), groupBox_name);
    label_dateFormat = formLabel(groupBox_name, QStringLiteral("Date format"));
    combox_dateFormat = formCombo(groupBox_name, {QStringLiteral("MM/DD/YYYY"), QStringLiteral("YYYY-MM-DD"),
                                              QStringLiteral("DD/MM/YYYY")});
    label_timeFormat = formLabel(groupBox_name, QStringLiteral("Time format"));
    // The rows are created empty so that InitWindows can fill them by index; setItemText does
    // nothing for a row that does not exist.
    combox_timeFormat = formCombo(groupBox_name, {QString(), QString()});
    m_pChkShowName = new QCheckBox(QStringLiteral("show name"), groupBox_name);
    m_pChkShowTime = new QCheckBox(QStringLiteral("show Time"), groupBox_name);
    m_pChkselfAdaptive = new QCheckBox(QStringLiteral("OSD self-adaptive"), groupBox_name);
    m_pBtnApply = new QPushButton(QStringLiteral("Apply"), groupBox_name);
    label_LocalName = formLabel(groupBox_name, QStringLiteral("Local Name"));
    lineEdit_LocalName = new kvBaseLineEdit(groupBox_name);
    m_pModifyLoaclName = new QPushButton(QStringLiteral("Modify"), groupBox_name);
    g->addWidget(label_name, 0, 0);
    g->addWidget(lineEdit_name, 0, 1);
    g->addWidget(m_pBtnSync, 0, 2);
    g->addWidget(label_dateFormat, 1, 0);
    g->addWidget(combox_dateFormat, 1, 1);
    g->addWidget(label_timeFormat, 2, 0);
    g->addWidget(combox_timeFormat, 2, 1);
    g->addWidget(m_pChkShowName, 3, 0, 1, 2);
    g->addWidget(m_pChkShowTime, 4, 0, 1, 2);
    g->addWidget(m_pChkselfAdaptive, 5, 0, 1, 2);
    g->addWidget(label_LocalName, 6, 0);
    g->addWidget(lineEdit_LocalName, 6, 1);
    g->addWidget(m_pModifyLoaclName, 6, 2);
    g->addWidget(m_pBtnApply, 7, 2);
    g->setRowStretch(8, 1);

    // image
    auto *tab2Layout = new QVBoxLayout(tab_2);
    groupBox_rgb = new QGroupBox(tab_2);
    tab2Layout->addWidget(groupBox_rgb);
    auto *rgb = new QGridLayout(groupBox_rgb);
    rgb->setObjectName(QStringLiteral("gridLayout_3"));
    rgb->setSpacing(10);
    toolButton_rbg = formToolButton(groupBox_rgb, "preview/Chroma", 805);
    toolButton_ruvoziness = formToolButton(groupBox_rgb, "preview/Ruvoziness", 807);
    toolButton_contrast = formToolButton(groupBox_rgb, "preview/contrast", 806);
    toolButton_saturation = formToolButton(groupBox_rgb, "preview/saturation", 808);
    toolButton_Sharpness = formToolButton(groupBox_rgb, "preview/sharpness", 2193);
    toolButton_Palette = formToolButton(groupBox_rgb, "preview/palette", 2656);
    mColorSlider = formSlider(groupBox_rgb);
    mRuvozinessSlider = formSlider(groupBox_rgb);
    mContrastSlider = formSlider(groupBox_rgb);
    mSaturationSlider = formSlider(groupBox_rgb);
    mSharpnessSlider = formSlider(groupBox_rgb);
    mColorSpinBox = formSpinBox(groupBox_rgb);
    mRuvozinessSpinBox = formSpinBox(groupBox_rgb);
    mContrastSpinBox = formSpinBox(groupBox_rgb);
    mSaturationSpinbox = formSpinBox(groupBox_rgb);
    mSharpnessSpinbox = formSpinBox(groupBox_rgb);
    // The three lists run in parallel: the same position means the same setting and becomes its
    // grid row. A new setting has to be entered in each of them.
    const QList<QToolButton *> tools{toolButton_rbg, toolButton_ruvoziness, toolButton_contrast,
                                     toolButton_saturation, toolButton_Sharpness};
    const QList<QSlider *> sliders{mColorSlider, mRuvozinessSlider, mContrastSlider, mSaturationSlider,
                                   mSharpnessSlider};
    const QList<QSpinBox *> spins{mColorSpinBox, mRuvozinessSpinBox, mContrastSpinBox, mSaturationSpinbox,
                                  mSharpnessSpinbox};
    for (int row = 0; row < sliders.size(); ++row) {
        rgb->addWidget(tools.at(row), row, 0);
        rgb->addWidget(sliders.at(row), row, 1);
        rgb->addWidget(spins.at(row), row, 2);
        // The two connections do not run in a circle, because setValue with the present value
        // emits nothing. A number typed into the box reaches the setting slots through the slider,
        // the only one of the pair that CreateConnection connects.
        QObject::connect(sliders.at(row), &QSlider::valueChanged, spins.at(row), &QSpinBox::setValue);
        QObject::connect(spins.at(row), QOverload<int>::of(&QSpinBox::valueChanged), sliders.at(row),
                         &QSlider::setValue);
    }
    combox_palette = formCombo(groupBox_rgb, {});
    combox_palette->setMinimumSize(120, 35);
    rgb->addWidget(toolButton_Palette, 5, 0);
    rgb->addWidget(combox_palette, 5, 1, 1, 2);
    m_pBtnDefault = new QPushButton(QStringLiteral("default"), groupBox_rgb);
    m_pBtnDefault->setMinimumSize(75, 35);
    rgb->addWidget(m_pBtnDefault, 6, 2);

    // light, siren and strobe
    auto *tab3Layout = new QVBoxLayout(tab_3);
    groupBox_light = new QGroupBox(tab_3);
    tab3Layout->addWidget(groupBox_light);
    auto *l = new QGridLayout(groupBox_light);
    light_switch = formLabel(groupBox_light, QString());
    m_pLightControl = formCombo(groupBox_light, {QString(), QString()});
    m_pLabLightSlider = formLabel(groupBox_light, QString());
    // Slider and number share one widget, so setControlWidgets can hide or disable them together
    // as a single cell of the row.
    m_pLightLevelFrame = new QWidget(groupBox_light);
    auto *lightRow = new QHBoxLayout(m_pLightLevelFrame);
    lightRow->setContentsMargins(0, 0, 0, 0);
    m_pSetLightValue = new QSlider(Qt::Horizontal, m_pLightLevelFrame);
    m_pSetLightValue->setRange(1, 100);
    m_pLabLightValue = formLabel(m_pLightLevelFrame, QStringLiteral("1"));
    lightRow->addWidget(m_pSetLightValue);
    lightRow->addWidget(m_pLabLightValue);
    label_lightLevel = formLabel(groupBox_light, QString());
    combox_Lightlevel = formCombo(groupBox_light, {QString(), QString(), QString()});
    label_lightMode = formLabel(groupBox_light, QString());
    combox_lightMode = formCombo(groupBox_light, {QString(), QString()});
    label_lightFrequency = formLabel(groupBox_light, QString());
    combox_StrobeFrequency = formCombo(groupBox_light, {QString(), QString(), QString()});
    m_pLabSiren = formLabel(groupBox_light, QString());
    m_pSirenControl = formCombo(groupBox_light, {QString(), QString()});
    m_pLabSirenSlider = formLabel(groupBox_light, QString());
    m_pSirenLevelFrame = new QWidget(groupBox_light);
    auto *sirenRow = new QHBoxLayout(m_pSirenLevelFrame);
    sirenRow->setContentsMargins(0, 0, 0, 0);
    m_pSetSirenValue = new QSlider(Qt::Horizontal, m_pSirenLevelFrame);
    m_pSetSirenValue->setRange(1, 10);
    m_pLabSirenValue = formLabel(m_pSirenLevelFrame, QStringLiteral("1"));
    sirenRow->addWidget(m_pSetSirenValue);
    sirenRow->addWidget(m_pLabSirenValue);
    label_RbLight = formLabel(groupBox_light, QString());
    combox_RbLight = formCombo(groupBox_light, {QString(), QString()});
    // The position in this list is the grid row. Label and control stand as a pair, since a row is
    // hidden by hiding both.
    const QList<QPair<QWidget *, QWidget *>> rows{
        {light_switch, m_pLightControl},      {m_pLabLightSlider, m_pLightLevelFrame},
        {label_lightLevel, combox_Lightlevel}, {label_lightMode, combox_lightMode},
        {label_lightFrequency, combox_StrobeFrequency}, {m_pLabSiren, m_pSirenControl},
        {m_pLabSirenSlider, m_pSirenLevelFrame}, {label_RbLight, combox_RbLight}};
    for (int row = 0; row < rows.size(); ++row) {
        l->addWidget(rows.at(row).first, row, 0);
        l->addWidget(rows.at(row).second, row, 1);
    }
    l->setRowStretch(rows.size(), 1);
    tabWidget->setCurrentIndex(0);
    form->setWindowTitle(QStringLiteral("Form"));

    // The form's names of its controls (the tool buttons have the theme's
    // name, and construction gives its buttons the theme's name too).
    const QList<QPair<QObject *, const char *>> names{
        {tabWidget, "tabWidget"}, {mInfoLabel, "mInfoLabel"}, {groupBox_name, "groupBox_name"},
        {label_name, "label_name"}, {lineEdit_name, "lineEdit_name"}, {m_pBtnSync, "m_pBtnSync"},
        {label_dateFormat, "label_dateFormat"}, {combox_dateFormat, "combox_dateFormat"},
        {label_timeFormat, "label_timeFormat"}, {combox_timeFormat, "combox_timeFormat"},
        {m_pChkShowName, "m_pChkShowName"}, {m_pChkShowTime, "m_pChkShowTime"},
        {m_pChkselfAdaptive, "m_pChkselfAdaptive"}, {m_pBtnApply, "m_pBtnApply"},
        {label_LocalName, "label_LocalName"}, {lineEdit_LocalName, "lineEdit_LocalName"},
        {m_pModifyLoaclName, "m_pModifyLoaclName"}, {groupBox_rgb, "groupBox_rgb"},
        {mColorSlider, "mColorSlider"}, {mRuvozinessSlider, "mRuvozinessSlider"},
        {mContrastSlider, "mContrastSlider"}, {mSaturationSlider, "mSaturationSlider"},
        {mSharpnessSlider, "mSharpnessSlider"}, {mColorSpinBox, "mColorSpinBox"},
        {mRuvozinessSpinBox, "mRuvozinessSpinBox"}, {mContrastSpinBox, "mContrastSpinBox"},
        {mSaturationSpinbox, "mSaturationSpinbox"}, {mSharpnessSpinbox, "mSharpnessSpinbox"},
        {combox_palette, "combox_palette"}, {m_pBtnDefault, "m_pBtnDefault"}, {groupBox_light, "groupBox_light"},
        {light_switch, "light_switch"}, {m_pLightControl, "m_pLightControl"},
        {m_pLabLightSlider, "m_pLabLightSlider"}, {m_pLightLevelFrame, "m_pLightLevelFrame"},
        {m_pSetLightValue, "m_pSetLightValue"}, {m_pLabLightValue, "m_pLabLightValue"},
        {label_lightLevel, "label_lightLevel"}, {combox_Lightlevel, "combox_Lightlevel"},
        {label_lightMode, "label_lightMode"}, {combox_lightMode, "combox_lightMode"},
        {label_lightFrequency, "label_lightFrequency"}, {combox_StrobeFrequency, "combox_StrobeFrequency"},
        {m_pLabSiren, "m_pLabSiren"}, {m_pSirenControl, "m_pSirenControl"},
        {m_pLabSirenSlider, "m_pLabSirenSlider"}, {m_pSirenLevelFrame, "m_pSirenLevelFrame"},
        {m_pSetSirenValue, "m_pSetSirenValue"}, {m_pLabSirenValue, "m_pLabSirenValue"},
        {label_RbLight, "label_RbLight"}, {combox_RbLight, "combox_RbLight"}};
    for (const auto &n : names)
        n.first->setObjectName(QLatin1String(n.second));
}

// ---- pure helpers --------------------------------------------------------------------

int PreviewVideoSetting::sliderValueAt(double x, int width, int minimum, int maximum)
{
    // A widget without width would otherwise be divided by below.
    if (width <= 0)
        return minimum;
    // At 74.6 on a slider 150 wide with the range 0 to 99, 75 / 150 * 99 gives 49.5, which is cut
    // to 49.
    const double rounded = std::round(x); // halves away from zero
    const double value = std::trunc(rounded / width * (double(maximum) - minimum) + minimum);
    // The position can lie outside the slider, so a negative x ends at the minimum and one past
    // the width at the maximum.
    return int(qBound(double(minimum), value, double(maximum)));
}

int PreviewVideoSetting::msecsForward(const QTime &from, const QTime &to)
{
    constexpr int kMsPerDay = 24 * 60 * 60 * 1000;
    // msecsTo is negative across midnight: from 23:59:59 to 00:00:01 it gives -86398000, and one
    // day added makes 2000. Gaps of a whole day or more cannot be told apart this way.
    const int ms = from.msecsTo(to);
    return ms < 0 ? ms + kMsPerDay : ms;
}

int PreviewVideoSetting::toGrid(int pixels, int size, int grid)
{
    // The product is taken in 64 bits so that it cannot overflow, and the division cuts off: 100
    // pixels of 352 on a grid of 1000 give 284. A size of zero or less gives 0.
    return size > 0 ? int(qint64(pixels) * grid / size) : 0;
}

int PreviewVideoSetting::toPixels(int units, int size, int grid)
{
    // The reverse of toGrid, cut off in the same way, so a round trip can lose a pixel: 284 units
    // of 1000 on 352 pixels give 99 where 100 went in.
    return grid > 0 ? int(qint64(units) * size / grid) : 0;
}

// Sorts a brightness of 0 to 100 into the rows of the level box: 33 still gives 0, 34 gives 1 and
// 67 gives 2. A value outside the range falls back to row 0.
int PreviewVideoSetting::lightLevelIndex(int value)
{
    if (value >= 0 && value <= 33)
        return 0;
    if (value >= 34 && value <= 66)
        return 1;
    if (value >= 67 && value <= 100)
        return 2;
    return 0;
}

int PreviewVideoSetting::lightLevelValue(int index)
{
    switch (index) {
    case 0:
        return 40;
    case 1:
        return 70;
    case 2:
        return 90;
    default:
        return 10;
    }
}

bool PreviewVideoSetting::tolvaEdition()
{
    // Without a settings object the answer is false, so callers need no null check of their own.
    const KvAppSettings *settings = KvAppSettings::instance();
    return settings && settings->isTolva;
}

// Compares addresses only and never follows the pointer, so it may be asked about a dialog already
// deleted. The answer holds for the moment of the call, as the lock is released on return.
bool PreviewVideoSetting::isAlive(PreviewVideoSetting *dialog)
{
    QMutexLocker lock(&MyMutex);
    return SVec.contains(dialog);
}

// ---- construction ----------------------------------------------------------------------

PreviewVideoSetting::PreviewVideoSetting(QWidget *parent) : Widget_DialogBase(parent), m_ui(new Ui_PreviewVideoSetting)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("Mydialogwidget"));
    m_senderTimer = new QTimer(this);
    m_senderTimer->setInterval(kSenderIntervalMs);
    m_senderTimer->start();
    m_keepAliveTimer = new QTimer(this);
    // Only prepared here; startPreview starts it once a picture has been opened.
    m_keepAliveTimer->setInterval(kKeepAliveMs);
    m_relayTimer = new QTimer(this);
    m_relayTimer->setObjectName(QStringLiteral("relayLimitTimer"));
    m_relayTimer->setSingleShot(true);
    connect(m_relayTimer, &QTimer::timeout, this, &PreviewVideoSetting::relayTimeLimit);
    m_sessionWait = new KvSessionWait(this, [this] { pictureOnNewSession(); });
    readImage();
    connect(m_senderTimer, &QTimer::timeout, this, &PreviewVideoSetting::setAllInfo);
    // Runs before CreateConnection on purpose: filling the boxes changes their current index, and
    // with the slots already connected that would count as a change made by the operator.
    InitWindows();
    CreateConnection();
    QMutexLocker lock(&MyMutex);
    // Registered last, so pictureCb finds the dialog only once its controls and timers exist.
    SVec.append(this);
}

PreviewVideoSetting::~PreviewVideoSetting()
{
    m_senderTimer->stop();
    // Ends the stream while the device and channel pointers are still set, and before MyMutex is
    // taken. pictureCb waits for MyMutex while holding devBase::m_mutex, so the opposite order
    // could lock both sides.
    stopPreview();
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
    {
        QMutexLocker lock(&MyMutex);
        SVec.removeAll(this);
    }
    // The controls are children of the form and go with it; only the structure that points to them
    // is deleted here.
    delete m_ui;
}

void PreviewVideoSetting::readImage()
{
    // Gives keepAlive something to draw before the first picture arrives. Without the file
    // m_lastImage stays null, and keepAlive then draws nothing.
    const QString path = ResFun::GetPngResUrlByName(QStringLiteral("file/black"), true, QStringLiteral("png"));
    if (!path.isEmpty())
        m_lastImage.load(path);
}

void PreviewVideoSetting::InitWindows()
{
    Ui_PreviewVideoSetting &u = *m_ui;
    u.tabWidget->setTabText(0, LoadStringFromID(kTextVsTitleName));
    u.tabWidget->setTabText(1, LoadStringFromID(kTextVsTitleImage));
    u.tabWidget->setTabText(2, LoadStringFromID(kTextVsTitleLight));
    u.label_name->setText(LoadStringFromID(717));
    u.m_pBtnSync->setText(LoadStringFromID(792));
    u.label_dateFormat->setText(LoadStringFromID(790));
    u.label_timeFormat->setText(LoadStringFromID(791));
    u.combox_timeFormat->setItemText(0, LoadStringFromID(321));
    u.combox_timeFormat->setItemText(1, LoadStringFromID(320));
    u.m_pChkShowName->setText(LoadStringFromID(793));
    u.m_pChkShowTime->setText(tolvaEdition() ? QStringLiteral("%1 %2").arg(LoadStringFromID(204), LoadStringFromID(482))
                                             : LoadStringFromID(794));
    u.m_pChkselfAdaptive->setText(LoadStringFromID(2240));
    u.m_pBtnApply->setText(LoadStringFromID(788));
    u.label_LocalName->setText(LoadStringFromID(795));
    u.m_pModifyLoaclName->setText(LoadStringFromID(2112));
    u.m_pBtnDefault->setText(LoadStringFromID(53));
    static const char *const palettes[] = {"White Hot", "Black Hot", "Rainbow",    "Ice Fire",   "Red Hot",
                                           "Green Hot", "Fusion 1",  "Fusion 2",   "Hot Iron 1", "Hot Iron 2",
                                           "Puce",      "Color 1",   "Color 2",    "Rain",       "Dark Blue"};
    // The texts have consecutive numbers, 2657 to 2671, in the order of the names above. The fixed
    // English name goes along as the item's data, so a choice can be recognised in any language.
    for (int i = 0; i < 15; ++i)
        u.combox_palette->addItem(LoadStringFromID(2657 + i), QString::fromLatin1(palettes[i]));
    // Fills the rows in the order of the numbers given. The box needs at least that many rows
    // already.
    const auto items = [](QComboBox *c, std::initializer_list<int> ids) {
        int i = 0;
        for (int id : ids)
            c->setItemText(i++, LoadStringFromID(id));
    };
    u.light_switch->setText(LoadStringFromID(798));
    items(u.m_pLightControl, {70, 75});
    u.m_pLabLightSlider->setText(LoadStringFromID(799));
    u.label_lightLevel->setText(LoadStringFromID(800));
    items(u.combox_Lightlevel, {129, 136, 104});
    u.label_lightMode->setText(LoadStringFromID(801));
    items(u.combox_lightMode, {123, 122});
    u.label_lightFrequency->setText(LoadStringFromID(802));
    items(u.combox_StrobeFrequency, {129, 136, 104});
    u.m_pLabSiren->setText(LoadStringFromID(803));
    items(u.m_pSirenControl, {70, 75});
    u.m_pLabSirenSlider->setText(LoadStringFromID(799));
    u.label_RbLight->setText(LoadStringFromID(2574));
    items(u.combox_RbLight, {70, 75});

    // Lets eventFilter see the clicks on these sliders, so that a click sets the value under the
    // pointer.
    for (QSlider *s : {u.mColorSlider, u.mRuvozinessSlider, u.mContrastSlider, u.mSaturationSlider,
                       u.mSharpnessSlider, u.m_pSetLightValue, u.m_pSetSirenValue})
        s->installEventFilter(this);
    for (QPushButton *b : {u.m_pBtnApply, u.m_pModifyLoaclName, u.m_pBtnDefault, u.m_pBtnSync})
        b->setObjectName(QStringLiteral("tablebtn"));
    // The overlays keep their red, on a black ground that keeps them
    // readable on any picture, a red one as well.
    for (QLabel *l : {u.PictureStream->nameLabel(), u.PictureStream->timeLabel()})
        l->setStyleSheet(QStringLiteral("color: red; background-color: black; padding: 0 2px;"));
    u.label_LocalName->hide();
    u.lineEdit_LocalName->hide();
    u.m_pModifyLoaclName->hide();
    // Placed between the two hides: the local name row is already hidden and takes no room, while
    // the self-adaptive box still counts towards the size.
    fitToTexts();
    u.m_pChkselfAdaptive->hide();
    if (Model_ServiceLocator::kv_nLoginType == kLoginTypeDirect)
        u.m_pBtnSync->hide();
    u.tabWidget->setCurrentIndex(0);
}

void PreviewVideoSetting::fitToTexts()
{
    Ui_PreviewVideoSetting &u = *m_ui;
    // Texts come from the language file and their sizes from the theme, so
    // the tabs are made as wide as their longest rows need, with every row a
    // device can ask for still shown (the answers hide rows later, the frame
    // keeps the size it opened with). The form's size is the least it gets.
    ensurePolished();
    // The client's boxes show their text in a read-only line edit, whose
    // text margins and own 2-pixel margins the box's size hint leaves out.
    for (QComboBox *c : findChildren<QComboBox *>()) {
        if (QLineEdit *edit = c->lineEdit()) {
            const QMargins m = edit->textMargins();
            const QSize hint = c->sizeHint();
            // A hint of 100 with text margins of 4 and 20 gives 100 + 4 + 20 + 4 = 128. qMax keeps
            // a larger minimum set earlier, such as the palette box's 120 by 35.
            c->setMinimumSize(qMax(c->minimumWidth(), hint.width() + m.left() + m.right() + 2 * kLineEditMargin),
                              qMax(c->minimumHeight(), hint.height() + m.top() + m.bottom()));
        }
    }
    // With an average letter 7 pixels wide the field gets at least 112.
    u.lineEdit_name->setMinimumWidth(u.lineEdit_name->fontMetrics().averageCharWidth() * kNameLetters);
    u.tabWidget->setMinimumWidth(u.tabWidget->minimumSizeHint().width());
    // Only ever grows the dialog; the size given in setupUi remains the lower bound.
    resize(size().expandedTo(minimumSizeHint()));
    // The overlays were sized before the theme padded them.
    u.PictureStream->UpdataTime(QDateTime::currentDateTime());
    u.PictureStream->SetChnName(u.PictureStream->nameLabel()->text());
}

void PreviewVideoSetting::CreateConnection()
{
    Ui_PreviewVideoSetting &u = *m_ui;
    connect(u.mColorSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetColor);
    connect(u.mRuvozinessSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetRuvoziness);
    connect(u.mContrastSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetContrast);
    connect(u.mSaturationSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetSaturation);
    connect(u.mSharpnessSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetSharpness);
    // currentIndexChanged is overloaded in Qt 5, so the int form has to be picked by name.
    connect(u.combox_palette, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreviewVideoSetting::SetPalette);
    connect(u.m_pBtnDefault, &QPushButton::clicked, this, &PreviewVideoSetting::SetDefault);
    for (QComboBox *c : {u.combox_lightMode, u.combox_Lightlevel, u.combox_StrobeFrequency})
        connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &PreviewVideoSetting::SetLightComboxParams);
    connect(u.m_pLightControl, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreviewVideoSetting::lightSwitchChanged);
    connect(u.m_pSirenControl, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreviewVideoSetting::sirenSwitchChanged);
    connect(u.m_pSetLightValue, &QSlider::valueChanged, this, &PreviewVideoSetting::lightValueChanged);
    connect(u.m_pSetSirenValue, &QSlider::valueChanged, this, &PreviewVideoSetting::sirenValueChanged);
    connect(u.combox_RbLight, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreviewVideoSetting::redBlueChanged, Qt::DirectConnection);
    connect(u.m_pBtnApply, &QPushButton::clicked, this, &PreviewVideoSetting::setLiveInfo);
    connect(u.combox_dateFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreviewVideoSetting::modifyDataFormat);
    connect(u.combox_timeFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreviewVideoSetting::modifyTimeFormat);
    // The argument is true while the box is ticked; a partly ticked state would count as ticked as
    // well.
    connect(u.m_pChkShowName, &QCheckBox::stateChanged, this,
            [this](int state) { m_ui->PictureStream->HideName(state != Qt::Unchecked); });
    connect(u.m_pChkShowTime, &QCheckBox::stateChanged, this,
            [this](int state) { m_ui->PictureStream->HideTime(state != Qt::Unchecked); });
    connect(u.tabWidget, &QTabWidget::currentChanged, this, &PreviewVideoSetting::overlayForTab);
    connect(u.m_pBtnSync, &QPushButton::clicked, this, [this] { renameFrom(m_ui->lineEdit_name); });
    connect(u.m_pModifyLoaclName, &QPushButton::clicked, this, [this] { renameFrom(m_ui->lineEdit_LocalName); });
    // The dialog's own signals are queued to itself: the slot runs later from the event loop of
    // the dialog's thread, even when the signal is emitted in another one.
    connect(this, &PreviewVideoSetting::initOnvifLightParam, this, &PreviewVideoSetting::recvInitOnvifLightParam,
            Qt::QueuedConnection);
    connect(this, &PreviewVideoSetting::resControlOnvifLightParam, this,
            &PreviewVideoSetting::recvControlOnvifLightParam, Qt::QueuedConnection);
}

// ---- binding and tabs ----------------------------------------------------------------

int PreviewVideoSetting::channelNo() const { return m_channel ? int(m_channel->getNO()) : 0; }

// Picks the way settings travel. ONVIF is asked first, then devices of other vendors are left
// without a path, and the protocol divides the rest. setAllInfo sends for SdkPath and HttpPath
// only.
PreviewVideoSetting::Path PreviewVideoSetting::path() const
{
    if (!m_device)
        return NoPath;
    if (m_device->m_factoryType == kVendorOnvif)
        return OnvifPath;
    if (m_device->getfactoryType() != kVendorOwn)
        return NoPath;
    return m_device->httpProtocol() == kProtocolMedia ? SdkPath : HttpPath;
}

// Binds the dialog to a channel and starts loading. Connections and queries are made only after
// device, session and channel are all known to exist.
void PreviewVideoSetting::setChannel(devBase *dev, kvChannelData *channel)
{
    m_dev = dev;
    m_channel = channel;
    if (channel) {
        if (tolvaEdition())
            m_ui->lineEdit_name->setLimitFormet(QStringLiteral("^[A-Za-z0-9 ]+$"));
        // -1 stands for no limit. Otherwise the field both enforces the number and names it in its
        // refusal text.
        const int limit = channel->getChnLimitNum(true);
        m_ui->lineEdit_name->m_bLengthLimit = limit != -1;
        if (limit != -1) {
            m_ui->lineEdit_name->SetLength(limit);
            // Told at the field as the byte limit of the name's record is.
            m_ui->lineEdit_name->SetLengthRefusal(LoadStringFromID(kTextNameLetters).arg(limit));
        }
        m_device = channel->getDevice();
    }
    // The timer drives setAllInfo, which has something to send only for devices of the own vendor.
    if (m_device && m_device->getfactoryType() != kVendorOwn)
        m_senderTimer->stop();
    // One missing object is enough to disable the dialog. The return keeps the code below from
    // using a null device.
    if (!m_dev || !m_channel || !m_device) {
        Msg()->setMsg(LoadStringFromID(TextNoDevice), false, 0, false, kMsgDurationMs, true);
        setEnabled(false);
        return;
    }
    // Kept as a value, so StopVideoSetting can compare a logout with the bound device by number.
    m_deviceId = m_device->deviceId();
    // The unique connections keep a second call for the same device from delivering each answer
    // twice.
    connect(m_device, &DeviceIteminfo::DevLogout, this, &PreviewVideoSetting::StopVideoSetting, Qt::UniqueConnection);
    connect(m_device, &DeviceIteminfo::SendOSDChannelInfo, this, &PreviewVideoSetting::analyzeLiveChannelInfo,
            Qt::UniqueConnection);
    connect(m_device, &DeviceIteminfo::SendOSDChannelRes, this, &PreviewVideoSetting::analyzeLiveRes,
            Qt::UniqueConnection);
    connect(m_device, &DeviceIteminfo::sendHttpObjSigVideoSetting, this, &PreviewVideoSetting::RevHttpRes,
            Qt::UniqueConnection);
    KvDevParamWrap *wrap = m_device->m_paramWrap;
    m_isIpc = wrap && wrap->isIPCDevice();
    const qulonglong ch = qulonglong(channelNo());
    const bool light = wrap && wrap->isSupportLightSetting(ch);
    const bool siren = wrap && wrap->isSupportSpeakerSetting(ch);
    const bool redBlue = wrap && wrap->isSupportRedBlueLight(ch);
    // Has to precede setControlWidgets, which starts the queries: postHttp builds its requests
    // from the bodies made here.
    getCurChnObj();
    const bool nameTab =
        m_device->getfactoryType() == kVendorOwn && !(tolvaEdition() && wrap && wrap->isTolvaWifiNVR(ch));
    const bool mirad = wrap && wrap->isMiradWireless();
    setControlWidgets(light, siren, redBlue, nameTab, mirad);
}

void PreviewVideoSetting::getCurChnObj()
{
    // A key CH1 gives the list body {"data":{"channel":["CH1"]},"version":"1.0"}, while the single
    // body carries the name as plain text and no version. postHttp chooses between them by request
    // type.
    m_chnKey = m_device ? m_device->getBoardChName(channelNo()) : QString();
    m_chnListBody = QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), QJsonArray{m_chnKey}}}},
                                {QStringLiteral("version"), QStringLiteral("1.0")}};
    m_chnBody = QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), m_chnKey}}}};
}

// Shapes the form to what the device can do and starts loading. Rows are hidden and tabs removed
// by ability, and each group box is disabled after its query was started, so nothing can be edited
// before the settings have arrived.
void PreviewVideoSetting::setControlWidgets(bool light, bool siren, bool redBlue, bool nameTab, bool miradWireless)
{
    Ui_PreviewVideoSetting &u = *m_ui;
    KvDevParamWrap *wrap = m_device ? m_device->m_paramWrap : nullptr;
    const qulonglong ch = qulonglong(channelNo());
    if ((light || siren || redBlue) && Model_ServiceLocator::kv_nLoginType != kLoginTypeDirect) {
        for (QWidget *w : {static_cast<QWidget *>(u.m_pLabSiren), static_cast<QWidget *>(u.m_pSirenControl),
                           static_cast<QWidget *>(u.m_pLabSirenSlider), u.m_pSirenLevelFrame})
            w->setVisible(siren);
        u.label_RbLight->setVisible(redBlue);
        u.combox_RbLight->setVisible(redBlue);
        const QList<QWidget *> lightRows{u.light_switch,       u.m_pLightControl,  u.m_pLabLightSlider,
                                         u.m_pLightLevelFrame, u.label_lightLevel, u.combox_Lightlevel,
                                         u.label_lightMode,    u.combox_lightMode, u.label_lightFrequency,
                                         u.combox_StrobeFrequency};
        for (QWidget *w : lightRows)
            w->setVisible(light);
        // A supported function that is switched off at present stays visible but greyed, whereas
        // an unsupported one was hidden above.
        if (wrap) {
            for (QWidget *w : {static_cast<QWidget *>(u.m_pLabSiren), static_cast<QWidget *>(u.m_pSirenControl),
                               static_cast<QWidget *>(u.m_pLabSirenSlider), u.m_pSirenLevelFrame})
                w->setDisabled(wrap->isAudioAlarmDisable(ch));
            u.label_RbLight->setDisabled(wrap->isRedBlueLightDisable(ch));
            u.combox_RbLight->setDisabled(wrap->isRedBlueLightDisable(ch));
            for (QWidget *w : lightRows)
                w->setDisabled(wrap->isFloodlightDisable(ch));
        }
        // An IP camera has no level row here, and its mode and frequency rows stay only when it is
        // an ONVIF one.
        if (m_isIpc) {
            u.label_lightLevel->hide();
            u.combox_Lightlevel->hide();
            if (!m_device || m_device->m_factoryType != kVendorOnvif) {
                u.label_lightMode->hide();
                u.combox_lightMode->hide();
                u.label_lightFrequency->hide();
                u.combox_StrobeFrequency->hide();
            }
        }
        getLightInfo();
        u.groupBox_light->setEnabled(false);
    } else {
        u.groupBox_light->hide();
        // Tabs are looked up by page, since each removal shifts the numbers of the tabs after it.
        u.tabWidget->removeTab(u.tabWidget->indexOf(u.tab_3));
    }
    if (miradWireless || !wrap || !wrap->isSupportColor(ch))
        u.tabWidget->removeTab(u.tabWidget->indexOf(u.tab_2));
    if (nameTab) {
        if (!m_isIpc && m_device) {
            // Channels from m_analogNum upwards are IP channels: with 8 analog ones, 0 to 7 are
            // analog and 8 is the first IP channel. Only those can show the date and time formats
            // on a recorder.
            const bool ipChannel = ch >= qulonglong(m_device->m_analogNum);
            setDateVisible(ipChannel && !miradWireless && !tolvaEdition());
            setTimeVisible(ipChannel && !miradWireless && !tolvaEdition());
        }
        queryLiveInfo();
        u.groupBox_name->setEnabled(false);
    } else {
        u.groupBox_name->hide();
    }
    if (!nameTab)
        u.tabWidget->removeTab(u.tabWidget->indexOf(u.tab));
    // An ONVIF camera loses the tab after the name tab as well: its image
    // settings have no path (no query ever leaves), while its lights do. The
    // image tab is taken by identity, so a camera without colour ability
    // keeps its light tab instead of being left with no tab at all.
    if (m_device && m_device->m_factoryType == kVendorOnvif) {
        // The page may already have gone above. indexOf then gives -1, and removeTab does nothing
        // with it.
        u.tabWidget->removeTab(u.tabWidget->indexOf(u.tab));
        u.tabWidget->removeTab(u.tabWidget->indexOf(u.tab_2));
    }
    if (m_channel)
        u.lineEdit_LocalName->setText(m_channel->itemName());
    getRgbInfo();
    setCloseEnabled(false);
    u.groupBox_rgb->setEnabled(false);
    // If no query is under way and all groups count as loaded, no answer would come to end the
    // loading. The check has to follow setCloseEnabled(false), which would otherwise lock the
    // close button again.
    completionCheck();
    startPreview();
}

void PreviewVideoSetting::setDateVisible(bool visible)
{
    m_ui->label_dateFormat->setVisible(visible);
    m_ui->combox_dateFormat->setVisible(visible);
}

void PreviewVideoSetting::setTimeVisible(bool visible)
{
    m_ui->label_timeFormat->setVisible(visible);
    m_ui->combox_timeFormat->setVisible(visible);
}

// ---- live picture ----------------------------------------------------------------------

void PreviewVideoSetting::startPreview()
{
    if (!m_dev || !m_channel)
        return;
    // The Mirad edition's listed recorder models show their main stream.
    const KvAppSettings *settings = KvAppSettings::instance();
    const bool mainStream = settings && settings->isMirad && m_device && m_device->m_paramWrap &&
                            DeviceIteminfo::editionRules().miradRelayQuietModels.contains(
                                m_device->m_paramWrap->m_DeviceNameType);
    const QJsonObject request{
        {QStringLiteral("channel"), channelNo()},
        {QStringLiteral("stream type"), mainStream ? QStringLiteral("main stream") : QStringLiteral("sub stream")},
        {QStringLiteral("auto connect"), true}};
    // param.json only points into this array, so it has to stay alive until the session's
    // startPreview has returned.
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ param;
    param.receiver = this;
    param.user = this;
    param.json = json.constData();
    param.pictureCallback = reinterpret_cast<void *>(&PreviewVideoSetting::pictureCb);
    m_previewHandle = m_dev->startPreview(param);
    // Restarts the gap measured in pictureCb, so the first picture is passed on only after
    // kPictureGapMs have gone by.
    s_oldtime = QTime::currentTime();
    if (!m_previewHandle) {
        setEnabled(false);
        Msg()->setMsg(LoadStringFromID(TextNoPicture), false, 0, false, kMsgDurationMs, true);
        return;
    }
    m_ui->PictureStream->setPreviewID(m_dev, m_previewHandle);
    // Counted as if a picture had just come, which gives the stream kStaleAfterMs before keepAlive
    // draws over it.
    m_lastPictureTime = QTime::currentTime();
    // startPreview can run again from pictureOnNewSession; without the unique flag each run would
    // add another call per tick.
    connect(m_keepAliveTimer, &QTimer::timeout, this, &PreviewVideoSetting::keepAlive, Qt::UniqueConnection);
    m_keepAliveTimer->start();
    const QString p2p = m_device ? m_device->m_p2pId : QString();
    // The time limit applies only when all three hold: the id begins with these letters in either
    // case, it is shorter than kRelayIdLimit, and the device is in relay mode.
    if (p2p.startsWith(QStringLiteral("KvV"), Qt::CaseInsensitive) && p2p.size() < kRelayIdLimit && m_device &&
        m_device->m_relayMode)
        m_relayTimer->start(kRelayLimitMs);
}

void PreviewVideoSetting::pictureOnNewSession()
{
    // StopVideoSetting cleared m_dev, so the new session is taken from the device. The handle
    // check keeps a picture that already plays from being opened twice.
    m_dev = m_device ? m_device->m_conn : nullptr;
    if (m_dev && m_channel && !m_previewHandle)
        startPreview();
}

void PreviewVideoSetting::stopPreview()
{
    // The handle is cleared after the stop, so a second call does nothing. Without a session or a
    // channel the handle stays as it is.
    if (m_channel && m_dev && m_previewHandle) {
        m_dev->stopPreview(m_previewHandle);
        m_previewHandle = nullptr;
    }
}

void PreviewVideoSetting::pictureCb(KvPictureRenderInfo *info, void *user)
{
    // The player hands back the session record that the device session made
    // for this stream (its receiver is the dialog), never the dialog itself.
    auto *record = static_cast<kvSessionRecord *>(user);
    if (!info || !record)
        return;
    // The gap is checked before any lock is taken, so pictures that come too soon are dropped
    // cheaply.
    const QTime now = QTime::currentTime();
    if (s_oldtime.isValid() && msecsForward(s_oldtime, now) <= kPictureGapMs)
        return;
    // A stopped session's record is freed: it is read only while registered,
    // and its receiver only while that dialog still exists.
    QMutexLocker sessions(&devBase::m_mutex);
    if (!devBase::m_previews.value(record, nullptr))
        return;
    QObject *dialog = record->receiver;
    QMutexLocker dialogs(&MyMutex);
    if (!dialog || !SVec.contains(dialog))
        return;
    s_oldtime = now;
    // The event queue owns the posted event and delivers it to customEvent in the dialog's thread.
    // Posting happens under both locks, so the dialog cannot leave the registry in between. A null
    // bitmap is sent with length 0, which customEvent ignores.
    QCoreApplication::postEvent(dialog, new QPicDataEvent(kvevent::PictureData, reinterpret_cast<const char *>(info->bmp),
                                                          info->bmp ? info->size : 0, info->time, record->user));
}

// Shows the last picture again, or the black one before the first, and moves the clock on when no
// picture has come for longer than kStaleAfterMs.
void PreviewVideoSetting::keepAlive()
{
    if (m_lastImage.isNull())
        return;
    if (m_lastPictureTime.isValid() && msecsForward(m_lastPictureTime, QTime::currentTime()) <= kStaleAfterMs)
        return;
    m_ui->PictureStream->drawPic(m_lastImage);
    m_ui->PictureStream->UpdataTime(QDateTime::currentDateTime());
}

void PreviewVideoSetting::relayTimeLimit()
{
    // stopPreview does not stop this timer, so it can fire after the picture has ended; the notice
    // then stays away.
    if (m_previewHandle)
        Msg()->Popinfo(LoadStringFromID(TextRelayLimit), 0);
    stopPreview();
}

// ---- load and save protocol ------------------------------------------------------------

void PreviewVideoSetting::setMessage(const QString &text)
{
    m_ui->mInfoLabel->setText(text);
    // Paints at once instead of waiting for the event loop, so the text is visible even if the
    // caller goes on working.
    m_ui->mInfoLabel->repaint();
}

void PreviewVideoSetting::setMessageId(int id) { setMessage(LoadStringFromID(id)); }

void PreviewVideoSetting::setCloseEnabled(bool enabled)
{
    // Remembered besides being announced, because StopVideoSetting has to know whether a load or
    // save was still holding the button.
    m_closeEnabled = enabled;
    emit doneClose(enabled);
}

void PreviewVideoSetting::markLoading(Group group) { m_loaded[group] = false; }

void PreviewVideoSetting::markLoaded(Group group, bool ok)
{
    // A failed answer counts as loaded too, otherwise the close button would never come back. The
    // failure is kept in m_loadOk for the message that completionCheck shows for the three groups
    // together.
    m_loaded[group] = true;
    if (!ok)
        m_loadOk = false;
}

void PreviewVideoSetting::completionCheck()
{
    // The dialog stays locked until the slowest of the three groups has answered.
    if (!m_loaded[OsdGroup] || !m_loaded[ImageGroup] || !m_loaded[LightGroup])
        return;
    setMessage(m_loadOk ? QString() : LoadStringFromID(TextLoadFailed));
    m_loadOk = true;
    // Cleared for the next round, so a further call does not report the same load again.
    m_loaded[OsdGroup] = m_loaded[ImageGroup] = m_loaded[LightGroup] = false;
    setCloseEnabled(true);
}

void PreviewVideoSetting::SetParamRes()
{
    // A save is finished only when no parameter answer is outstanding and the on-screen display
    // part is done.
    if (m_pendingCount > 0 || !m_osdApplied)
        return;
    setCloseEnabled(true);
    // One message covers the whole round: a single failure among several answers is enough for the
    // failed text. The flag is then set back for the next save.
    setMessageId(m_setOk ? TextSaveOk : TextSaveFailed);
    m_setOk = true;
}

// Ends a save that cannot reach the device as a failed one. SetParamRes still holds the message
// back while answers are counted as outstanding, so StopVideoSetting sets the count to 0 first.
void PreviewVideoSetting::changeNotSent()
{
    m_setOk = false;
    m_osdApplied = true;
    m_ui->m_pBtnApply->setEnabled(true);
    SetParamRes();
}

// Returns false only when there is neither a sender function nor an HTTP object. The request type
// selects both the address and the form of the body.
bool PreviewVideoSetting::postHttp(int type)
{
    static const QMap<int, QString> paths{
        {ColorRange, QStringLiteral("/API/ChannelConfig/Color/Range")},
        {ColorGet, QStringLiteral("/API/ChannelConfig/Color/Get")},
        {ColorDefault, QStringLiteral("/API/ChannelConfig/Color/Default")},
        {ColorSet, QStringLiteral("/API/ChannelConfig/Color/Set")},
        {LightGet, QStringLiteral("/API/PreviewChannel/Floodlight2AudioAlarm/Get")},
        {LightSet, QStringLiteral("/API/PreviewChannel/Floodlight2AudioAlarm/Set")}};
    QJsonObject body;
    switch (type) {
    case ColorSet:
        body = m_chnListBody;
        // Only the data part is replaced; the version stays from the list body. For CH1 the result
        // is {"data":{"channel_info":{"CH1":{...}}},"version":"1.0"}.
        body[QStringLiteral("data")] = QJsonObject{
            {QStringLiteral("channel_info"), QJsonObject{{m_chnKey, m_colorObject}}}};
        break;
    case LightGet:
        body = m_chnBody;
        break;
    case LightSet:
        body = QJsonObject{{QStringLiteral("data"), m_httpLight}, {QStringLiteral("version"), QStringLiteral("1.0")}};
        break;
    default:
        // The range, get and default requests for the colours all name the channel in a list.
        body = m_chnListBody;
        break;
    }
    // A sender function, when set, takes the place of the device's HTTP object and gets the same
    // address, body and type.
    if (m_httpSender) {
        m_httpSender(paths.value(type), body, type);
        return true;
    }
    if (!m_device || !m_device->m_httpObj)
        return false;
    m_device->m_httpObj->postAPI(paths.value(type), body, type, kHttpTimeoutSec, -1);
    return true;
}

void PreviewVideoSetting::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == kvevent::PictureData) {
        auto *pic = static_cast<QPicDataEvent *>(event);
        if (pic->length <= 0 || !pic->data)
            return;
        m_ui->PictureStream->drawPic(reinterpret_cast<const uchar *>(pic->data), pic->length);
        m_ui->PictureStream->UpdataTime(QDateTime::currentDateTime());
        // Decoded a second time into m_lastImage, so keepAlive has a picture to repeat when the
        // stream falters.
        m_lastImage.loadFromData(reinterpret_cast<const uchar *>(pic->data), pic->length);
        m_lastPictureTime = QTime::currentTime();
        return;
    }
    if (type != kvevent::ParamQueryResult && type != kvevent::ParamSetResult)
        return;
    auto *result = static_cast<QDevDataEvent *>(event);
    const int message = result->value1;
    if (type == kvevent::ParamQueryResult) {
        // A result code other than 0, or missing data, becomes an empty text, and the handlers
        // below get that instead of an error code.
        const QString text =
            result->value2 == 0 && result->data ? QString::fromUtf8(result->data, result->length) : QString();
        if (message == kMsgImage)
            onImageQueryResult(text);
        else if (message == kMsgLight)
            onLightQueryResult(text);
        else if (message == kMsgOsd)
            onOsdQueryResult(text);
        // Called after each query result, since the groups answer in no fixed order and the last
        // one has to unlock the dialog.
        completionCheck();
        return;
    }
    if (message == kMsgImage)
        onImageSetResult(result->value2);
    else if (message == kMsgOsd)
        onOsdSetResult(result->value2);
    else if (message == kMsgLight)
        onLightSetResult(result->value2);
    SetParamRes();
}

bool PreviewVideoSetting::eventFilter(QObject *watched, QEvent *event)
{
    // Moves the slider to the clicked place. The press is then passed on to the base class and not
    // swallowed, so the slider itself still receives it.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        auto *s = qobject_cast<QSlider *>(watched);
        if (s && press->button() == Qt::LeftButton) {
            const int value = sliderValueAt(press->localPos().x(), s->width(), s->minimum(), s->maximum());
            if (value != s->value())
                s->setValue(value);
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

// Answers a logout of the whole device, given as channel -1, or of one channel. Logouts of other
// devices or channels are ignored, and for a single channel only the picture stops.
void PreviewVideoSetting::StopVideoSetting(quint64 deviceId, int channel)
{
    if (!m_device || deviceId != m_deviceId)
        return;
    if (channel != -1 && channel != channelNo())
        return;
    // Read before stopPreview, which clears the handle; whether to wait for a new session depends
    // on it.
    const bool picture = m_previewHandle != nullptr;
    stopPreview();
    // stopPreview leaves the handle when session or channel is missing, and a stale one would keep
    // pictureOnNewSession from starting.
    m_previewHandle = nullptr;
    if (channel != -1)
        return;
    // Cleared only after the stop, which still needs the session.
    m_dev = nullptr;
    // A new session follows (an edit of the device, a new login after the
    // device ended the session): the picture plays again on it. What was
    // being sent is refused with the old session, as at any logout.
    if ((picture || m_sessionWait->waiting()) && KvSessionWait::newSessionFollows(m_device, channel))
        m_sessionWait->begin(m_device);
    else
        m_sessionWait->cancel();
    // The device's outstanding requests are dropped with it, so no answer
    // will give the close button back: it comes back now.
    if (m_closeEnabled)
        return;
    // Worked out before the counters and sets below are emptied, because it decides between the
    // save-failed and the load-failed ending.
    const bool saving = m_pendingCount > 0 || !m_osdApplied || !m_pendingImageKeys.isEmpty() ||
                        !m_pendingLightOps.isEmpty();
    m_pendingCount = 0;
    m_pendingImageKeys.clear();
    m_pendingLightOps.clear();
    if (saving) {
        changeNotSent();
        return;
    }
    // Marks all groups as answered but failed, so completionCheck shows the load-failed text and
    // gives the button back.
    m_loaded[OsdGroup] = m_loaded[ImageGroup] = m_loaded[LightGroup] = true;
    m_loadOk = false;
    completionCheck();
}

// ---- the deferred sender -----------------------------------------------------------------

void PreviewVideoSetting::setAllInfo()
{
    // Runs on each tick of m_senderTimer. Changes are only staged in between, so moving a slider
    // does not have to send a request for every step.
    const Path p = path();
    if (p == SdkPath) {
        if (!m_dev) {
            // Nothing can leave any more: whatever was staged is dropped and
            // the operator gets the close button back.
            if (!m_pendingImageKeys.isEmpty() || !m_pendingLightOps.isEmpty()) {
                m_pendingImageKeys.clear();
                m_pendingLightOps.clear();
                changeNotSent();
            }
            return;
        }
        const QString imageHeader = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("message"), kMsgImage},
                                      {QStringLiteral("type"), channelNo()},
                                      {QStringLiteral("data"), QString()}})
                .toJson());
        QList<int> keys = m_pendingImageKeys.values();
        // Sorted so that the requests of one tick leave in a fixed order.
        std::sort(keys.begin(), keys.end());
        // Emptied before sending: the loop works on the copy, and what is staged from here on
        // waits for the next tick.
        m_pendingImageKeys.clear();
        for (int key : keys) {
            m_dev->setParam(imageHeader, imageText(key), kMsgImage, this);
            // Each request sent adds one awaited answer, and SetParamRes reports the result only
            // once the count is back at zero.
            ++m_pendingCount;
            setMessageId(19);
            kvchlog::write(kvchlog::Operation::SetCameraParameter, m_channel);
        }
        const QString lightHeader = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("type"), channelNo()}, {QStringLiteral("message"), kMsgLight}})
                .toJson());
        // Light changes follow the image ones and share their counter, so a tick with two image
        // keys and one light operation awaits three answers.
        QList<int> ops = m_pendingLightOps.values();
        std::sort(ops.begin(), ops.end());
        m_pendingLightOps.clear();
        for (int op : ops) {
            m_dev->setParam(lightHeader, lightText(op), kMsgLight, this);
            ++m_pendingCount;
            setMessageId(19);
        }
    } else if (p == HttpPath && m_colorChanged) {
        // A single flag is enough here, because one request carries the whole colour object. It is
        // lowered before the request leaves, so the next tick does not send it again.
        m_colorChanged = false;
        postHttp(ColorSet);
        setMessageId(19);
    }
}
