// The form of the external command page, with the object names that its
// slots are joined to by name.
#include "KvImageButtons.h"
#include "Widget_KontrolnKommand.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Looks a source string up under the one translation context all of this form's texts share. The
// form is a plain struct without tr() of its own, so the context is spelled out here, and changing
// it would make the installed translations for these texts miss.
QString formText(const char *text) { return QCoreApplication::translate("Widget_KontrolnKommand", text); }

// Gives each widget its parent, which then owns and deletes it, and its object name, which the
// join by name at the end of setupUi depends on. The name is copied into the widget, so callers
// may pass the data of a temporary byte array, as the loops below do.
template <class W>
W *formNamed(const char *name, QWidget *parent)
{
    W *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// With points at zero or below the font keeps its default size, so boldFont() changes only family
// and weight.
QFont boldFont(int points = -1)
{
    QFont f(QStringLiteral("SimSun-ExtB"));
    f.setWeight(QFont::Bold);
    if (points > 0)
        f.setPointSize(points);
    return f;
}

// A width or height of 0 leaves that side free for the layout to stretch: (4, 0) gives a vertical
// bar four pixels wide, (0, 4) a horizontal one four pixels high.
QLabel *separator(const char *name, QWidget *parent, int w, int h)
{
    auto *l = formNamed<QLabel>(name, parent);
    l->setStyleSheet(QStringLiteral("background-color: rgb(0, 71, 125);"));
    if (w > 0)
        l->setFixedWidth(w);
    if (h > 0)
        l->setFixedHeight(h);
    return l;
}

// Takes the untranslated source text and translates it itself; passing an already translated
// string would look it up a second time.
QLabel *titleLabel(const char *name, const char *text, QWidget *parent)
{
    auto *l = formNamed<QLabel>(name, parent);
    l->setFont(boldFont());
    l->setFixedHeight(30);
    l->setText(formText(text));
    return l;
}

// The layout that receives a spacer through addItem owns it, so every call has to make a new one
// and none may be added twice.
QSpacerItem *vSpacer() { return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding); }
QSpacerItem *hSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

} // namespace

// Builds the widget tree from the outside in and fills the struct's pointers, which stay owned by
// page through Qt's parent chain and are dangling once page is gone. Until this has run the
// pointers are null. It is meant to run once per page: a second call would add a second set of
// widgets under the same names and overwrite the pointers to the first.
void KontrolnKommandForm::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("Widget_KontrolnKommand"));
    page->resize(1258, 597);
    page->setWindowTitle(formText("Form"));
    auto *horizontalLayout = new QHBoxLayout(page);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

    m_pGroupTreeWidget = formNamed<QFrame>("m_pGroupTreeWidget", page);
    m_pGroupTreeWidget->setFixedWidth(250);
    auto *gridLayout_9 = new QGridLayout(m_pGroupTreeWidget);
    gridLayout_9->setObjectName(QStringLiteral("gridLayout_9"));
    gridLayout_9->setSpacing(0);
    gridLayout_9->setContentsMargins(0, 0, 0, 0);
    // Stays empty here. With no margins or spacing around it, whatever is added later fills the
    // fixed 250 pixels of the frame.
    m_pGroupLayout = new QVBoxLayout;
    m_pGroupLayout->setObjectName(QStringLiteral("m_pGroupLayout"));
    gridLayout_9->addLayout(m_pGroupLayout, 0, 0);
    horizontalLayout->addWidget(m_pGroupTreeWidget);

    // A narrow handle between the tree frame and the rest. The slot m_pBtnShowOrHide_clicked lacks
    // the on_ prefix, so the join by name passes it over and the button needs an explicit connect.
    m_pBtnShow = formNamed<SSPushButton>("m_pBtnShow", page);
    m_pBtnShow->setMaximumWidth(10);
    m_pBtnShow->setIconSize(QSize(8, 8));
    horizontalLayout->addWidget(m_pBtnShow);

    auto *verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    horizontalLayout->addLayout(verticalLayout_2);

    auto *gridLayout_6 = new QGridLayout;
    gridLayout_6->setObjectName(QStringLiteral("gridLayout_6"));
    deviceNameLabel = formNamed<QLabel>("deviceNameLabel", page);
    QFont big = boldFont(18);
    deviceNameLabel->setFont(big);
    deviceNameLabel->setMinimumHeight(40);
    deviceNameLabel->setText(formText("Selected Device: No selective device"));
    // Equal expanding spacers on both sides keep the device name centred when its text changes
    // length.
    gridLayout_6->addItem(hSpacer(), 0, 0);
    gridLayout_6->addWidget(deviceNameLabel, 0, 1);
    gridLayout_6->addItem(hSpacer(), 0, 2);
    verticalLayout_2->addLayout(gridLayout_6);
    verticalLayout_2->addWidget(separator("line_label5", page, 0, 4));

    auto *gridLayout_7 = new QGridLayout;
    gridLayout_7->setObjectName(QStringLiteral("gridLayout_7"));
    // Without spacing the separator bars in the odd rows and columns touch and read as one
    // unbroken cross.
    gridLayout_7->setSpacing(0);
    verticalLayout_2->addLayout(gridLayout_7);

    // Voice unit.
    auto *voiceOffPlayFrame = formNamed<QFrame>("voiceOffPlayFrame", page);
    auto *verticalLayout = new QVBoxLayout(voiceOffPlayFrame);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *label = formNamed<QLabel>("label", voiceOffPlayFrame);
    QFont nine = boldFont(9);
    label->setFont(nine);
    label->setFixedHeight(30);
    label->setText(formText("VoiceOFF Play Commands"));
    verticalLayout->addWidget(label);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Row 1 holds no widget, so unit n is not simply in row n - 1: unit 1 sits in row 0, unit 2 in
    // row 2, unit 5 in row 5. Code that adds more to gridLayout has to use these row numbers to
    // line up.
    const int voiceGridRows[5] = {0, 2, 3, 4, 5};
    for (int n = 1; n <= 5; ++n) {
        // The first button and the first line edit carry no number, the spin box does: n = 1 gives
        // playBtn, spinBox_1 and lineEdit, n = 3 gives playBtn_3, spinBox_3 and lineEdit_3. The
        // button names must match the slots on_playBtn_clicked to on_playBtn_5_clicked.
        const QByteArray play = n == 1 ? QByteArray("playBtn") : "playBtn_" + QByteArray::number(n);
        const QByteArray spin = "spinBox_" + QByteArray::number(n);
        const QByteArray edit = n == 1 ? QByteArray("lineEdit") : "lineEdit_" + QByteArray::number(n);
        auto *b = formNamed<SSToolButton>(play.constData(), voiceOffPlayFrame);
        b->setMinimumSize(32, 32);
        b->setIconSize(QSize(32, 32));
        b->setToolTip(formText("Play the voice"));
        auto *s = formNamed<QSpinBox>(spin.constData(), voiceOffPlayFrame);
        s->setMinimumWidth(40);
        s->setMaximumWidth(50);
        s->setRange(1, 99);
        s->setValue(1);
        auto *e = formNamed<QLineEdit>(edit.constData(), voiceOffPlayFrame);
        gridLayout->addWidget(b, voiceGridRows[n - 1], 0);
        gridLayout->addWidget(s, voiceGridRows[n - 1], 1);
        gridLayout->addWidget(e, voiceGridRows[n - 1], 2);
        // The arrays count from 0 while the object names count from 1, so playBtn_3 is playBtn[2].
        playBtn[size_t(n - 1)] = b;
        spinBox[size_t(n - 1)] = s;
        voiceEdit[size_t(n - 1)] = e;
    }
    verticalLayout->addLayout(gridLayout);
    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    checkBox = formNamed<QCheckBox>("checkBox", voiceOffPlayFrame);
    // On two lines, broken at the space nearest the middle: on one it needs
    // more width than the frame has, and its end was cut.
    QString killText = formText("Kill current playback before playing the new file");
    // Takes the first space at or after the middle. The English text has 49 characters, so the
    // search starts at 24 and finds the space at 28, giving "Kill current playback before" and
    // "playing the new file".
    int killBreak = killText.indexOf(QLatin1Char(' '), killText.size() / 2);
    // A translation may have no space in its second half; then the last space of the first half is
    // used.
    if (killBreak < 0)
        killBreak = killText.lastIndexOf(QLatin1Char(' '));
    // A text without spaces gives -1 and stays on one line, and a space at position 0 would only
    // make an empty first line. The break replaces the space, so the length stays the same.
    if (killBreak > 0)
        killText[killBreak] = QLatin1Char('\n');
    checkBox->setText(killText);
    pushButton = formNamed<QPushButton>("pushButton", voiceOffPlayFrame);
    pushButton->setText(formText("Stop Play"));
    pushButton->setMinimumWidth(120);
    // The check box's long text takes a row of its own, Stop Play the row
    // below: side by side they need more width than a 1280-pixel screen
    // leaves the frame.
    horizontalLayout_2->addWidget(checkBox);
    horizontalLayout_2->addItem(hSpacer());
    verticalLayout->addLayout(horizontalLayout_2);
    auto *stopRow = new QHBoxLayout;
    stopRow->setObjectName(QStringLiteral("stopPlayLayout"));
    stopRow->addItem(hSpacer());
    stopRow->addWidget(pushButton);
    verticalLayout->addLayout(stopRow);
    // Takes up the spare height, so the rows stay together at the top of the frame.
    verticalLayout->addItem(vSpacer());

    // Built-in outputs.
    auto *builtInAlarmFrame = formNamed<QFrame>("builtInAlarmFrame", page);
    auto *verticalLayout_7 = new QVBoxLayout(builtInAlarmFrame);
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_7->addWidget(titleLabel("builtInAlarmLabel", "Built in Alarm/Relay Output", builtInAlarmFrame));
    auto *gridLayout_2 = new QGridLayout;
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setVerticalSpacing(6);
    gridLayout_2->setContentsMargins(-1, -1, -1, 0);
    // As with the voice rows, grid row 1 is left out: output 1 is in row 0, output 2 in row 2,
    // output 4 in row 4.
    const int outputGridRows[4] = {0, 2, 3, 4};
    for (int n = 1; n <= 4; ++n) {
        const QByteArray box = "checkBox_alarm" + QByteArray::number(n);
        // The line edits are numbered through the whole form: 1 to 5 belong to the voice rows, so
        // output 1 gets lineEdit_6 and output 4 gets lineEdit_9.
        const QByteArray edit = "lineEdit_" + QByteArray::number(5 + n);
        auto *c = formNamed<QCheckBox>(box.constData(), builtInAlarmFrame);
        // Puts the tick box at the right edge of its cell, next to the line edit of the same
        // output.
        c->setLayoutDirection(Qt::RightToLeft);
        c->setMinimumHeight(32);
        auto *e = formNamed<QLineEdit>(edit.constData(), builtInAlarmFrame);
        gridLayout_2->addWidget(c, outputGridRows[n - 1], 0);
        gridLayout_2->addWidget(e, outputGridRows[n - 1], 1);
        // The slots named after these boxes answer to clicked, which setChecked does not emit.
        // Code can therefore show an output's state here without setting off the slot that handles
        // a user's click.
        checkBox_alarm[size_t(n - 1)] = c;
        outputEdit[size_t(n - 1)] = e;
    }
    verticalLayout_7->addLayout(gridLayout_2);
    verticalLayout_7->addItem(vSpacer());

    // User-defined commands.
    auto *userDFCommandFrame = formNamed<QFrame>("userDFCommandFrame", page);
    auto *verticalLayout_3 = new QVBoxLayout(userDFCommandFrame);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->addWidget(titleLabel("label_2", "User Defined Command", userDFCommandFrame));
    auto *gridLayout_3 = new QGridLayout;
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    for (int n = 1; n <= 8; ++n) {
        // These names have no underscore before the number, as the slots on_tool_user1_clicked to
        // on_tool_user8_clicked require.
        const QByteArray tool = "tool_user" + QByteArray::number(n);
        // Carries the numbering on from the outputs: n = 1 gives lineEdit_10, n = 8 gives
        // lineEdit_17.
        const QByteArray edit = "lineEdit_" + QByteArray::number(9 + n);
        auto *t = formNamed<SSToolButton>(tool.constData(), userDFCommandFrame);
        t->setIconSize(QSize(24, 24));
        t->setText(QStringLiteral("..."));
        t->setToolTip(formText("Send command"));
        auto *e = formNamed<QLineEdit>(edit.constData(), userDFCommandFrame);
        gridLayout_3->addWidget(t, n - 1, 0);
        gridLayout_3->addWidget(e, n - 1, 1);
        tool_user[size_t(n - 1)] = t;
        userEdit[size_t(n - 1)] = e;
    }
    // The eight commands fill rows 0 to 7, so the spacer in row 8 lies below the last one; a ninth
    // command would need it moved.
    gridLayout_3->addItem(vSpacer(), 8, 0);
    verticalLayout_3->addLayout(gridLayout_3);

    // Relay list and serial options.
    auto *rightBottomFrame = formNamed<QFrame>("rightBottomFrame", page);
    auto *verticalLayout_6 = new QVBoxLayout(rightBottomFrame);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    stackedWidget = formNamed<QStackedWidget>("stackedWidget", rightBottomFrame);
    verticalLayout_6->addWidget(stackedWidget);
    auto *horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setContentsMargins(0, -1, -1, -1);
    // Operate and Edit lie below the stack and not inside one of its pages, so both can be reached
    // whichever page is showing.
    operateBtn = formNamed<QPushButton>("operateBtn", rightBottomFrame);
    operateBtn->setText(formText("Operate"));
    operateBtn->setMinimumWidth(120);
    editBtn = formNamed<QPushButton>("editBtn", rightBottomFrame);
    editBtn->setText(formText("Edit"));
    editBtn->setMinimumWidth(120);
    horizontalLayout_4->addItem(hSpacer());
    horizontalLayout_4->addWidget(operateBtn);
    horizontalLayout_4->addWidget(editBtn);
    verticalLayout_6->addLayout(horizontalLayout_4);

    auto *enternalKK = formNamed<QWidget>("enternalKK", stackedWidget);
    auto *verticalLayout_4 = new QVBoxLayout(enternalKK);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    auto *label_15 = formNamed<QLabel>("label_15", enternalKK);
    label_15->setFont(boldFont());
    label_15->setText(formText("External Kommand and Kontrol"));
    verticalLayout_4->addWidget(label_15);
    listWidget = formNamed<QListWidget>("listWidget", enternalKK);
    verticalLayout_4->addWidget(listWidget);
    auto *horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    // Makes a button for the list page only, as its parent is fixed to enternalKK. The names given
    // must match the on_tool_..._clicked slots.
    auto tool = [&](const char *name, int icon) {
        auto *t = formNamed<SSToolButton>(name, enternalKK);
        t->setIconSize(QSize(icon, icon));
        t->setText(QStringLiteral("..."));
        return t;
    };
    tool_send = tool("tool_send", 32);
    tool_add = tool("tool_add", 24);
    tool_modify = tool("tool_modify", 24);
    tool_delete = tool("tool_delete", 16);
    tool_sortdown = tool("tool_sortdown", 24);
    tool_sortup = tool("tool_sortup", 24);
    for (QWidget *w : {static_cast<QWidget *>(tool_send), static_cast<QWidget *>(tool_add),
                       static_cast<QWidget *>(tool_modify), static_cast<QWidget *>(tool_delete)})
        horizontalLayout_3->addWidget(w);
    // Pushes the two sort buttons to the right end, apart from those that send or change an entry.
    horizontalLayout_3->addItem(hSpacer());
    horizontalLayout_3->addWidget(tool_sortdown);
    horizontalLayout_3->addWidget(tool_sortup);
    verticalLayout_4->addLayout(horizontalLayout_3);
    // The order of the addWidget calls sets the page numbers: the relay list is page 0, the serial
    // options added further down are page 1.
    stackedWidget->addWidget(enternalKK);

    auto *serialPO = formNamed<QWidget>("serialPO", stackedWidget);
    auto *verticalLayout_5 = new QVBoxLayout(serialPO);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->addWidget(titleLabel("label_16", "Serial Port Option", serialPO));
    auto *gridLayout_4 = new QGridLayout;
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    auto *label_5 = formNamed<QLabel>("label_5", serialPO);
    label_5->setMaximumWidth(10);
    gridLayout_4->addWidget(label_5, 0, 0);
    const char *portLabels[4][2] = {{"label_17", "VoiceOFF Unit:"},
                                    {"label_18", "User Defined Device:"},
                                    {"label_19", "Kommand Box:"},
                                    {"label_20", "No Kommand Box:"}};
    // The label's row fixes what the controls beside it stand for: rows 0 to 2 get a pair of radio
    // buttons each, row 3 the spin box.
    for (int r = 0; r < 4; ++r) {
        auto *l = formNamed<QLabel>(portLabels[r][0], serialPO);
        l->setText(formText(portLabels[r][1]));
        gridLayout_4->addWidget(l, r, 1);
    }
    // Each pair of indexes makes one row, RS232 at the even index and RS485 at the odd one. For i
    // = 3 that is radioButton_4 in row 1, column 3: RS485 for the user-defined device.
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = i == 0 ? QByteArray("radioButton") : "radioButton_" + QByteArray::number(i + 1);
        // All six share the parent serialPO, and Qt lets only one radio button per parent be
        // checked unless button groups divide them. Each row needs a group of its own for the
        // three choices to be independent.
        auto *rb = formNamed<QRadioButton>(name.constData(), serialPO);
        rb->setText(i % 2 == 0 ? formText("RS232") : formText("RS485"));
        gridLayout_4->addWidget(rb, i / 2, 2 + i % 2);
        radioButton[size_t(i)] = rb;
    }
    // Index 4 is radioButton_5, RS232 of the Kommand Box row. Its minimum width widens the whole
    // of column 2, which holds the other RS232 buttons and the spin box too.
    radioButton[4]->setMinimumWidth(146);
    noKomSpinBox = formNamed<QSpinBox>("noKomSpinBox", serialPO);
    noKomSpinBox->setMaximumWidth(50);
    // The widget enforces the range, so value() lies between 1 and 31 whatever is typed or set.
    noKomSpinBox->setRange(1, 31);
    gridLayout_4->addWidget(noKomSpinBox, 3, 2);
    verticalLayout_5->addLayout(gridLayout_4);
    auto *horizontalLayout_6 = new QHBoxLayout;
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    horizontalLayout_6->setSpacing(6);
    auto *label_6 = formNamed<QLabel>("label_6", serialPO);
    label_6->setMaximumWidth(10);
    auto *label_3 = formNamed<QLabel>("label_3", serialPO);
    label_3->setText(formText("Acknowledge Send:  "));
    label_3->setMinimumWidth(150);
    checkBox_2 = formNamed<QCheckBox>("checkBox_2", serialPO);
    checkBox_2->setMaximumWidth(30);
    auto *horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    auto *label_21 = formNamed<QLabel>("label_21", serialPO);
    label_21->setText(formText("Delay(s)"));
    doubleSpinBox = formNamed<QDoubleSpinBox>("doubleSpinBox", serialPO);
    // Set before the range and the step, because the spin box rounds both to its decimals. The
    // arrows move by 0.5, but any tenth from 0.0 to 10.0 can be typed.
    doubleSpinBox->setDecimals(1);
    doubleSpinBox->setRange(0.0, 10.0);
    doubleSpinBox->setSingleStep(0.5);
    horizontalLayout_5->addWidget(label_21);
    horizontalLayout_5->addWidget(doubleSpinBox);
    auto *label_4 = formNamed<QLabel>("label_4", serialPO);
    horizontalLayout_6->addWidget(label_6);
    horizontalLayout_6->addWidget(label_3);
    horizontalLayout_6->addWidget(checkBox_2);
    horizontalLayout_6->addLayout(horizontalLayout_5);
    horizontalLayout_6->addWidget(label_4);
    verticalLayout_5->addLayout(horizontalLayout_6);
    verticalLayout_5->addItem(vSpacer());
    stackedWidget->addWidget(serialPO);

    // The four frames take the even rows and columns of a three by three grid and the separators
    // the odd ones: voice unit top left, outputs top right, user commands bottom left, relay list
    // and serial options bottom right.
    gridLayout_7->addWidget(voiceOffPlayFrame, 0, 0);
    gridLayout_7->addWidget(separator("line_label", page, 4, 0), 0, 1);
    gridLayout_7->addWidget(builtInAlarmFrame, 0, 2);
    gridLayout_7->addWidget(separator("line_label1", page, 0, 4), 1, 0);
    // Fills the square where the bars cross, which would otherwise be a gap in the lines.
    QLabel *corner = separator("line_label4", page, 4, 4);
    corner->setText(QStringLiteral("TextLabel"));
    gridLayout_7->addWidget(corner, 1, 1);
    gridLayout_7->addWidget(separator("line_label2", page, 0, 4), 1, 2);
    gridLayout_7->addWidget(userDFCommandFrame, 2, 0);
    gridLayout_7->addWidget(separator("line_label3", page, 4, 0), 2, 1);
    gridLayout_7->addWidget(rightBottomFrame, 2, 2);

    // Opens on the serial options. This has to follow both addWidget calls on the stack, since an
    // index without a page is ignored.
    stackedWidget->setCurrentIndex(1);
    // Joins each slot called on_<object name>_<signal> to the child of that name, such as
    // on_tool_send_clicked to tool_send. It comes last because only widgets that already exist
    // below page are found. The slots are looked up through page's meta object at run time, so a
    // renamed widget or slot still compiles but is no longer connected. A second call would
    // connect everything twice and run each slot twice per click.
    QMetaObject::connectSlotsByName(page);
}
