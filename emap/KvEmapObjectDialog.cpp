#include "KvEmapObjectDialog.h"

#include "CXmlLanguage.h"
#include "KvEmap.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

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
const int kHotSpotNameText = 1106;
const int kHotRegionNameText = 1104;
const int kTextColourText = 1108;
const int kBackgroundText = 1134;
const int kPictureText = 1109;

QComboBox *colourBox(QWidget *owner)
{
    auto *box = new QComboBox(owner);
    box->setFixedWidth(120);
    box->setMinimumHeight(35);
    for (int i = 0; i < kColourCount; ++i)
        box->addItem(Model_ServiceLocator::getColorIcon(i), LoadStringFromID(kColours[i].textId), i);
    return box;
}

QString colourNameOf(const QComboBox *box)
{
    const int i = box->currentIndex();
    return i >= 0 && i < kColourCount ? QLatin1String(kColours[i].name) : QString();
}

} // namespace

int Widget_emap_modify_object::colourIndex(const QString &name)
{
    for (int i = 0; i < kColourCount; ++i)
        if (name.compare(QLatin1String(kColours[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Widget_emap_modify_object::Widget_emap_modify_object(KvEmapObject *object, QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_emap_modify_object"));
    resize(400, 334);
    setMinimumSize(400, 300);
    m_name = new QLineEdit(this);
    m_name->setMinimumHeight(36);
    m_text = colourBox(this);
    m_background = colourBox(this);
    m_picture = new QComboBox(this);
    m_picture->setMinimumHeight(35);
    m_picture->addItem(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/emap-hotspot"))), QString());
    m_picture->addItem(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/emap-hotspot_ball"))), QString());
    m_angle = new QSpinBox(this);
    m_angle->setRange(0, kMaxAngle);
    m_angle->setMinimumSize(120, 35);
    auto *form = new QFormLayout;
    form->setVerticalSpacing(20);
    const bool hotSpot = object && object->Type == KvEmapObject::HotSpot;
    form->addRow(LoadStringFromID(hotSpot ? kHotSpotNameText : kHotRegionNameText), m_name);
    form->addRow(LoadStringFromID(kTextColourText), m_text);
    form->addRow(LoadStringFromID(kBackgroundText), m_background);
    form->addRow(LoadStringFromID(kPictureText), m_picture);
    form->addRow(QStringLiteral("Hot spot rotation angle"), m_angle);
    // Icon kind and angle belong to cameras only.
    m_picture->setVisible(hotSpot);
    m_angle->setVisible(hotSpot);
    for (QWidget *field : {static_cast<QWidget *>(m_picture), static_cast<QWidget *>(m_angle)})
        if (QWidget *label = form->labelForField(field))
            label->setVisible(hotSpot);
    if (object) {
        m_name->setText(object->Name);
        m_text->setCurrentIndex(colourIndex(object->colorName));
        m_background->setCurrentIndex(colourIndex(object->bgColor));
        m_picture->setCurrentIndex(object->picType ? 1 : 0);
        m_angle->setValue(object->ipcAngle);
    }
    auto *ok = new QPushButton(LoadStringFromID(kConfirmButtonText), this);
    auto *no = new QPushButton(LoadStringFromID(kDismissButtonText), this);
    for (QPushButton *b : {ok, no}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setFixedSize(75, 35);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(no);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
    // Connected after the values are set: opening announces nothing.
    connect(m_text, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit textColorChange(getColorName()); });
    connect(m_background, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit backGroundColorChange(getBackGroundName()); });
    connect(m_name, &QLineEdit::textEdited, this, &Widget_emap_modify_object::objectNameChange);
    connect(m_picture, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_emap_modify_object::picTypeChange);
    connect(m_angle, QOverload<int>::of(&QSpinBox::valueChanged), this, &Widget_emap_modify_object::ipcAngleChange);
    connect(ok, &QPushButton::clicked, this, &Widget_emap_modify_object::yes);
    connect(no, &QPushButton::clicked, this, &Widget_emap_modify_object::cancel);
}

QString Widget_emap_modify_object::getObjectName() const { return m_name->text(); }
QString Widget_emap_modify_object::getColorName() const { return colourNameOf(m_text); }
QString Widget_emap_modify_object::getBackGroundName() const { return colourNameOf(m_background); }
int Widget_emap_modify_object::getPicType() const { return m_picture->currentIndex(); }
int Widget_emap_modify_object::getIPCAngle() const { return m_angle->value(); }
void Widget_emap_modify_object::yes() { emit doneRequest(ResultConfirmed, nullptr); }
void Widget_emap_modify_object::cancel() { emit doneRequest(ResultCancelled, nullptr); }
