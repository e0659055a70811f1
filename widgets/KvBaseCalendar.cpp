#include "KvBaseCalendar.h"

#include "CXmlLanguage.h"
#include "KvEditionLook.h"
#include "PersianDate.h"
#include "ResFun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const int kDayCells = 42;
const int kMonthNameFirstId = 509;
const int kYearPageSpan = 12;
const QColor kDefaultRecordColor(255, 85, 0);
// The dark theme's colours (resources/theme/Lumivest_gray1.qss).
const QColor kThemeText(230, 232, 235);
const QColor kThemeHover(69, 75, 84);
const QColor kThemeWeekLabel(139, 187, 220);
// The calendar's own weekend red, selected blue and neighbouring months'
// grey, on any page: each reads on the dark page as on a light one.
const QColor kWeekendRed(255, 0, 0);
const QColor kOtherMonthGrey(129, 120, 137);
const QColor kSelectedBlue(59, 146, 201);

QString rgb3(const QString &pattern, const QColor &c)
{
    return pattern.arg(c.red()).arg(c.green()).arg(c.blue());
}
} // namespace

// Month names from the language table; English names where the table has none.
QStringList kvMonthNames()
{
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        QString text = LoadStringFromID(kMonthNameFirstId + i);
        if (text.isEmpty())
            text = QLocale(QLocale::English, QLocale::UnitedStates).monthName(i + 1);
        names << text;
    }
    return names;
}

// ---- KvCalendarButton -----------------------------------------------------

KvCalendarButton::KvCalendarButton(int index, KvBaseCalendar *parent, ButtonTextType type)
    : QPushButton(parent), m_index(index), m_type(type)
{
    InitStyleStr();
}

KvCalendarButton::~KvCalendarButton() = default;

void KvCalendarButton::InitStyleStr()
{
    const bool darvo = kvEditionLook().darvo;
    const QString disabled = darvo ? QStringLiteral("QPushButton:disabled{color:rgb(177,177,177)}")
                                   : QStringLiteral("QPushButton:disabled{color:rgb(129,120,137)}");
    const QString disabledOther = darvo ? QStringLiteral("QPushButton:disabled{color:rgb(177,177,177);}")
                                        : QStringLiteral("QPushButton:disabled{color:rgb(129,120,137);}");
    m_normalStyle = QStringLiteral("QPushButton{border-color:rgb(135,135,135);border-radius:4px; color:rgb(%1,%2,%3);"
                                   "background-color: transparent;font-size:%4px ;}QPushButton:hover{background-color: "
                                   "rgb(%5, %6, %7);}")
                    + disabled;
    m_weekendStyle = QStringLiteral("QPushButton{border-color:rgb(135,135,135);border-radius:4px;color:rgb(%1,%2,%3);"
                                    "background-color: transparent;font-size:%4px ;}QPushButton:hover{background-color: "
                                    "rgb(%5, %6, %7);}")
                     + disabled;
    m_selectedStyle = QStringLiteral("QPushButton{border-color:rgb(135,135,135);border-radius:4px;background-color: "
                                     "rgb(%1,%2,%3);color:rgb(%4,%5,%6);font-size:%7px;}QPushButton:disabled{color:rgb(0,0,0);}");
    m_otherMonthStyle = QStringLiteral("QPushButton{border-color:rgb(135,135,135);border-radius:4px;color:rgb(%1,%2,%3);"
                                       "background-color: transparent;font-size:%4px;}")
                        + disabledOther;
}

void KvCalendarButton::UpdateStyleSheet()
{
    switch (m_status) {
    case Normal:
    case Weekend: {
        const QColor &text = m_status == Normal ? m_textColor : m_weekendColor;
        const QString &tpl = m_status == Normal ? m_normalStyle : m_weekendStyle;
        setStyleSheet(tpl.arg(text.red())
                          .arg(text.green())
                          .arg(text.blue())
                          .arg(m_fontSize)
                          .arg(m_hoverColor.red())
                          .arg(m_hoverColor.green())
                          .arg(m_hoverColor.blue()));
        break;
    }
    case Selected:
        setStyleSheet(m_selectedStyle.arg(m_selectedBackground.red())
                          .arg(m_selectedBackground.green())
                          .arg(m_selectedBackground.blue())
                          .arg(m_selectedTextColor.red())
                          .arg(m_selectedTextColor.green())
                          .arg(m_selectedTextColor.blue())
                          .arg(m_fontSize));
        break;
    case OtherMonth:
        setStyleSheet(m_otherMonthStyle.arg(m_otherMonthColor.red())
                          .arg(m_otherMonthColor.green())
                          .arg(m_otherMonthColor.blue())
                          .arg(m_fontSize));
        break;
    default:
        setStyleSheet(QString());
        break;
    }
}

void KvCalendarButton::select(ButtonStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (status != Unset)
        UpdateStyleSheet();
}

void KvCalendarButton::SetDate(const QDate &date)
{
    m_date = date;
    if (m_persian && date.isValid())
        *m_persian = PersianDate::GregorianToJalali(date);
    refreshText();
}

void KvCalendarButton::SetDate(int y, int m, int d) { SetDate(QDate(y, m, d)); }

void KvCalendarButton::refreshText()
{
    int y = m_date.year();
    int m = m_date.month();
    int d = m_date.day();
    if (m_persian) {
        y = m_persian->Year();
        m = m_persian->Month();
        d = m_persian->Day();
    }
    switch (m_type) {
    case DayText:
        setText(QString::number(d));
        break;
    case MonthText:
        setText(QString::number(m));
        break;
    case YearText:
        setText(QString::number(y));
        break;
    }
}

void KvCalendarButton::SetHasRecord(bool has)
{
    m_hasRecord = has;
    update();
}

void KvCalendarButton::SetPersianDateMode(bool on) { kvSetPersianMode(m_persian, m_date, on); }

void KvCalendarButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!m_hasRecord)
        return;
    QPainter p(this);
    const QColor c = m_recordColor.isValid() ? m_recordColor : kDefaultRecordColor;
    p.setPen(c);
    p.setBrush(c);
    const int w = width();
    const int h = height();
    switch (m_recordMark) {
    case CornerTriangle: {
        const QPoint pts[3] = {QPoint(w, h), QPoint(w - w / 3, h), QPoint(w, h - h / 3)};
        p.drawPolygon(pts, 3);
        break;
    }
    case BottomBar:
        p.drawRoundedRect(QRect(qAbs(w - h) / 2, 4 * h / 5, int(2.0 * w / 3), int(h / 5.0)), 20, 15, Qt::AbsoluteSize);
        break;
    case BottomDot:
        p.drawRect(QRect(w / 2, 4 * h / 5, 2, 2));
        break;
    }
}

// ---- KvBaseCalendar -------------------------------------------------------

KvBaseCalendar::KvBaseCalendar(QWidget *parent) : KvBaseCalendar(QDate::currentDate(), parent) {}

KvBaseCalendar::KvBaseCalendar(const QDate &date, QWidget *parent) : QFrame(parent)
{
    buildForm();
    m_selectDates << date;
    m_currentDate = QDate(date.year(), date.month(), 1);
    Init();
}

KvBaseCalendar::~KvBaseCalendar() = default;

void KvBaseCalendar::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvBaseCalendar"));
    resize(227, 225);
    setMinimumSize(183, 200);
    setMaximumSize(16777215, 250);
    QFont f = font();
    f.setFamily(QStringLiteral("System"));
    setFont(f);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(2);
    outer->setContentsMargins(0, 0, 0, 0);

    m_title = new QWidget(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_title->setMinimumHeight(35);
    m_title->setMaximumHeight(28);
    auto *titleRow = new QHBoxLayout(m_title);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    titleRow->setSpacing(6);
    titleRow->setContentsMargins(6, 6, 6, 6);
    auto makeTitleButton = [this, titleRow](const char *name) {
        auto *b = new QToolButton(m_title);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(20, 20);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        titleRow->addWidget(b);
        return b;
    };
    m_pMonPrevBtn = makeTitleButton("m_pMonPrevBtn");
    m_pMonthButton = makeTitleButton("m_pMonthButton");
    m_pYearButton = makeTitleButton("m_pYearButton");
    m_pMonNextBtn = makeTitleButton("m_pMonNextBtn");
    for (QToolButton *arrow : {m_pMonPrevBtn, m_pMonNextBtn}) {
        QFont af = arrow->font();
        af.setPointSize(8);
        arrow->setFont(af);
        arrow->setIconSize(QSize(20, 20));
    }
    outer->addWidget(m_title);

    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    m_pageLayout = new QVBoxLayout(page);
    m_pageLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_pageLayout->setSpacing(0);
    m_pageLayout->setContentsMargins(3, 3, 3, 3);
    auto *inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout_3"));
    inner->setSpacing(6);
    inner->setContentsMargins(3, 0, 3, 0);
    m_weekFrame = new QFrame(page);
    m_weekFrame->setObjectName(QStringLiteral("frame"));
    m_weekFrame->setFixedHeight(25);
    m_weekFrame->setFrameShape(QFrame::StyledPanel);
    m_weekFrame->setFrameShadow(QFrame::Plain);
    auto *weekRow = new QHBoxLayout(m_weekFrame);
    weekRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    weekRow->setSpacing(0);
    weekRow->setContentsMargins(0, 0, 0, 0);
    const char *captions[7] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int i = 0; i < 7; ++i) {
        m_weekLabels[i] = new QLabel(m_weekFrame);
        m_weekLabels[i]->setObjectName(QStringLiteral("label_%1").arg(i + 1));
        QFont lf = m_weekLabels[i]->font();
        lf.setFamily(QStringLiteral("Arial"));
        m_weekLabels[i]->setFont(lf);
        m_weekLabels[i]->setAlignment(Qt::AlignCenter);
        m_weekLabels[i]->setText(QCoreApplication::translate("KvBaseCalendar", captions[i]));
        weekRow->addWidget(m_weekLabels[i]);
    }
    inner->addWidget(m_weekFrame);
    m_dayGrid = new QGridLayout;
    m_dayGrid->setObjectName(QStringLiteral("gridLayout"));
    m_dayGrid->setSpacing(2);
    inner->addLayout(m_dayGrid);
    m_pageLayout->addLayout(inner);
    m_stackedWidget->addWidget(page);

    auto *yearPage = new QWidget;
    yearPage->setObjectName(QStringLiteral("page_year"));
    auto *yearLayout = new QVBoxLayout(yearPage);
    yearLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    yearLayout->setContentsMargins(3, 3, 3, 3);
    m_yearGrid = new QGridLayout;
    m_yearGrid->setObjectName(QStringLiteral("gridLayout_2"));
    yearLayout->addLayout(m_yearGrid);
    m_stackedWidget->addWidget(yearPage);

    auto *monthPage = new QWidget;
    monthPage->setObjectName(QStringLiteral("page_month"));
    auto *monthLayout = new QVBoxLayout(monthPage);
    monthLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    monthLayout->setContentsMargins(3, 3, 3, 3);
    m_monthGrid = new QGridLayout;
    m_monthGrid->setObjectName(QStringLiteral("gridLayout_3"));
    monthLayout->addLayout(m_monthGrid);
    m_stackedWidget->addWidget(monthPage);
    m_stackedWidget->setCurrentIndex(0);
    outer->addWidget(m_stackedWidget);
}

void KvBaseCalendar::Init()
{
    m_labelStyle = QStringLiteral("QLabel {color: rgb(%1,%2,%3);font:%4px; }");
    m_titleStyle = QStringLiteral("QAbstractButton {color: rgb(%1,%2,%3);font:%4px Arial;border:0px;}QFrame {border:0px;}");
    m_weekLabelColor = QColor(139, 187, 220);
    m_titleColor = QColor(0, 0, 0);
    m_titleFontSize = 12;
    for (QLabel *l : m_weekLabels)
        l->setObjectName(QStringLiteral("KvCalendar_WeekLabel"));

    m_pPrevYearPageBtn = new QToolButton(this);
    m_pNextYearPageBtn = new QToolButton(this);
    m_pPrevYearPageBtn->setMinimumSize(24, 24);
    m_pNextYearPageBtn->setMinimumSize(24, 24);
    const QIcon left(ResFun::GetPngResUrlByName(QStringLiteral("playback/left"), true));
    const QIcon right(ResFun::GetPngResUrlByName(QStringLiteral("playback/right"), true));
    m_pPrevYearPageBtn->setIcon(left);
    m_pMonPrevBtn->setIcon(left);
    m_pNextYearPageBtn->setIcon(right);
    m_pMonNextBtn->setIcon(right);

    m_monthNames = kvMonthNames();
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) {
            auto *b = new KvCalendarButton(row * 7 + col, this, DayText);
            b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
            b->setIconSize(QSize(16, 16));
            b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
            m_dayGrid->addWidget(b, row, col);
            m_dayButtons << b;
        }
    m_dayGrid->setHorizontalSpacing(0);
    m_dayGrid->setVerticalSpacing(0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            auto *b = new KvCalendarButton(row * 4 + col, this, MonthText);
            b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
            b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
            m_monthGrid->addWidget(b, row, col);
            m_monthButtons << b;
        }
    m_monthGrid->setHorizontalSpacing(2);
    m_monthGrid->setVerticalSpacing(2);
    for (int row = 0; row < 4; ++row)
        for (int col = 1; col <= 3; ++col) {
            auto *b = new KvCalendarButton(row * 3 + col - 1, this, YearText);
            b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
            b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
            m_yearGrid->addWidget(b, row, col);
            m_yearButtons << b;
        }
    m_yearGrid->addWidget(m_pPrevYearPageBtn, 1, 0, 2, 1);
    m_yearGrid->addWidget(m_pNextYearPageBtn, 1, 4, 2, 1);
    m_yearGrid->setHorizontalSpacing(2);
    m_yearGrid->setVerticalSpacing(2);

    m_pageLayout->addSpacing(5);
    m_stackedWidget->setCurrentIndex(0);
    m_stackedWidget->installEventFilter(this);
    setFontSize(12);

    const KvEditionLook look = kvEditionLook();
    if (look.trevik) {
        setColor(QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 255, 255), QColor(173, 173, 173));
    } else if (look.jorvane) {
        setSelectColor(QColor(35, 163, 164));
    } else if (look.bretta) {
        setColor(QColor(255, 255, 255), QColor(255, 0, 0), QColor(255, 255, 255), QColor(173, 173, 173));
        m_weekLabelColor = QColor(193, 193, 193);
        m_titleColor = QColor(255, 255, 255);
        setButtonLabStyleSheet();
        setHoverColor(QColor(126, 126, 126));
        setBackGroundColor(QColor(148, 148, 148));
    } else if (look.darvo) {
        setColor(QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 255, 255), QColor(177, 177, 177));
    } else if (look.ruskel) {
        m_weekLabelColor = QColor(192, 194, 200);
        m_titleColor = QColor(221, 221, 221);
        setButtonLabStyleSheet();
        setColor(QColor(221, 221, 221), QColor(255, 0, 0), QColor(255, 255, 255), QColor(133, 133, 133));
        setHoverColor(QColor(107, 107, 107));
        setSelectColor(QColor(171, 171, 171));
    } else if (look.oskary) {
        m_firstDayOfWeek = 1;
        setHoverColor(QColor(200, 174, 219));
        setSelectColor(QColor(107, 3, 179));
        m_weekLabelColor = QColor(180, 132, 215);
        m_titleColor = QColor(0, 0, 0);
        setButtonLabStyleSheet();
    } else if (look.cendrix) {
        setHoverColor(QColor(255, 152, 82));
        setSelectColor(QColor(243, 108, 33));
        m_weekLabelColor = QColor(255, 152, 82);
        m_titleColor = QColor(0, 0, 0);
        setButtonLabStyleSheet();
    } else if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !qApp->styleSheet().isEmpty()) {
        // Editions without a look of their own, under the client's dark
        // theme (its style sheet is the only one the client sets): light
        // digits and titles that read on the dark page, the calendar's own
        // weekend red, selected blue and neighbouring months' grey. Without the style sheet the calendar
        // stands on the platform's light panels and keeps its dark digits.
        m_weekLabelColor = kThemeWeekLabel;
        m_titleColor = kThemeText;
        setColor(kThemeText, kWeekendRed, QColor(255, 255, 255), kOtherMonthGrey);
        setHoverColor(kThemeHover);
        setSelectColor(kSelectedBlue);
        setButtonLabStyleSheet();
    }
}

int KvBaseCalendar::currentPage() const { return m_stackedWidget->currentIndex(); }

void KvBaseCalendar::connectCommon(bool mirrored)
{
    connect(m_pMonPrevBtn, &QToolButton::clicked, this, mirrored ? &KvBaseCalendar::ToNextMonth : &KvBaseCalendar::ToPrevMonth);
    connect(m_pMonNextBtn, &QToolButton::clicked, this, mirrored ? &KvBaseCalendar::ToPrevMonth : &KvBaseCalendar::ToNextMonth);
    connect(m_pMonthButton, &QToolButton::clicked, this, [this] { onMonthBtnClicked(); });
    connect(m_pYearButton, &QToolButton::clicked, this, &KvBaseCalendar::onYearBtnClicked);
    const int back = mirrored ? kYearPageSpan : -kYearPageSpan;
    connect(m_pPrevYearPageBtn, &QToolButton::clicked, this, [this, back] {
        m_yearPageDate = m_yearPageDate.addYears(back);
        changeYearPage(m_yearPageDate);
    });
    connect(m_pNextYearPageBtn, &QToolButton::clicked, this, [this, back] {
        m_yearPageDate = m_yearPageDate.addYears(-back);
        changeYearPage(m_yearPageDate);
    });
    connect(m_stackedWidget, &QStackedWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            m_yearPageDate = m_currentDate;
    });
    for (KvCalendarButton *b : m_yearButtons)
        connect(b, &QPushButton::clicked, this, &KvBaseCalendar::onYearChanged);
    for (KvCalendarButton *b : m_monthButtons)
        connect(b, &QPushButton::clicked, this, &KvBaseCalendar::onMonthChanged);
    for (KvCalendarButton *b : m_dayButtons)
        connect(b, &QPushButton::clicked, this, &KvBaseCalendar::currentDateChanged);
}

void KvBaseCalendar::setMonthArrowsVisible(bool visible)
{
    m_pMonPrevBtn->setVisible(visible);
    m_pMonNextBtn->setVisible(visible);
}

void KvBaseCalendar::applyStatus(KvCalendarButton *button, ButtonStatus status) { button->select(status); }

void KvBaseCalendar::setSelectDate(const QDate &date)
{
    m_selectDates = {date};
    m_currentDate = QDate(date.year(), date.month(), 1);
    calenderShow(date, false);
    emit dateChanged(date);
}

void KvBaseCalendar::setSelectDates(QList<QDate> dates)
{
    m_selectDates = dates;
    if (dates.isEmpty())
        return;
    m_currentDate = QDate(dates.first().year(), dates.first().month(), 1);
    calenderShow(dates.first(), false);
    emit dateChanged(dates.first());
}

KvCalendarButton *KvBaseCalendar::findDayButton(const QDate &date) const
{
    if (m_dayButtons.isEmpty() || date < m_dayButtons.first()->GetDate() || date > m_dayButtons.last()->GetDate())
        return nullptr;
    for (KvCalendarButton *b : m_dayButtons)
        if (b->GetDate() == date)
            return b;
    return nullptr;
}

void KvBaseCalendar::setRecordFlag(QDate date)
{
    if (KvCalendarButton *b = findDayButton(date))
        b->SetHasRecord(true);
}

void KvBaseCalendar::clearRecordFlag(QDate date)
{
    if (KvCalendarButton *b = findDayButton(date))
        b->SetHasRecord(false);
}

void KvBaseCalendar::clearAllRecordFlag()
{
    for (KvCalendarButton *b : m_dayButtons)
        b->SetHasRecord(false);
}

bool KvBaseCalendar::curDateHasRecord() const
{
    if (m_selectDates.isEmpty())
        return false;
    for (KvCalendarButton *b : m_dayButtons)
        if (b->GetHasRecord() && b->GetDate() == m_selectDates.first())
            return true;
    return false;
}

bool KvBaseCalendar::curMonthHasRecord() const
{
    for (KvCalendarButton *b : m_dayButtons)
        if (b->GetHasRecord())
            return true;
    return false;
}

void KvBaseCalendar::setHasRecordMark(HasRecordMark mark)
{
    for (KvCalendarButton *b : m_dayButtons)
        b->m_recordMark = mark;
}

void KvBaseCalendar::setHasRecordColor(QColor color)
{
    for (KvCalendarButton *b : m_dayButtons)
        b->m_recordColor = color;
}

void KvBaseCalendar::setFontSize(int px)
{
    for (const auto *list : {&m_dayButtons, &m_yearButtons, &m_monthButtons})
        for (KvCalendarButton *b : *list) {
            b->m_fontSize = px;
            b->SetButtonStatus(Unset);
            b->m_assigned = false;
        }
    m_titleFontSize = px;
    setButtonLabStyleSheet();
}

void KvBaseCalendar::setColor(QColor text, QColor weekend, QColor selectedText, QColor otherMonth)
{
    for (KvCalendarButton *b : m_dayButtons) {
        b->m_textColor = text;
        b->m_weekendColor = weekend;
        b->m_selectedTextColor = selectedText;
        b->m_otherMonthColor = otherMonth;
        b->SetButtonStatus(Unset);
        b->m_assigned = false;
    }
    for (const auto *list : {&m_yearButtons, &m_monthButtons})
        for (KvCalendarButton *b : *list) {
            b->m_textColor = text;
            b->SetButtonStatus(Unset);
            b->m_assigned = false;
        }
}

void KvBaseCalendar::setSelectColor(QColor color)
{
    for (KvCalendarButton *b : m_dayButtons) {
        b->m_selectedBackground = color;
        b->SetButtonStatus(Unset);
    }
}

void KvBaseCalendar::setHoverColor(QColor color)
{
    for (const auto *list : {&m_dayButtons, &m_yearButtons, &m_monthButtons})
        for (KvCalendarButton *b : *list) {
            b->m_hoverColor = color;
            b->SetButtonStatus(Unset);
        }
}

void KvBaseCalendar::setTitleColor(QColor weekLabel, QColor title)
{
    m_weekLabelColor = weekLabel;
    m_titleColor = title;
    setButtonLabStyleSheet();
}

void KvBaseCalendar::setTitleFontSize(int px)
{
    m_titleFontSize = px;
    setButtonLabStyleSheet();
}

void KvBaseCalendar::setBackGroundColor(QColor color)
{
    setStyleSheet(rgb3(QStringLiteral("background-color:rgb(%1,%2,%3);"), color));
}

void KvBaseCalendar::setButtonLabStyleSheet()
{
    setStyleSheet(rgb3(m_titleStyle, m_titleColor).arg(m_titleFontSize));
    for (QLabel *l : m_weekFrame->findChildren<QLabel *>())
        l->setStyleSheet(rgb3(m_labelStyle, m_weekLabelColor).arg(m_titleFontSize));
}

void KvBaseCalendar::calenderShow(const QDate &date, bool clearMarks)
{
    if (clearMarks)
        clearAllRecordFlag();
    const int y = date.year();
    const int m = date.month();
    m_pYearButton->setText(QString::number(y));
    m_pMonthButton->setText(m_monthNames.value(m - 1));
    for (KvCalendarButton *b : m_dayButtons)
        b->m_assigned = false;

    const QDate first(y, m, 1);
    int offset = first.dayOfWeek() - 1 - (m_firstDayOfWeek % 7);
    if (offset < 0)
        offset += 7;
    const QDate s1 = getSelectDate();
    const int days = first.daysInMonth();

    if (s1.isValid() && s1.year() == y && s1.month() == m) {
        for (const QDate &s : m_selectDates) {
            const int cell = s.day() + offset;
            if (cell >= 0 && cell < kDayCells) {
                KvCalendarButton *b = m_dayButtons[cell];
                b->SetDate(s);
                applyStatus(b, Selected);
                b->m_assigned = true;
            }
        }
    }
    for (int k = 1; k <= days; ++k) {
        KvCalendarButton *b = m_dayButtons[offset + k];
        if (b->m_assigned)
            continue;
        const QDate d(y, m, k);
        b->SetDate(d);
        applyStatus(b, d.dayOfWeek() >= 6 ? Weekend : Normal);
        b->m_assigned = true;
    }

    const QDate prev = first.addMonths(-1);
    const int prevDays = prev.daysInMonth();
    if (s1.isValid() && s1.year() == prev.year() && s1.month() == prev.month()) {
        for (const QDate &s : m_selectDates) {
            const int cell = s.day() - prevDays + offset;
            if (cell >= 0 && cell < kDayCells) {
                KvCalendarButton *b = m_dayButtons[cell];
                b->SetDate(s);
                applyStatus(b, Selected);
                b->m_assigned = true;
            }
        }
    }
    for (int cell = offset, day = prevDays; cell >= 0; --cell, --day) {
        KvCalendarButton *b = m_dayButtons[cell];
        b->SetDate(prev.year(), prev.month(), day);
        if (!b->m_assigned) {
            applyStatus(b, OtherMonth);
            b->m_assigned = true;
        }
    }

    const QDate next = first.addMonths(1);
    const int f = days + offset + 1;
    const int count = kDayCells - f;
    if (s1.isValid() && s1.year() == next.year() && s1.month() == next.month()) {
        for (const QDate &s : m_selectDates) {
            if (s.day() <= count) {
                KvCalendarButton *b = m_dayButtons[s.day() + offset + days];
                b->SetDate(s);
                applyStatus(b, Selected);
                b->m_assigned = true;
            }
        }
    }
    for (int cell = f, day = 1; cell < kDayCells; ++cell, ++day) {
        KvCalendarButton *b = m_dayButtons[cell];
        b->SetDate(next.year(), next.month(), day);
        if (!b->m_assigned) {
            applyStatus(b, OtherMonth);
            b->m_assigned = true;
        }
    }
    for (const auto *list : {&m_yearButtons, &m_monthButtons})
        for (KvCalendarButton *b : *list) {
            applyStatus(b, Normal);
            b->m_assigned = true;
        }
}

void KvBaseCalendar::changeYearPage(QDate date)
{
    for (int i = 0; i < m_yearButtons.size(); ++i) {
        KvCalendarButton *b = m_yearButtons[i];
        b->SetButtonStatus(Unset);
        b->SetDate(QDate(date.year() - 6 + i, date.month(), date.day()));
        b->m_assigned = true;
        applyStatus(b, Normal);
    }
}

void KvBaseCalendar::ToPrevMonth()
{
    m_currentDate = m_currentDate.addMonths(-1);
    calenderShow(m_currentDate, true);
    emit monthChanged(m_currentDate);
    emit dateChanged(m_currentDate);
}

void KvBaseCalendar::ToNextMonth()
{
    m_currentDate = m_currentDate.addMonths(1);
    calenderShow(m_currentDate, true);
    emit monthChanged(m_currentDate);
    emit dateChanged(m_currentDate);
}

void KvBaseCalendar::onYearBtnClicked()
{
    setMonthArrowsVisible(false);
    changeYearPage(m_currentDate);
    m_stackedWidget->setCurrentIndex(1);
}

void KvBaseCalendar::onMonthBtnClicked()
{
    setMonthArrowsVisible(false);
    for (int i = 0; i < m_monthButtons.size(); ++i) {
        KvCalendarButton *b = m_monthButtons[i];
        b->SetDate(m_currentDate.year(), i + 1, 1);
        b->m_assigned = true;
        applyStatus(b, Normal);
    }
    m_stackedWidget->setCurrentIndex(2);
}

void KvBaseCalendar::onYearChanged()
{
    auto *b = qobject_cast<KvCalendarButton *>(sender());
    if (!b)
        return;
    setMonthArrowsVisible(true);
    m_currentDate = QDate(b->GetDate().year(), m_currentDate.month(), 1);
    calenderShow(m_currentDate, true);
    m_stackedWidget->setCurrentIndex(0);
    emit monthChanged(m_currentDate);
    emit dateChanged(m_currentDate);
}

void KvBaseCalendar::onMonthChanged()
{
    auto *b = qobject_cast<KvCalendarButton *>(sender());
    if (!b)
        return;
    setMonthArrowsVisible(true);
    m_currentDate = QDate(b->GetDate().year(), b->GetDate().month(), 1);
    calenderShow(m_currentDate, true);
    m_stackedWidget->setCurrentIndex(0);
    emit monthChanged(m_currentDate);
    emit dateChanged(m_currentDate);
}

void KvBaseCalendar::currentDateChanged()
{
    auto *b = qobject_cast<KvCalendarButton *>(sender());
    if (!b)
        return;
    const QDate d = b->GetDate();
    m_selectDates = {d};
    if (b->GetBtnStatus() == OtherMonth) {
        m_currentDate = m_currentDate.addMonths(b->m_index <= 20 ? -1 : 1);
        calenderShow(d, true);
        emit monthChanged(m_currentDate);
    } else {
        calenderShow(d, false);
    }
    emit dateChanged(d);
}

bool KvBaseCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stackedWidget && event->type() == QEvent::Leave) {
        m_stackedWidget->setCurrentIndex(0);
        setMonthArrowsVisible(true);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
