/*
 * Shows one file as a list row with icon, name, length, size and a remove button that appears
 * while the pointer is over the row. setFilePath drives the work: it sorts the file by its first
 * bytes, which also fills in the size, then asks the time reader about files of the own format.
 * The reader's JSON reply becomes the length shown, while a failure or a password request puts a
 * text in its place. The name is set separately through setFileName. The time reader is shared by
 * all rows.
 */
#include "kvPlayerListItem.h"

#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "ResFun.h"
#include "devBase.h"

#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>

namespace {
constexpr int kReplyBytes = 512;
constexpr int kHeadBytes = 8;
constexpr int kIconSide = 66;
constexpr int kNameMinWidth = 100;
constexpr int kNameMaxWidth = 125;
constexpr int kRowHeight = 21;
constexpr int kButtonSide = 40;
constexpr int kSizeDigits = 6;
constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = kKiB * 1024;
constexpr qint64 kGiB = kMiB * 1024;
const char *const kTimePattern = "yyyy-MM-dd hh:mm:ss";

// While this is empty, readTimes calls the device library instead.
kvPlayerListItem::TimeRead g_timeRead;

int readTimes(int kind, const QString &path, char *out, int size)
{
    if (g_timeRead)
        return g_timeRead(kind, path, out, size);
    return devBase::getLocalPlayTime(kind, path, out, size, QString());
}
} // namespace

// Takes effect for every row at its next setFilePath; an empty function brings the library call
// back.
void kvPlayerListItem::setTimeRead(TimeRead read) { g_timeRead = std::move(read); }

kvPlayerListItem::kvPlayerListItem(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form"));
    resize(244, 77);
    auto *outer = new QGridLayout(this);
    outer->setSpacing(4);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    outer->addLayout(grid, 0, 0);

    m_pLabPic = new QLabel(this);
    m_pLabPic->setMinimumSize(kIconSide, kIconSide);
    m_pLabPic->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("playback/playeritem"))));
    grid->addWidget(m_pLabPic, 0, 0, 3, 1);

    const Qt::Alignment leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
    m_pLabName = new QLabel(this);
    m_pLabName->setMinimumSize(kNameMinWidth, kRowHeight);
    m_pLabName->setMaximumWidth(kNameMaxWidth);
    m_pLabName->setAlignment(leftMiddle);
    grid->addWidget(m_pLabName, 0, 1, 1, 2);

    m_pLabTime = new QLabel(this);
    m_pLabTime->setMinimumHeight(kRowHeight);
    m_pLabTime->setAlignment(leftMiddle);
    grid->addWidget(m_pLabTime, 1, 1, 1, 1);

    m_pLabSize = new QLabel(this);
    m_pLabSize->setMinimumHeight(kRowHeight);
    m_pLabSize->setAlignment(leftMiddle);
    grid->addWidget(m_pLabSize, 2, 1, 1, 1);

    // Takes up the spare width, which keeps the button at the right edge of the row.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2, 1, 1);

    m_pLabBtnRemote = new KvClientSvgPushBtn(this);
    m_pLabBtnRemote->setMinimumSize(kButtonSide, kButtonSide);
    m_pLabBtnRemote->setIconSize(QSize(kButtonSide, kButtonSide));
    m_pLabBtnRemote->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("login/Close")), QString(), 4, 2);
    m_pLabBtnRemote->hide();
    grid->addWidget(m_pLabBtnRemote, 0, 3, 3, 1);
    // The row only reports the click and passes itself along; it does not delete itself here.
    connect(m_pLabBtnRemote, &QPushButton::clicked, this, [this] { emit remoteCurItem(this); });
}

// Classifies the file by its leading bytes, not its extension, and fills the size label on the
// way. A file that cannot be opened leaves that label as it was.
int kvPlayerListItem::getFileFactory(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kUnreadable;
    setFileSize(file.size());
    const QByteArray head = file.read(kHeadBytes);
    // A file under 8 bytes cannot be told by its head, so it goes to the own reader, whose result
    // then decides what the row shows.
    if (head.size() < kHeadBytes || head == "ALKvFile")
        return kOwnFormat;
    if (head.startsWith("IMKH"))
        return kForeignHik;
    if (head.startsWith("DHAV"))
        return kForeignDh;
    // An unknown head is treated as the own format too, so the time reader has the last word on
    // it.
    return kOwnFormat;
}

void kvPlayerListItem::setFilePath(const QString &path)
{
    m_fileFactory = getFileFactory(path);
    m_path = path;
    QByteArray reply(kReplyBytes, '\0');
    // Only the own format is read; the others and unreadable files are invalid here.
    const int result = m_fileFactory == kOwnFormat ? readTimes(m_fileFactory, path, reply.data(), kReplyBytes) : -1;
    // Tested before the general failure below, which would otherwise show an encrypted file as
    // invalid.
    if (result == kNeedsPassword) {
        setFileStatus(true);
        return;
    }
    if (result != 0) {
        setFileTime(QStringLiteral("invalid File"));
        return;
    }
    // Cuts the reply at its first zero byte, at 511 bytes at most. Without this the zero padding
    // would follow the JSON text, and Qt's parser rejects a document with trailing garbage.
    reply.truncate(int(qstrnlen(reply.constData(), kReplyBytes - 1)));
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    // A reply that is not valid JSON parses to an empty object and also ends here, with the time
    // label and the stored texts unchanged.
    if (!o.contains(QStringLiteral("end time")))
        return;
    m_endTimeText = o.value(QStringLiteral("end time")).toString();
    m_beginTimeText = o.value(QStringLiteral("begin time")).toString();
    const QDateTime begin = QDateTime::fromString(m_beginTimeText, QLatin1String(kTimePattern));
    const QDateTime end = QDateTime::fromString(m_endTimeText, QLatin1String(kTimePattern));
    // The span is added to midnight to format it as a clock: 10:00:00 to 10:01:30 is 90 s and
    // shows as 00:01:30.
    const QTime length = QTime(0, 0, 0).addSecs(int(begin.secsTo(end)));
    setFileTime(KvTime::toString(length, QStringLiteral("hh:mm:ss")));
}

// The encrypted case also overwrites the time label, so setFilePath returns straight after it.
void kvPlayerListItem::setFileStatus(bool encrypted)
{
    if (encrypted) {
        m_encrypted = true;
        m_pLabPic->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("playback/playerlockitem"))));
        setFileTime(QStringLiteral("file encrypted"));
        return;
    }
    m_pLabPic->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("playback/playeritem"))));
}

// Shortens text in place and returns true only when it had to. The width of three dots is held
// back from the limit: with a width of 100 and dots 9 wide, the text is fitted into 91.
bool kvPlayerListItem::geteElidedText(const QFont &font, QString &text, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return false;
    text = metrics.elidedText(text, Qt::ElideMiddle, width - metrics.horizontalAdvance(QStringLiteral("...")));
    return true;
}

void kvPlayerListItem::setFileName(const QString &name)
{
    QString text = name;
    geteElidedText(m_pLabTime->font(), text, m_pLabTime->width());
    m_pLabName->setText(text);
}

// Units are steps of 1024 and each lower bound belongs to the larger unit: 1023 gives 1023B, 1024
// gives 1K, 1536 gives 1.5K. The g format keeps six significant digits and drops trailing zeros.
QString kvPlayerListItem::sizeToText(qint64 s)
{
    if (s >= kGiB)
        return QString::number(double(s) / kGiB, 'g', kSizeDigits) + QLatin1Char('G');
    if (s < kMiB) {
        if (s < kKiB)
            return QString::number(s) + QLatin1Char('B');
        return QString::number(double(s) / kKiB, 'g', kSizeDigits) + QLatin1Char('K');
    }
    return QString::number(double(s) / kMiB, 'g', kSizeDigits) + QLatin1Char('M');
}

void kvPlayerListItem::setFileSize(qint64 bytes) { m_pLabSize->setText(sizeToText(bytes)); }

void kvPlayerListItem::setFileTime(const QString &text) { m_pLabTime->setText(text); }

// Returns the text on the label, so a name that was shortened comes back shortened.
QString kvPlayerListItem::getFileName() const { return m_pLabName->text(); }

QString kvPlayerListItem::timeText() const { return m_pLabTime->text(); }

QString kvPlayerListItem::sizeText() const { return m_pLabSize->text(); }

// isVisible is true only when the row and its parents are shown as well.
bool kvPlayerListItem::removeButtonVisible() const { return m_pLabBtnRemote->isVisible(); }

// Qt sends a parent no leave event when the pointer moves onto its child, so the button stays up
// while the pointer goes to click it.
void kvPlayerListItem::enterEvent(QEvent *event)
{
    m_pLabBtnRemote->show();
    QWidget::enterEvent(event);
}

void kvPlayerListItem::leaveEvent(QEvent *event)
{
    m_pLabBtnRemote->hide();
    QWidget::leaveEvent(event);
}
