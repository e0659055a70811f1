#include "KvAttributesWidget.h"

#include "CXmlLanguage.h"
#include "KvLookEditions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

constexpr int kTextSelectAll = 227;
constexpr int kFormWidth = 400;
constexpr int kFormHeight = 293;

// A value box: object name, text id, row and column of the grid.
struct BoxPlace {
    const char *name;
    int text;
    int row;
    int column;
};

struct AttributeForm {
    const char *captionName;
    int caption;
    int row;
    const char *selectAllName;
    QList<BoxPlace> values;
};

const QList<AttributeForm> &attributeForms()
{
    static const QList<AttributeForm> forms{
        {"label", 1342, 0, "m_CheGenderAll", {{"m_CheMale", 926, 0, 2}, {"m_CheFemale", 927, 0, 3}}},
        {"label_2", 942, 1, "m_CheAgeAll",
         {{"m_CheUnder18", 1346, 1, 2},
          {"m_Che1825", 1347, 1, 3},
          {"m_Che2630", 1348, 1, 4},
          {"m_Che3135", 1349, 2, 2},
          {"m_Che3640", 1350, 2, 3},
          {"m_Che4150", 1351, 2, 4},
          {"m_CheOn51", 1352, 3, 2}}},
        {"label_3", 1343, 4, "m_CheMaskAll", {{"m_CheNoMask", 2841, 4, 2}, {"m_CheExistMask", 2842, 4, 3}}},
        {"label_4", 1344, 5, "m_CheGlassesAll",
         {{"m_CheNoGlasses", 2843, 5, 2}, {"m_CheExistGlasses", 2844, 5, 3}}},
        {"label_5", 1345, 6, "m_CheExpressAll",
         {{"m_CheExpress", 1354, 6, 2}, {"m_CheSmile", 1355, 6, 3}, {"m_CheLaugh", 1356, 6, 4}}},
    };
    return forms;
}

} // namespace

KvAttributesWidget::KvAttributesWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KvAttributesWidget"));
    setWindowTitle(QStringLiteral("Form"));
    setWindowFlags(Qt::Popup);
    // The Gold edition (grey grounds with gold frames) greys the pop-up too.
    if (kvIsLook(KvLook::Gold))
        setStyleSheet(QStringLiteral("background-color:#777777"));
    resize(kFormWidth, kFormHeight);
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));

    static const char *const selectAllSlots[] = {SLOT(SelectGenderAll()), SLOT(SelectAgeAll()),
                                                 SLOT(SelectMaskAll()), SLOT(SelectGlassesAll()),
                                                 SLOT(SelectExpressAll())};
    static const char *const valueSlots[] = {SLOT(checkedGenderSingle()), SLOT(checkedAgeSingle()),
                                             SLOT(checkedMaskSingle()), SLOT(checkedGlassesSingle()),
                                             SLOT(checkedExpressSingle())};
    for (int a = 0; a < attributeForms().size(); ++a) {
        const AttributeForm &form = attributeForms().at(a);
        auto *caption = new QLabel(LoadStringFromID(form.caption), this);
        caption->setObjectName(QLatin1String(form.captionName));
        m_grid->addWidget(caption, form.row, 0);
        auto *all = new QCheckBox(LoadStringFromID(kTextSelectAll), this);
        all->setObjectName(QLatin1String(form.selectAllName));
        all->setTristate(true);
        m_grid->addWidget(all, form.row, 1);
        connect(all, SIGNAL(clicked()), this, selectAllSlots[a]);
        m_selectAll.append(all);
        for (const BoxPlace &place : form.values) {
            auto *box = new QCheckBox(LoadStringFromID(place.text), this);
            box->setObjectName(QLatin1String(place.name));
            m_grid->addWidget(box, place.row, place.column);
            connect(box, SIGNAL(clicked()), this, valueSlots[a]);
            boxesOf(a).append(box);
        }
    }
}

QList<QCheckBox *> &KvAttributesWidget::boxesOf(int attribute)
{
    switch (attribute) {
    case 0: return m_listGender;
    case 1: return m_listAge;
    case 2: return m_listMask;
    case 3: return m_listGlasses;
    default: return m_listExpress;
    }
}

void KvAttributesWidget::getKvAttributesValue(QJsonArray &gender, QJsonArray &age, QJsonArray &mask,
                                              QJsonArray &glasses, QJsonArray &expression) const
{
    auto read = [](const QList<QCheckBox *> &boxes, QJsonArray &out) {
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes.at(i)->isChecked())
                out.append(i);
        }
    };
    read(m_listGender, gender);
    read(m_listAge, age);
    read(m_listMask, mask);
    read(m_listGlasses, glasses);
    read(m_listExpress, expression);
}

void KvAttributesWidget::checkAll(const QList<QCheckBox *> &boxes, bool checked)
{
    for (QCheckBox *box : boxes)
        box->setChecked(checked);
}

void KvAttributesWidget::selectAllClicked(int attribute)
{
    QCheckBox *all = m_selectAll.value(attribute);
    if (!all)
        return;
    if (all->checkState() == Qt::PartiallyChecked) {
        const QSignalBlocker block(all);
        all->setCheckState(Qt::Checked);
    }
    checkAll(boxesOf(attribute), all->checkState() == Qt::Checked);
}

void KvAttributesWidget::valueClicked(int attribute)
{
    QCheckBox *all = m_selectAll.value(attribute);
    if (!all)
        return;
    const QList<QCheckBox *> &boxes = boxesOf(attribute);
    int checked = 0;
    for (QCheckBox *box : boxes)
        checked += box->isChecked() ? 1 : 0;
    const QSignalBlocker block(all);
    all->setCheckState(checked == 0 ? Qt::Unchecked : checked == boxes.size() ? Qt::Checked : Qt::PartiallyChecked);
}

void KvAttributesWidget::closeEvent(QCloseEvent *event)
{
    // The choices are kept: the same pop-up shows again next time.
    event->ignore();
    hide();
}
