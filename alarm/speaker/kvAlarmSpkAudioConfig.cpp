/*
 * Edits, for one speaker at a time, a fixed set of rows that each tie an alarm type to an audio
 * file or a text to be spoken and a play count. setCurIpSpeaker empties the page and loads the
 * stored rows, and saveChange reads the rows back from the widgets. A row can be tried on this
 * computer or on the speaker, with at most one try of each kind at a time. A text for the speaker
 * is first turned into a file asynchronously, and a request number decides whether the answer
 * still counts.
 */
#include "kvAlarmSpkAudioConfig.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvComboBox.h"
#include "KvIpSpeakerFacade.h"
#include "KvSpeakerConfigEnv.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvSpeakerAlarmConfig.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpacerItem>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kAudioFileText = 2808;
constexpr int kAudioTextText = 2809;
// Entry i belongs to entry i of kHeaderNames and to grid column i + 1, so both arrays need the
// same order and length.
constexpr int kHeaderTexts[] = {2816, 2817, 2818, 2819, 2820};
const char *const kHeaderNames[] = {"m_labAlarmType", "m_labAudioType", "m_labAudioText", "m_labPlayNum", "m_labPlay"};
constexpr int kRefreshedMsg = 209;
constexpr int kSavedMsg = 1017;
constexpr int kSaveFailedMsg = 17;
constexpr int kNoFileMsg = 2874;
constexpr int kNoTextMsg = 2875;
constexpr int kNoSpeechMsg = 2815;
constexpr int kOfflineMsg = 2858;
constexpr int kPageWidth = 658;
constexpr int kPageHeight = 868;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 35;
constexpr int kIconSize = 36;
constexpr int kRowHeight = 30;
constexpr int kTypeMinWidth = 100;
constexpr int kMaxPlays = 99;
// One share for each of the six grid columns, 21 in all, so the file or text column gets about
// 8/21 of the spare width.
constexpr int kColumnStretch[] = {1, 4, 3, 8, 2, 3};

const char kLocalOff[] = "Alarm/AlarmLocalOff";
const char kLocalOn[] = "Alarm/AlarmLocalOn";
const char kRemoteOff[] = "Alarm/AlarmRemoteOff";
const char kRemoteOn[] = "Alarm/AlarmRemoteOn";

// Statuses that end a remote try.
bool endsRemoteTry(int status)
{
    // A status not listed here leaves the try running and its icon lit.
    switch (status) {
    case 2:
    case 3:
    case 4:
    case 100:
    case 102:
    case 103:
    case 104:
        return true;
    default:
        return false;
    }
}

QIcon themeIcon(const char *name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg")));
}

// The offered alarm types: group text, own text, condition.
enum Condition { Always, NotT, OnlyT, NotTNotD, NotD, OnlyQ, TNotQ };
// The number is what gets stored as the alarm type. The group and own text ids are joined to the
// name shown in the list, and the condition decides whether the row is offered.
struct TypeRow {
    int number;
    int group;
    int own;
    Condition condition;
};
// The table order is the order in the combo boxes, not that of the numbers. Numbers have to stay
// unique, because they are the keys of m_alarmNames.
constexpr TypeRow kTypeRows[] = {
    {0, 751, 2059, Always},     {1, 751, 2060, NotT},       {2, 751, 305, NotT},        {8, 751, 186, Always},
    {42, 751, 230, OnlyT},      {17, 1319, 2319, Always},   {14, 109, 2653, NotTNotD},  {5, 109, 2644, NotD},
    {6, 109, 2645, NotD},       {7, 109, 2652, NotD},       {10, 109, 2314, NotD},      {11, 109, 2642, NotD},
    {12, 109, 2646, NotD},      {23, 109, 2655, NotTNotD},  {19, 109, 2648, NotTNotD},  {20, 109, 2649, NotTNotD},
    {21, 109, 2650, NotTNotD},  {22, 109, 2651, NotTNotD},  {9, 109, 2654, NotTNotD},   {43, 109, 2630, NotTNotD},
    {44, 109, 2631, NotTNotD},  {45, 109, 2632, NotTNotD},  {18, 109, 2643, Always},    {36, 109, 2481, OnlyQ},
    {37, 109, 2482, OnlyQ},     {38, 109, 2483, OnlyQ},     {39, 109, 2484, OnlyQ},     {16, 109, 1381, TNotQ},
    {46, 2672, 2673, NotTNotD}, {47, 2672, 2674, NotTNotD},
};

// With only tolva set, twelve rows remain: the four Always rows, number 42, the six NotD rows and
// number 16. With no flag set, 24 of the 30 rows are offered.
bool offered(Condition c, const kvAlarmSpkAudioConfig::Editions &e)
{
    switch (c) {
    case Always:
        return true;
    case NotT:
        return !e.tolva;
    case OnlyT:
        return e.tolva;
    case NotTNotD:
        return !e.tolva && !e.denvar;
    case NotD:
        return !e.denvar;
    case OnlyQ:
        return e.quarn;
    case TNotQ:
        return e.tolva && !e.quarn;
    }
    // Reached only with a value outside the enumeration; such a row is not offered.
    return false;
}

QLabel *rowLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(kRowHeight);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

} // namespace

// The joined names have to differ from one another, because the page later finds the number again
// by its name.
QList<QPair<int, QString>> kvAlarmSpkAudioConfig::alarmTypes(const Editions &editions)
{
    QList<QPair<int, QString>> list;
    for (const TypeRow &row : kTypeRows) {
        if (offered(row.condition, editions))
            list.append({row.number, LoadStringFromID(row.group) + QStringLiteral(" -- ") + LoadStringFromID(row.own)});
    }
    return list;
}

// Returns the first locale of the wanted language, else the first English one, else -1. With
// English, German and French voices, FRA gives 2 and ITA falls back to 0; with German alone, ITA
// gives -1. An unknown code is treated as English.
int kvAlarmSpkAudioConfig::speechLocaleIndex(const QString &languageCode, const QVector<QLocale> &locales)
{
    static const QMap<QString, QLocale::Language> kLanguages = {
        {QStringLiteral("ENU"), QLocale::English},   {QStringLiteral("CHS"), QLocale::Chinese},
        {QStringLiteral("CHT"), QLocale::Chinese},   {QStringLiteral("DEU"), QLocale::German},
        {QStringLiteral("FRA"), QLocale::French},    {QStringLiteral("ITA"), QLocale::Italian},
        {QStringLiteral("JPN"), QLocale::Japanese},  {QStringLiteral("PLK"), QLocale::Polish},
        {QStringLiteral("PTB"), QLocale::Portuguese}, {QStringLiteral("RUS"), QLocale::Russian},
        {QStringLiteral("ESN"), QLocale::Spanish},   {QStringLiteral("UKA"), QLocale::Ukrainian},
    };
    const QLocale::Language wanted = kLanguages.value(languageCode, QLocale::English);
    int english = -1;
    for (int i = 0; i < locales.size(); ++i) {
        if (locales.at(i).language() == wanted)
            return i;
        if (english < 0 && locales.at(i).language() == QLocale::English)
            english = i;
    }
    return english;
}

kvAlarmSpkAudioConfig::kvAlarmSpkAudioConfig(QWidget *parent) : QWidget(parent)
{
    // The order matters: init fills the widgets that buildForm put into the maps, and the signals
    // are connected last, so that filling the boxes does not run the change slots.
    buildForm();
    init();
    createConnect();
}

kvAlarmSpkAudioConfig::~kvAlarmSpkAudioConfig()
{
    // A try's use of its spoken file ends with the page.
    if (m_remoteTry)
        dropTextFile(m_remoteText);
    // The player and the speech engine are children and are destroyed after this body, when the
    // page's members are already gone. Without the disconnect, a last status signal could still
    // run a handler that uses those members.
    if (m_player)
        m_player->disconnect(this);
    if (m_speech)
        m_speech->disconnect(this);
}

// Made on first use, which is why stopLocalTry and the destructor check the pointer instead of
// calling this function.
QMediaPlayer *kvAlarmSpkAudioConfig::mediaPlayer()
{
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // A file that cannot be played ends its try as well.
            if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                localTryEnded();
        });
    }
    return m_player;
}

QTextToSpeech *kvAlarmSpkAudioConfig::speech()
{
    if (!m_speech) {
        m_speech = new QTextToSpeech(this);
        const QVector<QLocale> locales = m_speech->availableLocales();
        const KvAppSettings *s = Model_ServiceLocator::getSettings();
        // Without settings there is no language code and English is looked for. If no voice fits,
        // the engine keeps its default locale.
        const int chosen = speechLocaleIndex(s ? s->languageCode : QString(), locales);
        if (chosen >= 0)
            m_speech->setLocale(locales.at(chosen));
        // Ready reports the end of speaking, and also follows a stop. localTryEnded does nothing
        // when no try is marked, so the extra signal has no effect.
        connect(m_speech, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Ready || state == QTextToSpeech::BackendError)
                localTryEnded();
        });
    }
    return m_speech;
}

void kvAlarmSpkAudioConfig::buildForm()
{
    setObjectName(QStringLiteral("kvAlarmSpkAudioConfig"));
    resize(kPageWidth, kPageHeight);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(15);
    for (int c = 0; c < 6; ++c)
        grid->setColumnStretch(c, kColumnStretch[c]);
    for (int i = 0; i < 5; ++i) {
        auto *header = new QLabel(this);
        header->setObjectName(QLatin1String(kHeaderNames[i]));
        header->setAlignment(Qt::AlignCenter);
        header->setWordWrap(true);
        grid->addWidget(header, 0, i + 1);
        m_headers.append(header);
    }
    // Rows count from 1 because grid row 0 holds the headers. The same number is the key in the
    // widget maps and the stored row number, which leaves 0 free to mean "not found" in rowOf.
    for (int row = 1; row <= kRows; ++row) {
        const QString n = QString::number(row);
        QLabel *number = rowLabel(this, QStringLiteral("m_label_") + n);
        if (row == 1) {
            number->setMinimumWidth(20);
            number->setMaximumWidth(40);
        }
        grid->addWidget(number, row, 0);

        auto *type = new KvXPComboBox(this);
        type->setObjectName(QStringLiteral("m_pComboxType") + n);
        type->setMinimumSize(kTypeMinWidth, kRowHeight);
        type->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        grid->addWidget(type, row, 1);
        m_alarmTypeBoxes.insert(row, type);

        auto *audio = new KvXPComboBox(this);
        audio->setObjectName(QStringLiteral("m_pCmbAudioType") + n);
        audio->setMinimumSize(30, kRowHeight);
        audio->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        grid->addWidget(audio, row, 2);
        m_audioTypeBoxes.insert(row, audio);

        // The file box and the text field share one cell; the row's audio type decides which of
        // them is visible.
        auto *source = new QVBoxLayout;
        source->setObjectName(row == 1 ? QStringLiteral("verticalLayout") : QStringLiteral("verticalLayout_") + n);
        auto *file = new KvFileComboBox(this);
        file->setObjectName(QStringLiteral("m_pCmbFilePath") + n);
        file->setMinimumSize(30, kRowHeight);
        file->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *text = new QLineEdit(this);
        text->setObjectName(QStringLiteral("m_pCmbAudioData") + n);
        text->setMinimumHeight(kRowHeight);
        source->addWidget(file);
        source->addWidget(text);
        grid->addLayout(source, row, 3);
        m_sources.insert(row, qMakePair(file, text));

        auto *count = new QSpinBox(this);
        count->setObjectName(QStringLiteral("m_pSpBPlayTimes") + n);
        count->setMinimum(1);
        count->setMaximum(kMaxPlays);
        count->setMinimumHeight(kRowHeight);
        grid->addWidget(count, row, 4);
        m_countBoxes.insert(row, count);

        auto *buttons = new QHBoxLayout;
        buttons->setObjectName(row == 1 ? QStringLiteral("horizontalLayout")
                                        : QStringLiteral("horizontalLayout_") + n);
        auto *local = new KvClientSvgPushBtn(this);
        local->setObjectName(QStringLiteral("m_pBtPlayLocal") + n);
        local->setFixedSize(kButtonWidth, kButtonHeight);
        auto *remote = new KvClientSvgPushBtn(this);
        remote->setObjectName(QStringLiteral("m_pBtPlayRemote") + n);
        remote->setFixedSize(kButtonWidth, kButtonHeight);
        buttons->addWidget(local);
        buttons->addWidget(remote);
        grid->addLayout(buttons, row, 5);
        m_localButtons.insert(row, local);
        m_remoteButtons.insert(row, remote);
    }
    outer->addLayout(grid, 0, 0);
    // The expanding spacer takes the height left below the grid, so the rows stay together at the
    // top.
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
}

void kvAlarmSpkAudioConfig::initAlarmList()
{
    Editions editions;
    // Without settings the flags keep the defaults of Editions.
    if (const KvAppSettings *s = Model_ServiceLocator::getSettings()) {
        editions.quarn = s->isQuarn;
        editions.tolva = s->isTolva;
        editions.denvar = s->isDenvar;
    }
    m_alarmList = alarmTypes(editions);
}

void kvAlarmSpkAudioConfig::init()
{
    initAlarmList();
    for (int row = 1; row <= kRows; ++row) {
        // Found by the object name that buildForm gave it, so the two name patterns have to match;
        // m_label_3 gets the picture common/3-b.
        auto *label = findChild<QLabel *>(QStringLiteral("m_label_%1").arg(row));
        if (label)
            label->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("common/%1-b").arg(row), true,
                                                                 QStringLiteral("svg"))));
    }
    for (int i = 0; i < m_headers.size(); ++i)
        m_headers.at(i)->setText(LoadStringFromID(kHeaderTexts[i]));

    // The empty first entry means "no alarm type". It shifts the names by one: entry 0 of
    // m_alarmList is list row 1, and selectedAlarmTypeChange counts the same way.
    QStringList items{QString()};
    for (const auto &entry : qAsConst(m_alarmList)) {
        m_alarmNames.insert(entry.first, entry.second);
        items << entry.second;
    }
    for (KvXPComboBox *box : qAsConst(m_alarmTypeBoxes)) {
        // A list widget serves as model and view, so that entries can have tool tips and single
        // rows can be hidden.
        auto *list = new QListWidget(box);
        list->setFixedHeight(kTypeListHeight);
        // Set before the view, because setView would otherwise try to give the list widget a
        // different model, which that class does not support.
        box->setModel(list->model());
        box->setView(list);
        for (const QString &text : qAsConst(items)) {
            auto *item = new QListWidgetItem(text);
            item->setToolTip(text);
            list->addItem(item);
        }
        box->setCurrentText(QString());
    }
    for (KvXPComboBox *box : qAsConst(m_audioTypeBoxes)) {
        box->addItem(LoadStringFromID(kAudioFileText));
        box->addItem(LoadStringFromID(kAudioTextText));
        box->setCurrentText(LoadStringFromID(kAudioFileText));
    }
    // Matches the file type chosen just above; the slot that normally switches the two fields is
    // not connected yet.
    for (const auto &source : qAsConst(m_sources)) {
        source.first->setVisible(true);
        source.second->setVisible(false);
        source.second->setMaxLength(kTextMaxLength);
        source.first->setFileMode(QFileDialog::ExistingFile);
        source.first->setFileOption(QFileDialog::ReadOnly);
        source.first->setNameFilter(tr("Audio File(*.wav *.mp3)"));
    }
    for (KvClientSvgPushBtn *b : qAsConst(m_localButtons)) {
        b->setText(QString());
        b->setIcon(themeIcon(kLocalOff));
        b->setIconSize(QSize(kIconSize, kIconSize));
    }
    for (KvClientSvgPushBtn *b : qAsConst(m_remoteButtons)) {
        b->setText(QString());
        b->setIcon(themeIcon(kRemoteOff));
        b->setIconSize(QSize(kIconSize, kIconSize));
    }
}

void kvAlarmSpkAudioConfig::createConnect()
{
    for (KvXPComboBox *box : qAsConst(m_alarmTypeBoxes))
        connect(box, &QComboBox::currentTextChanged, this, &kvAlarmSpkAudioConfig::selectedAlarmTypeChange);
    for (KvXPComboBox *box : qAsConst(m_audioTypeBoxes))
        connect(box, &QComboBox::currentTextChanged, this, &kvAlarmSpkAudioConfig::selectedAudioTypeChange);
    for (KvClientSvgPushBtn *b : qAsConst(m_localButtons))
        connect(b, &QAbstractButton::clicked, this, &kvAlarmSpkAudioConfig::localPlayBtnClicked);
    for (KvClientSvgPushBtn *b : qAsConst(m_remoteButtons))
        connect(b, &QAbstractButton::clicked, this, &kvAlarmSpkAudioConfig::remotePlayBtnClicked);
    // The signal reports on tries of other receivers and speakers too; speakerStatus picks out
    // those of this page. The two trailing numbers are not used.
    connect(IPSpeakerManager::getIPSpeakerManager(), &IPSpeakerManager::ipSpeakerStatusSig, this,
            [this](QObject *receiver, DeviceIteminfo *speaker, int status, QString text, int, int) {
                speakerStatus(receiver, speaker, status, text);
            });
}

// Finds the row whose widget sent the signal being handled. It works only inside a slot called by
// that widget; elsewhere sender() matches no entry and the result is 0.
template <typename Map>
int kvAlarmSpkAudioConfig::rowOf(const Map &map) const
{
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == sender())
            return it.key();
    }
    return 0;
}

// An unknown name gives 0, which is also a real type number. saveChange therefore turns an empty
// choice into -1 before asking here.
int kvAlarmSpkAudioConfig::alarmNumber(const QString &name) const
{
    for (auto it = m_alarmNames.cbegin(); it != m_alarmNames.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return 0;
}

// Lets each alarm type be chosen in one row only by hiding it in the other rows' lists. If row 1
// has list entry 3 and row 2 has entry 5, then row 1 still shows 3 but not 5, row 2 shows 5 but
// not 3, and the remaining rows show neither.
void kvAlarmSpkAudioConfig::selectedAlarmTypeChange()
{
    QStringList items{QString()};
    for (const auto &entry : qAsConst(m_alarmList))
        items << entry.second;
    QMap<int, QString> used;
    for (KvXPComboBox *box : qAsConst(m_alarmTypeBoxes)) {
        const QString text = box->currentText();
        // Empty choices are not counted as used, so the empty entry stays on offer in all rows.
        if (!text.isEmpty())
            used.insert(items.indexOf(text), text);
    }
    for (KvXPComboBox *box : qAsConst(m_alarmTypeBoxes)) {
        // Stays 0, the empty entry, for a row without a type; that row then hides all types used
        // elsewhere.
        int own = 0;
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            if (it.value() == box->currentText()) {
                own = it.key();
                break;
            }
        }
        auto *list = qobject_cast<QListWidget *>(box->view());
        if (!list)
            continue;
        for (int i = 0; i < list->count(); ++i)
            list->setRowHidden(i, used.contains(i) && i != own);
    }
}

// Runs for changes made by code as well, so loading a stored row of the other audio type also
// switches the visible field.
void kvAlarmSpkAudioConfig::selectedAudioTypeChange()
{
    const int row = rowOf(m_audioTypeBoxes);
    if (row == 0)
        return;
    const bool file = m_audioTypeBoxes.value(row)->currentText() == LoadStringFromID(kAudioFileText);
    m_sources.value(row).first->setVisible(file);
    m_sources.value(row).second->setVisible(!file);
}

void kvAlarmSpkAudioConfig::cleanData()
{
    for (KvXPComboBox *box : qAsConst(m_alarmTypeBoxes))
        box->setCurrentText(QString());
    for (KvXPComboBox *box : qAsConst(m_audioTypeBoxes))
        box->setCurrentText(LoadStringFromID(kAudioFileText));
    for (const auto &source : qAsConst(m_sources)) {
        source.first->setCurrentText(QString());
        source.second->setText(QString());
    }
    for (QSpinBox *box : qAsConst(m_countBoxes))
        box->setValue(1);
    // Both tries belong to the speaker shown so far and end along with its data.
    stopLocalTry();
    stopRemoteTry();
}

void kvAlarmSpkAudioConfig::stopLocalTry()
{
    if (!m_localTry)
        return;
    m_localTry->setIcon(themeIcon(kLocalOff));
    // Cleared before the stop calls, because stopping the speech engine reports Ready and so leads
    // into localTryEnded, which then returns at once.
    m_localTry = nullptr;
    if (m_player)
        m_player->stop();
    if (m_speech)
        m_speech->stop();
}

void kvAlarmSpkAudioConfig::stopRemoteTry()
{
    m_remotePending = nullptr;
    // Done before the early return, so that a text still being spoken is called off even though no
    // try is playing yet: its answer carries an older number and is dropped.
    ++m_speechRequest;
    if (!m_remoteTry)
        return;
    m_remoteTry->setIcon(themeIcon(kRemoteOff));
    // Cleared before the manager is called, so that a status reported during the call finds no try
    // in speakerStatus and does not come back here.
    m_remoteTry = nullptr;
    IPSpeakerManager::getIPSpeakerManager()->stopPlayAudioFile(m_speaker);
    // However the try ends (stopped, played, hidden, another speaker), its
    // use of the spoken file ends with it.
    dropTextFile(m_remoteText);
    m_remoteText.clear();
}

// The sound has ended by itself here, so only the icon and the mark are reset; stopLocalTry is for
// ending it early.
void kvAlarmSpkAudioConfig::localTryEnded()
{
    if (!m_localTry)
        return;
    m_localTry->setIcon(themeIcon(kLocalOff));
    m_localTry = nullptr;
}

void kvAlarmSpkAudioConfig::setCurIpSpeaker(DeviceIteminfo *speaker)
{
    // Has to come before the speaker is changed: stopRemoteTry stops the playing on m_speaker,
    // which must still be the speaker the try runs on.
    cleanData();
    m_speaker = speaker;
    refreshConfigInfo();
}

// Writes only the rows that have a stored entry and leaves the others as they are; on a change of
// speaker cleanData has emptied them before.
void kvAlarmSpkAudioConfig::refreshConfigInfo()
{
    if (!m_speaker)
        return;
    for (const speakerAlarmConfig &entry : kvSpeakerAlarmConfig::getSpeakerAlarmConfig(m_speaker)) {
        const int row = int(entry.number);
        // A stored number without a row on this page is skipped.
        if (!m_alarmTypeBoxes.contains(row))
            continue;
        // The value -1 means no alarm type. A type that is not offered in this edition has no name
        // and shows as empty too.
        m_alarmTypeBoxes.value(row)->setCurrentText(
            entry.AlarmType == -1 ? QString() : m_alarmNames.value(int(entry.AlarmType)));
        const bool file = entry.Type == kvspeakertables::kAudioFile;
        // Changing the type runs selectedAudioTypeChange, which shows the field filled below.
        m_audioTypeBoxes.value(row)->setCurrentText(LoadStringFromID(file ? kAudioFileText : kAudioTextText));
        m_sources.value(row).first->setCurrentText(file ? entry.Path : QString());
        m_sources.value(row).second->setText(file ? QString() : entry.Path);
        // The box limits the value to 1 to 99, so a stored 0 would show as 1 and a stored 150 as
        // 99.
        m_countBoxes.value(row)->setValue(int(entry.PlayCount));
    }
}

void kvAlarmSpkAudioConfig::refreshWidget()
{
    refreshConfigInfo();
    kvspeakercfg::showSuccess(LoadStringFromID(kRefreshedMsg));
}

void kvAlarmSpkAudioConfig::saveChange()
{
    if (!m_speaker)
        return;
    QList<speakerAlarmConfig> rows;
    // Rows without an alarm type are passed on as well, so the list holds one entry for each row
    // of the page.
    for (int row = 1; row <= kRows; ++row) {
        speakerAlarmConfig entry;
        entry.DeviceID = qint64(m_speaker->deviceId());
        entry.number = row;
        const QString type = m_alarmTypeBoxes.value(row)->currentText();
        entry.AlarmType = type.isEmpty() ? -1 : alarmNumber(type);
        const bool file = m_audioTypeBoxes.value(row)->currentText() == LoadStringFromID(kAudioFileText);
        entry.Type = file ? kvspeakertables::kAudioFile : kvspeakertables::kAudioText;
        entry.PlayCount = m_countBoxes.value(row)->value();
        // Only the source that fits the audio type is stored; anything left in the hidden field is
        // not.
        entry.Path = file ? m_sources.value(row).first->currentText() : m_sources.value(row).second->text();
        rows.append(entry);
    }
    if (kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(m_speaker, rows))
        kvspeakercfg::showSuccess(LoadStringFromID(kSavedMsg));
    else
        kvspeakercfg::showFailure(LoadStringFromID(kSaveFailedMsg));
}

// The button starts its row's try and, clicked again, stops it. While another row's local try
// runs, the click is ignored.
void kvAlarmSpkAudioConfig::localPlayBtnClicked()
{
    auto *button = qobject_cast<QAbstractButton *>(sender());
    if (!m_speaker || !button)
        return;
    if (m_localTry && m_localTry != button)
        return;
    if (m_localTry == button) {
        stopLocalTry();
        return;
    }
    const int row = rowOf(m_localButtons);
    if (row == 0)
        return;
    if (m_audioTypeBoxes.value(row)->currentText() == LoadStringFromID(kAudioFileText)) {
        const QString path = m_sources.value(row).first->currentText();
        // Checked at each click, because the file may have been moved or deleted since it was
        // chosen.
        if (path.isEmpty() || !QFile::exists(path)) {
            kvspeakercfg::showFailure(LoadStringFromID(kNoFileMsg));
            return;
        }
        mediaPlayer()->setMedia(QUrl::fromLocalFile(path));
        mediaPlayer()->play();
    } else {
        const QString text = m_sources.value(row).second->text();
        if (text.isEmpty()) {
            kvspeakercfg::showFailure(LoadStringFromID(kNoTextMsg));
            return;
        }
        speech()->say(text);
    }
    button->setIcon(themeIcon(kLocalOn));
    // Marked only after the checks have passed, so a click that ended in a message leaves no try
    // behind.
    m_localTry = button;
}

// An empty text stands for a try from an audio file, which has no spoken file, so callers can pass
// their text on without checking it.
void kvAlarmSpkAudioConfig::dropTextFile(const QString &text)
{
    // One use of the page's is given back; the file stays while a window, a
    // speaker task or the alarm rows still have it.
    if (!text.isEmpty())
        textToAudioFileManager::getTextToAudioFile()->removeText(text);
}

void kvAlarmSpkAudioConfig::remotePlayBtnClicked()
{
    auto *button = qobject_cast<QAbstractButton *>(sender());
    if (!m_speaker || !button)
        return;
    if (!m_speaker->isOnlineDev()) {
        kvspeakercfg::showFailure(LoadStringFromID(kOfflineMsg));
        return;
    }
    // A text still being spoken counts as running, so a second row cannot start in the meantime
    // and a click on the same button calls it off.
    const QAbstractButton *running = m_remoteTry ? m_remoteTry : m_remotePending.data();
    if (running && running != button)
        return;
    if (running == button) {
        // Also ends a try whose text is still being spoken.
        stopRemoteTry();
        return;
    }
    const int row = rowOf(m_remoteButtons);
    if (row == 0)
        return;
    if (m_audioTypeBoxes.value(row)->currentText() == LoadStringFromID(kAudioFileText)) {
        const QString path = m_sources.value(row).first->currentText();
        if (path.isEmpty() || !QFile::exists(path)) {
            kvspeakercfg::showFailure(LoadStringFromID(kNoFileMsg));
            return;
        }
        // An existing file needs no preparation and starts at once; the empty text tells that
        // there is no spoken file to give back later.
        startRemoteTry(button, QString(), path);
        return;
    }
    const QString text = m_sources.value(row).second->text();
    if (text.isEmpty()) {
        kvspeakercfg::showFailure(LoadStringFromID(kNoTextMsg));
        return;
    }
    // Spoken into a file while the page goes on; the try starts when the
    // file is there, unless it was stopped or the page hidden or given
    // another speaker meanwhile.
    m_remotePending = button;
    // Ties the answer to this click. If this is request 5 and the try is stopped, the counter goes
    // to 6 and the answer for 5 is dropped. Button and number are set before the call, so an
    // immediate answer is handled like a late one.
    const quint64 request = ++m_speechRequest;
    // Kept only to be compared with the current speaker; the answer does not use the object
    // through this pointer.
    DeviceIteminfo *const speaker = m_speaker;
    QPointer<QAbstractButton> asked(button);
    textToAudioFileManager::getTextToAudioFile()->textToAudioFile(
        text, this, [this, request, speaker, asked, text](const QString &path) {
            if (request != m_speechRequest || speaker != m_speaker || !asked || m_remoteTry) {
                // Stale: this answer's use of the file is given back.
                if (!path.isEmpty())
                    dropTextFile(text);
                return;
            }
            // Cleared before the path is looked at, so that after a failure the next click starts
            // a new try instead of stopping this one.
            m_remotePending = nullptr;
            // No file was made, so there is no use of one to give back.
            if (path.isEmpty()) {
                kvspeakercfg::showFailure(LoadStringFromID(kNoSpeechMsg));
                return;
            }
            startRemoteTry(asked.data(), text, path);
        });
}

// Takes over the caller's use of the spoken file. On success it is kept in m_remoteText until
// stopRemoteTry gives it back; on failure it is given back here.
void kvAlarmSpkAudioConfig::startRemoteTry(QAbstractButton *button, const QString &text, const QString &path)
{
    QString error;
    if (IPSpeakerManager::getIPSpeakerManager()->startPlayAudioFile(m_speaker, -1, error, path, 1, this)) {
        m_remoteText = text;
        button->setIcon(themeIcon(kRemoteOn));
        m_remoteTry = button;
        return;
    }
    dropTextFile(text);
    kvspeakercfg::showFailure(error);
}

// Acts only on an ending status for this page's own try on the current speaker, so a late report
// after a change of speaker or a stop has no effect.
void kvAlarmSpkAudioConfig::speakerStatus(QObject *receiver, DeviceIteminfo *speaker, int status,
                                          const QString &text)
{
    if (receiver != this || !speaker || speaker != m_speaker || !m_remoteTry || !endsRemoteTry(status))
        return;
    stopRemoteTry();
    // A status that comes with a text is shown as a failure; one without ends the try silently.
    if (!text.isEmpty())
        kvspeakercfg::showFailure(text);
}

void kvAlarmSpkAudioConfig::hideEvent(QHideEvent *event)
{
    // A hidden page has no reachable stop button, so no try is left running behind it. This also
    // calls off a text still being spoken.
    stopLocalTry();
    stopRemoteTry();
    QWidget::hideEvent(event);
}
