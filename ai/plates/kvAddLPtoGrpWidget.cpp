/*
 * Provides two independent widgets for working with plate groups. The first fills a combo box from
 * a map of group id to name and, on OK, stores the chosen id before it reports acceptance, so a
 * listener can read it from within the signal. The second shows one plate number with a delete
 * button and reports that number when the button is clicked, leaving the removal to its owner.
 */
#include "kvAddLPtoGrpWidget.h"

#include "KvAppSettings.h"
#include "KvDialogsSupport.h"
#include "KvXPComboBox.h"
#include "ResFun.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

const QSize kMoveButtonMin(95, 40);
const QSize kChipIcon(24, 24);
const char *const kChipStyle = "QPushButton {border:0px;background:#D3EEFB;}QLabel{color:#000000;}";
const char *const kChipStyleLight = "QPushButton {border:0px;background:#E3E4E6;}QLabel{color:#000000;}";
const char *const kChipStyleDark = "QPushButton {border:0px;background:#535353;}QLabel{color:#dddddd;}";

} // namespace

kvAddLPtoGrpWidget::kvAddLPtoGrpWidget(const QMap<int, QString> &groups, QWidget *parent)
    : Widget_DialogBase(parent), m_map(groups)
{
    setObjectName(QStringLiteral("kvAddLPtoGrpWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(280, 138);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(20);
    QMargins margins = grid->contentsMargins();
    margins.setTop(12);
    grid->setContentsMargins(margins);
    m_groups = new KvXPComboBox(this);
    m_groups->setObjectName(QStringLiteral("m_pComGroups"));
    m_groups->setMinimumHeight(35);
    grid->addWidget(m_groups, 0, 0);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setMinimumSize(kMoveButtonMin);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setMinimumSize(kMoveButtonMin);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    grid->addLayout(row, 1, 0);
    // The expanding spacer takes the extra height and keeps the box and buttons at the top.
    grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    kvdialogs::registerTopWidget(this, true);
    // The id travels as item data because skipping the reserved group shifts the positions. Groups
    // 1, 3 and 7 give entries 0 and 1 with data 1 and 7, so picking the second entry yields 7.
    // QMap iterates by key, which lists the groups in ascending id order.
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
        if (it.key() != kReservedGroupId)
            m_groups->addItem(it.value(), it.key());
    m_ok->setObjectName(QStringLiteral("tablebtn"));
    m_cancel->setObjectName(QStringLiteral("tablebtn"));
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // Must come before the signal, since listeners call getGrpId while handling it.
        m_groupId = m_groups->currentData(Qt::UserRole).toInt();
        emit doneRequest(ResultAccepted, nullptr);
    });
    // Leaves m_groupId as it was, which is -1 if OK was never clicked.
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

// Undoes the registration made in the constructor.
kvAddLPtoGrpWidget::~kvAddLPtoGrpWidget() { kvdialogs::registerTopWidget(this, false); }

PlatesIdItem::PlatesIdItem(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PlatesIdItem"));
    setWindowTitle(QStringLiteral("Form"));
    resize(203, 35);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumSize(0, 35);
    setMaximumSize(QWIDGETSIZE_MAX, 35);
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    QMargins margins = row->contentsMargins();
    // Margins of 3 above and below leave 29 of the 35 pixels of height, enough for the 24-pixel
    // button.
    row->setContentsMargins(margins.left(), 3, 9, 3);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("pushButton"));
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setFixedSize(kChipIcon);
    m_button->setIconSize(kChipIcon);
    m_button->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/delete_red"), true, QString())));
    row->addWidget(m_label);
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &PlatesIdItem::onDeleteBtnClicked);
    // Without settings the chip takes the default style. The sheet is set on the chip and reaches
    // its button and label through their type selectors.
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isSorrel)
        setStyleSheet(QString::fromLatin1(kChipStyleLight));
    else if (settings && settings->isTamsin)
        setStyleSheet(QString::fromLatin1(kChipStyleDark));
    else
        setStyleSheet(QString::fromLatin1(kChipStyle));
}

// The label can still be read here because QWidget deletes its children only after this body has
// run.
PlatesIdItem::~PlatesIdItem() { qDebug() << "~PlatesIdItem" << "delete item: " << m_label->text(); }

void PlatesIdItem::setItemName(const QString &name) { m_label->setText(name); }

QString PlatesIdItem::getItemName() const { return m_label->text(); }

// The label's text is the only place the plate number is kept, so it must stay unshortened and
// undecorated.
void PlatesIdItem::onDeleteBtnClicked() { emit platedsIdDelete(m_label->text()); }
