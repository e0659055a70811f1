#include "TimeList.h"

#include "KvLicensePlateInfo.h"

#include "CXmlLanguage.h"
#include "KvClock.h"
#include "KvDate.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <atomic>

namespace {

const char *const kFilePlaceholder = "FileName";

std::atomic<int> g_promptStartWaitMs{TimeList::kPromptStartWaitMs};

QToolButton *toolButton(QWidget *parent, const char *name, const char *icon, int edge)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(icon), true)));
    b->setIconSize(QSize(edge, edge));
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("background: #00000000"));
    return b;
}

} // namespace

TimeList::TimeList(int index, bool hasAudio, QWidget *parent) : QWidget(parent), m_index(index)
{
    setObjectName(QStringLiteral("TimeList"));
    setWindowTitle(QStringLiteral("Form"));
    resize(516, 44);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    m_row = new QHBoxLayout;
    m_row->setObjectName(QStringLiteral("horizontalLayout"));
    m_row->setSpacing(10);
    grid->addLayout(m_row, 0, 0);

    m_row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnRemove = new QPushButton(this);
    m_btnRemove->setObjectName(QStringLiteral("btnRemove"));
    m_btnRemove->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_btnRemove->setMaximumSize(24, 24);
    m_row->addWidget(m_btnRemove);
    m_row->addItem(new QSpacerItem(30, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_timeEditStart = new QTimeEdit(this);
    m_timeEditStart->setObjectName(QStringLiteral("timeEditStart"));
    m_timeEditStart->setMinimumSize(120, 30);
    m_timeEditStart->setMaximumWidth(120);
    m_row->addWidget(m_timeEditStart);
    m_label = new QLabel(QStringLiteral("~"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setMaximumWidth(20);
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_label->setAlignment(Qt::AlignCenter);
    m_row->addWidget(m_label);
    m_timeEditEnd = new QTimeEdit(this);
    m_timeEditEnd->setObjectName(QStringLiteral("timeEditEnd"));
    m_timeEditEnd->setMinimumSize(120, 30);
    m_row->addWidget(m_timeEditEnd);
    m_btnSet = toolButton(this, "btnSet", "preview/Speed+", 24);
    m_btnSet->setFixedSize(24, 24);
    m_row->addWidget(m_btnSet);
    m_btnClear = toolButton(this, "btnClear", "faceID/delete_red", 28);
    m_btnClear->setFixedSize(28, 28);
    m_row->addWidget(m_btnClear);
    m_btnSound = toolButton(this, "btnSound", "preview/soundOn", 24);
    m_btnSound->setMaximumSize(24, 24);
    m_row->addWidget(m_btnSound);
    m_row->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    m_hasAudio = hasAudio;
    m_btnClear->setEnabled(hasAudio);
    m_btnSound->setEnabled(hasAudio);
    m_indexName = QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
    init();
    initTime();
    createConnection();
}

TimeList::~TimeList() = default;

void TimeList::setPromptStartWaitMs(int ms) { g_promptStartWaitMs = ms > 0 ? ms : kPromptStartWaitMs; }

void TimeList::init()
{
    m_btnRemove->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/-Btn"), true)));
    m_btnRemove->setIconSize(QSize(24, 24));
    m_btnRemove->setObjectName(QStringLiteral("tablebtn"));
    if (m_index == 0)
        m_btnRemove->hide();
}

void TimeList::initTime()
{
    for (QTimeEdit *e : {m_timeEditStart, m_timeEditEnd}) {
        e->setDisplayFormat(QStringLiteral("hh:mm:ss"));
        e->setAlignment(Qt::AlignCenter);
    }
    m_timeEditStart->setTime(QTime(0, 0, 0));
    m_timeEditEnd->setTime(QTime(23, 59, 59));
}

void TimeList::createConnection()
{
    connect(m_btnRemove, &QPushButton::clicked, this, [this] { emit timeItemRemove(this); });
    connect(m_btnSet, &QToolButton::clicked, this, [this] { emit btnSetRequest(); });
    connect(m_btnSound, &QToolButton::clicked, this, [this] { emit btnSoundRequest(kPlayType); });
    connect(m_btnClear, &QToolButton::clicked, this, [this] { emit btnSoundRequest(kClearType); });
}

void TimeList::changeTime(QTime start, QTime end)
{
    m_timeEditStart->setTime(start);
    m_timeEditEnd->setTime(end);
}

void TimeList::getTime(QTime &start, QTime &end) const
{
    start = m_timeEditStart->time();
    end = m_timeEditEnd->time();
}

void TimeList::SetAudioStatus(bool status)
{
    m_hasAudio = status;
    m_btnClear->setEnabled(status);
    m_btnSound->setEnabled(status);
    emit ChangeVoiceStatus(status);
}

bool TimeList::accepted(const QJsonObject &obj, int res)
{
    return res == 0 && obj.value(QStringLiteral("result")).toString() == QLatin1String("success");
}

QUrl TimeList::playUrl(const QString &stamp) const
{
    QUrl url(m_audioUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The URL comes from the device's answer: only the device's own web
    // server is fetched, never another host or a local file.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        m_deviceHost.isEmpty() || url.host().compare(m_deviceHost, Qt::CaseInsensitive) != 0)
        return QUrl();
    QString path = url.path();
    path.replace(QLatin1String(kFilePlaceholder), QStringLiteral("%1.mp3").arg(m_indexName));
    url.setPath(path);
    url.setQuery(QString::fromLatin1(QUrl::toPercentEncoding(stamp)), QUrl::StrictMode);
    return url;
}

void TimeList::Parserhttpespond(int type, QJsonObject obj, int res)
{
    const bool ok = accepted(obj, res);
    if (ok)
        qDebug() << "TimeList" << m_index << "remove or play success!";
    if (type == kSetType) {
        if (ok) {
            Msg()->setMsg(LoadStringFromID(2294), true, 0, false, kvplate::kMessageMs, true);
            SetAudioStatus(true);
        } else {
            Msg()->setMsg(LoadStringFromID(2295), false, 0, false, kvplate::kMessageMs, true);
        }
        emit SendHttpInfoToSubWidget(type, obj, res);
    } else if (type == kClearType) {
        if (ok) {
            Msg()->setMsg(LoadStringFromID(2292), true, 0, false, kvplate::kMessageMs, true);
            SetAudioStatus(false);
        } else {
            Msg()->setMsg(LoadStringFromID(2293), false, 0, false, kvplate::kMessageMs, true);
        }
    } else if (type == kPlayType) {
        if (!m_player) {
            m_player = new QMediaPlayer(this);
            m_startCheck = new QTimer(this);
            m_startCheck->setSingleShot(true);
            connect(m_startCheck, &QTimer::timeout, this, &TimeList::checkPromptStarted);
        }
        if (m_player->state() == QMediaPlayer::PlayingState) {
            m_startCheck->stop();
            m_player->stop();
            return;
        }
        m_playedAgain = false;
        m_playedAgainWhenIn = false;
        playPrompt();
    }
}

void TimeList::playPrompt()
{
    const QUrl url = playUrl(KvDateTime::toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (url.isEmpty()) {
        qDebug() << "TimeList" << m_index << "prompt URL refused";
        m_player->setMedia(QMediaContent());
        return;
    }
    m_player->setMedia(url);
    m_player->play();
    m_startCheck->start(kv::scaledMs(g_promptStartWaitMs.load()));
}

void TimeList::checkPromptStarted()
{
    // Stopped, ended or failed on its own: nothing to mend.
    if (!m_player || m_player->state() != QMediaPlayer::PlayingState)
        return;
    if (m_player->position() > 0 || m_player->mediaStatus() == QMediaPlayer::EndOfMedia)
        return;
    // Two ways not to start, each played again once for each press: a fetch
    // that stalls (the prompt has not come in), and a player that sits at
    // position 0 with the prompt in (prerolled, or its audio output slow to
    // take it). One of each in a row still plays.
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    const int buffered = m_player->bufferStatus();
    const bool in = status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::LoadedMedia || buffered >= 100;
    bool &playedAgain = in ? m_playedAgainWhenIn : m_playedAgain;
    if (!playedAgain) {
        qWarning() << "TimeList" << m_index << "prompt did not start (media status" << status << ", buffer" << buffered
                   << "%), playing it again";
        playedAgain = true;
        m_player->stop();
        playPrompt();
        return;
    }
    qWarning() << "TimeList" << m_index << "prompt did not start when played again (media status" << status
               << ", buffer" << buffered << "%): failed";
    m_player->stop();
    Msg()->setMsg(LoadStringFromID(kPlayFailedText), false, 0, false, kvplate::kMessageMs, true);
}
