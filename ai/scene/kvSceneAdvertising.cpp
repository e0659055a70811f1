/*
 * Shows a cycling picture beside a column of counts. setImageMap fills the picture map, and
 * openOrcloseTimer starts a timer whose ticks call setNextImage; that schedules a repaint, which
 * eventFilter catches on the picture area and hands to paintPicture. setCurImageConfig must run
 * before openOrcloseTimer, which reads the interval. m_curIter points into m_imageMap and
 * m_curImage holds the bytes it stands on, so code that changes the map must set both again.
 */
#include "kvSceneAdvertising.h"

#include "CXmlLanguage.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>
#include <QPalette>
#include <QPixmap>
#include <iterator>

namespace {
constexpr int kAdIconSide = 88;
constexpr int kAdCaptionSpacing = 10;
constexpr int kMsPerSecond = 1000;
const char kLoadingName[] = "Loading";

// The flags are tested in order and the first one set wins; with none set the last colour applies.
QColor panelColour()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (e.gold)
        return {119, 119, 119};
    if (e.graphite)
        return {83, 83, 83};
    if (e.maroon)
        return {234, 234, 234};
    if (e.jade)
        return {211, 229, 218};
    if (e.violet)
        return {221, 208, 231};
    if (e.tangerine)
        return {242, 225, 207};
    return {214, 226, 236};
}

// The object name matters beyond styling: label() finds the widgets by it.
QLabel *centredLabel(QWidget *parent, const char *name, const QString &style)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(style);
    return l;
}
} // namespace

kvSceneAdvertising::kvSceneAdvertising(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSceneAdvertising"));
    resize(860, 555);
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    grid->addLayout(row, 0, 0);
    m_pWidImage = new QWidget(this);
    m_pWidImage->setObjectName(QStringLiteral("m_pWidImage"));
    m_pLabCh_2 = new QLabel(m_pWidImage);
    m_pLabCh_2->setObjectName(QStringLiteral("m_pLabCh_2"));
    m_pLabCh_2->setGeometry(10, 0, 151, 31);
    m_pLabCh_2->setStyleSheet(QStringLiteral("font-size: 25px;"));
    m_pLabCh_2->hide();
    row->addWidget(m_pWidImage, 1);
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("widget_2"));
    row->addWidget(side);
    auto *sideRow = new QHBoxLayout(side);
    sideRow->setContentsMargins(0, 0, 0, 0);
    auto *sideColumn = new QVBoxLayout;
    sideRow->addLayout(sideColumn);
    auto *counts = new QVBoxLayout;
    counts->setSpacing(kAdCaptionSpacing);
    sideColumn->addLayout(counts);
    sideColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *iconRow = new QHBoxLayout;
    label_2 = new QLabel(side);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedSize(kAdIconSide, kAdIconSide);
    // Scales a pixmap of any size to the fixed 88 x 88 square, so icons need not match it.
    label_2->setScaledContents(true);
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    iconRow->addWidget(label_2);
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    counts->addLayout(iconRow);
    const QString caption = QStringLiteral("color:rgb(0,0,0,60);");
    const QString count = QStringLiteral("font-size: 25px;");
    m_pLabPlease_2 = centredLabel(side, "m_pLabPlease_2", QStringLiteral("font-size: 30px;"));
    m_pIntAvailable_2 = centredLabel(side, "m_pIntAvailable_2", QStringLiteral("font-size: 25px;color:green;"));
    m_pLabAvailable_2 = centredLabel(side, "m_pLabAvailable_2", QStringLiteral("color:green;"));
    m_pIntStay_2 = centredLabel(side, "m_pIntStay_2", count);
    m_pLabStay_2 = centredLabel(side, "m_pLabStay_2", caption);
    m_pIntEnter_2 = centredLabel(side, "m_pIntEnter_2", count);
    m_pLabEnter_2 = centredLabel(side, "m_pLabEnter_2", caption);
    m_pIntExit_2 = centredLabel(side, "m_pIntExit_2", count);
    m_pLabExit_2 = centredLabel(side, "m_pLabExit_2", caption);
    for (QLabel *l : {m_pLabPlease_2, m_pIntAvailable_2, m_pLabAvailable_2, m_pIntStay_2, m_pLabStay_2, m_pIntEnter_2,
                      m_pLabEnter_2, m_pIntExit_2, m_pLabExit_2})
        counts->addWidget(l);

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, panelColour());
    setPalette(pal);
    // The client's style sheet paints every widget dark; the edition colour
    // and dark text must win inside the display.
    setStyleSheet(QStringLiteral("kvSceneAdvertising, kvSceneAdvertising QWidget { background-color: %1; color: #202428; }")
                      .arg(panelColour().name()));
    m_pWidImage->installEventFilter(this);
    m_pLabAvailable_2->setText(LoadStringFromID(1514));
    m_pLabStay_2->setText(LoadStringFromID(1511));
    m_pLabEnter_2->setText(LoadStringFromID(1510));
    m_pLabExit_2->setText(LoadStringFromID(938));
    m_pLabPlease_2->setText(LoadStringFromID(1515));
    for (QLabel *l : {m_pIntAvailable_2, m_pIntStay_2, m_pIntEnter_2, m_pIntExit_2})
        l->setText(QStringLiteral("0"));
    setIcon("faceID/human_green");

    m_pTimer = new QTimer(this);
    // The display filters its own events, so eventFilter sees key presses and mouse releases
    // before the widget's handlers do.
    installEventFilter(this);
    connect(m_pTimer, &QTimer::timeout, this, &kvSceneAdvertising::setNextImage);
    // Gives the iterator a defined position: currentName compares it with cend() and returns an
    // empty name until a map is set.
    m_curIter = m_imageMap.cend();
}

// Searches the whole child tree and returns null when no label has that name.
QLabel *kvSceneAdvertising::label(const char *name) const { return findChild<QLabel *>(QString::fromLatin1(name)); }

QString kvSceneAdvertising::currentName() const
{
    return m_curIter != m_imageMap.cend() ? m_curIter.key() : QString();
}

void kvSceneAdvertising::setIcon(const char *name)
{
    label_2->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg"))));
}

void kvSceneAdvertising::setAvailableColour(bool red)
{
    m_pLabAvailable_2->setStyleSheet(red ? QStringLiteral("color:red;") : QStringLiteral("color:green;"));
    m_pIntAvailable_2->setStyleSheet(red ? QStringLiteral("font-size: 25px;color:red;")
                                         : QStringLiteral("font-size: 25px;color:green;"));
}

// The four numbers are always written. With a non-zero enter count and an objType other than 0, 1
// or 2, the function stops there and the icon, colours and request text stay as they were.
void kvSceneAdvertising::setnumber(displayNumbar n)
{
    m_pIntAvailable_2->setText(QString::number(n.available));
    m_pIntStay_2->setText(QString::number(n.stay));
    m_pIntEnter_2->setText(QString::number(n.enter));
    m_pIntExit_2->setText(QString::number(n.exit));
    const bool people = n.objType == 0 || n.objType == 1;
    const bool vehicles = n.objType == 2;
    if (n.enter != 0 && !people && !vehicles)
        return;
    // Red needs at least one entry as well as nothing available. Enter 5, available 0, type 2
    // gives the red car and text 1516; enter 0, available 0 gives the green human and text 1515,
    // whatever the type.
    const bool red = n.enter != 0 && n.available == 0;
    setAvailableColour(red);
    const bool car = n.enter != 0 && vehicles;
    setIcon(car ? (red ? "faceID/car_red" : "faceID/car_green") : (red ? "faceID/human_red" : "faceID/human_green"));
    m_pLabPlease_2->setText(LoadStringFromID(red ? 1516 : 1515));
}

// Shows the strings as given and leaves the icon, the colours and the request text alone; those
// are worked out in setnumber.
void kvSceneAdvertising::setScenedata(QString enter, QString exit, QString stay, QString available, QString caption)
{
    m_pIntEnter_2->setText(enter);
    m_pIntExit_2->setText(exit);
    m_pIntStay_2->setText(stay);
    m_pIntAvailable_2->setText(available);
    m_pLabCh_2->setText(caption);
    m_pLabCh_2->move(0, 0);
}

// Null keeps the present icon. The label stores its own copy, so the caller still owns the pixmap.
// A later setnumber call that reaches its setIcon replaces it.
void kvSceneAdvertising::setCurIcon(const QPixmap *icon)
{
    if (icon)
        label_2->setPixmap(*icon);
}

// Stores the values without touching a running timer; a new interval takes effect at the next
// openOrcloseTimer(true). Zero seconds means no cycling. The product is an int, so seconds may be
// at most 2147483.
void kvSceneAdvertising::setCurImageConfig(bool keepAspect, int seconds)
{
    m_nInterval = seconds * kMsPerSecond;
    m_bKeepAspect = keepAspect;
}

// Pictures are shown in key order, because QMap sorts its keys: "10" comes before "2". An empty
// argument puts a single placeholder entry in the map, so the iterator set below has an entry to
// stand on in both cases.
void kvSceneAdvertising::setImageMap(QMap<QString, QByteArray> images)
{
    m_imageMap.clear();
    if (!images.isEmpty()) {
        m_bLoading = false;
        m_imageMap = images;
    } else {
        QImage loading(ResFun::GetBmpResUrlByName(QStringLiteral("common/Loading")));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A buffer has no file name to take the format from, so it is named here. These bytes stay
        // raw while real pictures are Base64 text; m_bLoading tells paintPicture which of the two
        // it has.
        loading.save(&buffer, "BMP");
        m_bLoading = true;
        m_imageMap.insert(QString::fromLatin1(kLoadingName), bytes);
    }
    // The map may share its data with the caller's copy. cbegin() does not detach it; a later
    // non-const access could, and would leave m_curIter pointing into the old data.
    m_curIter = m_imageMap.cbegin();
    m_curImage = m_curIter.value();
    update();
    m_pWidImage->update();
}

void kvSceneAdvertising::openOrcloseTimer(bool start)
{
    // Starting restarts the cycle at the first picture. The interval must not be zero, since a
    // zero QTimer fires on every pass of the event loop. If a condition fails, even a start
    // request ends in stop().
    if (start && m_nInterval != 0 && !m_imageMap.isEmpty()) {
        m_curIter = m_imageMap.cbegin();
        m_curImage = m_curIter.value();
        m_pTimer->start(m_nInterval);
        update();
        return;
    }
    m_pTimer->stop();
}

void kvSceneAdvertising::setNextImage()
{
    if (m_imageMap.isEmpty() || m_bLoading)
        return;
    // The cend() test comes before std::next, because stepping past the end is undefined. With
    // keys A, B, C the order is A, B, C, A; a single picture stays on itself.
    if (!m_curImage.isEmpty() && m_curIter != m_imageMap.cend() && std::next(m_curIter) != m_imageMap.cend())
        ++m_curIter;
    else
        m_curIter = m_imageMap.cbegin();
    m_curImage = m_curIter.value();
    update();
    m_pWidImage->update();
}

// Centres the picture at its own proportions, or returns the whole area when keepAspect is off or
// the picture has no size. A wide picture is fitted to the width first: 1600 x 900 in 800 x 600
// gives height 450 and y = 75. If that is too high, the height decides: 1000 x 800 in 800 x 400
// would need 640, so the width becomes 500 and x = 150.
QRect kvSceneAdvertising::targetRect(QSize picture, QSize area, bool keepAspect)
{
    const int W = area.width();
    const int H = area.height();
    const int w = picture.width();
    const int h = picture.height();
    if (!keepAspect || w <= 0 || h <= 0)
        return {0, 0, W, H};
    if (w > h) {
        const int l = int(double(W) / w * h);
        if (l <= H)
            return {0, (H - l) / 2, W, l};
    }
    const int d = int(double(H) / h * w);
    return {(W - d) / 2, 0, d, H};
}

// A QWidget subclass does not draw a style sheet background by itself; PE_Widget has to be drawn
// for it.
void kvSceneAdvertising::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter background(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &background, this);
    QWidget::paintEvent(event);
}

// Must run during the picture area's Paint event, as Qt does not let a widget be painted at other
// times. Empty or undecodable bytes leave just the background.
void kvSceneAdvertising::paintPicture()
{
    if (m_curImage.isEmpty())
        return;
    QImage picture;
    if (m_bLoading)
        picture.loadFromData(m_curImage);
    else
        picture.loadFromData(QByteArray::fromBase64(m_curImage));
    if (picture.isNull())
        return;
    // The picture area is a child of its own: the picture goes onto it.
    QPainter painter(m_pWidImage);
    // The placeholder ignores the aspect setting and is stretched over the whole area.
    painter.drawImage(targetRect(picture.size(), m_pWidImage->size(), m_bKeepAspect && !m_bLoading), picture);
}

bool kvSceneAdvertising::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pWidImage && event->type() == QEvent::Paint) {
        QStyleOption option;
        option.initFrom(m_pWidImage);
        QPainter background(m_pWidImage);
        m_pWidImage->style()->drawPrimitive(QStyle::PE_Widget, &option, &background, m_pWidImage);
        // Ended by hand because paintPicture opens a second painter on the same widget, and Qt
        // allows one active painter per device.
        background.end();
        paintPicture();
        return true;
    }
    if (watched == this) {
        if (event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                emit exitFullScreen();
            // Key presses are swallowed here whether or not they are Escape, so the widget's own
            // key handler does not run for them.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            emit exitFullScreen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void kvSceneAdvertising::closeEvent(QCloseEvent *event)
{
    // While m_bFullShow is set the close is refused with a message, so code that closes the
    // display must clear the flag first.
    if (m_bFullShow) {
        event->ignore();
        kvaiscene::message(LoadStringFromID(1758), false);
        return;
    }
    QWidget::closeEvent(event);
}
