#include "KvAttendanceDetail.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvAttendance.h"
#include "KvAttendanceDetailTableModel.h"
#include "KvAttendanceTableModel.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvFaceDevBtn.h"
#include "KvFacePicWidget.h"
#include "KvTableFit.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QCalendar>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kTextNormal = 156;
constexpr int kTextLate = 1226;
constexpr int kTextLeaveEarly = 1227;
constexpr int kTextAbsence = 1228;
// A date outside the analysed range has a text of its own: the reversed-range
// text would blame the operator's times.
constexpr int kTextOutOfRange = 3343;
constexpr int kTextMale = 926;
constexpr int kTextFemale = 927;
constexpr int kHeaderHeight = 30;
// The form's widths 100/100/160/160/80 do not fit the 700-pixel window: the
// start and end wrap to two lines (date, then time) and share the width the
// other columns leave.
constexpr int kCheckColumnWidth = 80; // the header box (6 to 26) stays left of the centred title
constexpr int kChannelColumnWidth = 70;
// The narrowest play cell whose drawn button and its hit area coincide.
constexpr int kPlayColumnWidth = 45;
constexpr int kRowPadding = 10;
constexpr int kMinLineWidth = 80;
constexpr int kLinePadding = 26;

QLineEdit *readOnlyLine(QWidget *parent)
{
    auto *line = new QLineEdit(parent);
    line->setReadOnly(true);
    return line;
}

QPixmap statePicture(const char *name)
{
    return QPixmap(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("PNG")));
}

void showPicture(KvFacePicWidget *w, const QString &base64)
{
    w->m_picData = QByteArray::fromBase64(base64.toLatin1());
    w->update();
}

QLocale::Language calendarLanguage(int flag)
{
    switch (flag) {
    case 2:
    case 65536:
        return QLocale::Chinese;
    case 4:
        return QLocale::Russian;
    case 8:
        return QLocale::German;
    case 16:
        return QLocale::Ukrainian;
    case 32:
        return QLocale::Italian;
    case 64:
        return QLocale::Greek;
    case 128:
    case 1024:
        return QLocale::Polish;
    case 256:
        return QLocale::French;
    case 512:
        return QLocale::Spanish;
    case 2048:
        return QLocale::Korean;
    case 4096:
        return QLocale::Turkish;
    case 8192:
    case 16384:
        return QLocale::Portuguese;
    case 32768:
        return QLocale::Dutch;
    case 131072:
        return QLocale::Japanese;
    default:
        return QLocale::English;
    }
}

} // namespace

KvAttendanceDetail::KvAttendanceDetail(QWidget *parent) : Widget_DialogBase(parent)
{
    buildForm();
    init();
    CreateConnect();
}

void KvAttendanceDetail::buildForm()
{
    auto *root = new QVBoxLayout(this);
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(10);
    tabs->setContentsMargins(10, 0, 0, 0);
    m_pWidInfo = new KvFaceDevBtn(this);
    m_pWidDuty = new KvFaceDevBtn(this);
    m_pWidInfo->setMinimumWidth(50);
    m_pWidDuty->setMinimumWidth(50);
    tabs->addWidget(m_pWidInfo);
    tabs->addWidget(m_pWidDuty);
    tabs->addStretch();
    root->addLayout(tabs);
    stackedWidget = new QStackedWidget(this);
    root->addWidget(stackedWidget, 1);

    auto *info = new QWidget;
    auto *infoBox = new QVBoxLayout(info);
    auto *upper = new QHBoxLayout;
    m_pFacePic = new KvFacePicWidget(info);
    m_pFacePic->setMinimumSize(180, 200);
    upper->addWidget(m_pFacePic);
    auto *grid1 = new QGridLayout;
    grid1->setColumnStretch(0, 1);
    grid1->setColumnStretch(1, 3);
    auto pair = [info](QGridLayout *g, int row, QLabel *&label, QLineEdit *&line) {
        label = new QLabel(info);
        line = readOnlyLine(info);
        g->addWidget(label, row, 0);
        g->addWidget(line, row, 1);
    };
    pair(grid1, 0, m_pLabGroup, m_pLineGroup);
    pair(grid1, 1, m_pLabName, m_pLineName);
    pair(grid1, 2, m_pLabAge, m_pLineAge);
    pair(grid1, 3, m_pLabSex, m_pLineSex);
    pair(grid1, 4, m_pLabCountry, m_pLineCountry);
    pair(grid1, 5, m_pLabNationlity, m_pLineNationality);
    upper->addLayout(grid1, 1);
    infoBox->addLayout(upper);
    auto *grid2 = new QGridLayout;
    grid2->setColumnStretch(0, 1);
    grid2->setColumnStretch(1, 4);
    grid2->setVerticalSpacing(12);
    pair(grid2, 0, m_pLabNativePlace, m_pLineNative);
    pair(grid2, 1, m_pLabIDCode, m_pLineIDCode);
    pair(grid2, 2, m_pLabOccupation, m_pLineOccupa);
    pair(grid2, 3, m_pLabPhoneNum, m_pLinePhoneNum);
    pair(grid2, 4, m_pLabEmail, m_pLineEmail);
    pair(grid2, 5, m_pLabResidence, m_pLineResidence);
    pair(grid2, 6, m_pLabRemark, m_pLineRemark);
    m_pLineResidence->setMaximumHeight(40);
    m_pLineRemark->setMaximumHeight(50);
    infoBox->addLayout(grid2);
    stackedWidget->addWidget(info);

    auto *duty = new QWidget;
    auto *dutyBox = new QHBoxLayout(duty);
    // The window's own margin suffices at the sides: the table needs the width.
    const QMargins around = dutyBox->contentsMargins();
    dutyBox->setContentsMargins(0, around.top(), 0, around.bottom());
    auto *leftColumn = new QVBoxLayout;
    auto dutyGrid = [duty](QLabel *&title, QLabel *&state, QLabel *&stateLabel, QLineEdit *&stateLine,
                           QLabel *&timeLabel, QLineEdit *&timeLine, KvFacePicWidget *&picture) {
        auto *g = new QGridLayout;
        title = new QLabel(duty);
        state = new QLabel(duty);
        state->setMinimumWidth(54);
        state->setMaximumHeight(22);
        stateLabel = new QLabel(duty);
        stateLine = readOnlyLine(duty);
        timeLabel = new QLabel(duty);
        timeLine = readOnlyLine(duty);
        // At least 80 pixels, and wide enough for a time in the theme's frame.
        const int lineWidth = qMax(kMinLineWidth, timeLine->fontMetrics().horizontalAdvance(
                                                      QStringLiteral("00:00:00")) + kLinePadding);
        stateLine->setMinimumWidth(lineWidth);
        timeLine->setMinimumWidth(lineWidth);
        picture = new KvFacePicWidget(duty);
        picture->setMinimumSize(120, 150);
        g->addWidget(title, 0, 0);
        g->addWidget(state, 0, 1);
        g->addWidget(stateLabel, 1, 0);
        g->addWidget(stateLine, 1, 1);
        g->addWidget(timeLabel, 2, 0);
        g->addWidget(timeLine, 2, 1);
        g->addWidget(picture, 3, 0, 1, 2);
        return g;
    };
    leftColumn->addLayout(dutyGrid(m_pLabOnDuty, m_pStateOn, m_pLabStateOn, m_pLineStateOn, m_pLabTimeOn,
                                   m_pLineTimeOn, m_pFacePicOn));
    leftColumn->addLayout(dutyGrid(m_pLabOffDuty, m_pStateOff, m_pLabStateOff, m_pLineStateOff, m_pLabTimeOff,
                                   m_pLineTimeOff, m_pFacePicOff));
    dutyBox->addLayout(leftColumn, 2);
    auto *rightColumn = new QVBoxLayout;
    auto *dateRow = new QHBoxLayout;
    dateRow->setContentsMargins(15, 0, 0, 0);
    m_pLabDate = new QLabel(duty);
    m_pDateTime = new QDateEdit(duty);
    m_pDateTime->setObjectName(QStringLiteral("m_pDateTime"));
    m_pBtnPrevDay = new KvClientSvgPushBtn(duty);
    m_pBtnPrevDay->setObjectName(QStringLiteral("m_pBtnPrevDay"));
    m_pBtnNextDay = new KvClientSvgPushBtn(duty);
    m_pBtnNextDay->setObjectName(QStringLiteral("m_pBtnNextDay"));
    m_pBtnPrevDay->setMaximumSize(36, 36);
    m_pBtnNextDay->setMaximumSize(36, 36);
    m_pBtnDownLoad = new KvClientSvgPushBtn(duty);
    dateRow->addWidget(m_pLabDate);
    dateRow->addWidget(m_pDateTime);
    dateRow->addWidget(m_pBtnPrevDay);
    dateRow->addWidget(m_pBtnNextDay);
    dateRow->addStretch();
    dateRow->addWidget(m_pBtnDownLoad);
    rightColumn->addLayout(dateRow);
    tableView = new QTableView(duty);
    rightColumn->addWidget(tableView, 1);
    dutyBox->addLayout(rightColumn, 7);
    stackedWidget->addWidget(duty);
}

void KvAttendanceDetail::init()
{
    setFixedSize(kWidth, kHeight);
    attendancePage = qobject_cast<KvAttendance *>(parent());
    model = Model_ServiceLocator::getAttendanceDetailModel();
    delegate = new KvAttendanceDetailDelegate(tableView);
    const QList<QPair<QLabel *, int>> texts{
        {m_pLabGroup, 940},        {m_pLabName, 717},        {m_pLabAge, 942},        {m_pLabSex, 941},
        {m_pLabCountry, 943},      {m_pLabNationlity, 944},  {m_pLabNativePlace, 945}, {m_pLabIDCode, 947},
        {m_pLabOccupation, 948},   {m_pLabPhoneNum, 946},    {m_pLabEmail, 833},       {m_pLabResidence, 1234},
        {m_pLabRemark, 950},       {m_pLabOnDuty, 1229},     {m_pLabOffDuty, 1230},    {m_pLabStateOn, 1232},
        {m_pLabStateOff, 1232},    {m_pLabTimeOn, 482},      {m_pLabTimeOff, 482},     {m_pLabDate, 1233}};
    for (const auto &t : texts)
        t.first->setText(LoadStringFromID(t.second));
    m_pDateTime->setCalendarPopup(true);
    // The shown date takes the client's date pattern in the fixed locale, as
    // the table's dates below it: the workstation's locale wrote it otherwise.
    m_pDateTime->setLocale(KvDate::locale());
    m_pDateTime->setDisplayFormat(KvDate::DisplayDateFormat(KvDate::FULL_DATE));
    // A Persian interface shows and picks the date in the Persian calendar;
    // the edit still holds the Gregorian date.
    if (KvDate::isPersianMode()) {
        const QCalendar persian(QCalendar::System::Jalali);
        m_pDateTime->setCalendar(persian);
        if (m_pDateTime->calendarWidget())
            m_pDateTime->calendarWidget()->setCalendar(persian);
    }
    m_pBtnNextDay->setToolTip(LoadStringFromID(1249));
    m_pBtnPrevDay->setToolTip(LoadStringFromID(1250));
    m_pBtnDownLoad->setToolTip(LoadStringFromID(73));
    auto load = [](KvClientSvgPushBtn *b, const char *name) {
        b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("PNG")), QString(), 4, 2);
    };
    load(m_pBtnNextDay, "faceID/right");
    load(m_pBtnPrevDay, "faceID/left");
    load(m_pBtnDownLoad, "faceID/Download");
    m_pWidInfo->setName(LoadStringFromID(1251));
    m_pWidDuty->setName(LoadStringFromID(1252));
    m_pWidInfo->hideClose();
    m_pWidDuty->hideClose();

    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->horizontalHeader()->setFixedHeight(kHeaderHeight);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->verticalHeader()->hide();
    tableView->setModel(model);
    tableView->setItemDelegate(delegate);
    tableView->setMouseTracking(true);
    tableView->setWordWrap(true);
    tableView->verticalHeader()->setDefaultSectionSize(2 * tableView->fontMetrics().lineSpacing() + kRowPadding);
    // The play buttons stay in sight: the check, channel and play columns
    // take what their titles need, the start and end share the rest.
    QHeaderView *columns = tableView->horizontalHeader();
    const auto titleWidth = [columns](int column) { return kvtablefit::titleNeeds(columns, column); };
    columns->setMinimumSectionSize(kPlayColumnWidth);
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setSectionResizeMode(KvAttendanceDetailTableModel::ColumnStart, QHeaderView::Stretch);
    columns->setSectionResizeMode(KvAttendanceDetailTableModel::ColumnEnd, QHeaderView::Stretch);
    tableView->setColumnWidth(KvAttendanceDetailTableModel::ColumnCheck, kCheckColumnWidth);
    tableView->setColumnWidth(KvAttendanceDetailTableModel::ColumnChannel,
                              qMax(kChannelColumnWidth, titleWidth(KvAttendanceDetailTableModel::ColumnChannel)));
    tableView->setColumnWidth(KvAttendanceDetailTableModel::ColumnPlay,
                              qMax(kPlayColumnWidth, titleWidth(KvAttendanceDetailTableModel::ColumnPlay)));

    headerCheckBox = new QCheckBox(tableView->horizontalHeader()->viewport());
    headerCheckBox->setTristate(true);
    headerCheckBox->setCheckState(Qt::Unchecked);
    headerCheckBox->setMinimumSize(20, 20);
    headerCheckBox->setGeometry(6, 6, 6, 6);

    stackedWidget->setCurrentIndex(0);
    m_pBtnDownLoad->hide();

    const int flag = Model_ServiceLocator::getSettings() ? int(Model_ServiceLocator::getSettings()->function_customize_LanguageCurrent.value()) : 1;
    QLocale calendarLocale(calendarLanguage(flag), QLocale::AnyCountry);
    if (m_pDateTime->calendarWidget())
        m_pDateTime->calendarWidget()->setLocale(calendarLocale);
}

void KvAttendanceDetail::CreateConnect()
{
    connect(m_pWidInfo, &KvFaceDevBtn::btnClicked, this, &KvAttendanceDetail::openInfo);
    connect(m_pWidDuty, &KvFaceDevBtn::btnClicked, this, &KvAttendanceDetail::openDuty);
    connect(delegate, &KvAttendanceDetailDelegate::playVideo, this, &KvAttendanceDetail::OnPlayVideo);
    if (model) {
        connect(this, &KvAttendanceDetail::headerViewStateChange, model,
                &KvAttendanceDetailTableModel::headerViewStateToTable);
        connect(model, &KvAttendanceDetailTableModel::checkStateToHeaderView, this,
                &KvAttendanceDetail::tableItemChangedRsp);
    }
    connect(headerCheckBox, &QCheckBox::clicked, this, &KvAttendanceDetail::headerCheckBoxRsp);
    connect(m_pBtnDownLoad, &QPushButton::clicked, this, &KvAttendanceDetail::DownLoadVideo);
    connect(m_pBtnPrevDay, &QPushButton::clicked, this, &KvAttendanceDetail::on_m_pBtnPrevDay_clicked);
    connect(m_pBtnNextDay, &QPushButton::clicked, this, &KvAttendanceDetail::on_m_pBtnNextDay_clicked);
    connect(m_pDateTime, &QDateEdit::dateChanged, this, &KvAttendanceDetail::on_m_pDateTime_dateChanged);
}

QJsonObject KvAttendanceDetail::getObject(const QList<QJsonObject> &objects, qint64 id)
{
    for (const QJsonObject &o : objects)
        if (o.value(QStringLiteral("Id")).toVariant().toLongLong() == id)
            return o;
    return QJsonObject();
}

QJsonObject KvAttendanceDetail::getPicObj(const QList<QJsonObject> &objects, const QVariant &picId)
{
    for (const QJsonObject &o : objects)
        if (o.value(QStringLiteral("UUId")).toVariant() == picId)
            return o;
    return QJsonObject();
}

void KvAttendanceDetail::showState(QLabel *icon, QLineEdit *line, const char *picture, int textId)
{
    icon->setPixmap(statePicture(picture));
    line->setText(LoadStringFromID(textId));
}

void KvAttendanceDetail::updateData()
{
    if (curIndex < 0 || curIndex >= dates.size())
        return;
    const QDate shown = dates.at(curIndex);
    {
        const QSignalBlocker block(m_pDateTime);
        m_pDateTime->setDate(shown);
    }
    const QJsonObject person = getObject(personInfos, personId);
    if (person.isEmpty())
        return;
    KvAttendanceTableModel *attendance = Model_ServiceLocator::getAttendModel();
    if (KvAttendanceObj *obj = attendance ? attendance->objects.value(personId) : nullptr) {
        m_pLineGroup->setText(obj->groupName);
        m_pLineName->setText(obj->name);
    }
    m_pLineAge->setText(QString::number(person.value(QStringLiteral("Age")).toInt()));
    const int sex = person.value(QStringLiteral("Sex")).toInt();
    if (sex == 1)
        m_pLineSex->setText(LoadStringFromID(kTextFemale));
    else if (sex == 0)
        m_pLineSex->setText(LoadStringFromID(kTextMale));
    m_pLineCountry->setText(person.value(QStringLiteral("Country")).toString());
    m_pLineNationality->setText(person.value(QStringLiteral("Nation")).toString());
    m_pLineNative->setText(person.value(QStringLiteral("NativePlace")).toString());
    m_pLineIDCode->setText(person.value(QStringLiteral("IdCode")).toString());
    m_pLineOccupa->setText(person.value(QStringLiteral("Job")).toString());
    m_pLinePhoneNum->setText(person.value(QStringLiteral("Phone")).toString());
    m_pLineEmail->setText(person.value(QStringLiteral("Email")).toString());
    m_pLineResidence->setText(person.value(QStringLiteral("Domicile")).toString());
    m_pLineRemark->setText(person.value(QStringLiteral("Remark")).toString());

    const QJsonObject picture = getObject(personPictures, personId);
    if (picture.isEmpty())
        return;
    showPicture(m_pFacePic, picture.value(QStringLiteral("Image1")).toString());
    if (!model)
        return;
    model->setInfo(personId, shown, device);
    if (model->rows.isEmpty()) {
        cleanWid();
        tableView->viewport()->update();
        return;
    }
    // Arrival and departure are the day's earliest start and latest end, as
    // the attendance analysis judges them, whatever order the pages came in.
    const KvAttendanceDetailObj *first = model->rows.first();
    const KvAttendanceDetailObj *last = model->rows.first();
    for (const KvAttendanceDetailObj *row : qAsConst(model->rows)) {
        if (row->startDateTime.time() < first->startDateTime.time())
            first = row;
        if (row->endDateTime.time() > last->endDateTime.time())
            last = row;
    }
    m_pLineTimeOn->setText(KvDateTime::toString(first->startDateTime, QStringLiteral("hh:mm:ss")));
    // A capture without a kept snapshot shows no picture; its state is still
    // this date's, never the one an earlier date left behind.
    showPicture(m_pFacePicOn, getPicObj(snapPictures, first->uuid).value(QStringLiteral("Background")).toString());
    const QTime onDuty = attendance ? attendance->onDuty : QTime(8, 30);
    const QTime offDuty = attendance ? attendance->offDuty : QTime(17, 30);
    if (first->startDateTime.time().msecsSinceStartOfDay() > onDuty.msecsSinceStartOfDay())
        showState(m_pStateOn, m_pLineStateOn, "faceID/attendance_late", kTextLate);
    else
        showState(m_pStateOn, m_pLineStateOn, "faceID/attendance_normal", kTextNormal);
    if (model->rows.size() == 1) {
        // No departure on this date: no time or picture of another date's.
        m_pLineTimeOff->clear();
        showPicture(m_pFacePicOff, QString());
        showState(m_pStateOff, m_pLineStateOff, "faceID/attendance_absence", kTextAbsence);
        return;
    }
    m_pLineTimeOff->setText(KvDateTime::toString(last->endDateTime, QStringLiteral("hh:mm:ss")));
    showPicture(m_pFacePicOff, getPicObj(snapPictures, last->uuid).value(QStringLiteral("Background")).toString());
    if (last->endDateTime.time().msecsSinceStartOfDay() < offDuty.msecsSinceStartOfDay())
        showState(m_pStateOff, m_pLineStateOff, "faceID/attendance_leaveearly", kTextLeaveEarly);
    else
        showState(m_pStateOff, m_pLineStateOff, "faceID/attendance_normal", kTextNormal);
}

void KvAttendanceDetail::cleanWid()
{
    m_pFacePicOn->m_picData.clear();
    m_pFacePicOff->m_picData.clear();
    m_pFacePicOn->update();
    m_pFacePicOff->update();
    m_pLineTimeOn->clear();
    m_pLineTimeOff->clear();
    KvAttendanceTableModel *attendance = Model_ServiceLocator::getAttendModel();
    const int weekday = dates.value(curIndex).dayOfWeek();
    const bool rest = attendance && attendance->restWeekdays.contains(weekday);
    const char *picture = rest ? "faceID/attendance_normal" : "faceID/attendance_absence";
    const int text = rest ? kTextNormal : kTextAbsence;
    showState(m_pStateOn, m_pLineStateOn, picture, text);
    showState(m_pStateOff, m_pLineStateOff, picture, text);
}

void KvAttendanceDetail::on_m_pBtnPrevDay_clicked()
{
    if (curIndex <= 0)
        return;
    --curIndex;
    updateData();
}

void KvAttendanceDetail::on_m_pBtnNextDay_clicked()
{
    if (curIndex + 1 >= dates.size())
        return;
    ++curIndex;
    updateData();
}

void KvAttendanceDetail::on_m_pDateTime_dateChanged(const QDate &date)
{
    const int i = dates.indexOf(date);
    if (i >= 0) {
        curIndex = i;
    } else {
        Msg()->setMsg(LoadStringFromID(kTextOutOfRange), false, 0, false, 3000, true);
    }
    updateData();
}

void KvAttendanceDetail::headerCheckBoxRsp()
{
    if (headerCheckBox->checkState() == Qt::PartiallyChecked) {
        headerCheckBox->setCheckState(Qt::Checked);
        emit headerViewStateChange(Qt::Checked);
        return;
    }
    emit headerViewStateChange(headerCheckBox->checkState());
}

void KvAttendanceDetail::tableItemChangedRsp(int state)
{
    const QSignalBlocker block(headerCheckBox);
    headerCheckBox->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
}

void KvAttendanceDetail::OnPlayVideo(int row)
{
    if (attendancePage && model && row >= 0 && row < model->rows.size())
        attendancePage->playVideo(model->rows.at(row));
}

void KvAttendanceDetail::DownLoadVideo() { qDebug() << "ready download"; }

void KvAttendanceDetail::openInfo() { stackedWidget->setCurrentIndex(0); }

void KvAttendanceDetail::openDuty() { stackedWidget->setCurrentIndex(1); }
