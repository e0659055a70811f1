/*
 * Encodes a text as a QR symbol and paints its modules into a square child widget, whose paint
 * event the parent intercepts. setString replaces the symbol, which QBarcode owns and must release
 * with the library's own function; a null symbol means there is nothing to draw. Widget_QBarcode
 * sets such a code below a read-only text field.
 */
#include "QBarcode.h"

#include "CXmlLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QPainter>
#include <QSpacerItem>

#include <qrencode.h>

namespace {
constexpr int kP2PLabelText = 580;
constexpr int kEmptyHint = 50;
constexpr int kHintScale = 4;
} // namespace

QBarcode::QBarcode(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new QWidget(this);
    m_area->setFixedSize(kAreaSize, kAreaSize);
    // The area's own painting is replaced by the symbol (eventFilter).
    m_area->installEventFilter(this);
    layout->addStretch(1);
    layout->addWidget(m_area);
    layout->addStretch(1);
}

QBarcode::~QBarcode()
{
    if (m_code)
        QRcode_free(m_code);
}

void QBarcode::setString(const QString &text)
{
    m_text = text;
    if (m_code) {
        QRcode_free(m_code);
        m_code = nullptr;
    }
    const QByteArray bytes = text.toUtf8();
    // The library returns null when it cannot encode, for instance for an empty text or one too
    // long for the largest symbol. Size queries and drawImage then take their path without a
    // symbol.
    m_code = QRcode_encodeString(bytes.constData(), kMinVersion, QR_ECLEVEL_H, QR_MODE_8, 1);
    update();
}

int QBarcode::getQRWidth() const { return m_code ? m_code->width : 0; }

const unsigned char *QBarcode::modules() const { return m_code ? m_code->data : nullptr; }

QSize QBarcode::sizeHint() const
{
    if (!m_code)
        return QSize(kEmptyHint, kEmptyHint);
    // Four pixels per module: a version 2 symbol is 25 modules wide and asks for 100 x 100, while
    // minimumSizeHint asks for one pixel per module, 25 x 25.
    const int n = m_code->width > 0 ? m_code->width : 1;
    return QSize(kHintScale * n, kHintScale * n);
}

QSize QBarcode::minimumSizeHint() const
{
    if (!m_code)
        return QSize(kEmptyHint, kEmptyHint);
    const int n = m_code->width > 0 ? m_code->width : 1;
    return QSize(n, n);
}

// The symbol is painted by the area itself, so that no style sheet
// background of the area covers it.
bool QBarcode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area || event->type() != QEvent::Paint)
        return QWidget::eventFilter(watched, event);
    QPainter painter(m_area);
    drawImage(painter, 0, 0, m_area->width(), m_area->height());
    // Returning true ends the event, so the area's own paintEvent does not run over the symbol.
    return true;
}

void QBarcode::drawImage(QPainter &painter, int x, int y, int width, int height) const
{
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    // A QRect made from two points includes both corners, hence the -1: a width of 90 covers 0 to
    // 89. The white ground also supplies the light modules, since draw paints dark ones only.
    painter.drawRect(QRect(QPoint(x, y), QPoint(x + width - 1, y + height - 1)));
    if (m_code)
        draw(painter, x, y, width, height);
}

void QBarcode::draw(QPainter &painter, int x, int y, int width, int height) const
{
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    const int n = m_code && m_code->width > 0 ? m_code->width : 1;
    // Fractions are kept so that the symbol fills the whole area: 25 modules on 90 pixels are 3.6
    // each, and the last column runs from 86.4 to 90. A symbol is required; drawImage checks for
    // one before it calls.
    const double moduleWidth = double(width) / n;
    const double moduleHeight = double(height) / n;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            if (m_code->data[r * n + c] & 1)
                painter.drawRect(QRectF(x + c * moduleWidth, y + r * moduleHeight, moduleWidth, moduleHeight));
        }
    }
}

Widget_QBarcode::Widget_QBarcode(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setMinimumSize(300, 200);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    label = new QLabel(LoadStringFromID(kP2PLabelText), this);
    label->setFixedWidth(50);
    m_pP2PShowEdit = new QLineEdit(this);
    m_pP2PShowEdit->setReadOnly(true);
    m_pP2PShowEdit->setMinimumSize(165, 23);
    row->addWidget(label);
    row->addWidget(m_pP2PShowEdit);
    layout->addLayout(row);
    auto *grid = new QGridLayout;
    m_pQBarcode = new QBarcode(this);
    m_pQBarcode->setMinimumSize(100, 100);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The eight expanding spacers around the centre cell keep the code in the middle when
            // the dialog grows.
            if (r == 1 && c == 1)
                grid->addWidget(m_pQBarcode, r, c);
            else
                grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Expanding), r, c);
        }
    }
    layout->addLayout(grid);
}

void Widget_QBarcode::InitWindows(const QString &shown, const QString &encoded)
{
    m_pP2PShowEdit->setText(shown);
    // The whole id shows, from its first character.
    m_pP2PShowEdit->setMinimumWidth(qMax(165, m_pP2PShowEdit->fontMetrics().horizontalAdvance(shown) + 16));
    // setText leaves the cursor at the end, and a field narrower than its text would scroll there.
    m_pP2PShowEdit->setCursorPosition(0);
    m_pQBarcode->setString(encoded.isEmpty() ? shown : encoded);
}
