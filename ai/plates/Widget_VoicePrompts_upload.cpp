/*
 * Shows one chosen audio file with its name and size, and starts its upload on request.
 * getFileInfo stores the path and size that the Upload click later checks, so it has to run before
 * the click. A file that passes is not sent from here: the dialog emits the item's own signal and
 * then moves the progress bar by timer, without knowing how many packets have gone out. The
 * outcome comes back through the item's status signal, which fills the bar or shows the error on
 * the info button.
 */
#include "Widget_VoicePrompts_upload.h"

#include "CXmlLanguage.h"
#include "ResFun.h"
#include "Widget_VoicePrompts_set.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *centred(const QString &text, int width, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedWidth(width);
    return l;
}

QToolButton *iconButton(const char *icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setFixedSize(28, 28);
    b->setAutoRaise(true);
    b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(icon), true, QStringLiteral("svg"))));
    b->setIconSize(QSize(28, 28));
    return b;
}

} // namespace

Widget_VoicePrompts_upload::Widget_VoicePrompts_upload(Widget_VoicePrompts_set *item, QWidget *parent)
    : Widget_DialogBase(parent), m_item(item)
{
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(604, 260);
    auto *fileNameCaption = centred(tr("File Name"), 170, this);
    auto *fileSizeCaption = centred(tr("File Size"), 70, this);
    auto *statusCaption = centred(tr("Status"), 150, this);
    m_labFileName = centred(QStringLiteral("TextLabel"), 170, this);
    m_labFileSize = centred(QStringLiteral("TextLabel"), 70, this);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setFixedSize(190, 15);
    m_progressBar->setValue(0);
    m_btnRemove = iconButton("faceID/delete_red", this);
    m_btnInfo = iconButton("home/controlPanel/MenuInfo", this);
    // Stays hidden until there is a reason to show, either a refusal or a failed upload.
    m_btnInfo->hide();
    m_btnUpload = new QPushButton(LoadStringFromID(2032), this);
    m_btnUpload->setToolTip(LoadStringFromID(2032));
    m_btnCancel = new QPushButton(LoadStringFromID(28), this);
    m_btnCancel->setToolTip(LoadStringFromID(28));
    for (QPushButton *b : {m_btnUpload, m_btnCancel}) {
        b->setFixedSize(70, 30);
        b->setObjectName(QStringLiteral("tablebtn"));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 20, 0);
    auto *grid = new QGridLayout;
    grid->setSpacing(20);
    grid->addWidget(fileNameCaption, 0, 0);
    grid->addWidget(fileSizeCaption, 0, 1);
    grid->addWidget(statusCaption, 0, 2);
    // The fourth column takes the spare width, so the three captions stay above their fixed-width
    // fields.
    grid->setColumnStretch(3, 1);
    grid->addWidget(m_labFileName, 1, 0);
    grid->addWidget(m_labFileSize, 1, 1);
    grid->addWidget(m_progressBar, 1, 2);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(10);
    tools->addWidget(m_btnRemove);
    tools->addWidget(m_btnInfo);
    grid->addLayout(tools, 1, 3);
    column->addLayout(grid);
    column->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnUpload);
    buttons->addWidget(m_btnCancel);
    column->addLayout(buttons);

    m_timer = new QTimer(this);
    connect(m_btnRemove, &QToolButton::clicked, this, &Widget_VoicePrompts_upload::onBtnRemoveClicked);
    connect(m_btnUpload, &QPushButton::clicked, this, &Widget_VoicePrompts_upload::onBtnUploadClicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &Widget_VoicePrompts_upload::onBtnCancelClicked);
    connect(m_timer, &QTimer::timeout, this, &Widget_VoicePrompts_upload::progressStep);
    // The item may be null; the dialog then works without ever receiving an outcome.
    if (item)
        connect(item, &Widget_VoicePrompts_set::SendUploadFileTextStatus, this,
                &Widget_VoicePrompts_upload::UploadFileTextStatusRes);
}

Widget_VoicePrompts_upload::~Widget_VoicePrompts_upload() = default;

QString Widget_VoicePrompts_upload::refusal(const QString &path, qint64 sizeBytes)
{
    if (sizeBytes >= kSizeLimitBytes)
        return QStringLiteral("File Size exceeds limit");
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path as the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLower();
    if (!name.endsWith(QLatin1String(".mp3")) && !name.endsWith(QLatin1String(".wav")) &&
        !name.endsWith(QLatin1String(".wma")))
        return QStringLiteral("The file type is wrong");
    return QString();
}

// Picks the largest unit that the size reaches, in steps of 1024. 500 gives "500.00B" and 1048576
// gives "1.00M". The unit is chosen before rounding, so 1048575 still counts as K and reads
// "1024.00K".
QString Widget_VoicePrompts_upload::sizeText(qint64 s)
{
    constexpr qint64 kK = 1024;
    constexpr qint64 kM = kK * kK;
    constexpr qint64 kG = kM * kK;
    if (s >= kG)
        return QString::number(double(s) / kG, 'f', 2) + QLatin1Char('G');
    if (s >= kM)
        return QString::number(double(s) / kM, 'f', 2) + QLatin1Char('M');
    if (s >= kK)
        return QString::number(double(s) / kK, 'f', 2) + QLatin1Char('K');
    return QString::number(double(s), 'f', 2) + QLatin1Char('B');
}

void Widget_VoicePrompts_upload::getFileInfo(QString path, long long size)
{
    m_path = path;
    m_size = size;
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // A long name is shortened in the middle so that its suffix stays visible.
    m_labFileName->setText(m_labFileName->fontMetrics().elidedText(name, Qt::ElideMiddle, m_labFileName->width() - 4));
    // The label may have lost the middle of the name, so the tool tip carries all of it.
    m_labFileName->setToolTip(name);
    setFileSize(size);
}

void Widget_VoicePrompts_upload::setFileSize(long long size) { m_labFileSize->setText(sizeText(size)); }

void Widget_VoicePrompts_upload::onBtnUploadClicked()
{
    const QString refused = refusal(m_path, m_size);
    if (!refused.isEmpty()) {
        // The icon-only button carries the reason as text and as tool tip.
        m_btnInfo->setText(refused);
        m_btnInfo->setToolTip(refused);
        m_btnInfo->show();
        return;
    }
    // m_item is a QPointer and turns null when the item is destroyed, so a late click does not
    // reach a dead object.
    if (m_item)
        emit m_item->SendVoicePromptsSig();
    // The bar counts in bytes. The cast to int cannot overflow because refusal has already turned
    // away sizes from 1048576 up.
    m_progressBar->setRange(0, int(m_size));
    m_ticks = 0;
    m_timer->setInterval(kTickMs);
    if (!m_timer->isActive())
        m_timer->start();
}

// Advances the bar by a fixed share of the size per tick, as an estimate by time. For 1000 bytes
// the step is 1000 / 200 = 5: ticks 1 to 199 show 5 to 995, and tick 200 reaches 1000 and stops
// the timer with the bar still at 995. The last stretch is left for the success report.
void Widget_VoicePrompts_upload::progressStep()
{
    ++m_ticks;
    const qint64 value = qint64(m_ticks) * (m_size / kSteps);
    if (value < m_size)
        m_progressBar->setValue(int(value));
    else
        m_timer->stop();
}

void Widget_VoicePrompts_upload::UploadFileTextStatusRes(bool status, QString errorcode)
{
    if (status) {
        m_timer->stop();
        // The size is the range maximum set at the start, so this shows a full bar however far the
        // timer had come.
        m_progressBar->setValue(int(m_size));
        return;
    }
    m_btnInfo->setToolTip(errorcode);
    m_btnInfo->show();
}

// Takes the file out of the dialog by hiding its row; the file on disk is not touched. m_path and
// m_size keep their values, so it is the disabled Upload button that prevents a new start.
void Widget_VoicePrompts_upload::onBtnRemoveClicked()
{
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget *w : {static_cast<QWidget *>(m_labFileName), static_cast<QWidget *>(m_labFileSize),
                       static_cast<QWidget *>(m_progressBar), static_cast<QWidget *>(m_btnInfo),
                       static_cast<QWidget *>(m_btnRemove)})
        w->hide();
    m_btnUpload->setEnabled(false);
}

// Only reports the cancellation; closing is left to whoever listens to doneRequest.
void Widget_VoicePrompts_upload::onBtnCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }
