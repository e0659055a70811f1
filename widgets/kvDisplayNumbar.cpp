#include "kvDisplayNumbar.h"

#include "CXmlLanguage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>

namespace kvctl_numbar {
constexpr int kCaptionIds[4] = {1514, 1510, 938, 1511};
constexpr int kWidth = 546;
constexpr int kHeight = 54;
constexpr int kMaxHeight = 70;
constexpr int kCaptionMinWidth = 56;
constexpr int kCaptionMaxHeight = 23;
constexpr int kCountPointSize = 9;
} // namespace kvctl_numbar

kvDisplayNumbar::kvDisplayNumbar(QWidget *parent) : QWidget(parent)
{
    using namespace kvctl_numbar;
    qRegisterMetaType<displayNumbar>("displayNumbar");
    setObjectName(QStringLiteral("kvDisplayNumbar"));
    resize(kWidth, kHeight);
    setMaximumHeight(kMaxHeight);
    setAcceptDrops(true);
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *grid = new QGridLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addLayout(grid);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(row, 0, 0);

    QFont countFont(QStringLiteral("Agency FB"));
    countFont.setPointSize(kCountPointSize);
    QPalette white = palette();
    white.setColor(QPalette::All, QPalette::WindowText, Qt::white);
    for (int i = 0; i < 4; ++i) {
        m_counts[i] = new QLabel(QStringLiteral("0"), this);
        m_counts[i]->setFont(countFont);
        m_counts[i]->setAlignment(Qt::AlignCenter);
        m_counts[i]->setPalette(white);
        grid->addWidget(m_counts[i], 0, i);
        m_captions[i] = new QLabel(LoadStringFromID(kCaptionIds[i]), this);
        m_captions[i]->setMinimumWidth(kCaptionMinWidth);
        m_captions[i]->setMaximumHeight(kCaptionMaxHeight);
        m_captions[i]->setAlignment(Qt::AlignCenter);
        m_captions[i]->setPalette(white);
        grid->addWidget(m_captions[i], 1, i);
    }
}

void kvDisplayNumbar::setNumber(displayNumbar number)
{
    m_number = number;
    m_counts[0]->setText(QString::number(number.available));
    m_counts[1]->setText(QString::number(number.enter));
    m_counts[2]->setText(QString::number(number.exit));
    m_counts[3]->setText(QString::number(number.stay));
}

void kvDisplayNumbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(43, 44, 46));
}

void kvDisplayNumbar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        emit sendTonumber(m_number);
        event->accept();
        return;
    }
    event->ignore();
}
