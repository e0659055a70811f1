#include "KvFaceModelConfiguration.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"

namespace {
constexpr int kModelCentred = int(Qt::AlignHCenter | Qt::AlignVCenter);
const char kSeenProperty[] = "kvStateShown";
// The model column's own title: the face alarm text names an alarm kind.
constexpr int kTextRecognitionModel = 3332;
// The switch's rectangle runs this far right of and below its corner.
constexpr int kSwitchSpanX = 46;
constexpr int kSwitchSpanY = 15;
} // namespace

KvFaceModelConfiguration::KvFaceModelConfiguration(QObject *parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

KvFaceModelConfiguration::~KvFaceModelConfiguration() { qDeleteAll(m_rows); }

void KvFaceModelConfiguration::setHorizontalHeaderList()
{
    m_headerList = QStringList{LoadStringFromID(1400), LoadStringFromID(kTextRecognitionModel), LoadStringFromID(1401),
                               LoadStringFromID(1402)};
}

QModelIndex KvFaceModelConfiguration::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || !hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, m_rows.at(row));
}

int KvFaceModelConfiguration::rowCount(const QModelIndex &) const { return m_rows.size(); }

int KvFaceModelConfiguration::columnCount(const QModelIndex &) const { return m_headerList.size(); }

QVariant KvFaceModelConfiguration::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Configuration *row = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return kModelCentred;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return row->channel;
        case 1: return row->face_recognition;
        case 2: return row->face_detection;
        default: return {};
        }
    }
    if (role == kEnableRole && index.column() == 3)
        return row->enable_face_recognition;
    return {};
}

bool KvFaceModelConfiguration::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != kEnableRole)
        return false;
    m_rows.at(index.row())->enable_face_recognition = value.toBool();
    emit dataChanged(index, index);
    return true;
}

QVariant KvFaceModelConfiguration::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kModelCentred;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headerList.size())
        return m_headerList.at(section);
    return {};
}

void KvFaceModelConfiguration::initData(const QList<Configuration *> &rows)
{
    beginResetModel();
    for (Configuration *old : qAsConst(m_rows)) {
        if (!rows.contains(old))
            delete old;
    }
    m_rows = rows;
    endResetModel();
}

// ---- delegate ----

kvFaceConfigurationDelegate::kvFaceConfigurationDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *kvFaceConfigurationDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    if (index.column() != 3)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *toggle = new KvAlarmConfigBtn(parent);
    toggle->m_row = index.row();
    auto *self = const_cast<kvFaceConfigurationDelegate *>(this);
    connect(toggle, &KvAlarmConfigBtn::statusChange, self, [self, toggle](bool on) { self->switched(toggle, on); });
    m_buttons.append(toggle);
    toggle->setBtnStatus(index.data(KvFaceModelConfiguration::kEnableRole).toBool());
    toggle->setEnable(!m_autoSelect);
    return toggle;
}

void kvFaceConfigurationDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                       const QModelIndex &index) const
{
    if (index.column() != 3) {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    const QRect &cell = option.rect;
    const QPoint corner(cell.left() + (cell.right() - cell.left() - kSwitchSpanX) / 2,
                        cell.top() + (cell.bottom() - cell.top() - kSwitchSpanY) / 2);
    editor->setGeometry(QRect(corner, corner + QPoint(kSwitchSpanX, kSwitchSpanY)));
}

void kvFaceConfigurationDelegate::setCurBtndata(const QList<Configuration *> &rows)
{
    m_models.clear();
    for (const Configuration *row : rows)
        m_models << (row ? row->face_recognition : QString());
}

void kvFaceConfigurationDelegate::setAutoSelectmodel(bool on)
{
    m_autoSelect = on;
    for (const QPointer<KvAlarmConfigBtn> &b : qAsConst(m_buttons)) {
        if (b)
            b->setEnable(!on);
    }
}

void kvFaceConfigurationDelegate::switched(KvAlarmConfigBtn *button, bool on)
{
    emit setModelDatesig(button);
    // The first change only shows the row's stored value.
    if (!button->property(kSeenProperty).toBool()) {
        button->setProperty(kSeenProperty, true);
        return;
    }
    if (!on)
        return;
    const QString model = m_models.value(m_buttons.indexOf(button));
    for (int i = 0; i < m_buttons.size(); ++i) {
        KvAlarmConfigBtn *b = m_buttons.at(i);
        if (!b || b == button)
            continue;
        const bool same = m_models.value(i) == model;
        const bool blocked = b->blockSignals(true);
        if (b->getBtnStatus() != same)
            b->setBtnStatus(same);
        b->blockSignals(blocked);
    }
    for (const QPointer<KvAlarmConfigBtn> &b : qAsConst(m_buttons)) {
        if (b)
            emit setModelDatesig(b);
    }
}
