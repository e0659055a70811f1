#include "KvFaceDetailinfoObj.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvPersonData.h"
#include "kvFaceRules.h"
#include "kvFacesEnv.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kDetailWidth = 425;
constexpr int kDetailHeight = 493;
constexpr int kNumberColumnWidth = 30;

// The person's group name on its device, empty when unknown.
QString personGroupName(const KvPersonData &person)
{
    for (DeviceIteminfo *dev : kvfaces::env().devices())
        if (dev && qint64(dev->deviceId()) == person.deviceId)
            return kvfaces::groupName(dev->m_faceGroups, person.grpId);
    return QString();
}
} // namespace

KvFaceDetailinfoObj::KvFaceDetailinfoObj(KvPersonData *person, const QList<QString> &texts, QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvFaceDetailinfoObj"));
    resize(kDetailWidth, kDetailHeight);
    auto *outer = new QVBoxLayout(this);
    const int labels[] = {717, 478, 941, 942, 943, 944, 945, 947, 948, 946, 833, 1234, 950};
    const QStringList values{person->faceName,
                             personGroupName(*person),
                             LoadStringFromID(person->sex == 1 ? 927 : 926),
                             QString::number(person->age),
                             person->country,
                             person->nation,
                             person->nativePlace,
                             person->idCode,
                             person->job,
                             person->phone,
                             person->email,
                             person->domicile,
                             person->remark};
    auto *first = new QGridLayout;
    auto *second = new QGridLayout;
    for (int i = 0; i < 13; ++i) {
        QGridLayout *grid = i < 7 ? first : second;
        const int row = i < 7 ? i : i - 7;
        grid->addWidget(new QLabel(LoadStringFromID(labels[i]), this), row, 0);
        auto *edit = new QLineEdit(values.at(i), this);
        edit->setReadOnly(true);
        grid->addWidget(edit, row, 1);
        m_fields << edit;
    }
    outer->addLayout(first);
    outer->addLayout(second);
    m_table = new QTableWidget(this);
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({LoadStringFromID(154), LoadStringFromID(2768)});
    m_table->verticalHeader()->hide();
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->setColumnWidth(0, kNumberColumnWidth);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setUpdatesEnabled(false);
    m_table->clearContents();
    m_table->setRowCount(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        auto *number = new QTableWidgetItem(QString::number(i));
        number->setTextAlignment(Qt::AlignCenter);
        auto *text = new QTableWidgetItem(texts.at(i));
        text->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(i, 0, number);
        m_table->setItem(i, 1, text);
    }
    m_table->resizeRowsToContents();
    m_table->setUpdatesEnabled(true);
    m_table->setVisible(!texts.isEmpty());
    outer->addWidget(m_table);
}

KvFaceDetailinfoObj::~KvFaceDetailinfoObj() = default;
