// The widgets of the alarm pop-up screen, their texts, styles and connections.
#include "AlarmVideoNewScreen.h"

#include "CXmlLanguage.h"
#include "KvAlarmLiveView.h"
#include "KvAlarmProcess.h"
#include "KvAlarmSchemes.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvFacePicWidget.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 1097;
constexpr int kHeight = 733;
constexpr int kPreviewMinWidth = 600;
constexpr int kPreviewMinHeight = 420;
constexpr int kButtonMinWidth = 80;
constexpr int kButtonMinHeight = 26;
constexpr int kProcessButtonSize = 28;
constexpr int kProcessIconSize = 20;
constexpr int kNoRecordIconSize = 64;
constexpr int kPictureMaxWidth = 240;
constexpr int kPictureHeight = 180;
constexpr int kNameLabelMinHeight = 26;
constexpr int kAttrLabelMinHeight = 24;
constexpr int kAttrSpacing = 4;
constexpr int kFacePictureMin = 110;
constexpr int kPlatePictureMinWidth = 200;
constexpr int kAudioButtonMin = 120;
constexpr int kAudioMargin = 25;
// Sliders and spin boxes share the range 0 to 10, so a value passed from one to the other is not
// clamped.
constexpr int kVolumeMax = 10;
constexpr int kListIconSize = 40;
// The two stretch factors split the middle column's height 4 to 3: of 700 free pixels the channel
// list gets about 400 and the record frame 300, as far as minimum sizes allow.
constexpr int kListStretch = 4;
constexpr int kRecordStretch = 3;
constexpr int kRecordTopMargin = 6;
constexpr int kOrdinaryDetailsStart = 2;

// UI string ids of the form.
constexpr int kTextDevName = 480;
constexpr int kTextChName = 479;
constexpr int kTextType = 12;
constexpr int kTextTime = 11;
constexpr int kTextAge = 942;
constexpr int kTextGender = 1342;
constexpr int kTextMask = 1343;
constexpr int kTextGlasses = 1344;
constexpr int kTextSnapId = 2020;
constexpr int kTextOwner = 2228;
constexpr int kTextVehicleType = 481;
constexpr int kTextBrand = 2229;
constexpr int kTextPlateColor = 796;
constexpr int kTextPrev = 958;
constexpr int kTextNext = 959;
constexpr int kTextExit = 938;
constexpr int kTextDetails = 107;
constexpr int kTextCount = 1904;
constexpr int kTextAutoUpdate = 1905;
constexpr int kTextClearAll = 1906;
constexpr int kTextRecords = 2786;
constexpr int kTextNoRecords = 2789;
constexpr int kTextProcess = 2785;

// A loaded text "Age" comes out as "Age :". Buttons, check boxes and titles take no colon and call
// LoadStringFromID directly.
QString caption(int id) { return LoadStringFromID(id) + QStringLiteral(" :"); }

// Makes a caption label without text; setFormTexts fills it once the whole form exists. The object
// name equals the form's field name, so style rules and lookups can address the label.
QLabel *nameLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumHeight(kNameLabelMinHeight);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A caption label and its value label, made with their object names.
struct LabelPair {
    // The address of the form's pointer, not the pointer itself: the grid helpers create the label
    // and store it back through this, so the form field is set only after the helper has run.
    QLabel **caption;
    const char *captionName;
    QLabel **value;
    const char *valueName;
};
// The # operator turns the field name into the object name, so the two cannot drift apart.
// KV_PAIR(f, labAge, ageattr) gives &f.labAge with "labAge" and &f.ageattr with "ageattr".
// Renaming a field therefore changes the object name that style rules see.
#define KV_PAIR(form, caption, value) LabelPair{&(form).caption, #caption, &(form).value, #value}

// Name and value labels in a two-column grid.
QGridLayout *nameGrid(QWidget *parent, std::initializer_list<LabelPair> pairs)
{
    // The grid is created without a parent, so the caller must install it with setLayout or
    // addLayout. The labels belong to the widget passed as parent, which must be the widget that
    // the grid ends up laying out.
    auto *grid = new QGridLayout;
    int row = 0;
    for (const LabelPair &p : pairs) {
        *p.caption = nameLabel(p.captionName, parent);
        *p.value = valueLabel(p.valueName, parent);
        grid->addWidget(*p.caption, row, 0);
        grid->addWidget(*p.value, row, 1);
        ++row;
    }
    // Spare width goes to the value column, so the captions keep their natural width and long
    // device names get the room.
    grid->setColumnStretch(1, 1);
    return grid;
}

// The attribute pairs: caption, then a right-aligned value.
QGridLayout *attrGrid(QWidget *parent, std::initializer_list<LabelPair> pairs)
{
    // Differs from nameGrid in its tighter spacing and in having no column stretch. Captions come
    // from valueLabel here, so they lack the minimum height of nameLabel; the row height is held
    // by the value label instead.
    auto *grid = new QGridLayout;
    grid->setSpacing(kAttrSpacing);
    int row = 0;
    for (const LabelPair &p : pairs) {
        *p.caption = valueLabel(p.captionName, parent);
        *p.value = valueLabel(p.valueName, parent);
        (*p.value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*p.value)->setMinimumHeight(kAttrLabelMinHeight);
        grid->addWidget(*p.caption, row, 0);
        grid->addWidget(*p.value, row, 1);
        ++row;
    }
    return grid;
}

// Creates an empty picture view. updataPage later assigns m_picData and calls update() itself,
// since writing the field alone does not repaint the widget.
KvFacePicWidget *pictureView(const char *name, QWidget *parent, int minWidth)
{
    auto *w = new KvFacePicWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setMinimumSize(minWidth, kFacePictureMin);
    return w;
}

QFrame *line(const char *name, QFrame::Shape shape, QWidget *parent)
{
    auto *l = new QFrame(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(shape);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// The bottom buttons share one object name, which m_pBtnProcess also bears, so one style rule by
// name can cover them all. A lookup by object name cannot tell them apart; the formName property
// holds the distinct name.
QPushButton *bottomButton(const char *name, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setProperty("formName", QLatin1String(name));
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setMinimumSize(kButtonMinWidth, kButtonMinHeight);
    return b;
}

} // namespace

// Reduces several flags to one scheme. More than one may be set: with dark and orange both true
// the result is Dark, and quarn wins over every flag in schemes. With none set the default colours
// apply.
AlarmVideoNewScreen::ListScheme AlarmVideoNewScreen::listSchemeOf(bool quarn, const KvAlarmSchemes &schemes)
{
    // Tested in this order; the first edition that holds picks the colours.
    if (quarn)
        return ListScheme::Quarn;
    if (schemes.burgundy)
        return ListScheme::Burgundy;
    if (schemes.dark)
        return ListScheme::Dark;
    if (schemes.violet)
        return ListScheme::Violet;
    if (schemes.orange)
        return ListScheme::Orange;
    if (schemes.graphite)
        return ListScheme::Graphite;
    return ListScheme::Default;
}

QString AlarmVideoNewScreen::listStyleSheet(ListScheme scheme)
{
    // The brace initialisers below fill these members by position, so a changed order here would
    // silently swap colours, all of them being plain strings.
    struct Colours {
        const char *text;
        const char *background;
        const char *hover;
        const char *selected;
        const char *selectedText;
    };
    // These are the default colours and also the base for the cases below, which replace either
    // the whole set or a single member.
    Colours c{"black", "#e7eff4", "#d5e6ef", "#ffffff", "#0f4cb2"};
    switch (scheme) {
    // Quarn and Burgundy differ from the default only in the colour of the selected text; the
    // other four colours stay as initialised.
    case ListScheme::Quarn:
        c.selectedText = "#16272f";
        break;
    case ListScheme::Burgundy:
        c.selectedText = "#932900";
        break;
    case ListScheme::Dark:
        c = {"#dddddd", "#282828", "#6b6b6b", "#ababab", "#ffffff"};
        break;
    case ListScheme::Violet:
        c = {"black", "#f1e8f8", "#e5d7ee", "#ffffff", "#7414b8"};
        break;
    case ListScheme::Orange:
        c = {"black", "#f4ece7", "#d3eefb", "#ffffff", "#f36c21"};
        break;
    case ListScheme::Graphite:
        c = {"black", "#777777", "#818284", "#1B2026", "#ffffff"};
        break;
    case ListScheme::Default:
        break;
    }
    // The markers are numbered in the order of the members, and %1 is used twice, for normal and
    // for hovered text. With the Dark scheme the hover rule becomes
    // background:#6b6b6b;color:#dddddd. All five values go into one arg() call, so the order of
    // its arguments must match the markers.
    return QStringLiteral("QListWidget{border:1px solid gray; color:%1; background:%2;}"
                          "QListWidget::Item{padding-top:20px; padding-bottom:4px; }"
                          "QListWidget::Item:hover{background:%3;color:%1; }"
                          "QListWidget::item:selected{border:0px;background:%4; color:%5; }")
        .arg(QLatin1String(c.text), QLatin1String(c.background), QLatin1String(c.hover), QLatin1String(c.selected),
             QLatin1String(c.selectedText));
}

// Creates every widget of the form, then applies styles, visibility, ranges and texts. The order
// matters: the later steps dereference pointers that the earlier ones fill in. connectForm uses
// the same pointers, so it can run only after this.
void AlarmVideoNewScreen::buildForm()
{
    AlarmVideoNewScreenForm &f = m_form;
    resize(kWidth, kHeight);
    // Column 0 holds the preview above the details, column 2 the channel list and records, column
    // 4 the audio; columns 1 and 3 are dividing lines. Row 2 is a horizontal line and row 3 the
    // bottom bar. Another column would mean widening the spans of 5 further down.
    auto *top = new QGridLayout(this);
    top->setObjectName(QStringLiteral("gridLayout_7"));

    f.m_pWidgetPreview = new QWidget(this);
    f.m_pWidgetPreview->setObjectName(QStringLiteral("m_pWidgetPreview"));
    f.m_pWidgetPreview->setMinimumSize(kPreviewMinWidth, kPreviewMinHeight);
    top->addWidget(f.m_pWidgetPreview, 0, 0);
    // The last four numbers are row, column, row span and column span: the line starts at row 0,
    // column 1 and runs down beside both preview and details.
    top->addWidget(line("line", QFrame::VLine, this), 0, 1, 2, 1);

    // The channel list above the processing records.
    auto *middle = new QVBoxLayout;
    middle->setObjectName(QStringLiteral("verticalLayout_3"));
    f.m_pListWidget = new QListWidget(this);
    f.m_pListWidget->setObjectName(QStringLiteral("m_pListWidget"));
    middle->addWidget(f.m_pListWidget, kListStretch);
    // Heading, line and record pages all sit in this one frame, so hiding it removes the whole
    // processing part and leaves the column to the channel list.
    f.m_pRecordFrame = new QFrame(this);
    f.m_pRecordFrame->setObjectName(QStringLiteral("normal"));
    auto *rec = new QVBoxLayout(f.m_pRecordFrame);
    rec->setSpacing(6);
    rec->setContentsMargins(0, kRecordTopMargin, 0, 0);
    auto *recHead = new QHBoxLayout;
    f.m_pLabRec = valueLabel("m_pLabRec", f.m_pRecordFrame);
    f.m_pBtnProcess = new QPushButton(f.m_pRecordFrame);
    f.m_pBtnProcess->setObjectName(QStringLiteral("tablebtn"));
    // A fixed 28 pixel button around a 20 pixel icon leaves 4 pixels on each side.
    f.m_pBtnProcess->setFixedSize(kProcessButtonSize, kProcessButtonSize);
    f.m_pBtnProcess->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Alarm/Process"), true, QStringLiteral("svg"))));
    f.m_pBtnProcess->setIconSize(QSize(kProcessIconSize, kProcessIconSize));
    recHead->addWidget(f.m_pLabRec);
    recHead->addStretch(1);
    recHead->addWidget(f.m_pBtnProcess);
    rec->addLayout(recHead);
    rec->addWidget(line("line_3", QFrame::HLine, f.m_pRecordFrame));
    f.m_stackedWidget = new QStackedWidget(f.m_pRecordFrame);
    f.m_stackedWidget->setObjectName(QStringLiteral("m_stackedWidget"));
    // The page has no parent yet; the stacked widget takes ownership when addWidget is called
    // below.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *pageLayout = new QVBoxLayout(page);
    f.m_pLabNoRec = valueLabel("m_pLabNoRec", page);
    f.m_pLabNoRec->setFixedSize(kNoRecordIconSize, kNoRecordIconSize);
    f.m_pLabNoRec->setScaledContents(true);
    f.m_pLabNoRec->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("Alarm/NoRecord"), true, QStringLiteral("svg"))));
    f.m_pLabNoRecText = new QLabel(page);
    f.m_pLabNoRecText->setObjectName(QStringLiteral("defaultText"));
    f.m_pLabNoRecText->setAlignment(Qt::AlignCenter);
    // Equal stretches above and below keep the icon and its text in the vertical middle of the
    // page.
    pageLayout->addStretch(1);
    pageLayout->addWidget(f.m_pLabNoRec, 0, Qt::AlignHCenter);
    pageLayout->addWidget(f.m_pLabNoRecText, 0, Qt::AlignHCenter);
    pageLayout->addStretch(1);
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("page_2"));
    auto *page2Layout = new QVBoxLayout(page2);
    page2Layout->setContentsMargins(0, 0, 0, 0);
    f.m_pRecListWidget = new KvProcessListWidget(page2);
    f.m_pRecListWidget->setObjectName(QStringLiteral("AlarmListWidget"));
    page2Layout->addWidget(f.m_pRecListWidget);
    // The order of these calls sets the indexes 0 and 1 by which updataPage and processRecord
    // choose between the empty page and the list.
    f.m_stackedWidget->addWidget(page);
    f.m_stackedWidget->addWidget(page2);
    rec->addWidget(f.m_stackedWidget);
    middle->addWidget(f.m_pRecordFrame, kRecordStretch);
    top->addLayout(middle, 0, 2, 2, 1);
    f.line_4 = line("line_4", QFrame::VLine, this);
    top->addWidget(f.line_4, 0, 3, 2, 1);

    // The audio column.
    f.widget = new QWidget(this);
    f.widget->setObjectName(QStringLiteral("widget"));
    auto *audioGrid = new QGridLayout(f.widget);
    audioGrid->setObjectName(QStringLiteral("gridLayout_3"));
    auto *audio = new QVBoxLayout;
    audio->setObjectName(QStringLiteral("verticalLayout_4"));
    // Only left, top and right get the 25 pixel margin; the bottom one is read back and passed on
    // unchanged.
    audio->setContentsMargins(kAudioMargin, kAudioMargin, kAudioMargin, audio->contentsMargins().bottom());
    f.m_pBtnVoice = new KvClientSvgPushBtn(f.widget);
    f.m_pBtnVoice->setObjectName(QStringLiteral("m_pBtnVoice"));
    f.m_pBtnVoice->setMinimumSize(kAudioButtonMin, kAudioButtonMin);
    f.m_pSliderVolmeIn = new QSlider(Qt::Horizontal, f.widget);
    f.m_pSliderVolmeIn->setObjectName(QStringLiteral("m_pSliderVolmeIn"));
    f.m_pSpinBoxVolmeIn = new QSpinBox(f.widget);
    f.m_pSpinBoxVolmeIn->setObjectName(QStringLiteral("m_pSpinBoxVolmeIn"));
    f.m_pBtnMic = new KvClientSvgPushBtn(f.widget);
    f.m_pBtnMic->setObjectName(QStringLiteral("m_pBtnMic"));
    f.m_pBtnMic->setMinimumSize(kAudioButtonMin, kAudioButtonMin);
    f.m_pSliderVolmeOut = new QSlider(Qt::Horizontal, f.widget);
    f.m_pSliderVolmeOut->setObjectName(QStringLiteral("m_pSliderVolmeOut"));
    f.m_pSpinBoxVolmeOut = new QSpinBox(f.widget);
    f.m_pSpinBoxVolmeOut->setObjectName(QStringLiteral("m_pSpinBoxVolmeOut"));
    audio->addWidget(f.m_pBtnVoice, 0, Qt::AlignHCenter);
    auto *inRow = new QHBoxLayout;
    inRow->addWidget(f.m_pSliderVolmeIn);
    inRow->addWidget(f.m_pSpinBoxVolmeIn);
    audio->addLayout(inRow);
    audio->addWidget(f.m_pBtnMic, 0, Qt::AlignHCenter);
    auto *outRow = new QHBoxLayout;
    outRow->addWidget(f.m_pSliderVolmeOut);
    outRow->addWidget(f.m_pSpinBoxVolmeOut);
    audio->addLayout(outRow);
    // The stretch takes up the remaining height, which keeps the audio controls together at the
    // top.
    audio->addStretch(1);
    audioGrid->addLayout(audio, 0, 0);
    top->addWidget(f.widget, 0, 4, 2, 1);

    // The details pages and the counter.
    f.groupBox = new QGroupBox(this);
    f.groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *details = new QVBoxLayout(f.groupBox);
    f.stackedWidget = new QStackedWidget(f.groupBox);
    f.stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    auto *page3 = new QWidget;
    page3->setObjectName(QStringLiteral("page_3"));
    auto *page3Layout = new QHBoxLayout(page3);
    f.frame_2 = new QFrame(page3);
    f.frame_2->setObjectName(QStringLiteral("frame_2"));
    f.frame_2->setFrameShape(QFrame::StyledPanel);
    f.frame_2->setMaximumSize(kPictureMaxWidth, kPictureHeight);
    auto *picLayout = new QVBoxLayout(f.frame_2);
    picLayout->setContentsMargins(0, 0, 0, 0);
    f.m_pLabPic = valueLabel("m_pLabPic", f.frame_2);
    f.m_pLabPic->setAlignment(Qt::AlignCenter);
    // The fixed size matters to showPicture, which scales the snapshot to label->size(). A 1920 by
    // 1080 picture is therefore stretched to 240 by 180, and the label cannot grow or shrink with
    // its contents.
    f.m_pLabPic->setFixedHeight(kPictureHeight);
    f.m_pLabPic->setFixedWidth(kPictureMaxWidth);
    picLayout->addWidget(f.m_pLabPic);
    f.frame = new QFrame(page3);
    f.frame->setObjectName(QStringLiteral("frame"));
    f.frame->setFrameShape(QFrame::StyledPanel);
    // The helper parents the labels to f.frame, and setLayout then installs the returned grid on
    // that same frame.
    f.frame->setLayout(nameGrid(f.frame, {KV_PAIR(f, m_pLabDevNameN, m_pLabDevName),
                                          KV_PAIR(f, m_pLabChNameN, m_pLabChName),
                                          KV_PAIR(f, m_pLabTypeN, m_pLabType),
                                          KV_PAIR(f, m_pLabTimeN, m_pLabTime)}));
    page3Layout->addWidget(f.frame_2);
    // The stretch of 1 gives all extra width to the texts, while the picture frame stays within
    // its maximum size.
    page3Layout->addWidget(f.frame, 1);

    auto *page4 = new QWidget;
    page4->setObjectName(QStringLiteral("page_4"));
    auto *page4Layout = new QHBoxLayout(page4);
    f.widget_3 = pictureView("widget_3", page4, kFacePictureMin);
    f.widget_4 = pictureView("widget_4", page4, kFacePictureMin);
    auto *faceText = new QVBoxLayout;
    // Here the grid becomes a nested layout. Its labels are parented to page4 because faceText
    // itself ends up inside the layout of page4.
    faceText->addLayout(nameGrid(page4, {KV_PAIR(f, m_pLabDevNameN_2, m_pLabDevName_2),
                                         KV_PAIR(f, m_pLabChNameN_2, m_pLabChName_2),
                                         KV_PAIR(f, m_pLabTimeN_2, m_pLabTime_2)}));
    faceText->addLayout(attrGrid(page4, {KV_PAIR(f, labAge, ageattr), KV_PAIR(f, labGender, genderattr),
                                         KV_PAIR(f, labMask, maskattr), KV_PAIR(f, labGlasses, glassattr)}));
    page4Layout->addWidget(f.widget_3);
    page4Layout->addWidget(f.widget_4);
    page4Layout->addLayout(faceText, 1);

    auto *page5 = new QWidget;
    page5->setObjectName(QStringLiteral("page_5"));
    auto *page5Layout = new QHBoxLayout(page5);
    f.widget_2 = pictureView("widget_2", page5, kPlatePictureMinWidth);
    auto *plateText = new QVBoxLayout;
    // Each page has its own device, channel and time labels, told apart by the suffixes _2 and _3,
    // because a widget can sit on only one page. updataPage must therefore fill the set that
    // belongs to the page it opens.
    plateText->addLayout(nameGrid(page5, {KV_PAIR(f, m_pLabSnapIdN, m_pLabSnapId),
                                          KV_PAIR(f, m_pLabDevNameN_3, m_pLabDevName_3),
                                          KV_PAIR(f, m_pLabChNameN_3, m_pLabChName_3),
                                          KV_PAIR(f, m_pLabTimeN_3, m_pLabTime_3)}));
    plateText->addLayout(attrGrid(page5, {KV_PAIR(f, labOwner, Owner), KV_PAIR(f, labType, Type),
                                          KV_PAIR(f, labBrand, Brand), KV_PAIR(f, labPlateColor, PlateColor)}));
    page5Layout->addWidget(f.widget_2);
    page5Layout->addLayout(plateText, 1);

    // The order fixes the indexes: 0 for the ordinary details, 1 for the face page, 2 for the
    // plate page. updataPage selects by index, so a reordered or inserted page would bring up the
    // wrong details.
    f.stackedWidget->addWidget(page3);
    f.stackedWidget->addWidget(page4);
    f.stackedWidget->addWidget(page5);
    details->addWidget(f.stackedWidget);
    auto *counter = new QHBoxLayout;
    f.m_pLabCurAllCount = valueLabel("m_pLabCurAllCount", f.groupBox);
    f.m_pLabPage = valueLabel("m_pLabPage", f.groupBox);
    counter->addWidget(f.m_pLabCurAllCount);
    counter->addStretch(1);
    counter->addWidget(f.m_pLabPage);
    details->addLayout(counter);
    top->addWidget(f.groupBox, 1, 0);

    // Row 2, column 0, one row high and five columns wide: the line closes off everything above
    // the bottom bar.
    top->addWidget(line("line_2", QFrame::HLine, this), 2, 0, 1, 5);
    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    f.m_pChkAutoUpdata = new QCheckBox(this);
    f.m_pChkAutoUpdata->setObjectName(QStringLiteral("m_pChkAutoUpdata"));
    f.m_pChkClearAll = new QCheckBox(this);
    f.m_pChkClearAll->setObjectName(QStringLiteral("m_pChkClearAll"));
    f.m_pBtnPrev = bottomButton("m_pBtnPrev", this);
    f.m_pBtnnext = bottomButton("m_pBtnnext", this);
    f.m_pBtnExit = bottomButton("m_pBtnExit", this);
    bottom->addWidget(f.m_pChkAutoUpdata);
    bottom->addWidget(f.m_pChkClearAll);
    bottom->addStretch(1);
    bottom->addWidget(f.m_pBtnPrev);
    bottom->addWidget(f.m_pBtnnext);
    bottom->addWidget(f.m_pBtnExit);
    top->addLayout(bottom, 3, 0, 1, 5);

    f.stackedWidget->setCurrentIndex(kOrdinaryDetailsStart);
    f.m_stackedWidget->setCurrentIndex(0);

    // Styles and visibility.
    f.frame->setStyleSheet(QStringLiteral("#frame{border:2px solid #a6a6a6}"));
    // Without a selector the rule also reaches child widgets, so the picture label takes the
    // border too.
    f.frame_2->setStyleSheet(QStringLiteral("border:1px solid #a6a6a6"));
    f.m_pListWidget->setIconSize(QSize(kListIconSize, kListIconSize));
    f.m_pListWidget->setFocusPolicy(Qt::NoFocus);
    const KvAppSettings *s = KvAppSettings::instance();
    // Missing settings count as not quarn; the scheme flags then decide alone.
    f.m_pListWidget->setStyleSheet(listStyleSheet(listSchemeOf(s && s->isQuarn, KvAlarmSchemes::fromSettings())));
    // The same login test stands in updataPage, which sets the frame's visibility again for each
    // ordinary item. A change to the condition has to be made in both places.
    if (Model_ServiceLocator::kv_nLoginType == 1)
        f.m_pRecordFrame->hide();
    // The column is shown only when the settings exist and switch it on. When it is hidden its
    // widgets still exist, so connectForm and the volume code can go on using their pointers.
    if (!(s && s->alarmPopupAudio)) {
        f.widget->hide();
        f.line_4->hide();
        audio->setContentsMargins(0, 0, 0, 0);
        audio->setSpacing(0);
    }
    // Without this the controls would keep Qt's default range of 0 to 99, and a slider could send
    // a 50 that has no meaning on the form's scale of 0 to 10.
    for (QSlider *slider : {f.m_pSliderVolmeIn, f.m_pSliderVolmeOut})
        slider->setRange(0, kVolumeMax);
    for (QSpinBox *box : {f.m_pSpinBoxVolmeIn, f.m_pSpinBoxVolmeOut})
        box->setRange(0, kVolumeMax);
    // Both buttons start with their off pictures, before any click has been handled.
    setVoicePicture(QStringLiteral("Alarm/AlarmvoiceOff"));
    setMicPicture(QStringLiteral("Alarm/AlarmmicOff"));
    // Runs last because it writes to labels, buttons and check boxes from every part of the form.
    setFormTexts();
}

// Sets only the fixed texts and leaves the value labels alone, so a repeated call would not
// disturb the alarm on display. It needs every widget of buildForm to exist.
void AlarmVideoNewScreen::setFormTexts()
{
    AlarmVideoNewScreenForm &f = m_form;
    // The three pages have separate caption labels, so a text that appears on all of them is set
    // in a loop; a page added later needs its labels listed here as well.
    for (QLabel *l : {f.m_pLabDevNameN, f.m_pLabDevNameN_2, f.m_pLabDevNameN_3})
        l->setText(caption(kTextDevName));
    for (QLabel *l : {f.m_pLabChNameN, f.m_pLabChNameN_2, f.m_pLabChNameN_3})
        l->setText(caption(kTextChName));
    f.m_pLabTypeN->setText(caption(kTextType));
    for (QLabel *l : {f.m_pLabTimeN, f.m_pLabTimeN_2, f.m_pLabTimeN_3})
        l->setText(caption(kTextTime));
    f.labAge->setText(caption(kTextAge));
    f.labGender->setText(caption(kTextGender));
    f.labMask->setText(caption(kTextMask));
    f.labGlasses->setText(caption(kTextGlasses));
    f.m_pLabSnapIdN->setText(caption(kTextSnapId));
    f.labOwner->setText(caption(kTextOwner));
    // The vehicle type on the plate page has its own text id, distinct from the alarm type set on
    // m_pLabTypeN above.
    f.labType->setText(caption(kTextVehicleType));
    f.labBrand->setText(caption(kTextBrand));
    f.labPlateColor->setText(caption(kTextPlateColor));
    f.m_pBtnPrev->setText(LoadStringFromID(kTextPrev));
    f.m_pBtnnext->setText(LoadStringFromID(kTextNext));
    f.m_pBtnExit->setText(LoadStringFromID(kTextExit));
    f.groupBox->setTitle(LoadStringFromID(kTextDetails));
    f.m_pLabCurAllCount->setText(LoadStringFromID(kTextCount));
    f.m_pChkAutoUpdata->setText(LoadStringFromID(kTextAutoUpdate));
    f.m_pChkClearAll->setText(LoadStringFromID(kTextClearAll));
    f.m_pLabRec->setText(LoadStringFromID(kTextRecords));
    f.m_pLabNoRecText->setText(LoadStringFromID(kTextNoRecords));
    f.m_pBtnProcess->setToolTip(LoadStringFromID(kTextProcess));
}

// Must run once, after buildForm and after the timers and m_process have been created. Qt does not
// merge repeated connections, so a second call would make a single click run its slot twice.
void AlarmVideoNewScreen::connectForm()
{
    const AlarmVideoNewScreenForm &f = m_form;
    connect(f.m_pBtnPrev, &QPushButton::clicked, this, &AlarmVideoNewScreen::onPrevClicked);
    connect(f.m_pBtnnext, &QPushButton::clicked, this, &AlarmVideoNewScreen::onNextClicked);
    connect(f.m_pBtnExit, &QPushButton::clicked, this, &AlarmVideoNewScreen::onExitClicked);
    connect(f.m_pChkAutoUpdata, &QCheckBox::stateChanged, this, &AlarmVideoNewScreen::setAutoUpdate);
    connect(f.m_pChkClearAll, &QCheckBox::stateChanged, this, &AlarmVideoNewScreen::setClearAll);
    connect(f.m_pListWidget, &QListWidget::doubleClicked, this, &AlarmVideoNewScreen::listdoubleClicked);
    connect(m_blacklistTimer, &QTimer::timeout, this, &AlarmVideoNewScreen::setBlacklistHide);
    // Closes the retry loop of the snapshot: updataPage starts the timer, and delayshowPic loads
    // the picture and starts it again while the load fails.
    connect(m_picTimer, &QTimer::timeout, this, &AlarmVideoNewScreen::delayshowPic);
    connect(f.m_pBtnProcess, &QPushButton::clicked, this, &AlarmVideoNewScreen::processPopup);
    // The second half of adding a note: processPopup only shows the entry window, and the text
    // comes back through this signal to be stored by processRecord.
    connect(m_process, &KvAlarmProcess::submitComments, this, &AlarmVideoNewScreen::processRecord);
    connect(f.m_pBtnVoice, &QPushButton::clicked, this, &AlarmVideoNewScreen::onVoiceClicked);
    connect(f.m_pBtnMic, &QPushButton::clicked, this, &AlarmVideoNewScreen::onMicClicked);
    connect(m_volumeTimer, &QTimer::timeout, this, &AlarmVideoNewScreen::SetMicVoiceInfo);
    // One handler serves both sliders, so the lambda adds the spin box that belongs to the slider
    // that moved. Passing this as context ends the connection when the screen is destroyed.
    connect(f.m_pSliderVolmeIn, &QSlider::valueChanged, this,
            [this](int v) { onSliderVolumeChanged(m_form.m_pSpinBoxVolmeIn, v); });
    connect(f.m_pSliderVolmeOut, &QSlider::valueChanged, this,
            [this](int v) { onSliderVolumeChanged(m_form.m_pSpinBoxVolmeOut, v); });
    // In Qt 5 the spin box has valueChanged signals for int and for QString, so the int one must
    // be picked explicitly or the call is ambiguous.
    connect(f.m_pSpinBoxVolmeIn, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &AlarmVideoNewScreen::onSpinBoxVolmeInChange);
    connect(f.m_pSpinBoxVolmeOut, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &AlarmVideoNewScreen::onSpinBoxVolmeOutChange);
    // A QLabel has no double-click signal. The filter sends the label's events through
    // eventFilter, which opens the large picture.
    f.m_pLabPic->installEventFilter(this);
}

#undef KV_PAIR
