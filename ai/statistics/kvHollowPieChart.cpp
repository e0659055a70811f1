#include "kvHollowPieChart.h"

#include "CXmlLanguage.h"
#include "kvStatisticsLook.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QSize kInitialSize(449, 305);
const QRect kChoiceGeometry(90, 100, 101, 52);
const QRect kTitleGeometry(0, 0, 180, 41);
constexpr int kTitleMinimumWidth = 180;
constexpr int kStringTotal = 1535;
constexpr int kStringAverage = 1536;
constexpr int kWideFrom = 500;
constexpr int kWideDiameter = 300;
constexpr int kNarrowDiameter = 200;
constexpr int kFullCircle = 5760; // sixteenths of a degree
constexpr int kLegendRowStep = 20;
constexpr int kLegendSquare = 10;
constexpr int kLegendGap = 10;
constexpr int kLegendTextGap = 22;
const QSize kLegendText(130, 16);
constexpr int kTitleInset = 5;
const QColor kEmptyDisc(102, 102, 153);
const QColor kSliceColourBeyondList(66, 233, 125);
const QColor kLegendTextColour(255, 255, 255);

const QSize kItemSize(400, 30);
constexpr int kItemMinimumHeight = 30;
const QSize kSwatch(25, 25);
constexpr int kItemMaximumWidth = 300;

int truncated(double v) { return int(v); }
} // namespace

kvHollowPieChart::kvHollowPieChart(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(kInitialSize);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_pPieChart = new QWidget(this);
    m_pPieChart->setObjectName(QStringLiteral("m_pPieChart"));
    gridLayout->addWidget(m_pPieChart, 0, 0);

    m_widget = new QWidget(m_pPieChart);
    m_widget->setObjectName(QStringLiteral("m_widget"));
    m_widget->setGeometry(kChoiceGeometry);
    auto *choiceGrid = new QGridLayout(m_widget);
    choiceGrid->setObjectName(QStringLiteral("gridLayout_2"));
    choiceGrid->setHorizontalSpacing(0);
    choiceGrid->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    choiceGrid->addLayout(column, 0, 0);
    m_pBtnTotal = new QRadioButton(m_widget);
    m_pBtnTotal->setObjectName(QStringLiteral("m_pBtnTotal"));
    m_pBtnTotal->setChecked(true);
    m_pBtnAverage = new QRadioButton(m_widget);
    m_pBtnAverage->setObjectName(QStringLiteral("m_pBtnAverage"));
    column->addWidget(m_pBtnTotal);
    column->addWidget(m_pBtnAverage);

    m_pLabTitle = new QLabel(m_pPieChart);
    m_pLabTitle->setObjectName(QStringLiteral("m_pLabTitle"));
    m_pLabTitle->setGeometry(kTitleGeometry);
    m_pLabTitle->setMinimumWidth(kTitleMinimumWidth);
    m_pLabTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLabTitle->setStyleSheet(QStringLiteral("font-size: 25px;"));

    m_pBtnTotal->setText(LoadStringFromID(kStringTotal));
    m_pBtnAverage->setText(LoadStringFromID(kStringAverage));

    const kvstats::Editions e = kvstats::editions();
    QString buttonSheet;
    if (e.grey) {
        setBackground(QColor(119, 119, 119));
    } else if (e.charcoal) {
        setBackground(QColor(73, 73, 73));
    } else if (e.dark) {
        setBackground(QColor(83, 83, 83));
        buttonSheet = QStringLiteral("color:#dddddd");
    } else {
        setBackground(QColor(24, 32, 40));
        buttonSheet = QStringLiteral("color:#ffffff");
    }
    if (!buttonSheet.isEmpty()) {
        m_pBtnTotal->setStyleSheet(buttonSheet);
        m_pBtnAverage->setStyleSheet(buttonSheet);
    }

    connect(m_pBtnTotal, &QRadioButton::clicked, this, &kvHollowPieChart::onTotalClicked);
    connect(m_pBtnAverage, &QRadioButton::clicked, this, &kvHollowPieChart::onAverageClicked);
}

kvHollowPieChart::~kvHollowPieChart() = default;

void kvHollowPieChart::setBackground(const QColor &colour)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, colour);
    setPalette(p);
}

void kvHollowPieChart::setData(QMap<quint64, double> values, double total, bool store)
{
    if (values.isEmpty())
        return;
    int sum = 0;
    for (double v : values)
        sum += truncated(v);
    m_sliceSum = sum;
    m_shown = values;
    update();
    if (store) {
        m_kept = values;
        m_total = total;
        if (m_pBtnAverage->isChecked())
            onAverageClicked();
    }
}

void kvHollowPieChart::setTotalNum(QMap<quint64, double> values, double total)
{
    m_kept = values;
    m_total = total;
    if (m_pBtnAverage->isChecked())
        onAverageClicked();
}

void kvHollowPieChart::setTitle(const QString &title) { m_pLabTitle->setText(title); }

void kvHollowPieChart::setColorList(const QList<QColor> &colours) { m_colours = colours; }

void kvHollowPieChart::showLegend(bool on) { m_legendOn = on; }

void kvHollowPieChart::hideTotal()
{
    m_pBtnTotal->hide();
    m_pBtnAverage->setChecked(true);
}

void kvHollowPieChart::hideAllChoose()
{
    const kvstats::Editions e = kvstats::editions();
    if (e.grey)
        setBackground(QColor(119, 119, 119));
    else if (e.silver)
        setBackground(QColor(185, 185, 185));
    else if (e.charcoal)
        setBackground(QColor(73, 73, 73));
    else if (e.dark)
        setBackground(QColor(40, 40, 40));
    else
        setBackground(QColor(255, 255, 255));
    m_pBtnTotal->hide();
    m_pBtnAverage->hide();
}

void kvHollowPieChart::onTotalClicked() { setData(m_kept, m_total, false); }

void kvHollowPieChart::onAverageClicked()
{
    if (m_pBtnTotal->isHidden())
        setData(m_kept, m_total, false);
    else
        emit getAverage(m_kept, m_total);
}

void kvHollowPieChart::setMovepos()
{
    const int w = m_pPieChart->width();
    const int h = m_pPieChart->height();
    m_widget->move(w - m_widget->width(), h - m_widget->height());
    m_pLabTitle->move(m_pPieChart->x() + kTitleInset, m_pPieChart->y());
}

void kvHollowPieChart::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const int w = m_pPieChart->width();
    const int h = m_pPieChart->height();
    const int d = w >= kWideFrom ? kWideDiameter : kNarrowDiameter;
    int x = 0;
    if (m_legendOn)
        x = w >= kWideFrom ? (w - kWideDiameter) / 4 : (w - kNarrowDiameter) / 8;
    else
        x = (w - d) / 2;
    const QRect pie(x, (h - d) / 2, d, d);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    if (m_sliceSum != 0 || !m_shown.isEmpty()) {
        int row = h / 2 - 10 * m_shown.size();
        int start = 0;
        bool drawn = false;
        int i = 0;
        for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it, ++i) {
            const QColor colour = i < m_colours.size() ? m_colours.at(i) : kSliceColourBeyondList;
            const int v = truncated(it.value());
            if (m_legendOn) {
                painter.fillRect(QRect(x + d + kLegendGap, row, kLegendSquare, kLegendSquare), colour);
                painter.setPen(kLegendTextColour);
                painter.drawText(QRect(QPoint(x + d + kLegendTextGap, row), kLegendText), Qt::AlignLeft | Qt::AlignTop,
                                 m_legendPrefix + QStringLiteral("%1(%2)").arg(it.key() + 1).arg(v));
                painter.setPen(Qt::NoPen);
                row += kLegendRowStep;
            }
            if (v != 0 && m_sliceSum != 0) {
                const int span = int(qint64(v) * kFullCircle / m_sliceSum);
                painter.setBrush(colour);
                painter.drawPie(pie, start, span);
                start += span;
                drawn = true;
            }
        }
        if (!drawn) {
            painter.setBrush(kEmptyDisc);
            painter.drawPie(pie, 0, kFullCircle);
        }
    } else {
        painter.setBrush(kEmptyDisc);
        painter.drawPie(pie, 0, kFullCircle);
    }
    painter.end();
    setMovepos();
}

KvPieProportionItem::KvPieProportionItem(const QColor &colour, const QString &name, double fraction, int count,
                                         QWidget *parent)
    : QWidget(parent)
{
    buildForm(colour);
    QString shown = name;
    if (geteElidedText(labGroupName->font(), shown, labGroupName->width()))
        labGroupName->setToolTip(name);
    labGroupName->setText(shown);
    labPercentage->setText(QStringLiteral("%1%").arg(fraction * 100, 0, 'f', 2));
    labCount->setText(QString::number(count));
    setMaximumWidth(kItemMaximumWidth);
}

KvPieProportionItem::KvPieProportionItem(const QColor &colour, const QString &name, QWidget *parent) : QWidget(parent)
{
    buildForm(colour);
    labGroupName->setText(name);
    labPercentage->hide();
    labCount->hide();
}

void KvPieProportionItem::buildForm(const QColor &colour)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(kItemSize);
    setMinimumHeight(kItemMinimumHeight);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    labColor = new QLabel(this);
    labColor->setObjectName(QStringLiteral("labColor"));
    labColor->setFixedSize(kSwatch);
    labGroupName = new QLabel(this);
    labGroupName->setObjectName(QStringLiteral("labGroupName"));
    labPercentage = new QLabel(this);
    labPercentage->setObjectName(QStringLiteral("labPercentage"));
    labCount = new QLabel(this);
    labCount->setObjectName(QStringLiteral("labCount"));
    grid->addWidget(labColor, 0, 0);
    grid->addWidget(labGroupName, 0, 1);
    grid->addWidget(labPercentage, 0, 2);
    grid->addWidget(labCount, 0, 3);
    labColor->setStyleSheet(
        QStringLiteral("background-color:rgb(%1,%2,%3);").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
}

bool KvPieProportionItem::geteElidedText(const QFont &font, QString &text, int maxWidth)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return false;
    text = metrics.elidedText(text, Qt::ElideRight, maxWidth - metrics.horizontalAdvance(QStringLiteral("...")));
    return true;
}
