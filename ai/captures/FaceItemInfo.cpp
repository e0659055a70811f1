/*
 * Shows one captured face, object or plate with its library entry, and lets the operator add the
 * face to a group, edit the entry or manage its extra pictures. The constructor builds one form
 * for all modes; one of the three Init...Widget methods must then hide what the mode does not use
 * and, where a library face is involved, request its data. Requests leave through send and answers
 * arrive later in FaceItemInfoDialogSlot, paired by a message id that holds the window's number.
 * Adding and editing run in a child window of the same class. The dialogs themselves are reached
 * through replaceable hooks shared by all windows.
 */
#include "FaceItemInfo.h"

#include "AddFaceToGrpWidget.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvComparePicWidget.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvFacePicWidget.h"
#include "KvFileDialog.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreViewFaceListItem.h"
#include "SelDevFacePicDialog.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <iterator>

namespace kvfaceitem {

enum Texts {
    kInfoTextEmptyName = 284,
    kInfoTextPickTitle = 607,
    kInfoTextFileCount = 609,
    kInfoTextSnapTitle = 610,
    kInfoTextUnknown = 648,
    kInfoTextAddToTitle = 720,
    kInfoTextModified = 922,
    kInfoTextAdded = 923,
    kInfoTextMale = 926,
    kInfoTextFemale = 927,
    kInfoTextAddFailed = 928,
    kInfoTextModifyFailed = 929,
    kInfoTextPolicy0 = 930,
    kInfoTextPolicy1 = 931,
    kInfoTextPolicy2 = 2186,
    kInfoTextSomeRefused = 1687,
    kInfoTextNoGroup = 2238,
    kInfoTextModifyTitle = 2112,
    kInfoTextCancel = 28,
    kInfoTextObjectId = 3333, // the snapshot's own label: the P2P id text names a login kind
    kInfoTextAddTo = 937,
    kInfoTextFacePlate = 2020,
};

constexpr int kInfoMaxFiles = 30;
constexpr int kInfoNoticeMs = 3000;
constexpr int kInfoExtraFetchType = 107;
// OnBtnAddToClicked does not count the group with this key as a target for adding.
constexpr int kInfoStrangerGroup = 4;
// Raised before use, so the first window gets number 1. The number is part of each message id and
// keeps the answers for two open windows apart.
int s_nextWindowWord = 0;

// Snapshot rows: label, value, text id.
struct Row {
    // Both names are also the keys of m_labels and m_edits. The code looks rows up by these
    // strings and uses the result directly, so a name changed here has to change at each lookup
    // too.
    const char *label;
    const char *value;
    int text;
};
const Row kSnapRows[] = {
    {"m_pSnapDevLab", "m_LeftEdtSnapDev", 934},       {"m_pSnapChLab", "m_LeftEdtSnapCh", 935},
    {"m_pStartTimeLab", "m_LeftEdtSnapStartTime", 264}, {"m_pEndTimeLab", "m_LeftEdtSnapEndTime", 77},
    {"m_pCapType", "m_LeftEdtCapType", 481},          {"m_LabId", "m_LeftEdtSnapId", 1243},
    {"m_LabScore", "m_LeftEdtSnapScore", 1242},       {"m_pFaceId", "m_LeftEdtFaceId", 2020},
    {"m_AlarmPolicyLab", "m_LeftEdtAlarmPolicy", 936}, {"m_SimilarityLab", "m_LeftEdtSimilarity", 743},
};
// Attribute rows: label, value label, key.
struct Attr {
    const char *label;
    const char *value;
    int text;
    const char *key;
};
// Unlike the snapshot rows, the value here is a plain label kept in m_labels, not an edit in
// m_edits.
const Attr kAttrs[] = {
    {"m_LabGender", "m_LabSnapGender", 1342, "Gender"},      {"m_LabAge", "m_LabSnapAge", 942, "fAttrAge"},
    {"m_LabMask", "m_LabSnapMask", 1343, "MouthMask"},       {"m_LabGlasses", "m_LabSnapGlasses", 1344, "GlassesType"},
    {"m_LabExpression", "m_LabSnapExpression", 1345, "Expression"},
};
// Library form: value, label, text id, key.
struct LibRow {
    const char *value;
    const char *label;
    int text;
    const char *key;
};
// The key serves both directions: InitdetailsInfo reads it from the device's answer and formKeys
// writes it back. The order of the rows is the order on the form, and the Name and Age rows get
// special treatment by their key.
const LibRow kLibRows[] = {
    {"m_EdtName", "m_pNameLab", 717, "Name"},
    {"m_EdtAge", "m_pAgeLab", 942, "Age"},
    {"m_EdtCountry", "m_pCountryLab", 943, "Country"},
    {"m_EdtNation", "m_pNationLab", 944, "Nation"},
    {"m_EdtNativePlace", "m_pNativeLab", 945, "NativePlace"},
    {"m_EdtPhoneNum", "m_pPhoneLab", 946, "Phone"},
    {"m_EdtEmail", "m_pEmailLab", 833, "Email"},
    {"m_EdtIdCode", "m_pIDCodeLab", 947, "IdCode"},
    {"m_EdtOccupation", "m_pOccuLab", 948, "Job"},
    {"m_EdtDomicile", "m_pDomiLab", 949, "Domicile"},
    {"m_EdtRemark", "m_pRemarkLab", 950, "Remark"},
};
// Indexed by the capture's Type, 0 to 19, so the order matters and a new type belongs at the end.
const int kTypeTexts[] = {2445, 1491, 2199, 1295, 1294, 1296, 1297, 2190, 2196, 2195,
                          2222, 2633, 2634, 2635, 2636, 2637, 2638, 2639, 2640, 2641};

void infoNotice(int textId, bool ok, const QString &arg = QString())
{
    QString text = LoadStringFromID(textId);
    // The test is for null, not empty: the default argument leaves the text alone, while an empty
    // but non-null string would still replace %1.
    if (!arg.isNull())
        text.replace(QLatin1String("%1"), arg);
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, ok, 0, false, kInfoNoticeMs, true);
}

// A value that is not a string turns into an empty string and so into empty picture data.
QByteArray infoDecode(const QJsonValue &v) { return QByteArray::fromBase64(v.toString().toLatin1()); }

QString infoAttributeText(const char *key, int v)
{
    // Checked before the key, since -1 means unknown for each attribute, age included.
    if (v == -1)
        return LoadStringFromID(kInfoTextUnknown);
    const QByteArray k(key);
    if (k == "Gender")
        return LoadStringFromID(v == 0 ? kInfoTextMale : kInfoTextFemale);
    if (k == "fAttrAge")
        return QString::number(v);
    if (k == "Expression")
        return LoadStringFromID(v == 0 ? 1354 : v == 1 ? 1355 : 1356);
    // Mask and glasses share this pair of texts: 0 gives the first, other values the second.
    return LoadStringFromID(v == 0 ? 155 : 1353);
}

QDateTime infoSeconds(const QJsonValue &v)
{
    // The time may come as text or as a number. Text that is no number gives 0, which is the start
    // of 1970 in UTC.
    const quint64 s = v.isString() ? v.toString().toULongLong() : quint64(v.toDouble());
    return QDateTime::fromSecsSinceEpoch(qint64(s)).toUTC();
}

bool infoChooseFiles(QWidget *, QStringList &files)
{
    KvFileDialog dialog;
    // Leaves the filter as "*.jpg *.jpeg *.png " with a blank after each pattern.
    for (const char *ext : {"jpg", "jpeg", "png"})
        dialog.m_strFilter += QStringLiteral("*.%1 ").arg(QLatin1String(ext));
    dialog.m_fileMode = QFileDialog::ExistingFile;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    if (!dialog.showDialog())
        return false;
    files = dialog.m_fileList;
    return true;
}

// The standard dialogs behind the hooks. Where a dialog holds a choice, it is read while its frame
// still exists, and a result other than accepted returns false without touching the output.
FaceItemInfo::Hooks infoDefaultHooks()
{
    FaceItemInfo::Hooks h;
    h.chooseFiles = infoChooseFiles;
    h.pickSnapped = [](QWidget *parent, DeviceIteminfo *device, QList<QJsonObject> &out) {
        auto *picker = new SelDevFacePicDialog(device);
        Dialog_Base frame(picker, LoadStringFromID(kInfoTextSnapTitle), parent);
        if (kvwidgets::runDialog(&frame) != ResultAccepted)
            return false;
        bool flag = false;
        picker->getSelPic(out, flag);
        return true;
    };
    h.runChild = [](FaceItemInfo *child, const QString &title) {
        // The frame takes the window's size: never less than its rows need.
        child->resize(child->size().expandedTo(child->minimumSizeHint()));
        Dialog_Base frame(child, title, child->parentWidget());
        frame.activateWindow();
        frame.raise();
        return kvwidgets::runDialog(&frame);
    };
    h.chooseGroup = [](QWidget *parent, DeviceIteminfo *device, int &group) {
        auto *choice = new AddFaceToGrpWidget(device, 0);
        Dialog_Base frame(choice, LoadStringFromID(kInfoTextAddToTitle), parent);
        if (kvwidgets::runDialog(&frame) != ResultAccepted)
            return false;
        group = choice->getGrpId();
        return true;
    };
    return h;
}

} // namespace kvfaceitem

using namespace kvfaceitem;

// The hooks are created on first use and handed out by reference, so a caller can replace a single
// one for all windows; resetHooks puts the whole set back.
FaceItemInfo::Hooks &FaceItemInfo::hooks()
{
    static Hooks h = infoDefaultHooks();
    return h;
}

void FaceItemInfo::resetHooks() { hooks() = infoDefaultHooks(); }

// The order of the three calls matters: Init looks widgets up in the maps that buildForm fills,
// and CreatConnection needs the buttons and the device. The device must not be null, because its
// m_faceOperate is read here. The window is not ready for use until the caller has also run the
// Init...Widget method of its mode.
FaceItemInfo::FaceItemInfo(int mode, DeviceIteminfo *device, const QJsonObject &object, QWidget *parent)
    : Widget_DialogBase(parent), m_nMode(mode), m_word(++s_nextWindowWord), m_json(object), m_pDevice(device)
{
    Q_ASSERT(device);
    buildForm();
    Init();
    CreatConnection();
}

FaceItemInfo::~FaceItemInfo() = default;

// Creates the widgets for all modes, the snapshot on the left and the library form on the right,
// and enters labels, edits and buttons in the maps under their names. Nothing is hidden here; that
// is left to Init and the mode's own method.
void FaceItemInfo::buildForm()
{
    setObjectName(QStringLiteral("FaceItemInfo"));
    resize(1067, 717);
    auto *top = new QHBoxLayout(this);
    // Each label goes into the map as it is made, so later code can hide or fill a row by name
    // without a member for it.
    auto label = [this](const char *name, QWidget *parent) {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        m_labels.insert(QLatin1String(name), l);
        return l;
    };
    auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        m_buttons.insert(QLatin1String(name), b);
        return b;
    };

    m_LeftWidget = new QWidget(this);
    m_LeftWidget->setObjectName(QStringLiteral("m_LeftWidget"));
    auto *left = new QGridLayout(m_LeftWidget);
    label("m_pSnapInfoLab", m_LeftWidget)->setText(LoadStringFromID(933));
    left->addWidget(m_labels.value(QStringLiteral("m_pSnapInfoLab")), 0, 0, 1, 2);
    m_LabSnapPic = new KvFacePicWidget(m_LeftWidget);
    m_LabSnapPic->setFixedSize(150, 200);
    left->addWidget(m_LabSnapPic, 1, 0, 1, 2);
    int r = 2;
    for (const Row &row : kSnapRows) {
        QLabel *l = label(row.label, m_LeftWidget);
        l->setText(LoadStringFromID(row.text));
        auto *e = new kvBaseLineEdit(m_LeftWidget);
        e->setObjectName(QLatin1String(row.value));
        e->setReadOnly(true);
        m_edits.insert(QLatin1String(row.value), e);
        left->addWidget(l, r, 0);
        left->addWidget(e, r++, 1);
    }
    for (const Attr &a : kAttrs) {
        QLabel *l = label(a.label, m_LeftWidget);
        l->setText(LoadStringFromID(a.text));
        left->addWidget(l, r, 0);
        left->addWidget(label(a.value, m_LeftWidget), r++, 1);
    }
    m_LabBackPic = new KvFacePicWidget(m_LeftWidget);
    m_LabBackPic->setMinimumSize(450, 230);
    left->addWidget(m_LabBackPic, r++, 0, 1, 2);
    auto *leftButtons = new QHBoxLayout;
    m_BtnAddTo = button("m_BtnAddTo");
    m_BtnExitAdd = button("m_BtnExitAdd");
    leftButtons->addStretch();
    leftButtons->addWidget(m_BtnAddTo);
    leftButtons->addWidget(m_BtnExitAdd);
    left->addLayout(leftButtons, r, 0, 1, 2);
    top->addWidget(m_LeftWidget);

    m_RightWidget = new QWidget(this);
    m_RightWidget->setObjectName(QStringLiteral("m_RightWidget"));
    m_RightWidget->setMinimumWidth(520);
    auto *right = new QGridLayout(m_RightWidget);
    m_LabTitleTip = label("m_LabTitleTip", m_RightWidget);
    right->addWidget(m_LabTitleTip, 0, 0, 1, 4);
    m_LabMatchedPic = new KvFacePicWidget(m_RightWidget);
    m_LabMatchedPic->setFixedSize(100, 133);
    right->addWidget(m_LabMatchedPic, 1, 0, 1, 2);
    m_BtnBroswer = new QPushButton(m_RightWidget);
    m_BtnBroswer->setObjectName(QStringLiteral("m_BtnBroswer"));
    m_buttons.insert(QStringLiteral("m_BtnBroswer"), m_BtnBroswer);
    right->addWidget(m_BtnBroswer, 1, 2, Qt::AlignBottom);
    r = 2;
    int column = 0;
    for (const LibRow &row : kLibRows) {
        QLabel *l = label(row.label, m_RightWidget);
        l->setText(LoadStringFromID(row.text));
        auto *e = new kvBaseLineEdit(m_RightWidget);
        e->setObjectName(QLatin1String(row.value));
        m_edits.insert(QLatin1String(row.value), e);
        right->addWidget(l, r, column);
        right->addWidget(e, r, column + 1);
        if (row.key == QByteArray("Name")) {
            QLabel *sex = label("m_pSexLab", m_RightWidget);
            sex->setText(LoadStringFromID(1342));
            m_ComSex = new KvXPComboBox(m_RightWidget);
            m_ComSex->setObjectName(QStringLiteral("m_ComSex"));
            right->addWidget(sex, r, 2);
            right->addWidget(m_ComSex, r++, 3);
            continue;
        }
        column = column ? 0 : 2;
        if (!column)
            ++r;
    }
    // With an odd number of fields after the name, the last line is half full and still has to be
    // passed. The ten present now end on a full line.
    if (column)
        ++r;
    QLabel *grp = label("m_Labgrp", m_RightWidget);
    grp->setText(LoadStringFromID(940));
    auto *group = new kvBaseLineEdit(m_RightWidget);
    group->setObjectName(QStringLiteral("m_EdtGroup"));
    m_edits.insert(QStringLiteral("m_EdtGroup"), group);
    right->addWidget(grp, r, 0);
    right->addWidget(group, r++, 1);
    m_AddImgLab = label("m_AddImgLab", m_RightWidget);
    right->addWidget(m_AddImgLab, r++, 0, 1, 4);
    m_BtnAddImg = new QPushButton(m_RightWidget);
    m_BtnAddImg->setObjectName(QStringLiteral("m_BtnAddImg"));
    m_buttons.insert(QStringLiteral("m_BtnAddImg"), m_BtnAddImg);
    m_BtnAddImg->setMinimumSize(120, 150);
    right->addWidget(m_BtnAddImg, r, 0);
    scrollArea = new QScrollArea(m_RightWidget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setFixedHeight(170); // one row of tiles, scrolled sideways
    // Made without a parent because setWidget below hands it to the scroll area, which owns it
    // from then on.
    m_WidgetImage = new KvComparePicWidget;
    m_WidgetImage->setObjectName(QStringLiteral("m_WidgetImage"));
    scrollArea->setWidget(m_WidgetImage);
    right->addWidget(scrollArea, r++, 1, 1, 3);
    auto *rightButtons = new QHBoxLayout;
    m_BtnRemove = button("m_BtnRemove");
    m_BtnOK = button("m_BtnOK");
    m_BtnModify = button("m_BtnModify");
    m_BtnExitModify = button("m_BtnExitModify");
    rightButtons->addStretch();
    for (QPushButton *b : {m_BtnRemove, m_BtnOK, m_BtnModify, m_BtnExitModify})
        rightButtons->addWidget(b);
    right->addLayout(rightButtons, r, 0, 1, 4);
    top->addWidget(m_RightWidget);
}

QWidget *FaceItemInfo::field(const QString &objectName) const
{
    // The buttons all carry the style's object name; they are found by their member names.
    if (QPushButton *b = m_buttons.value(objectName))
        return b;
    return findChild<QWidget *>(objectName);
}

void FaceItemInfo::Init()
{
    m_listMatchedPics.clear();
    m_listAddPics.clear();
    m_listDelPics.clear();
    m_BtnRemove->hide();
    // Stays hidden unless InitShowInfoWidget finds a plate capture.
    showRow(m_labels.value(QStringLiteral("m_pFaceId")), m_edits.value(QStringLiteral("m_LeftEdtFaceId")), false);
    // Two digits, or three from 000 to 255.
    m_edits.value(QStringLiteral("m_EdtAge"))
        ->setValidator(new QRegExpValidator(
            QRegExp(QStringLiteral("^([0-1][0-9][0-9])|([2][0-4][0-9])|([2][5][0-5])|([0-9][0-9])$")), this));
    m_LabTitleTip->setText(LoadStringFromID(939));
    m_AddImgLab->setText(LoadStringFromID(952));
    const QList<QPair<QPushButton *, int>> texts{{m_BtnAddTo, kInfoTextAddTo}, {m_BtnExitAdd, 938}, {m_BtnBroswer, 951},
                                                 {m_BtnAddImg, 720}, {m_BtnRemove, 953}, {m_BtnOK, 715},
                                                 {m_BtnModify, 2112}, {m_BtnExitModify, 938}};
    for (const auto &t : texts) {
        t.first->setText(LoadStringFromID(t.second));
        // All buttons share this name so that one style rule covers them. It replaces the names
        // given in buildForm, which is why buttons must be looked up in m_buttons from here on.
        t.first->setObjectName(QStringLiteral("tablebtn"));
        if (t.first != m_BtnBroswer)
            t.first->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    }
    // The order is part of the data: the index, 0 for male and 1 for female, is what formKeys
    // sends as Sex and what InitdetailsInfo selects by.
    m_ComSex->addItem(LoadStringFromID(kInfoTextMale));
    m_ComSex->addItem(LoadStringFromID(kInfoTextFemale));
    m_ComSex->setCurrentIndex(0);
    if (m_nMode == LiveFace)
        m_WidgetImage->setType(5);
}

void FaceItemInfo::CreatConnection()
{
    connect(m_BtnOK, &QPushButton::clicked, this, &FaceItemInfo::OnBtnOKClicked);
    connect(m_BtnModify, &QPushButton::clicked, this, &FaceItemInfo::OnBtnModifyClicked);
    connect(m_BtnExitModify, &QPushButton::clicked, this, &FaceItemInfo::OnBtnExitClicked);
    connect(m_BtnExitAdd, &QPushButton::clicked, this, &FaceItemInfo::OnBtnExitClicked);
    connect(m_BtnAddTo, &QPushButton::clicked, this, &FaceItemInfo::OnBtnAddToClicked);
    connect(m_BtnRemove, &QPushButton::clicked, this, &FaceItemInfo::OnBtnRemoveClicked);
    connect(m_BtnAddImg, &QPushButton::clicked, this, &FaceItemInfo::OnBtnAddImgClicked);
    connect(m_BtnBroswer, &QPushButton::clicked, this, &FaceItemInfo::OnBtnBrowserClicked);
    // The signal reaches each open window of the device, so the slot has to sort out its own
    // answers. If the cast fails, the window still works but receives no answers.
    if (auto *ops = qobject_cast<FaceOperateObj *>(m_pDevice->m_faceOperate))
        connect(ops, &FaceOperateObj::FaceItemInfo_Req, this, &FaceItemInfo::FaceItemInfoDialogSlot);
}

// Shows or hides label and value together; a null on either side is passed over.
void FaceItemInfo::showRow(QWidget *label, QWidget *value, bool on)
{
    if (label)
        label->setVisible(on);
    if (value)
        value->setVisible(on);
}

// Builds the id that ties an answer to its request. Window 3 adding a face uses
// "FaceItemInfo_addFaces_3_VMS", and the slot compares incoming ids with the same call, so both
// sides stay in step.
QString FaceItemInfo::msgId(const char *operation) const
{
    return QStringLiteral("FaceItemInfo_%1_%2_VMS").arg(QLatin1String(operation)).arg(m_word);
}

// Wraps the data in the msgType and data envelope. The data is taken by value so that the message
// id can be added without changing the caller's object.
bool FaceItemInfo::send(const char *msgType, const char *operation, const char *path, QJsonObject data, int type)
{
    data.insert(QStringLiteral("MsgId"), msgId(operation));
    const QJsonObject envelope{{QStringLiteral("msgType"), QLatin1String(msgType)}, {QStringLiteral("data"), data}};
    return FaceOperateObj::sendRequest(m_pDevice, envelope, QLatin1String(path), type);
}

// Asks for image and feature as well, because a modify without a newly chosen picture sends both
// back from this answer.
void FaceItemInfo::GetFaceInfoById(qint64 id)
{
    send("AI_getAddedFacesById", "getAddedFacesById", "/API/AI/AddedFaces/GetById",
         {{"FacesId", QJsonArray{id}}, {"SimpleInfo", 0}, {"WithImage", 1}, {"WithFeature", 1}});
}

// The answer replaces m_listExtraFaces as a whole, so this also serves to bring the list back in
// line with the device after a change.
void FaceItemInfo::GetExtraFace()
{
    send("AI_getExtraFaces", "getExtraFaces", "/API/AI/ExtraFaces/Get",
         {{"FaceId", qint64(m_json.value(QLatin1String("Id")).toDouble())}, {"WithImage", 1}, {"WithFeature", 0}},
         kInfoExtraFetchType);
}

// Fills the capture type row. A face search hides it, and a type outside the table, such as 20 or
// -1, shows an empty field instead of reading past the end.
void FaceItemInfo::CapType(int type)
{
    QWidget *l = m_labels.value(QStringLiteral("m_pCapType"));
    QLineEdit *e = m_edits.value(QStringLiteral("m_LeftEdtCapType"));
    if (m_nMode == SearchFace) {
        showRow(l, e, false);
        return;
    }
    showRow(l, e, true);
    const QString text = type >= 0 && type < int(std::size(kTypeTexts)) ? LoadStringFromID(kTypeTexts[type]) : QString();
    e->setText(text);
    e->setToolTip(text);
}

// Prepares the window for viewing. It first makes all fields read-only, then fills the snapshot
// side from m_json and hides rows that have no data. A matched face also gets its library side,
// whose contents arrive later through two requests; otherwise that side is hidden.
void FaceItemInfo::InitShowInfoWidget(bool matched)
{
    for (QLineEdit *e : m_edits)
        e->setReadOnly(true);
    m_ComSex->setEnabled(false);
    const QJsonObject &o = m_json;
    const QString device = o.contains(QLatin1String("DeviceName")) ? o.value(QLatin1String("DeviceName")).toString()
                                                                    : m_pDevice->m_name;
    const int chn = o.value(QLatin1String("Chn")).toInt();
    // Channels count from 0 in the data and from 1 on screen, so Chn 0 reads CH1. The channel's
    // own name replaces this below when the channel is found.
    QString channel = QStringLiteral("CH%1").arg(chn + 1);
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    const int type = o.value(QLatin1String("Type")).toInt();
    CapType(type);
    // Attributes, id and score are shown for type 0 only. This has to run before the SnapId step
    // further down, which brings the id row back for an object search.
    if (type != 0) {
        for (const Attr &a : kAttrs)
            showRow(m_labels.value(QLatin1String(a.label)), m_labels.value(QLatin1String(a.value)), false);
        showRow(m_labels.value(QStringLiteral("m_LabId")), m_edits.value(QStringLiteral("m_LeftEdtSnapId")), false);
        showRow(m_labels.value(QStringLiteral("m_LabScore")), m_edits.value(QStringLiteral("m_LeftEdtSnapScore")),
                false);
    }
    // Rows stand for the window's mode and hold the keys of the snapshot and the background
    // picture. The mode is clamped to 0 through 5, so a new mode needs a row at its own number.
    // Type 10 has its own pair of keys whatever the mode.
    static const char *const kPicKeys[][2] = {{"", ""},           {"", ""},           {"Image2", "Image4"},
                                             {"ObjectImage", "Background"}, {"FaceImage", "Background"},
                                             {"ObjectImage", "Background"}};
    const char *snapKey = type == 10 ? "PlateImg" : kPicKeys[qBound(0, m_nMode, 5)][0];
    const char *backKey = type == 10 ? "BgImg" : kPicKeys[qBound(0, m_nMode, 5)][1];
    m_LabSnapPic->m_picData = infoDecode(o.value(QLatin1String(snapKey)));
    m_LabBackPic->m_picData = infoDecode(o.value(QLatin1String(backKey)));
    m_LabSnapPic->update();
    m_LabBackPic->update();
    if (kvChannelData *ch = kvlivefaces::env().findChannel(m_pDevice, chn))
        channel = ch->m_name;
    m_edits.value(QStringLiteral("m_LeftEdtSnapDev"))->setText(device);
    m_edits.value(QStringLiteral("m_LeftEdtSnapCh"))->setText(channel);
    // A time the object does not carry leaves its field blank rather than showing 1970.
    if (o.contains(QLatin1String("StartTime")))
        m_edits.value(QStringLiteral("m_LeftEdtSnapStartTime"))
            ->setText(KvDateTime::display(infoSeconds(o.value(QLatin1String("StartTime"))), format));
    if (o.contains(QLatin1String("EndTime")))
        m_edits.value(QStringLiteral("m_LeftEdtSnapEndTime"))
            ->setText(KvDateTime::display(infoSeconds(o.value(QLatin1String("EndTime"))), format));
    for (const Attr &a : kAttrs) {
        const QJsonValue v = o.value(QLatin1String(a.key));
        QLabel *value = m_labels.value(QLatin1String(a.value));
        // Only an absent or null attribute hides its row; 0 is a real value, and -1 is shown as
        // unknown.
        if (v.isNull() || v.isUndefined())
            showRow(m_labels.value(QLatin1String(a.label)), value, false);
        else
            value->setText(infoAttributeText(a.key, v.toInt()));
    }
    if (o.value(QLatin1String("alarmType")).toString() == QLatin1String("PlateInfo")) {
        QLineEdit *e = m_edits.value(QStringLiteral("m_LeftEdtFaceId"));
        m_labels.value(QStringLiteral("m_pFaceId"))->setText(LoadStringFromID(kInfoTextFacePlate));
        showRow(m_labels.value(QStringLiteral("m_pFaceId")), e, true);
        const QJsonValue id = o.value(QLatin1String("Id"));
        const QJsonValue snap = o.value(QLatin1String("SnapId"));
        // The first id present wins: Id, then SnapId, then the unknown text. Going through a
        // variant turns numeric ids as well as text ids into a string.
        e->setText(!id.isUndefined()     ? id.toVariant().toString()
                   : !snap.isUndefined() ? snap.toVariant().toString()
                                         : LoadStringFromID(kInfoTextUnknown));
    }
    QLabel *idLab = m_labels.value(QStringLiteral("m_LabId"));
    QLineEdit *idEdit = m_edits.value(QStringLiteral("m_LeftEdtSnapId"));
    if (o.contains(QLatin1String("SnapId"))) {
        idEdit->setText(QString::number(o.value(QLatin1String("SnapId")).toInt()));
        // An object search names the id differently and shows the row even for types that hid it
        // above.
        if (m_nMode == SearchObject) {
            idLab->setText(LoadStringFromID(kInfoTextObjectId));
            showRow(idLab, idEdit, true);
        }
    } else {
        showRow(idLab, idEdit, false);
    }
    QLineEdit *score = m_edits.value(QStringLiteral("m_LeftEdtSnapScore"));
    if (o.contains(QLatin1String("Score")))
        score->setText(QString::number(o.value(QLatin1String("Score")).toInt()));
    else
        showRow(m_labels.value(QStringLiteral("m_LabScore")), score, false);
    // Adding to a group is offered only for a type 0 capture that has no library match yet.
    if (matched || type != 0) {
        m_BtnAddTo->hide();
        m_BtnExitAdd->hide();
    }
    QWidget *policyLab = m_labels.value(QStringLiteral("m_AlarmPolicyLab"));
    QLineEdit *policy = m_edits.value(QStringLiteral("m_LeftEdtAlarmPolicy"));
    QWidget *simLab = m_labels.value(QStringLiteral("m_SimilarityLab"));
    QLineEdit *similarity = m_edits.value(QStringLiteral("m_LeftEdtSimilarity"));
    if (matched) {
        m_BtnOK->hide();
        m_BtnAddImg->hide();
        m_BtnBroswer->hide();
        if (m_nMode == SearchFace) {
            showRow(policyLab, policy, false);
            showRow(simLab, similarity, false);
        }
        // Two decimals and a percent sign: 87.5 becomes 87.50%.
        similarity->setText(
            QStringLiteral("%1%").arg(o.value(QLatin1String("Similarity")).toDouble(), 0, 'f', 2));
        const QJsonObject group =
            m_pDevice->m_faceGroups.value(qint64(o.value(QLatin1String("GrpId")).toDouble()), QJsonObject());
        m_edits.value(QStringLiteral("m_EdtGroup"))->setText(group.value(QLatin1String("Name")).toString());
        const int p = group.value(QLatin1String("Policy")).toInt();
        // Policies other than 0, 1 and 2 leave the field empty.
        policy->setText(p == 0 ? LoadStringFromID(kInfoTextPolicy0)
                        : p == 1 ? LoadStringFromID(kInfoTextPolicy1)
                        : p == 2 ? LoadStringFromID(kInfoTextPolicy2)
                                 : QString());
        // Both answers come in later through the slot and fill the extra pictures and the library
        // form; until then those parts are blank.
        GetExtraFace();
        GetFaceInfoById(qint64(o.value(QLatin1String("Id")).toDouble()));
    } else {
        m_RightWidget->hide();
        showRow(policyLab, policy, false);
        showRow(simLab, similarity, false);
    }
}

// Prepares the window for editing a library face. The form starts empty and is filled by the
// answer to the first request; until that answer is in, OnBtnOKClicked has no stored face to work
// on and sends nothing.
void FaceItemInfo::InitModifyWidget()
{
    m_LeftWidget->hide();
    m_BtnModify->hide();
    showRow(m_labels.value(QStringLiteral("m_Labgrp")), m_edits.value(QStringLiteral("m_EdtGroup")), false);
    m_LabTitleTip->hide();
    m_BtnExitModify->setText(LoadStringFromID(kInfoTextCancel));
    GetFaceInfoById(qint64(m_json.value(QLatin1String("Id")).toDouble()));
    GetExtraFace();
}

// Prepares the window for adding the captured face to a group. No request is needed, since the
// picture is already in m_json and the operator types the rest.
void FaceItemInfo::InitAddToWidget(int groupId)
{
    m_LeftWidget->hide();
    showRow(m_labels.value(QStringLiteral("m_Labgrp")), m_edits.value(QStringLiteral("m_EdtGroup")), false);
    for (QWidget *w : std::initializer_list<QWidget *>{m_BtnAddImg, m_AddImgLab, m_LabTitleTip, scrollArea,
                                                       m_BtnModify})
        w->hide();
    // Kept in the window's own copy of the object, from which OnBtnOKClicked reads the group when
    // it sends the face.
    m_json.insert(QStringLiteral("GrpId"), groupId);
    // Image2 goes before FaceImage, the same order OnBtnOKClicked uses, so the picture shown is
    // the one that is sent if no other is chosen.
    const QJsonValue picture = m_json.contains(QLatin1String("Image2")) ? m_json.value(QLatin1String("Image2"))
                                                                        : m_json.value(QLatin1String("FaceImage"));
    m_LabMatchedPic->m_picData = infoDecode(picture);
    m_LabMatchedPic->update();
}

// Takes away the buttons in the bottom rows of both sides; those for browsing and adding pictures
// are left as they are.
void FaceItemInfo::HideButtomBtn()
{
    for (QPushButton *b : {m_BtnAddTo, m_BtnExitAdd, m_BtnRemove, m_BtnOK, m_BtnModify, m_BtnExitModify})
        b->hide();
}

// Receives the answers for the device and acts only on ids that this window built, so those to
// other windows fall through all branches. Add and modify results count only in the mode that
// sends such a request.
void FaceItemInfo::FaceItemInfoDialogSlot(QJsonObject reply, DeviceIteminfo *)
{
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const QString id = data.value(QLatin1String("MsgId")).toString();
    qDebug() << "FaceItemInfoDialogSlot" << "FaceItem msgID :" << id;
    if (id == msgId("getAddedFacesById")) {
        InitdetailsInfo(data);
    } else if (id == msgId("addFaces")) {
        if (m_nMode == AddTo)
            addOrModifyResult(data, kInfoTextAddFailed);
    } else if (id == msgId("modifyFaces")) {
        if (m_nMode == Modify)
            addOrModifyResult(data, kInfoTextModifyFailed);
    } else if (id == msgId("addExtraFaces")) {
        AddExtraResp(data);
    } else if (id == msgId("deleteExtraFaces")) {
        DelExtraResp(data);
    } else if (id == msgId("getExtraFaces")) {
        QList<QJsonObject> pictures;
        for (const QJsonValue &v : data.value(QLatin1String("ExtFaceInfo")).toArray())
            pictures << v.toObject();
        FillExtraFaceResp(pictures);
    }
}

void FaceItemInfo::InitdetailsInfo(const QJsonObject &data)
{
    // Only objects are library faces: a reply without one (a truncated or
    // foreign answer) leaves the form as the operator sees it.
    QList<QJsonObject> faces;
    for (const QJsonValue &v : data.value(QLatin1String("FaceInfo")).toArray())
        if (v.isObject())
            faces << v.toObject();
    if (faces.isEmpty())
        return;
    // Kept beyond filling the form: a modify takes group, channel and id from here, and also
    // picture and feature if no new picture was chosen.
    m_listFaceInfos = faces;
    const QJsonObject &face = m_listFaceInfos.first();
    for (const LibRow &row : kLibRows) {
        const QJsonValue v = face.value(QLatin1String(row.key));
        // Some fields may come as numbers, for which toString would give an empty text. An absent
        // key clears its field.
        m_edits.value(QLatin1String(row.value))->setText(v.isDouble() ? QString::number(v.toInt()) : v.toString());
    }
    // A sex the box does not offer keeps its choice: a blank box would be
    // written back to the device as -1 by a modify.
    const int sex = face.value(QLatin1String("Sex")).toInt();
    if (sex >= 0 && sex < m_ComSex->count())
        m_ComSex->setCurrentIndex(sex);
    m_LabMatchedPic->m_picData = infoDecode(face.value(QLatin1String("Image1")));
    m_LabMatchedPic->update();
}

// Replaces the known extra pictures and redraws the tiles. Both a fresh fetch and a confirmed
// delete end here, so list and tiles change together.
void FaceItemInfo::FillExtraFaceResp(const QList<QJsonObject> &pictures)
{
    m_listExtraFaces = pictures;
    OnFillAdditionPic(m_listExtraFaces);
}

void FaceItemInfo::OnFillAdditionPic(QList<QJsonObject> &pictures)
{
    m_WidgetImage->AddPicWidget(pictures, true, QStringList());
    // Removing is possible only while editing and only with at least one tile; the button stays
    // hidden in the other modes.
    if (m_nMode == Modify)
        m_BtnRemove->setVisible(!m_WidgetImage->tiles().isEmpty());
}

// Collects the form under the device's keys. Age is sent as a number, so 07 becomes 7 and an empty
// field 0, while the other texts go as typed. Sex is the index in the box.
QJsonObject FaceItemInfo::formKeys() const
{
    QJsonObject out;
    for (const LibRow &row : kLibRows) {
        const QString text = m_edits.value(QLatin1String(row.value))->text();
        if (row.key == QByteArray("Age"))
            out.insert(QStringLiteral("Age"), text.toInt());
        else
            out.insert(QLatin1String(row.key), text);
    }
    out.insert(QStringLiteral("Sex"), m_ComSex->currentIndex());
    return out;
}

// Sends the form as a new face or as a change to the stored one, depending on the mode; other
// modes do nothing. The window stays open after sending and closes only when addOrModifyResult
// sees a success code.
void FaceItemInfo::OnBtnOKClicked()
{
    if (m_nMode != Modify && m_nMode != AddTo)
        return;
    if (m_edits.value(QStringLiteral("m_EdtName"))->text().isEmpty()) {
        infoNotice(kInfoTextEmptyName, false);
        return;
    }
    QJsonObject face = formKeys();
    // The version belongs to the feature and travels with it. A picture from a file has no
    // feature, so none is sent, rather than one that was computed from another picture.
    auto copyFeature = [&face](const QJsonObject &from) {
        if (from.contains(QLatin1String("Feature"))) {
            face.insert(QStringLiteral("Feature"), from.value(QLatin1String("Feature")));
            face.insert(QStringLiteral("FtVersion"), from.value(QLatin1String("FtVersion")));
        }
    };
    auto firstNotNull = [](const QJsonObject &o, const char *a, const char *b) {
        const QJsonValue v = o.value(QLatin1String(a));
        return !v.isNull() && !v.isUndefined() ? v : o.value(QLatin1String(b));
    };
    if (m_nMode == AddTo) {
        // A key the object lacks is sent as null, so all three are present in the request.
        for (const char *k : {"GrpId", "Chn", "Id"})
            face.insert(QLatin1String(k), m_json.contains(QLatin1String(k)) ? m_json.value(QLatin1String(k))
                                                                            : QJsonValue());
        // Without a picture chosen by the operator, the captured one is used along with its extra
        // image data and feature. A chosen picture replaces all of these.
        if (m_listMatchedPics.isEmpty()) {
            if (m_json.contains(QLatin1String("Image2")))
                face.insert(QStringLiteral("Image1"), m_json.value(QLatin1String("Image2")));
            else if (m_json.contains(QLatin1String("FaceImage")))
                face.insert(QStringLiteral("Image1"), m_json.value(QLatin1String("FaceImage")));
            if (m_json.contains(QLatin1String("ImageAllInfo")))
                face.insert(QStringLiteral("ImageAllInfo"), m_json.value(QLatin1String("ImageAllInfo")));
            copyFeature(m_json);
        } else {
            const QJsonObject &pic = m_listMatchedPics.first();
            // A picture from disk has no FaceImage and is taken through the fallback to Image1.
            face.insert(QStringLiteral("Image1"), firstNotNull(pic, "FaceImage", "Image1"));
            copyFeature(pic);
        }
        send("AI_addFaces", "addFaces", "/API/AI/Faces/Add", {{"FaceInfo", QJsonArray{face}}, {"Count", 1}});
        return;
    }
    // The stored face has not arrived yet, so there is no id to change.
    if (m_listFaceInfos.isEmpty())
        return;
    const QJsonObject &stored = m_listFaceInfos.first();
    // Taken from the device's record and not from the form, which has no fields for channel and id
    // and keeps the group hidden in this mode.
    for (const char *k : {"GrpId", "Chn", "Id"})
        face.insert(QLatin1String(k), stored.value(QLatin1String(k)));
    // A newly chosen picture stands in for the stored one; otherwise the stored picture and
    // feature go back unchanged.
    const QJsonObject &pic = m_listMatchedPics.isEmpty() ? stored : m_listMatchedPics.first();
    face.insert(QStringLiteral("Image1"), firstNotNull(pic, "Image1", "FaceImage"));
    copyFeature(pic);
    send("AI_modifyFaces", "modifyFaces", "/API/AI/Faces/Modify", {{"FaceInfo", QJsonArray{face}}, {"count", 1}});
}

void FaceItemInfo::addOrModifyResult(const QJsonObject &data, int failText)
{
    const QJsonArray result = data.value(QLatin1String("Result")).toArray();
    // The type check matters: toInt gives 0 for a value that is not a number, so an absent or
    // textual code would pass for success. On success the window closes and the one that opened it
    // shows the notice; on failure it stays open with the operator's input.
    if (!result.isEmpty() && result.first().isDouble() && result.first().toInt() == 0) {
        emit doneRequest(ResultAccepted, nullptr);
        return;
    }
    infoNotice(failText, false);
}

// Asks where the pictures should come from and appends the choice to the list. It does not clear
// the list, so callers have to do that first; a cancelled dialog leaves it as it was.
void FaceItemInfo::selPictrues(QList<QJsonObject> &pictures)
{
    auto *option = new AddOptionDialog;
    Dialog_Base frame(option, LoadStringFromID(kInfoTextPickTitle), this);
    if (kvwidgets::runDialog(&frame) != ResultAccepted)
        return;
    if (option->m_nType == 1)
        selPicFromSnap(pictures, m_pDevice);
    else if (option->m_nType == 0)
        selPicFromLocal(pictures);
}

void FaceItemInfo::selPicFromLocal(QList<QJsonObject> &pictures)
{
    // A cancelled dialog is no choice at all: nothing is added and nothing said.
    QStringList files;
    if (!hooks().chooseFiles(this, files))
        return;
    // Thirty files pass; with 31 the whole selection is refused, not cut down.
    if (files.isEmpty() || files.size() > kInfoMaxFiles) {
        infoNotice(kInfoTextFileCount, false);
        return;
    }
    // Remembered in a shared setting, so the next file dialog starts in this folder.
    Model_ServiceLocator::s_bcurPath = QFileInfo(files.first()).absolutePath();
    for (const QString &path : files) {
        const QImage image = QImageReader(path).read();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The picture is decoded and saved again in the format named by the file's suffix, jpg for
        // instance, so what is sent is not the file's own bytes.
        if (!image.isNull())
            image.save(&buffer, QFileInfo(path).suffix().toLatin1().constData());
        pictures << QJsonObject{{QStringLiteral("Id"), -1},
                                {QStringLiteral("Image1"), QString::fromLatin1(bytes.toBase64())}};
    }
}

void FaceItemInfo::selPicFromSnap(QList<QJsonObject> &pictures, DeviceIteminfo *device)
{
    // A static value shared by all windows, set only while the picker runs. It has to go back to 0
    // after a cancel too, so no return may be placed between the two assignments.
    FaceOperateObj::s_EngineType = 1;
    QList<QJsonObject> chosen;
    if (hooks().pickSnapped(this, device, chosen))
        pictures << chosen;
    FaceOperateObj::s_EngineType = 0;
}

void FaceItemInfo::OnFillMatchedPic(QList<QJsonObject> &pictures, DeviceIteminfo *)
{
    for (const QJsonObject &pic : pictures) {
        const QJsonValue image = pic.value(QLatin1String("Image1"));
        m_LabMatchedPic->m_picData =
            infoDecode(!image.isNull() && !image.isUndefined() ? image : pic.value(QLatin1String("FaceImage")));
    }
    m_LabMatchedPic->update();
}

void FaceItemInfo::OnBtnBrowserClicked()
{
    // Emptied first because selPictrues only appends, and OnBtnOKClicked uses the first entry as
    // the chosen picture.
    m_listMatchedPics.clear();
    selPictrues(m_listMatchedPics);
    OnFillMatchedPic(m_listMatchedPics, m_pDevice);
}

// Sends the chosen pictures to the device at once, without waiting for OK. The list stays in
// m_listAddPics because the answer names no pictures and is matched to them by position.
void FaceItemInfo::OnBtnAddImgClicked()
{
    m_listAddPics.clear();
    selPictrues(m_listAddPics);
    QJsonArray list;
    for (const QJsonObject &pic : m_listAddPics) {
        const QJsonValue flag = pic.value(QLatin1String("bFaceImage"));
        // Chooses the key that holds the picture. A file from disk carries Image1 and is taken
        // from there; an entry without Image1 whose bFaceImage is true or absent is read from
        // FaceImage.
        const bool plain = pic.contains(QLatin1String("Image1")) || (!flag.isUndefined() && !flag.toBool());
        list.append(QJsonObject{{QStringLiteral("Id"), -1},
                                {QStringLiteral("FaceId"), m_json.value(QLatin1String("Id"))},
                                {QStringLiteral("Image"), pic.value(plain ? QLatin1String("Image1")
                                                                          : QLatin1String("FaceImage"))}});
    }
    send("AI_addExtraFaces", "addExtraFaces", "/API/AI/ExtraFaces/Add",
         {{"Count", int(m_listAddPics.size())}, {"ExtFaceInfo", list}});
}

void FaceItemInfo::AddExtraResp(const QJsonObject &data)
{
    const QJsonArray codes = data.value(QLatin1String("Result")).toArray();
    const int count = data.value(QLatin1String("Count")).toInt();
    // If the count does not fit the list, codes cannot be matched to pictures by position, so the
    // device's own list is fetched instead.
    if (count != m_listAddPics.size() || count == 0) {
        GetExtraFace();
        return;
    }
    int failed = 0;
    for (int i = 0; i < m_listAddPics.size(); ++i) {
        // A picture without a numeric 0 at its place counts as refused, also when the answer has
        // too few codes. Three pictures with codes 0, 5, 0 give one refusal, and the notice says
        // 1.
        if (i < codes.size() && codes.at(i).isDouble() && codes.at(i).toInt() == 0)
            m_listExtraFaces << m_listAddPics.at(i);
        else
            ++failed;
    }
    // The new fetch brings the pictures with the ids the device holds for them, which a later
    // removal needs; files from disk have just -1 here.
    if (failed == 0)
        GetExtraFace();
    else
        infoNotice(kInfoTextSomeRefused, false, QString::number(failed));
}

void FaceItemInfo::OnBtnRemoveClicked()
{
    // Pictures are named to the device by their id; equal pictures stored
    // twice stay two pictures.
    m_listDelPics.clear();
    // The selection is kept in m_listDelPics until the answer comes, since the codes there follow
    // the order sent here.
    m_WidgetImage->getSelPic(m_listDelPics, true);
    QJsonArray list;
    for (const QJsonObject &pic : m_listDelPics)
        list.append(QJsonObject{{QStringLiteral("Id"), pic.value(QLatin1String("Id"))}});
    send("AI_deleteExtraFaces", "deleteExtraFaces", "/API/AI/ExtraFaces/Remove",
         {{"Count", int(m_listDelPics.size())}, {"ExtFaceInfo", list}});
}

void FaceItemInfo::DelExtraResp(const QJsonObject &data)
{
    // Only the pictures the device confirmed (code 0 at their place) leave.
    const QJsonArray codes = data.value(QLatin1String("Result")).toArray();
    QList<QJsonValue> removed;
    // Stops at the shorter of the two lists, so a picture without a code stays. With ids 7 and 9
    // sent and codes 0 and 3 returned, only 7 is taken out.
    for (int i = 0; i < m_listDelPics.size() && i < codes.size(); ++i) {
        if (codes.at(i).isDouble() && codes.at(i).toInt() == 0)
            removed << m_listDelPics.at(i).value(QLatin1String("Id"));
    }
    // Cleared once used, so that the same answer arriving again removes nothing.
    m_listDelPics.clear();
    if (removed.isEmpty())
        return;
    QList<QJsonObject> kept;
    for (const QJsonObject &pic : m_listExtraFaces) {
        if (!removed.contains(pic.value(QLatin1String("Id"))))
            kept << pic;
    }
    FillExtraFaceResp(kept);
}

// Lets the operator choose a group and then opens a child window for the details. The notice of
// success appears here, after the child has closed with an accepted result.
void FaceItemInfo::OnBtnAddToClicked()
{
    // A device with no groups listed passes the check and the chooser opens anyway. If there are
    // groups, at least one must be neither named Stranger nor keyed 4; a device with only group 4
    // gets the notice instead.
    bool anyUsable = m_pDevice->m_faceGroups.isEmpty();
    for (auto it = m_pDevice->m_faceGroups.cbegin(); it != m_pDevice->m_faceGroups.cend(); ++it) {
        if (it.value().value(QLatin1String("Name")).toString() != QLatin1String("Stranger")
            && it.key() != kInfoStrangerGroup)
            anyUsable = true;
    }
    if (!anyUsable) {
        infoNotice(kInfoTextNoGroup, false);
        return;
    }
    int group = 0;
    if (!hooks().chooseGroup(this, m_pDevice, group))
        return;
    // The child has its own copy of the object and its own number, so the group set in it does not
    // reach this window and its answers are told apart from this window's.
    auto *child = new FaceItemInfo(AddTo, m_pDevice, m_json, this);
    child->InitAddToWidget(group);
    if (hooks().runChild(child, QString()) == ResultAccepted)
        infoNotice(kInfoTextAdded, true);
}

void FaceItemInfo::OnBtnModifyClicked()
{
    auto *child = new FaceItemInfo(Modify, m_pDevice, m_json, this);
    child->InitModifyWidget();
    if (hooks().runChild(child, LoadStringFromID(kInfoTextModifyTitle)) == ResultAccepted)
        infoNotice(kInfoTextModified, true);
    // Fetched again even after a cancel, because extra pictures added or removed in the child have
    // already gone to the device without its OK.
    GetExtraFace();
    GetFaceInfoById(qint64(m_json.value(QLatin1String("Id")).toDouble()));
}

void FaceItemInfo::OnBtnExitClicked() { emit doneRequest(ResultCancelled, nullptr); }

// Opens the window in the given mode and returns how it was closed. The group matters only for
// AddTo and the matched flag only for the viewing modes. A null device counts as cancelled, before
// the constructor can read from it.
int FaceItemInfo::run(QWidget *parent, int mode, DeviceIteminfo *device, const QJsonObject &object, int group,
                      bool matched)
{
    if (!device)
        return ResultCancelled;
    auto *window = new FaceItemInfo(mode, device, object, parent);
    QString title = LoadStringFromID(920);
    if (mode == Modify) {
        window->InitModifyWidget();
        title = LoadStringFromID(kInfoTextModifyTitle);
    } else if (mode == AddTo) {
        // The mode's own method has to run before runChild, which enlarges the window to the
        // minimum size its visible rows need.
        window->InitAddToWidget(group);
        title.clear();
    } else {
        window->InitShowInfoWidget(matched);
    }
    return hooks().runChild(window, title);
}
