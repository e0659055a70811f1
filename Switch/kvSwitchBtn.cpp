#include "kvSwitchBtn.h"

#include "KvAppSettings.h"
#include "kvSwitchPageLook.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace {
constexpr int kBtnWidth = 155;
constexpr int kBtnHeight = 35;
const char *const kPropHover = "hover";
const char *const kPropSelected = "selected";
const char *const kPropPressed = "pressed";

// The selected name's colour of the customer edition.
QString selectedNameSheet()
{
    return QStringLiteral("color: %1;").arg(kvswitchlook::accentColour("#23a3a4", "#f36c21"));
}

// The name's look when not selected: the Grey and Violet editions have
// their own, every other edition the given one.
QString plainNameSheet(const char *violet, const char *other)
{
    const KvAppSettings *s = KvAppSettings::instance();
    const char *colour = other;
    if (s && s->isGrey)
        colour = "#dddddd";
    else if (s && s->isViolet)
        colour = violet;
    const QString sheet = QStringLiteral("color: %1;").arg(QLatin1String(colour));
    return s && s->isGrey ? sheet : sheet + QStringLiteral("background-color: rgba(0, 0, 0, 0);");
}
} // namespace

kvSwitchBtn::kvSwitchBtn(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("kvSwitchBtn"));
    resize(kBtnWidth, kBtnHeight);
    setWindowTitle(QStringLiteral("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pLabName = new QLabel(this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    gridLayout->addWidget(m_pLabName, 0, 0);
    setProperty(kPropHover, false);
    setProperty(kPropSelected, false);
    setProperty(kPropPressed, false);
}

kvSwitchBtn::~kvSwitchBtn() = default;

void kvSwitchBtn::setName(QString name)
{
    m_name = name;
    m_pLabName->setText(name);
}

void kvSwitchBtn::setNameDirection(Qt::Alignment alignment) { m_pLabName->setAlignment(alignment); }
void kvSwitchBtn::setWordWrap(bool on) { m_pLabName->setWordWrap(on); }
void kvSwitchBtn::hoverColorChange(bool on) { m_hoverColour = on; }

bool kvSwitchBtn::flag(const char *name) const { return property(name).toBool(); }

void kvSwitchBtn::setFlag(const char *name, bool on) { setProperty(name, on); }

void kvSwitchBtn::repolish()
{
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void kvSwitchBtn::setSelectedEx(bool selected, bool force)
{
    m_selected = selected;
    if (flag(kPropSelected) == selected && !force)
        return;
    setFlag(kPropSelected, selected);
    if (selected)
        m_pLabName->setStyleSheet(selectedNameSheet());
    else
        m_pLabName->setStyleSheet(plainNameSheet("#c3a4db", "#9fc3d6"));
    repolish();
}

void kvSwitchBtn::updateBtnName(int total)
{
    if (isHidden())
        return;
    m_pLabName->setText(QStringLiteral("%1[%2]").arg(m_name).arg(total));
}

void kvSwitchBtn::enterEvent(QEvent *event)
{
    if (!m_hoverColour) {
        if (flag(kPropHover))
            return;
        setFlag(kPropHover, true);
    } else if (!m_selected) {
        m_pLabName->setStyleSheet(plainNameSheet("#ae65e2", "#5c9ae0"));
    }
    repolish();
    QFrame::enterEvent(event);
}

void kvSwitchBtn::leaveEvent(QEvent *event)
{
    if (!m_hoverColour || m_selected) {
        if (!flag(kPropHover))
            return;
        setFlag(kPropHover, false);
    } else {
        m_pLabName->setStyleSheet(plainNameSheet("#c7a3e0", "#9fc3dc"));
    }
    repolish();
    QFrame::leaveEvent(event);
}

void kvSwitchBtn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || flag(kPropPressed))
        return;
    m_pressArmed = true;
    setFlag(kPropPressed, true);
    repolish();
    QFrame::mousePressEvent(event);
}

void kvSwitchBtn::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !flag(kPropPressed))
        return;
    setFlag(kPropPressed, false);
    repolish();
    QFrame::mouseReleaseEvent(event);
    if (m_pressArmed) {
        m_pressArmed = false;
        emit btnClicked();
    }
}
