#include "AddFaceToGrpWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvXPComboBox.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
enum GroupKind { kFaceGroups = 0, kPlateGroups = 1 };
constexpr int kTextAdd = 720;
constexpr int kAddWidth = 280;
constexpr int kAddHeight = 170;
constexpr int kAddMaxWidth = 500;
constexpr int kAddRowHeight = 35;
constexpr int kAddSpacing = 14;
constexpr qint64 kStrangerFaceGroup = 4;
constexpr qint64 kHiddenPlateGroup = 3;
} // namespace

AddFaceToGrpWidget::AddFaceToGrpWidget(DeviceIteminfo *device, int kind, QWidget *parent)
    : Widget_DialogBase(parent), m_device(device), m_kind(kind)
{
    resize(kAddWidth, kAddHeight);
    setMinimumSize(kAddWidth, kAddHeight);
    setMaximumWidth(kAddMaxWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(kAddSpacing);
    layout->setContentsMargins(15, 50, 15, 60);
    m_ComGrp = new KvXPComboBox(this);
    m_ComGrp->setObjectName(QStringLiteral("m_ComGrp"));
    m_ComGrp->setMinimumHeight(kAddRowHeight);
    m_BtnAdd = new QPushButton(LoadStringFromID(kTextAdd), this);
    m_BtnAdd->setObjectName(QStringLiteral("tablebtn"));
    m_BtnAdd->setMinimumHeight(kAddRowHeight);
    layout->addWidget(m_ComGrp);
    layout->addWidget(m_BtnAdd);

    if (m_device && (m_kind == kFaceGroups || m_kind == kPlateGroups)) {
        const QMap<qint64, QJsonObject> &groups = m_kind == kFaceGroups ? m_device->m_faceGroups
                                                                        : m_device->m_plateGroups;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (m_kind == kFaceGroups && (name == QLatin1String("Stranger") || it.key() == kStrangerFaceGroup))
                continue;
            if (m_kind == kPlateGroups && it.key() == kHiddenPlateGroup)
                continue;
            m_ComGrp->addItem(name, it.value().value(QStringLiteral("Id")).toVariant());
        }
    }
    connect(m_BtnAdd, &QPushButton::clicked, this, [this] {
        m_grpId = m_ComGrp->currentData().toInt();
        emit doneRequest(ResultAccepted, nullptr);
    });
}

AddFaceToGrpWidget::~AddFaceToGrpWidget() = default;
