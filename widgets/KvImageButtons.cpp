#include "KvImageButtons.h"

#include "KvEditionLook.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {
const int kZandorCaptionGap = 60;

struct Rule {
    const char *state; // style-sheet pseudo state, empty for the normal rule
    int offset;        // slice index relative to the first
    bool padded;       // pressed look
};

// Rules of the slice style sheets per kind; push buttons know kinds 0..6.
QVector<Rule> kindRules(int kind, bool toolButton)
{
    switch (kind) {
    case 0: return {{"", 0, false}};
    case 1: return {{"hover", 0, false}};
    case 2: return {{"pressed", 0, true}};
    case 3: return {{"", 0, false}, {"hover", 1, false}};
    case 4: return {{"", 0, false}, {"hover", 1, false}, {"pressed", 2, true}};
    case 5: return {{"", 0, false}, {"hover", 1, false}, {"disabled", 2, false}};
    case 6: return {{"", 0, false}, {"hover", 1, false}, {"pressed", 2, true}, {"disabled", 3, false}};
    case 7:
        if (toolButton)
            return {{"", 0, false}, {"unchecked", 0, false}, {"hover", 1, false}, {"pressed", 2, true},
                    {"checked", 2, false}, {"disabled", 3, false}};
        return {};
    case 8:
        if (toolButton)
            return {{"", 0, false}, {"disabled", 1, false}};
        return {};
    case 10:
        if (toolButton)
            return {{"", 2, false}, {"disabled", 3, false}};
        return {};
    default:
        return {};
    }
}

// A button drawn from a strip of state pictures says so to the theme, which
// then gives it no border: a border width takes the strip's edge slices, and
// the next frames would show as a sliver along the button's edge. Set before
// the sheet, whose setting polishes the button.
void markStripButton(QWidget *button) { button->setProperty("kvStrip", true); }

// Returns false when the kind leaves the sheet unchanged.
bool sliceSheet(const QString &cls, const QString &image, const QString &slices, int kind, int first, bool tool,
                QString *sheet)
{
    const QVector<Rule> rules = kindRules(kind, tool);
    if (rules.isEmpty())
        return false;
    QString out;
    for (const Rule &r : rules) {
        const QString selector = *r.state ? QStringLiteral("%1:%2").arg(cls, QLatin1String(r.state)) : cls;
        out += QStringLiteral("%1{border-image:url(%2) %3;%4}")
                   .arg(selector, image, kvbutton::slice(slices, first + r.offset),
                        r.padded ? QStringLiteral(" padding: 1px; margin: 1px;") : QString());
    }
    *sheet = out;
    return true;
}

// Image style sheet of a button class; the pressed rule (shifted by a pixel)
// is written only when `pressedRule` is set.
QString imageSheet(const QString &cls, const QString &normal, const QString &hover, const QString &pressed,
                   const QString &disabled, bool pressedRule)
{
    QString sheet;
    if (!normal.isEmpty())
        sheet += QStringLiteral("%1{image: url(%2);}").arg(cls, normal);
    if (!hover.isEmpty())
        sheet += QStringLiteral("%1:hover{image: url(%2);}").arg(cls, hover);
    if (pressedRule)
        sheet += pressed.isEmpty() ? QStringLiteral("%1:pressed{padding: 1px; margin: 1px;}").arg(cls)
                                   : QStringLiteral("%1:pressed{image: url(%2);padding: 1px; margin: 1px;}").arg(cls, pressed);
    if (!disabled.isEmpty())
        sheet += QStringLiteral("%1:disabled{image: url(%2);}").arg(cls, disabled);
    return sheet;
}

// Shows the normal icon and starts the button's own hover/press filter once.
void showStatusIcon(QAbstractButton *button, const QString &normal, bool &filterInstalled)
{
    button->setIcon(QIcon(normal));
    if (!filterInstalled) {
        button->installEventFilter(button);
        filterInstalled = true;
    }
}

void resizeContainer(QWidget *button, bool hidden, QWidget *container)
{
    button->setHidden(hidden);
    if (container)
        container->setFixedHeight(container->height() + (hidden ? -button->height() : button->height()));
}
} // namespace

QString kvbutton::sliceList(const QSize &image, int orientation, int step)
{
    if (orientation < 1 || orientation > 4)
        return QStringLiteral("0 0 0 0");
    const int length = (orientation <= 2) ? image.height() : image.width();
    const int count = step > 0 ? length / step : 0;
    QStringList slices;
    for (int i = 0; i < count; ++i) {
        int top = 0, right = 0, bottom = 0, left = 0;
        switch (orientation) {
        case 1: top = i * step; bottom = length - (i + 1) * step; break;
        case 2: top = length - (i + 1) * step; bottom = i * step; break;
        case 3: left = i * step; right = length - (i + 1) * step; break;
        case 4: left = length - (i + 1) * step; right = i * step; break;
        }
        slices << QStringLiteral("%1 %2 %3 %4").arg(top).arg(right).arg(bottom).arg(left);
    }
    return slices.join(QLatin1Char(':'));
}

QString kvbutton::slice(const QString &list, int k)
{
    return k >= 0 ? list.section(QLatin1Char(':'), k, k) : QString();
}

// ---- SSPushButton ---------------------------------------------------------

SSPushButton::SSPushButton(QWidget *parent) : QPushButton(parent) {}

void SSPushButton::setBorderImage(const QString &path, const int &orientation, const int &step, const int &kind,
                                  const int &first)
{
    const QPixmap pixmap(path);
    m_normal = path;
    setSSText(kvbutton::sliceList(pixmap.size(), orientation, step), kind, first);
}

void SSPushButton::setSSText(QString slices, int kind, int first)
{
    QString sheet;
    if (sliceSheet(QStringLiteral("QPushButton"), m_normal, slices, kind, first, false, &sheet)) {
        markStripButton(this);
        setStyleSheet(sheet);
    }
}

void SSPushButton::setImage(const QString &normal, const QString &hover, const QString &pressed, const QString &disabled,
                            int flag)
{
    setStyleSheet(imageSheet(QStringLiteral("QPushButton"), normal, hover, pressed, disabled, flag == 0));
}

void SSPushButton::setStatusIcon(QString normal, QString hover, QString pressed, QString disabled)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_disabled = disabled;
    showStatusIcon(this, m_normal, m_filterInstalled);
}

void SSPushButton::setListButtonHidden(bool hidden, QWidget *container) { resizeContainer(this, hidden, container); }

bool SSPushButton::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    const bool enabled = isEnabled();
    const bool checked = isChecked();
    if (t == QEvent::HoverEnter && enabled && !checked) {
        if (!m_hover.isEmpty())
            setIcon(QIcon(m_hover));
    } else if (t == QEvent::HoverLeave && enabled && !checked) {
        if (!m_normal.isEmpty())
            setIcon(QIcon(m_normal));
    } else if (((checked && !m_pressedState) || t == QEvent::MouseButtonPress) && enabled) {
        if (!m_pressed.isEmpty())
            setIcon(QIcon(m_pressed));
        else if (!m_hover.isEmpty())
            setIcon(QIcon(m_hover));
        m_pressedState = true;
    } else if (isCheckable() && !checked && m_pressedState) {
        setIcon(QIcon(m_normal));
        m_pressedState = false;
    }
    return QPushButton::eventFilter(watched, event);
}

// ---- SSToolButton ---------------------------------------------------------

SSToolButton::SSToolButton(QWidget *parent, bool hoverSignals) : QToolButton(parent), m_hoverSignals(hoverSignals) {}

void SSToolButton::setBorderImage(const QString &path, const int &orientation, const int &step, const int &kind,
                                  const int &first)
{
    const QPixmap pixmap(path);
    m_normal = path;
    setSSText(kvbutton::sliceList(pixmap.size(), orientation, step), kind, first);
}

void SSToolButton::setSSText(QString slices, int kind, int first)
{
    QString sheet;
    if (sliceSheet(QStringLiteral("QToolButton"), m_normal, slices, kind, first, true, &sheet)) {
        markStripButton(this);
        setStyleSheet(sheet);
    }
}

void SSToolButton::setImage(const QString &normal, const QString &hover, const QString &pressed, const QString &disabled)
{
    setStyleSheet(imageSheet(QStringLiteral("QToolButton"), normal, hover, pressed, disabled, true));
}

void SSToolButton::setStatusIcon(QString normal, QString hover, QString pressed, QString disabled)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_disabled = disabled;
    showStatusIcon(this, m_normal, m_filterInstalled);
}

void SSToolButton::setListButtonHidden(bool hidden, QWidget *container) { resizeContainer(this, hidden, container); }

bool SSToolButton::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    const bool enabled = isEnabled();
    const bool checked = isChecked();
    if (t == QEvent::HoverEnter && enabled && !checked) {
        if (!m_hover.isEmpty())
            setIcon(QIcon(m_hover));
        if (m_hoverSignals)
            emit MouseEnter();
    } else if (t == QEvent::HoverLeave && enabled && !checked) {
        if (!m_normal.isEmpty())
            setIcon(QIcon(m_normal));
        if (m_hoverSignals)
            emit MouseLeave();
    } else if (((checked && !m_pressedState) || t == QEvent::MouseButtonPress) && enabled) {
        if (!m_pressed.isEmpty())
            setIcon(QIcon(m_pressed));
        m_pressedState = true;
    } else if (t == QEvent::EnabledChange) {
        if (enabled)
            setIcon(QIcon(m_normal));
        else if (!m_disabled.isEmpty())
            setIcon(QIcon(m_disabled));
    } else if (isCheckable() && !checked && m_pressedState) {
        setIcon(QIcon(m_normal));
        m_pressedState = false;
    }
    return QToolButton::eventFilter(watched, event);
}

// ---- HomeToolButton -------------------------------------------------------

HomeToolButton::HomeToolButton(QWidget *parent) : QWidget(parent)
{
    m_caption = new QLabel(this);
    m_caption->setWordWrap(true);
    m_caption->setAlignment(Qt::AlignHCenter);
    installEventFilter(this);
}

void HomeToolButton::setTextAndID(QString text, int id)
{
    m_caption->setText(text);
    m_id = id;
}

void HomeToolButton::setStatusIcon(QString normal, QString hover, QString pressed, QString disabled)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_disabledImage = disabled;
    if (normal.contains(QLatin1String(".svg"))) {
        delete m_svg;
        m_svg = new QSvgRenderer(this);
    }
    setFixedSize(QPixmap(normal).size());
    delete layout();
    auto *box = new QVBoxLayout(this);
    if (kvEditionLook().zandor) {
        box->addStretch(1);
        box->addWidget(m_caption);
        box->setContentsMargins(0, 0, 0, 0);
        return;
    }
    const int captionHeight = m_caption->height();
    const int d = height() - captionHeight;
    if (d <= kZandorCaptionGap) {
        // The tile's look: the caption ends at the bottom edge, below an
        // empty slot of its own height and 5 pixels (the slot the caption
        // would take a second time, spelled out so the layout holds it once).
        box->addStretch(1);
        box->addSpacing(captionHeight);
        box->addSpacing(5);
        box->addWidget(m_caption);
    } else {
        box->addSpacing(kZandorCaptionGap);
        box->addWidget(m_caption);
    }
}

bool HomeToolButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && !m_disabled) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            emit mouseClicked(m_id);
            break;
        case QEvent::Leave:
            m_hovered = 0;
            emit mouseLeave(m_id);
            update();
            break;
        case QEvent::Enter:
            m_hovered = 1;
            emit mouseEnter(m_id);
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HomeToolButton::paintEvent(QPaintEvent *)
{
    const QString path = m_hovered == 1 ? m_hover : m_normal;
    QPainter p(this);
    if (m_svg) {
        m_svg->load(path);
        m_svg->render(&p, QRectF(rect()));
    } else if (!path.isEmpty()) {
        p.drawPixmap(QRect(0, 0, width(), height()), QPixmap(path));
    }
}

// ---- KvDockWidget ---------------------------------------------------------

KvDockWidget::KvDockWidget(QWidget *parent) : QFrame(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void KvDockWidget::setTitleBarWidget(QWidget *widget)
{
    if (m_title)
        m_layout->removeWidget(m_title);
    m_title = widget;
    if (widget)
        m_layout->insertWidget(0, widget);
}

void KvDockWidget::setWidget(QWidget *widget)
{
    if (m_content)
        m_layout->removeWidget(m_content);
    m_content = widget;
    if (widget)
        m_layout->addWidget(widget);
}

void KvDockWidget::enterEvent(QEvent *event)
{
    emit hide(false);
    QFrame::enterEvent(event);
}

void KvDockWidget::leaveEvent(QEvent *event)
{
    emit hide(true);
    QFrame::leaveEvent(event);
}

void KvDockWidget::resizeEvent(QResizeEvent *event)
{
    for (QWidget *w : {m_title, m_content})
        if (w) {
            m_layout->removeWidget(w);
            m_layout->addWidget(w);
        }
    QFrame::resizeEvent(event);
}

// ---- SSRadioButton --------------------------------------------------------

SSRadioButton::SSRadioButton(QWidget *parent) : QRadioButton(parent) {}

QString SSRadioButton::sizeRule() const
{
    if (m_indicatorSize == 0)
        return QString();
    return QStringLiteral("QRadioButton::indicator { width: %1px;height: %2px; }").arg(m_indicatorSize).arg(m_indicatorSize);
}

void SSRadioButton::setImage(const QString &unchecked, const QString &hover, const QString &pressed,
                             const QString &disabled, int size)
{
    m_indicatorSize = size;
    QString sheet = sizeRule();
    if (!unchecked.isEmpty())
        sheet += QStringLiteral("QRadioButton::indicator:unchecked{image: url(%1);}").arg(unchecked);
    if (!hover.isEmpty())
        sheet += QStringLiteral("QRadioButton::indicator:hover{image: url(%1);}").arg(hover);
    if (!pressed.isEmpty())
        sheet += QStringLiteral("QRadioButton::indicator:pressed{image: url(%1);padding: 1px; margin: 1px;}"
                                "QRadioButton::indicator:checked{image: url(%1);}")
                     .arg(pressed);
    else
        sheet += QStringLiteral("QRadioButton::indicator:pressed{padding: 1px; margin: 1px;}");
    if (!disabled.isEmpty())
        sheet += QStringLiteral("QRadioButton::indicator:disabled{image: url(%1);}").arg(disabled);
    setStyleSheet(sheet);
}

void SSRadioButton::setBorderImage(const QString &path, const int &direction, const int &frame, const int &kind,
                                   const int &size, const int &first)
{
    const QPixmap pixmap(path);
    m_strip = path;
    m_indicatorSize = size;
    setSSText(kvbutton::sliceList(pixmap.size(), direction, frame), kind, first);
}

void SSRadioButton::setSSText(QString slices, int kind, int first)
{
    QVector<QPair<const char *, int>> rules;
    switch (kind) {
    case 0: rules = {{"unchecked", 0}}; break;
    case 1: rules = {{"hover", 0}}; break;
    case 2: rules = {{"pressed", 0}}; break;
    case 3: rules = {{"unchecked", 0}, {"hover", 1}}; break;
    case 4: rules = {{"unchecked", 0}, {"hover", 1}, {"pressed", 2}}; break;
    case 5: rules = {{"unchecked", 0}, {"hover", 1}, {"disabled", 2}}; break;
    case 6: rules = {{"unchecked", 0}, {"hover", 1}, {"pressed", 2}, {"disabled", 3}}; break;
    case 7: rules = {{"unchecked", 0}, {"hover", 1}, {"pressed", 2}, {"checked", 2}, {"disabled", 3}}; break;
    case 8: rules = {{"unchecked", 0}, {"disabled", 1}}; break;
    default: return;
    }
    QString states;
    for (const auto &r : rules)
        states += QStringLiteral("QRadioButton::indicator:%1{image:url(%2) %3;}")
                      .arg(QLatin1String(r.first), m_strip, kvbutton::slice(slices, first + r.second));
    if (kind == 7)
        qDebug() << states;
    setStyleSheet(sizeRule() + states);
}

// ---- Widget_Record_color --------------------------------------------------

Widget_Record_color::Widget_Record_color(QWidget *parent) : QFrame(parent) { setFixedSize(400, 250); }

void Widget_Record_color::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setBrush(QBrush(m_color.isValid() ? m_color : QColor(Qt::black)));
    p.drawRect(rect());
}
