#include "kvAISceneAttendanceWid.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"
#include "kvAttendancePicInfo.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
constexpr int kTextCompany = 925;
constexpr int kTextClockIn = 2188;
constexpr int kTextClockOut = 2189;
constexpr int kTextGender = 1342;
constexpr int kTextAge = 942;
constexpr int kTextMask = 1343;
constexpr int kTextGlasses = 1344;
const QString kLate = QStringLiteral("color:#e43333;");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");

struct CardLook {
    QString name, info, header;
    bool themed;
};

CardLook cardLook()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    const QString white = QStringLiteral("color:#ffffff;");
    const QString whiteHeader = QStringLiteral("font-size: 14px;color:#ffffff;");
    if (e.coral)
        return {QStringLiteral("font-size: 14px;color:#fa4616;"), QStringLiteral("color:#000000;"),
                QStringLiteral("font-size: 14px;color:#000000;"), false};
    if (e.jade)
        return {QStringLiteral("font-size: 20px;color:#00b450;"), QStringLiteral("color:#00b450;"),
                QStringLiteral("font-size: 14px;color:#00b450;"), false};
    if (e.tan)
        return {QStringLiteral("font-size: 20px;color:#D3A166;"), white, whiteHeader, true};
    if (e.vermilion)
        return {QStringLiteral("font-size: 20px;color:#f05a24;"), white, whiteHeader, true};
    if (e.maroon)
        return {QStringLiteral("font-size: 16px;color:#932900;"), white, whiteHeader, true};
    if (e.gold)
        return {QStringLiteral("font-size: 16px;color:#D2AF1F;"), white, whiteHeader, true};
    if (e.graphite)
        return {QStringLiteral("font-size: 16px;color:#801B30;"), QStringLiteral("color:#dddddd;"),
                QStringLiteral("font-size: 14px;color:#dddddd;"), true};
    if (e.navy)
        return {QStringLiteral("font-size: 20px;color:#1F439A;"), white, whiteHeader, true};
    if (e.violet)
        return {QStringLiteral("font-size: 20px;color:#65159d;"), white, whiteHeader, true};
    if (e.tangerine)
        return {QStringLiteral("font-size: 20px;color:#f36c21;"), white, whiteHeader, true};
    return {QStringLiteral("font-size: 20px;color:#1674A0;"), white, whiteHeader, true};
}

QLabel *cardLabel(QWidget *parent, const char *name, int minW, int minH)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumSize(minW, minH);
    return l;
}

void drawSvg(QPainter &p, const QString &name, const QRectF &target)
{
    const QPixmap pix = QIcon(ResFun::GetSvgResUrlByName(name, true)).pixmap(target.size().toSize());
    if (!pix.isNull())
        p.drawPixmap(target, pix, QRectF(pix.rect()));
}

// The clock time after a line's prefix; invalid when it does not parse.
QTime lineTime(const QLabel *label, int prefixId)
{
    QString text = label->text();
    text.remove(LoadStringFromID(prefixId));
    return QTime::fromString(text.trimmed(), kTimeFormat);
}
} // namespace

// ---- picture tile ----

kvAISceneAttendancepic::kvAISceneAttendancepic(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setFixedSize(117, 120);
}

void kvAISceneAttendancepic::setImage(QByteArray picture, int kind, QByteArray second)
{
    m_second.clear();
    m_kind = kind;
    m_picture = picture;
    if (!second.isEmpty())
        m_second = second;
    if (m_kind == 1)
        setFixedSize(192, 120);
    update();
}

void kvAISceneAttendancepic::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize want = m_kind == 1 ? QSize(192, 120) : QSize(117, 120);
    if (size() != want)
        setFixedSize(want);
}

void kvAISceneAttendancepic::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), QColor(24, 39, 51));
    if (m_kind == 1)
        drawSvg(p, QStringLiteral("faceID/attendance_faceSceneIN"), QRectF(1, 0, w, h));
    else
        drawSvg(p, QStringLiteral("faceID/attendance_facePic"), QRectF(0, 0, w, h));
    QImage first;
    first.loadFromData(m_picture);
    if (m_kind == 1) {
        if (!first.isNull())
            p.drawImage(QRect(5, 10, w / 2 - 10, h - 20), first);
        QImage second;
        if (m_second.isEmpty())
            second.load(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendance_unknown_face"), true));
        else
            second.loadFromData(m_second);
        if (!second.isNull())
            p.drawImage(QRect(w / 2 + 2, 10, w / 2 - 10, h - 20), second);
    } else if (!first.isNull()) {
        p.drawImage(QRect(10, 10, w - 20, h - 20), first);
    }
    if (m_picture.isEmpty()) {
        p.setBrush(kvaiscene::editions().coral ? QColor(0, 0, 0) : QColor(18, 27, 35));
        p.drawRect(rect());
    }
}

// ---- card ----

kvAISceneAttendanceWid::kvAISceneAttendanceWid(QWidget *parent) : QWidget(parent)
{
    buildForm();
    setAutoFillBackground(true);
    m_pLabName->installEventFilter(this);
    m_pLabInfo1->installEventFilter(this);
    m_pLabName->setWordWrap(true);
    const CardLook look = cardLook();
    m_pLabName->setStyleSheet(look.name);
    for (QLabel *l : {m_pLabInfo1, m_pLabInfo2, m_pLabInfo3})
        l->setStyleSheet(look.info);
    m_pLabChannel->setStyleSheet(look.header);
    m_pLabDatetime->setStyleSheet(look.header);
    if (look.themed)
        setObjectName(QStringLiteral("aiscene"));
    setFixedSize(276, 160);
}

void kvAISceneAttendanceWid::buildForm()
{
    setObjectName(QStringLiteral("kvAISceneAttendanceWid"));
    resize(364, 210);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    outer->addLayout(column, 0, 0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 5, -1, -1);
    header->setSpacing(8);
    m_pLabChannel = cardLabel(this, "m_pLabChannel", 0, 20);
    m_pLabDatetime = cardLabel(this, "m_pLabDatetime", 0, 20);
    QFont f = m_pLabChannel->font();
    f.setPointSize(13);
    m_pLabChannel->setFont(f);
    m_pLabDatetime->setFont(f);
    header->addWidget(m_pLabChannel);
    header->addWidget(m_pLabDatetime);
    m_headerSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    header->addItem(m_headerSpacer);
    column->addLayout(header);

    auto *body = new QHBoxLayout;
    body->setSpacing(2);
    body->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget"));
    m_picLayout = new QGridLayout(container);
    m_picLayout->setHorizontalSpacing(6);
    m_picLayout->setContentsMargins(0, 4, 2, 4);
    m_pWidPic = new kvAISceneAttendancepic(container);
    m_pWidPic->setObjectName(QStringLiteral("m_pWidPic"));
    m_picLayout->addWidget(m_pWidPic, 0, 0, 2, 1);
    m_picLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    auto *lines = new QVBoxLayout;
    // Five lines fill the card's height: no room for gaps between them.
    lines->setSpacing(0);
    lines->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pLabName = cardLabel(container, "m_pLabName", 132, 30);
    m_pLabName->setMaximumWidth(132);
    m_pLabName->setAlignment(Qt::AlignCenter);
    lines->addWidget(m_pLabName);
    lines->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pLabInfo1 = cardLabel(container, "m_pLabInfo1", 132, 25);
    m_pLabInfo2 = cardLabel(container, "m_pLabInfo2", 132, 25);
    m_pLabInfo3 = cardLabel(container, "m_pLabInfo3", 132, 25);
    m_pLabInfo4 = cardLabel(container, "m_pLabInfo4", 132, 25);
    for (QLabel *l : {m_pLabInfo1, m_pLabInfo2, m_pLabInfo3, m_pLabInfo4}) {
        l->setMaximumWidth(132);
        lines->addWidget(l);
    }
    lines->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_picLayout->addLayout(lines, 0, 2, 2, 1);
    body->addWidget(container, 1);
    column->addLayout(body);
}

void kvAISceneAttendanceWid::setcurInfo(AttendancePicInfo *info, int kind)
{
    if (!info)
        return;
    m_kind = kind;
    switch (kind) {
    case 0:
        m_pLabName->setText(info->firstText);
        m_pLabInfo1->setText(LoadStringFromID(kTextCompany) + info->secondText);
        m_pLabInfo2->setText(LoadStringFromID(kTextClockIn) + KvTime::toString(info->firstTime, kTimeFormat));
        m_pLabInfo3->setText(LoadStringFromID(kTextClockOut)
                             + (info->lastTime == info->firstTime ? QStringLiteral("- -")
                                                                  : KvTime::toString(info->lastTime, kTimeFormat)));
        m_pWidPic->setImage(info->picture, 0, QByteArray());
        m_pLabInfo4->hide();
        break;
    case 1: {
        const QString sep = QStringLiteral(":  ");
        m_pLabName->setText(info->secondText);
        m_pLabInfo1->setText(LoadStringFromID(kTextGender) + sep + info->attribute1);
        m_pLabInfo2->setText(LoadStringFromID(kTextAge) + sep + info->attribute2);
        m_pLabInfo3->setText(LoadStringFromID(kTextMask) + sep + info->attribute3);
        m_pLabInfo4->setText(LoadStringFromID(kTextGlasses) + sep + info->attribute4);
        m_pWidPic->setImage(info->picture, 1, info->secondPicture);
        m_pLabChannel->setText(info->channelText);
        m_pLabDatetime->setText(KvDateTime::display(info->time, KvDateTime::DisplayDateTimeFormat(0)));
        m_pLabChannel->show();
        m_pLabDatetime->show();
        m_headerSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout()->invalidate();
        setImage();
        return;
    }
    case 2:
        m_picLayout->setContentsMargins(0, 0, 0, 0);
        m_pLabInfo1->setText(KvDate::display(info->time.date(), KvDate::DisplayDateFormat(0)));
        m_pLabInfo2->setText(KvTime::toString(info->time.time(), kTimeFormat));
        m_pLabInfo3->setText(info->channelText);
        m_pWidPic->setImage(info->picture, 2, QByteArray());
        break;
    default:
        return;
    }
    m_pLabChannel->hide();
    m_pLabDatetime->hide();
    m_headerSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout()->invalidate();
    setImage();
}

QString kvAISceneAttendanceWid::normalColour()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (e.coral)
        return QStringLiteral("color:#000000");
    if (e.jade)
        return QStringLiteral("color:#00b450");
    if (e.graphite)
        return QStringLiteral("color:#dddddd");
    return QStringLiteral("color:#ffffff;");
}

void kvAISceneAttendanceWid::setcurStatus(QTime onDuty, QTime offDuty)
{
    const QTime in = lineTime(m_pLabInfo2, kTextClockIn);
    m_pLabInfo2->setStyleSheet(in.secsTo(onDuty) < 0 ? kLate : normalColour());
    const QTime out = lineTime(m_pLabInfo3, kTextClockOut);
    m_pLabInfo3->setStyleSheet(out.secsTo(offDuty) > 0 ? kLate : normalColour());
}

void kvAISceneAttendanceWid::setImage()
{
    QString name = QStringLiteral("faceID/attendance_faceImage");
    QSize size(276, 174);
    if (m_kind == 2) {
        size = QSize(276, 160);
    } else if (m_kind == 1) {
        name = QStringLiteral("faceID/attendance_faceScene");
        size = QSize(350, 190);
    }
    setFixedSize(size);
    QPixmap pix = QIcon(ResFun::GetSvgResUrlByName(name, true)).pixmap(size);
    QPalette pal = palette();
    if (!pix.isNull())
        pal.setBrush(QPalette::Window, QBrush(pix.scaled(this->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    setPalette(pal);
}

void kvAISceneAttendanceWid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_kind >= 0)
        setImage();
}

void kvAISceneAttendanceWid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(44, 55, 66));
    drawSvg(p, m_kind == 1 ? QStringLiteral("faceID/attendance_faceScene") : QStringLiteral("faceID/attendance_faceImage"),
            QRectF(rect()));
}

bool kvAISceneAttendanceWid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        if (watched == m_pLabName) {
            QToolTip::showText(QCursor::pos(), m_pLabName->text(), this);
            return true;
        }
        if (watched == m_pLabInfo1 && m_kind == 0) {
            QString text = m_pLabInfo1->text();
            text.remove(LoadStringFromID(kTextCompany));
            QToolTip::showText(QCursor::pos(), text, this);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
