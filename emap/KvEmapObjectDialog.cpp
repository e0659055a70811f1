#include "KvEmapObjectDialog.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvEmap.h"
#include "KvEmapCanvasParts.h"
#include "KvEmapDialogs.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

struct NamedColour {
    const char *name;
    int textId;
};
// List position = swatch index of the registry's colour icons.
const NamedColour kColours[] = {{"red", 1098},   {"green", 1096}, {"gray", 1100}, {"black", 1102},
                                {"yellow", 1099}, {"blue", 1101}, {"white", 1097}};
const int kColourCount = int(sizeof(kColours) / sizeof(kColours[0]));
const int kMaxAngle = 360;
const int kConfirmButtonText = 312;
const int kDismissButtonText = 148;
const int kBackgroundText = 1134;
// Label texts by object kind: name, link, text colour.
const int kHotSpotNameText = 1106;
const int kHotSpotLinkText = 1107;
const int kHotSpotColourText = 1108;
const int kHotSpotPictureText = 1109;
const int kHotRegionNameText = 1104;
const int kHotRegionLinkText = 1111;
const int kHotRegionColourText = 1112;
const int kColourBoxWidth = 120;
const int kBoxHeight = 35;
const int kLinkRowHeight = 20;
const char kAngleText[] = "Hot spot rotation angle";
const char kCheckIndicators[] =
    "QListWidget:indicator{image: url(:/png/res/darkgreen/png/playback/Checkbox_unselected.svg);}"
    "QListWidget:indicator:checked{image: url(:/png/res/darkgreen/png/playback/Checkbox_selected.svg);}"
    "QListWidget:indicator:indeterminate{image: url(:/png/res/darkgreen/png/playback/Checkbox_partialselected.svg);}";

QString colourNameOf(const QComboBox *box)
{
    const int i = box->currentIndex();
    return i >= 0 && i < kColourCount ? QLatin1String(kColours[i].name) : QString();
}

KvXPComboBox *box(QWidget *owner, int width)
{
    auto *b = new KvXPComboBox(owner);
    if (width > 0)
        b->setFixedWidth(width);
    b->setMinimumHeight(kBoxHeight);
    return b;
}

} // namespace

int Widget_emap_modify_object::colourIndex(const QString &name)
{
    for (int i = 0; i < kColourCount; ++i)
        if (name.compare(QLatin1String(kColours[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Widget_emap_modify_object::Widget_emap_modify_object(QWidget *parent) : Widget_DialogBase(parent) { buildForm(); }

Widget_emap_modify_object::Widget_emap_modify_object(KvEmapObject *object, QWidget *parent)
    : Widget_DialogBase(parent)
{
    const QPair<QPushButton *, QPushButton *> buttons = buildForm();
    QPushButton *ok = buttons.first;
    QPushButton *no = buttons.second;
    initCombox();
    init(object);
    // Connected after the values are set: opening announces nothing.
    connect(m_comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit textColorChange(getColorName()); });
    connect(m_comboBoxBackGround, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit backGroundColorChange(getBackGroundName()); });
    connect(m_objectname_edit, &QLineEdit::textEdited, this, &Widget_emap_modify_object::objectNameChange);
    connect(ok, &QPushButton::clicked, this, &Widget_emap_modify_object::yes);
    connect(no, &QPushButton::clicked, this, &Widget_emap_modify_object::cancel);
    connect(m_picComBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_emap_modify_object::setTypeChange);
    connect(m_pSpinBoxAngle, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Widget_emap_modify_object::ipcAngleChange);
}

QPair<QPushButton *, QPushButton *> Widget_emap_modify_object::buildForm()
{
    setObjectName(QStringLiteral("Widget_emap_modify_object"));
    resize(400, 334);
    setMinimumSize(400, 300);
    auto *grid = new QGridLayout(this);

    auto *names = new QFormLayout;
    names->setVerticalSpacing(20);
    m_objectNamelable = new QLabel(QStringLiteral("TextLabel"), this);
    m_objectname_edit = new kvBaseLineEdit(this);
    m_objectname_edit->setMinimumHeight(36);
    names->addRow(m_objectNamelable, m_objectname_edit);
    m_linkLanle = new QLabel(QStringLiteral("TextLabel"), this);
    names->addRow(m_linkLanle);
    grid->addLayout(names, 0, 0);

    m_listWidget = new QListWidget(this);
    grid->addWidget(m_listWidget, 1, 0);

    auto *colours = new QHBoxLayout;
    m_colorLable = new QLabel(QStringLiteral("TextLabel"), this);
    m_comboBox = box(this, kColourBoxWidth);
    m_picLabel = new QLabel(QStringLiteral("TextLabel"), this);
    m_picComBox = box(this, 0);
    for (QWidget *w : {static_cast<QWidget *>(m_colorLable), static_cast<QWidget *>(m_comboBox),
                       static_cast<QWidget *>(m_picLabel), static_cast<QWidget *>(m_picComBox)})
        colours->addWidget(w);
    grid->addLayout(colours, 2, 0);

    auto *background = new QHBoxLayout;
    background->setSpacing(6);
    background->setContentsMargins(-1, 0, -1, 0);
    m_backgroundlabel = new QLabel(QStringLiteral("TextLabel"), this);
    m_backgroundlabel->setMinimumWidth(90);
    m_comboBoxBackGround = box(this, kColourBoxWidth);
    background->addWidget(m_backgroundlabel);
    background->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    background->addWidget(m_comboBoxBackGround);
    grid->addLayout(background, 3, 0);

    auto *angle = new QHBoxLayout;
    m_pLabAngle = new QLabel(QStringLiteral("TextLabel"), this);
    m_pSpinBoxAngle = new QSpinBox(this);
    m_pSpinBoxAngle->setMinimumSize(120, kBoxHeight);
    m_pSpinBoxAngle->setRange(0, kMaxAngle);
    angle->addWidget(m_pLabAngle);
    angle->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    angle->addWidget(m_pSpinBoxAngle);
    grid->addLayout(angle, 4, 0);

    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(158, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *ok = new QPushButton(this);
    auto *no = new QPushButton(this);
    for (QPushButton *b : {ok, no}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setFixedSize(75, 35);
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 5, 0);
    ok->setText(LoadStringFromID(kConfirmButtonText));
    no->setText(LoadStringFromID(kDismissButtonText));
    return qMakePair(ok, no);
}

void Widget_emap_modify_object::initCombox()
{
    for (KvXPComboBox *b : {m_comboBox, m_comboBoxBackGround})
        for (int i = 0; i < kColourCount; ++i)
            b->addItem(Model_ServiceLocator::getColorIcon(i), LoadStringFromID(kColours[i].textId), i);
    m_picComBox->addItem(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/emap-hotspot"))), QString());
    m_picComBox->addItem(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/emap-hotspot_ball"))), QString());
}

void Widget_emap_modify_object::init(KvEmapObject *object)
{
    for (QWidget *w : {static_cast<QWidget *>(m_picLabel), static_cast<QWidget *>(m_picComBox),
                       static_cast<QWidget *>(m_pLabAngle), static_cast<QWidget *>(m_pSpinBoxAngle)})
        w->hide();
    if (!object)
        return;
    if (object->Type == KvEmapObject::LinkSpot) {
        m_objectNamelable->setText(LoadStringFromID(kHotRegionNameText));
        m_objectname_edit->setText(object->Name);
        m_linkLanle->setText(LoadStringFromID(kHotRegionLinkText));
        m_colorLable->setText(LoadStringFromID(kHotRegionColourText));
        m_backgroundlabel->setText(LoadStringFromID(kBackgroundText));
    } else if (object->Type == KvEmapObject::HotSpot) {
        m_objectNamelable->setText(LoadStringFromID(kHotSpotNameText));
        m_objectname_edit->setText(object->Name);
        m_linkLanle->setText(LoadStringFromID(kHotSpotLinkText));
        m_colorLable->setText(LoadStringFromID(kHotSpotColourText));
        m_backgroundlabel->setText(LoadStringFromID(kBackgroundText));
        m_picLabel->setText(LoadStringFromID(kHotSpotPictureText));
        m_picLabel->show();
        m_picComBox->show();
        // The camera angle is offered where hot spots show their direction.
        if (Widget_emap_Object::directionalHotSpots()) {
            m_pLabAngle->setText(QString::fromLatin1(kAngleText));
            const QSignalBlocker quiet(m_pSpinBoxAngle);
            m_pSpinBoxAngle->setValue(object->ipcAngle);
            m_pLabAngle->show();
            m_pSpinBoxAngle->show();
        }
    }
    // A colour name outside the seven leaves the first (red) chosen.
    m_comboBox->setCurrentIndex(qMax(0, colourIndex(object->colorName)));
    m_comboBoxBackGround->setCurrentIndex(qMax(0, colourIndex(object->bgColor)));
    m_picComBox->setCurrentIndex(object->picType != 0 ? 1 : 0);
    auto *item = new QListWidgetItem(object->Name, m_listWidget);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    item->setSizeHint(QSize(0, kLinkRowHeight));
    // The Quillon edition draws check indicators from the PNG pictures.
    const KvAppSettings *settings = KvAppSettings::instance();
    QString indicators = QString::fromLatin1(kCheckIndicators);
    if (settings && settings->isQuillon)
        indicators.replace(QLatin1String(".svg"), QLatin1String(".png"));
    m_listWidget->setStyleSheet(indicators);
}

void Widget_emap_modify_object::setTypeChange(int type)
{
    m_pSpinBoxAngle->setValue(kTypeChangeAngle);
    // A ball camera has no direction.
    if (Widget_emap_Object::directionalHotSpots()) {
        m_pLabAngle->setVisible(type != 1);
        m_pSpinBoxAngle->setVisible(type != 1);
    }
    emit picTypeChange(type);
}

QLineEdit *Widget_emap_modify_object::nameEdit() const { return m_objectname_edit; }
QComboBox *Widget_emap_modify_object::textColourBox() const { return m_comboBox; }
QComboBox *Widget_emap_modify_object::backgroundBox() const { return m_comboBoxBackGround; }
QComboBox *Widget_emap_modify_object::pictureBox() const { return m_picComBox; }
QString Widget_emap_modify_object::getObjectName() const { return m_objectname_edit->text(); }
QString Widget_emap_modify_object::getColorName() const { return colourNameOf(m_comboBox); }
QString Widget_emap_modify_object::getBackGroundName() const { return colourNameOf(m_comboBoxBackGround); }
int Widget_emap_modify_object::getPicType() const { return m_picComBox->currentIndex(); }
int Widget_emap_modify_object::getIPCAngle() const { return m_pSpinBoxAngle->value(); }
void Widget_emap_modify_object::yes()
{
    // A name of blanks would leave the object's label empty on the map for good.
    if (m_objectname_edit->text().trimmed().isEmpty()) {
        kvemap::showFieldTip(m_objectname_edit, kNameMissingText);
        return;
    }
    emit doneRequest(ResultConfirmed, nullptr);
}
void Widget_emap_modify_object::cancel() { emit doneRequest(ResultCancelled, nullptr); }
