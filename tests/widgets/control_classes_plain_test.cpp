// Over the whole source tree: where the client has a control class of its
// own (the file dialog, the base and password line edits, the date-time edit,
// the device tree view, the video surface a player draws into), product code
// uses it. A plain Qt control of such a kind appears only where the form asks
// for exactly that: each call site (the member it makes, or the function that
// makes it) is listed below with its own reason and the number of such
// controls it makes, so a further plain control in a listed file fails; and
// the controls that the forms name by one of the client's classes are checked
// to be made with that class.
#include "ProductSources.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using kvsources::productSources;
using kvsources::readSource;

// A call site of product code where a plain control stays, and why: the
// member the call makes, or the function that makes it. `calls` plain
// controls of the kind are made there.
struct AllowedSite {
    // Path in the spelling that productSources() gives. It becomes part of the lookup key as plain
    // text, so moving or renaming a source means changing its entries here as well.
    const char *file;
    // Has to equal a Kind::name from kinds(), or the literal "video surface" that plainHits()
    // uses. A different spelling shows up as a stale entry and an unlisted control at the same
    // time.
    const char *kind;
    // Compared character by character with what kvtest::callSiteAt or kvtest::functionAt returns,
    // so renaming the member or the function means changing the entry.
    const char *site;
    // Has to be longer than 20 characters, which the first test checks; the text is for the reader
    // and takes no part in the matching.
    const char *reason;
    // Counts places in the source text, not widgets at run time. The four parts of IPAddress come
    // from one `new` in a loop and count as 1, while KontrolnKommandForm::setupUi has three loops
    // with a `new` in each and lists 3.
    int calls = 1;
};

// Every plain control of these kinds in product code, with why it stays.
const AllowedSite kAllowed[] = {
    // ---- file dialogs ----
    {"Switch/topology/kvExportImage.cpp", "QFileDialog", "kvExportImage::selectFile",
     "the topology export asks for the PDF name with Qt's own save-file dialog, parented to the dialog content"},
    {"ai/attendancerules/kvAttendanceExports.cpp", "QFileDialog", "chooseSavePath",
     "the attendance spreadsheet exports ask with a parentless plain dialog with empty caption, folder and filter"},
    {"ai/search/KvSnapshotPlaybackPopups.cpp", "QFileDialog", "kvExportFaceRecord::btnOkClicked",
     "the snapshot record export asks for its folder with Qt's existing-folder dialog"},
    {"ai/recognition/DataBase.cpp", "QFileDialog", "DataBase::OnBtnSelPathClick",
     "a database backup without a folder asks with the system's save-file dialog, without parent, caption or start "
     "folder (an upload asks with the client's dialog)"},
    {"ai/analysis/kvAnalysisEnv.cpp", "QFileDialog", "clientEnv",
     "the statistics export asks for its file name with Qt's save-file dialog, parented to the page"},
    {"ai/attendancepage/KvAttendance_details.cpp", "QFileDialog", "askSaveName",
     "the face attendance export asks with a parentless plain save dialog"},
    {"Equipmentmanagement/upgrade/widget_device_configfile.cpp", "QFileDialog",
     "widget_device_configfile::onPathClicked",
     "the device configuration file dialog asks with a plain dialog without parent, caption, folder or filter"},
    {"devices/widget_device_table_lists.cpp", "QFileDialog", "chosenFile",
     "the device list export asks with a plain save dialog parented to the tab"},

    // ---- line edits ----
    {"model/QBarcode.cpp", "QLineEdit", "Widget_QBarcode::m_pP2PShowEdit",
     "the QR code dialog shows its text in a read-only QLineEdit"},
    {"model/CheckCurrentPassword.cpp", "QLineEdit", "CheckCurrentPassword::CheckCurrentPassword",
     "the current-password check is a QLineEdit with password echo and at most 16 characters"},
    {"ai/attendancerules/Attendance_LeaveSetupWidget.cpp", "QLineEdit", "Attendance_LeaveSetupWidget::m_LinEditSearch",
     "the leave type page's group search is a plain line edit, built hidden"},
    {"ai/attendancerules/KvHolidaySetupDelegate.cpp", "QLineEdit", "kvLeaveTypeListWidgetDelegate::createEditor",
     "the leave type list's editor is a plain line edit"},
    {"ai/search/KvFaceID.cpp", "QLineEdit", "readOnlyField",
     "the face search page's read-only hit details are plain line edits"},
    {"ai/search/KvFaceID.cpp", "QLineEdit", "KvFaceID::ui->m_pLinePage_2",
     "the face search page's capture page number is a plain line edit; only its tree filter and similarity field "
     "are the base line edit"},
    {"ai/search/KvFaceID.cpp", "QLineEdit", "KvFaceID::ui->m_pEditPage",
     "the face search page's result page number is a plain line edit"},
    {"ai/plates/kvLPwidget.cpp", "QLineEdit", "kvLPwidget::f.pageEdit",
     "the plate page's page number is a line edit; its detail fields are the base line edit"},
    {"ai/plates/kvModifyLPInfoWidget.cpp", "QLineEdit", "kvModifyLPInfoWidget::lineEdit",
     "the plate edit dialog makes each of its fields as a plain line edit"},
    {"ai/recognition/kvRecognition_faces.cpp", "QLineEdit", "kvRecognition::m_pLinePage",
     "the recognition page's face page field is a line edit 100 wide"},
    {"ai/recognition/KvFaceLpdDataBaseWidget.cpp", "QLineEdit", "KvFaceLpdDataBaseWidget::KvFaceLpdDataBaseWidget",
     "the database transfer page's path is a read-only line edit"},
    {"ai/faces/kvImportDeviceImageInfo.cpp", "QLineEdit", "kvImportDeviceImageInfo::addField",
     "the face record editor makes each of its inputs as a plain QLineEdit"},
    {"ai/faces/KvFaceDetailinfoObj.cpp", "QLineEdit", "KvFaceDetailinfoObj::KvFaceDetailinfoObj",
     "every field of the person detail panel is a read-only QLineEdit"},
    {"ai/alarmconfig/kvalarmFDdelegate.cpp", "QLineEdit", "kvalarmFDdelegate::createEditor",
     "the face alarm table edits a group's name in a line edit"},
    {"ai/attendancepage/KvAttendanceDetail.cpp", "QLineEdit", "readOnlyLine",
     "the attendance detail window's information and duty fields are read-only line edits"},
    {"Equipmentmanagement/upgrade/widget_device_configfile.cpp", "QLineEdit", "widget_device_configfile::m_pLinePath",
     "the configuration file dialog's path is a read-only line edit"},
    {"emap/KvEmapHotRegionDialog.cpp", "QLineEdit", "Widget_emap_addHotRegion::clickItemResponse",
     "the hot region table edits a name cell in a plain QLineEdit put over the cell"},
    {"emap/KvEmapDialogs.cpp", "QLineEdit", "KvCreateEmapWidget::m_name",
     "the new map dialog's name is a line edit in its form"},
    {"emap/KvEmapDialogs.cpp", "QLineEdit", "KvCreateEmapWidget::m_location",
     "the new map dialog's picture location is a line edit in its form"},
    {"emap/KvEmapDialogs.cpp", "QLineEdit", "KvModifyEmapWidget::m_name",
     "the map modify dialog's name is a line edit in its form"},
    {"web/remote/kvRemoteParameterSettingNetWork.cpp", "QLineEdit",
     "kvRemoteParameterSettingUsers::kvRemoteParameterSettingUsers",
     "the remote users page's three fields are QLineEdits; its network fields are the base line edit"},
    {"web/remote/kvRemoteParameterSettingInfo.cpp", "QLineEdit",
     "kvRemoteParameterSettingInfo::kvRemoteParameterSettingInfo",
     "the remote information page shows read-only line edits"},
    {"web/remote/kvRemoteParameterSettingMaintain.cpp", "QLineEdit", "kvRemoteParameterSettingMaintain::m_pLinePath",
     "the remote maintenance page's file path is a hidden line edit"},
    {"app/KvTab.cpp", "QLineEdit", "KvTab::m_titleEdit",
     "the title-bar tab's title edit, in two editions, is a QLineEdit"},
    {"alarm/page/AlarmConfigPage_linkage.cpp", "QLineEdit", "AlarmConfigPage::m_pTypeSearchEdit",
     "the alarm type list's search field is a QLineEdit with a clear button"},
    {"alarm/speaker/kvAlarmSpkAudioConfig.cpp", "QLineEdit", "kvAlarmSpkAudioConfig::buildForm",
     "the alarm audio rows' audio text is a QLineEdit"},
    {"localconfig/Widget_Config_General.cpp", "QLineEdit", "Widget_Config_General::m_pLineCloudFolder",
     "the general page's cloud folder field is built hidden and never shown or read"},
    {"localconfig/Widget_Config_File.cpp", "QLineEdit", "Widget_Config_File::buildForm",
     "the disk space threshold is a line edit 40 by 25 with the text 500"},
    {"playback/widget_localplayback_downloadrecord_file.cpp", "QLineEdit",
     "widget_localplayback_downloadrecord_file::m_pLineEditDownload",
     "the local export dialog shows the target folder in a line edit"},
    {"playback/Widget_Playback_DownloadRecord_Cut.cpp", "QLineEdit",
     "Widget_Playback_DownloadRecord_Cut::m_pLineEditDownload",
     "the time cut download dialog shows the target folder in a line edit"},
    {"playback/kvCutBackupRecordWidget.cpp", "QLineEdit", "kvCutBackupRecordWidget::m_pLineEditDownload",
     "the clip cut dialog shows the target folder in a line edit"},
    {"playback/Widget_Playback_DownloadRecord_File.cpp", "QLineEdit",
     "Widget_Playback_DownloadRecord_File::m_pLineEditDownload",
     "the file download dialog shows the target folder in a line edit"},
    {"preview/customlayout/kvcustomcutwidget.cpp", "QLineEdit", "KvAddCustomLayout::m_name",
     "a new custom layout's name is a line edit; the editor's read-only name is the base line edit"},
    {"devices/IPAddress.cpp", "QLineEdit", "IPAddress::IPAddress",
     "the IP address field's four parts are QLineEdit children, made in one loop"},
    {"devices/widget_Device_Initialize.cpp", "QLineEdit", "widget_Device_Initialize::m_pLineUser",
     "the initialisation page's user is a plain line edit; its passwords are the client's password field"},
    {"devices/widget_Device_Initialize.cpp", "QLineEdit", "widget_Device_Initialize::m_pLineIp",
     "the initialisation page's IP address is a plain line edit"},
    {"devices/widget_Device_Initialize.cpp", "QLineEdit", "widget_Device_Initialize::m_pLineMask",
     "the initialisation page's subnet mask is a plain line edit"},
    {"devices/widget_Device_Initialize.cpp", "QLineEdit", "widget_Device_Initialize::m_pLineGateway",
     "the initialisation page's gateway is a plain line edit"},
    {"devices/KvDeviceLoginPage.cpp", "QLineEdit", "KvDeviceLoginPage::m_EdtDevicePort",
     "the device login's port is a plain line edit; its password is the client's password field"},
    {"devices/KvDeviceLoginPage.cpp", "QLineEdit", "KvDeviceLoginPage::m_EdtDeviceName",
     "the device login's user is a plain line edit"},
    {"devices/serial/Widget_KontrolnKommand_form.cpp", "QLineEdit", "KontrolnKommandForm::setupUi",
     "the voice-off, built-in alarm and user command rows' names are line edits of the rows, one loop each", 3},
    {"devices/serial/kommandDefinition.cpp", "QLineEdit", "kommandDefinition::m_kommandEdit",
     "the command text is a QLineEdit in the definition's form"},
    {"devices/serial/kommandDefinition.cpp", "QLineEdit", "kommandDefinition::m_handDescription",
     "the description field beside the command text is a line edit built hidden"},
    {"widgets/KvTagWidget.cpp", "QLineEdit", "KvTagWidget::m_name", "the tag editor's name is a line edit"},
    {"widgets/KvTreeView.cpp", "QLineEdit", "Widget_SearchBox::m_edit",
     "the device tree's search box holds one QLineEdit"},
    {"widgets/presetCruiseDelegate.cpp", "QLineEdit", "presetCruiseDelegate::createEditor",
     "preset names and dwell times are edited in QLineEdits"},

    // ---- date and time edits ----
    {"ai/alarmconfig/kvAlarmWidget.cpp", "date or time edit", "kvAlarmWidget::buildAttendancePage",
     "the face attendance alarm rows hold time edits, made by one helper of the page"},
    {"ai/analysis/kvDataAnalysisHeatMap.cpp", "date or time edit", "makeTime",
     "the heat map's start and end times are QTimeEdits; its date is the client's date-time edit"},
    {"ai/attendancepage/KvAttendance.cpp", "date or time edit", "KvAttendance::buildForm",
     "the on-duty and off-duty times are QTimeEdits", 2},
    {"ai/attendancepage/KvAttendanceDetail.cpp", "date or time edit", "KvAttendanceDetail::m_pDateTime",
     "the detail window's date is a date edit with its own calendar pop-up"},
    {"ai/attendancerules/Attendance_BasicSetupWidget.cpp", "date or time edit", "timeEditor",
     "every time editor of the basic rules page is a QTimeEdit made by this helper"},
    {"ai/attendancerules/kvAIAttendanceFillCheck.cpp", "date or time edit", "kvAIAttendanceFillCheck::m_pTimeStart",
     "the fill-in check's start is a QTimeEdit at 8:30"},
    {"ai/attendancerules/kvAIAttendanceFillCheck.cpp", "date or time edit", "kvAIAttendanceFillCheck::m_pTimeEnd",
     "the fill-in check's end is a QTimeEdit at 17:30"},
    {"ai/plates/TimeList.cpp", "date or time edit", "TimeList::m_timeEditStart",
     "the voice prompt time row's start is a time edit"},
    {"ai/plates/TimeList.cpp", "date or time edit", "TimeList::m_timeEditEnd",
     "the voice prompt time row's end is a time edit"},
    {"ai/scene/kvSceneCCountWidget.cpp", "date or time edit", "kvSceneCCountWidget::buildForm",
     "the cross-count rule's start and end are time edits without spin buttons, made in one loop"},
    {"ai/setup/kvSetupCCountWidget.cpp", "date or time edit", "kvSetupCCountWidget::buildForm",
     "the cross-counting page's time edits are QTimeEdits, made by one helper of its form"},
    {"alarm/schedule/KvModifySchedule.cpp", "date or time edit", "Widget_SchduleTime::Init",
     "the weekly schedule editor's start and end are QTimeEdits, made by one helper"},
    {"alarm/schedule/kvSchTimeSettingWidget.cpp", "date or time edit", "kvSchTimeItem::m_startEdit",
     "the schedule time dialog's period start is a time editor"},
    {"alarm/schedule/kvSchTimeSettingWidget.cpp", "date or time edit", "kvSchTimeItem::m_endEdit",
     "the schedule time dialog's period end is a time editor"},
    {"playback/Widget_Playback_DownloadRecord_Cut.cpp", "date or time edit",
     "Widget_Playback_DownloadRecord_Cut::m_pStartTime",
     "the time cut dialog's start is a QTimeEdit"},
    {"playback/Widget_Playback_DownloadRecord_Cut.cpp", "date or time edit",
     "Widget_Playback_DownloadRecord_Cut::m_pEndTime",
     "the time cut dialog's end is a QTimeEdit"},
    {"playback/Widget_Playback_Option.cpp", "date or time edit", "timeEdit",
     "the search option panels' begin and end times are QTimeEdits made by this helper"},
    {"playback/kvCutBackupRecordWidget.cpp", "date or time edit", "kvCutBackupRecordWidget::m_pStartTime",
     "the clip cut dialog's start is a date-time editor with a display format and a change signal of its own"},
    {"playback/kvCutBackupRecordWidget.cpp", "date or time edit", "kvCutBackupRecordWidget::m_pEndTime",
     "the clip cut dialog's end is a date-time editor with a display format and a change signal of its own"},
    {"playback/kvModifyDownloadTime.cpp", "date or time edit", "kvModifyDownloadTime::m_ptimeEdit",
     "the download time editor is a QTimeEdit"},
    {"web/remote/kvRemoteParameterSettingGeneral.cpp", "date or time edit",
     "kvRemoteParameterSettingGeneral::m_pTedTime",
     "the remote general page's device time is a time edit; its date is the client's date-time edit"},
    {"widgets/KvDateTimeEdit.cpp", "date or time edit", "KvDateTimeEditPopup::m_timeEdit",
     "the client's date-time edit picks its time in a QTimeEdit of its pop-up"},
    {"widgets/KvDateTimeEdit.cpp", "date or time edit", "periodDateTimePopup::m_startEdit",
     "the period date-time edit picks the period's start time in a QTimeEdit of its pop-up"},
    {"widgets/KvDateTimeEdit.cpp", "date or time edit", "periodDateTimePopup::m_endEdit",
     "the period date-time edit picks the period's end time in a QTimeEdit of its pop-up"},

    // ---- tree views ----
    {"ai/search/KvFaceID.cpp", "QTreeView", "KvFaceID::ui->m_pGrpTree",
     "the face search page's device tree is a QTreeView"},
    {"ai/plates/License_Plate_Dection.cpp", "QTreeView", "License_Plate_Dection::f.tree",
     "the plate capture page's device tree is a QTreeView"},
    {"widgets/kvCustomTreeWidget.cpp", "QTreeView", "kvCustomTreeWidget::m_view",
     "a tree kind other than the live view's shows a plain view only when no view class is installed; the e-map "
     "pages build their column with the e-map tree view"},

    // ---- video surfaces ----
    {"ai/scene/kvScenePreview.cpp", "video surface", "kvScenePreview::m_pVideo",
     "the scene preview's video area is a plain child widget that also holds the set-up button"},
    {"preview/FisheyeWidget.cpp", "video surface", "FisheyeWidget::m_pVideoWidget",
     "the fisheye live window's session draws into a plain widget"},
};

// The group keeps the alternatives together when plainPattern() puts this text in place of %1.
// Without it the pattern would split at each bar, and a bare mention such as
// &QTimeEdit::userTimeChanged would count as a control.
const QString kDateTime = QStringLiteral("(?:QDateTimeEdit|QTimeEdit|QDateEdit)");

// A plain control: constructed, held by value, or made by a form helper.
// A subclass is a class of the tree's own and is not caught.
QRegularExpression plainPattern(const QString &cls)
{
    // The three branches are `new X`, `<X>(` as in formField<QLineEdit>(...), and a declaration at
    // the start of a line such as `QFileDialog dialog(`. The last one wants a name straight after
    // the blanks, so the pointer in `QLineEdit *e = ...` does not match. The \b keeps longer class
    // names that begin with X out of the first branch.
    return QRegularExpression(QStringLiteral(R"(new\s+%1\b|<%1>\s*\(|^\s*%1\s+\w+\s*[;({=])").arg(cls),
                              QRegularExpression::MultilineOption);
}

// A sort of control that one regular expression can find. Video surfaces are not among these,
// because they need two places in the text to be compared; plainSurfaces() does that.
struct Kind {
    // Serves as the middle part of the site key and as the expected value in the pattern test, so
    // changing it means changing kAllowed and those cases too.
    const char *name;
    // Run over a whole source at once, so it needs the multiline option for its ^ to match at each
    // line start and not just at the start of the text.
    QRegularExpression pattern;
    const char *use;
};

// Built apart from the other kinds because a file dialog can also be opened without making an
// object in the caller's code, through static functions such as QFileDialog::getSaveFileName(...).
const Kind &fileDialogs()
{
    // pattern() hands back the text without its options, so the multiline option is given again
    // for the joined expression. The added branch asks for `get`, a word and an opening bracket,
    // which leaves out enumerators such as QFileDialog::ExistingFile.
    static const Kind k{"QFileDialog",
                        QRegularExpression(plainPattern(QStringLiteral("QFileDialog")).pattern()
                                               + QStringLiteral(R"(|QFileDialog::get\w+\s*\()"),
                                           QRegularExpression::MultilineOption),
                        "KvFileDialog or KvMacFileDialog"};
    // The object is static, so the reference stays valid and kinds() can keep its address.
    return k;
}

// The list holds pointers to function-local statics, built on the first call and kept until the
// program ends; callers must not delete them.
const QList<const Kind *> &kinds()
{
    static const Kind lineEdits{"QLineEdit", plainPattern(QStringLiteral("QLineEdit")), "kvBaseLineEdit or kvLineEdit"};
    // Three Qt classes share one kind, so their counts at a call site are added up: a QTimeEdit
    // and a QDateEdit made in the same function would need calls = 2.
    static const Kind dateTimes{"date or time edit", plainPattern(kDateTime), "KvDateTimeEdit"};
    static const Kind trees{"QTreeView", plainPattern(QStringLiteral("QTreeView")), "KvTreeView"};
    // A further kind has to be added to this list to take part: both the tree scan and the pattern
    // test go through it.
    static const QList<const Kind *> all{&fileDialogs(), &lineEdits, &dateTimes, &trees};
    return all;
}

// A player draws into the native window of a widget whose window id goes
// into its parameters; that widget must not be a plain one.
const QRegularExpression kSurfaceId(QStringLiteral(R"((\w+)->winId\(\))"));

// Works in two steps: collect the names that stand before ->winId(), then look in the same text
// for `name = new QWidget`. For `m_video = new QWidget(this); ... m_video->winId()` the name is
// m_video and the assignment is found; with `new Widget_Video` the second step finds nothing.
QList<QRegularExpressionMatch> plainSurfaces(const QString &text)
{
    QList<QRegularExpressionMatch> hits;
    // A name whose winId() is taken several times must give one hit, or the count would go above
    // the `calls` of its entry although one widget is made.
    QSet<QString> seen;
    QRegularExpressionMatchIterator ids = kSurfaceId.globalMatch(text);
    while (ids.hasNext()) {
        // The word directly before the arrow, so for a->b->winId() this is b, the object that owns
        // the window.
        const QString id = ids.next().captured(1);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // The \b before the name stops it from matching the tail of a longer one, and the \b after
        // QWidget leaves out classes whose names merely begin that way.
        const QRegularExpression made(QStringLiteral(R"(\b%1\s*=\s*new\s+QWidget\b)").arg(QRegularExpression::escape(id)));
        // Takes the first such assignment in the text, so a name adds at most one hit even where
        // it is assigned in several branches.
        const QRegularExpressionMatch m = made.match(text);
        if (m.hasMatch())
            hits << m;
    }
    return hits;
}

// One plain control of a kind at one call site: the member it makes, or the
// function that makes it (kvtest::callSiteAt). A file dialog's static
// question belongs to its function.
struct PlainHit {
    // File, kind and site together form the key that is looked up in the list; line and code go
    // into the failure message alone. That is why moving a control within its function does not
    // upset the list.
    QString file;
    QString kind;
    // Has to come out in the same form as AllowedSite::site, for example "KvTagWidget::m_name" for
    // a member or "readOnlyField" for a free function.
    QString site;
    int line = 0;
    // The matched piece of source, not the whole statement, for example "new QLineEdit".
    QString code;
};

// Gathers the hits of one source: first the kinds found by their patterns, then the video
// surfaces. It decides nothing about what is allowed; the test compares the result with kAllowed.
QList<PlainHit> plainHits(const kvtest::ProductSource &s)
{
    QList<PlainHit> hits;
    // Turns a pattern match into a hit. It holds `hits` and `s` by reference, which is fine
    // because it is used inside this call alone.
    auto add = [&](const char *kind, const QRegularExpressionMatch &m) {
        // Tells the static call from a constructed dialog by its first characters.
        // `QFileDialog::getSaveFileName(` begins with the class and a scope mark, whereas
        // `QFileDialog dialog(` has a blank there and the other branches begin with `new` or `<`.
        const bool question = m.captured().startsWith(QLatin1String("QFileDialog::"));
        const QString site = question ? kvtest::functionAt(s, m.capturedStart())
                                      : kvtest::callSiteAt(s, m.capturedStart());
        // The declaration branch also matches the indentation before the class name, so the text
        // is trimmed for the message.
        hits << PlainHit{s.file, QLatin1String(kind), site, kvtest::lineAt(s, m.capturedStart()),
                         m.captured().trimmed()};
    };
    for (const Kind *k : kinds()) {
        // globalMatch() yields matches that do not overlap, so one control is not counted twice
        // within its kind even if two branches of the pattern could apply.
        QRegularExpressionMatchIterator m = k->pattern.globalMatch(s.code);
        while (m.hasNext()) {
            const QRegularExpressionMatch hit = m.next();
            // Relies on s.bare and s.code having the same offsets, since one start and length are
            // used for both. Where the two texts differ over the matched range, the hit is
            // dropped.
            if (s.bare.mid(hit.capturedStart(), hit.capturedLength()) == hit.captured()) // not inside a literal
                add(k->name, hit);
        }
    }
    // A video surface's site is the member that holds it ("id = new QWidget").
    for (const QRegularExpressionMatch &m : plainSurfaces(s.code)) {
        // The match begins at the name, but the call site is asked for at the `new`, as with the
        // other constructed controls. In `m_video = new QWidget` that is 10 characters further on:
        // 7 for the name and 3 for " = ".
        const int made = m.capturedStart() + m.captured().indexOf(QLatin1String("new"));
        // The kind is written out here because video surfaces have no Kind; it must stay equal to
        // the text used in kAllowed.
        hits << PlainHit{s.file, QStringLiteral("video surface"), kvtest::callSiteAt(s, made),
                         kvtest::lineAt(s, m.capturedStart()), m.captured().trimmed()};
    }
    return hits;
}

// Used for the list and for the hits alike, so the two sides can be compared as strings. A key
// reads like "widgets/KvTagWidget.cpp | QLineEdit | KvTagWidget::m_name", and it is printed as it
// stands in the messages.
QString siteKey(const QString &file, const QString &kind, const QString &site)
{
    return file + QStringLiteral(" | ") + kind + QStringLiteral(" | ") + site;
}

// Puts the list and the hits into two maps with the same keys and compares them both ways: a hit
// without an entry or with another count fails, and so does an entry without a hit.
TEST(ControlClassesTree, plain_controls_with_a_client_class_only_where_the_list_gives_a_reason)
{
    const QStringList files = productSources();
    // Stops the test here when the tree is not found. Going on with no sources would report each
    // entry of the list as stale and hide the real cause.
    ASSERT_GT(files.size(), 500) << "the tree was not found under " << kvsources::treeRoot().toStdString();
    // Points into kAllowed, which lives as long as the program, so nothing is copied or owned
    // here.
    std::map<std::string, const AllowedSite *> allowed;
    for (const AllowedSite &a : kAllowed) {
        EXPECT_GT(std::string(a.reason).size(), 20u) << a.file << " " << a.site << ": give the form's reason";
        EXPECT_FALSE(std::string(a.site).empty()) << a.file << " " << a.kind << ": name the call site";
        const QString key = siteKey(QLatin1String(a.file), QLatin1String(a.kind), QLatin1String(a.site));
        // emplace() leaves an existing key alone and reports false, so of two equal entries the
        // first one's `calls` counts. Several controls at one site belong in one entry with a
        // higher `calls`, not in repeated entries.
        EXPECT_TRUE(allowed.emplace(key.toStdString(), &a).second) << "listed twice: " << key.toStdString();
    }
    // One list of hits per key, so its size is the number to hold against `calls`. The map is
    // sorted, which groups the messages by file, then kind, then site.
    std::map<std::string, QList<PlainHit>> found;
    for (const QString &rel : files)
        for (const PlainHit &h : plainHits(kvtest::strippedSource(rel, readSource(rel))))
            found[siteKey(h.file, h.kind, h.site).toStdString()] << h;
    // Collects both sorts of failure, sites without an entry and sites with the wrong count, so
    // that one run shows them together.
    QStringList unlisted;
    for (const auto &f : found) {
        const auto a = allowed.find(f.first);
        // The whole key has to agree. A control moved to another function is therefore reported
        // here under its new site and again below as a stale entry under the old one. In the
        // message, file and line fill %1 and %2, and the last arg() fills %3, %4 and %5 with code,
        // site and kind in that order.
        if (a == allowed.end()) {
            for (const PlainHit &h : f.second)
                unlisted << QStringLiteral("%1:%2: %3  [site %4]  (use the client's class, or list it as {\"%1\", "
                                           "\"%5\", \"%4\", reason})")
                                .arg(h.file)
                                .arg(h.line)
                                .arg(h.code, h.site, h.kind);
            // There is no entry to compare counts with, and `a` must not be dereferenced when it
            // is end().
            continue;
        }
        // The count has to be equal, not just within a limit. With calls = 3, a fourth control
        // gives 4 and fails, and so does removing one, which gives 2; each hit at the site is then
        // printed, as the test can't tell which one is new.
        if (f.second.size() != a->second->calls)
            for (const PlainHit &h : f.second)
                unlisted << QStringLiteral("%1:%2: %3  [site %4 makes %5 such controls; the list allows %6]")
                                .arg(h.file)
                                .arg(h.line)
                                .arg(h.code, h.site)
                                .arg(f.second.size())
                                .arg(a->second->calls);
    }
    // An EXPECT, so the stale entries below are still checked and reported after a failure here.
    EXPECT_TRUE(unlisted.isEmpty()) << "use the client's class (KvFileDialog or KvMacFileDialog, kvBaseLineEdit or "
                                       "kvLineEdit, KvDateTimeEdit, KvTreeView, Widget_Video), or list the call site "
                                       "with its reason:\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();
    // The other direction: an entry whose control is gone has to leave the list, or it would
    // quietly permit a new control at the same site later.
    for (const AllowedSite &a : kAllowed) {
        const QString key = siteKey(QLatin1String(a.file), QLatin1String(a.kind), QLatin1String(a.site));
        // count() looks without inserting, whereas operator[] would add an empty list for the
        // missing key.
        EXPECT_TRUE(found.count(key.toStdString())) << "stale entry: " << key.toStdString();
    }
}

// The members and form objects that the forms give one of the client's own
// classes (member_classes.txt) are made with that class or one derived from
// it: member_classes_check.py reads each one's making in the source that
// builds it, and its own cases first.
TEST(ControlClassesTree, members_the_forms_give_a_client_class_are_made_with_it)
{
    QProcess p;
    // Set before the start so that error output, such as a Python traceback, lands in the same
    // text that the failure messages print.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // KV_PYTHON picks another interpreter; python3 is used when the variable is not set. The
    // arguments go as a list and not through a shell, so a tree path with blanks needs no quoting.
    p.start(qEnvironmentVariable("KV_PYTHON", QStringLiteral("python3")),
            {kvsources::treeRoot() + QStringLiteral("/tests/widgets/member_classes_check.py"), QStringLiteral("--root"),
             kvsources::treeRoot()});
    // Fails at once when the interpreter can't be started, since there would be no output or exit
    // code to judge.
    ASSERT_TRUE(p.waitForStarted(kvtest::deadlineMs(10000)));
    // Kept in a variable and asserted further down, so that a script that runs too long can be
    // stopped and its output read first.
    const bool finished = p.waitForFinished(kvtest::deadlineMs(120000));
    if (!finished)
        p.kill();
    // Read before the assertion, because a failed ASSERT leaves the test and its message needs
    // this text.
    const QString out = QString::fromUtf8(p.readAll());
    ASSERT_TRUE(finished) << "the member check did not finish:\n" << out.toStdString();
    // The exit code means something once the process has finished, which the assertion before it
    // makes certain.
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    // An exit code of 0 alone would also come from a script that checked nothing, so its summary
    // text has to be there too. The wording must stay in step with what member_classes_check.py
    // prints.
    EXPECT_TRUE(out.contains(QStringLiteral(" members: "))) << out.toStdString();
}

// The checks themselves: each form of a plain control is caught, the
// client's classes and mere mentions are not.
TEST(ControlClassesTree, the_patterns_catch_each_form_of_a_plain_control)
{
    // These snippets go straight to the patterns, without kvtest::strippedSource, so they cover
    // the expressions themselves and not the literal check or the naming of call sites. A new
    // branch in a pattern deserves a case here, along with a near miss that must stay out.
    const struct {
        const char *source;
        const char *kind; // empty: nothing is caught
    } cases[] = {
        {"QFileDialog dialog(this);", "QFileDialog"},
        {"auto *d = new QFileDialog(nullptr);", "QFileDialog"},
        {"path = QFileDialog::getSaveFileName(this, t, f, x);", "QFileDialog"},
        {"KvMacFileDialog dialog(this);", ""},
        {"dialog.setFileMode(QFileDialog::ExistingFile);", ""},
        {"class XlsxSaveDialog : public QFileDialog", ""},
        {"m_name = new QLineEdit(this);", "QLineEdit"},
        {"m_name = formField<QLineEdit>(this, \"m_editMapName\");", "QLineEdit"},
        {"m_name = new kvBaseLineEdit(this);", ""},
        {"QLineEdit *e = m_edits.value(key);", ""},
        {"m_end = new QTimeEdit(QTime(17, 30), this);", "date or time edit"},
        {"m_when = new QDateEdit(frame);", "date or time edit"},
        {"m_pStart = new QDateTimeEdit(this);", "date or time edit"},
        {"m_pStart = new KvDateTimeEdit(this);", ""},
        {"connect(e, &QTimeEdit::userTimeChanged, this, f);", ""},
        {"f.tree = new QTreeView(this);", "QTreeView"},
        {"m_tree = new KvTreeView(this);", ""},
    };
    for (const auto &c : cases) {
        const QString s = QLatin1String(c.source);
        // Stays empty when no kind matches, which is what the cases with an empty `kind` expect.
        QString caught;
        // There is no break, so if two kinds caught the same snippet the later one in kinds()
        // would be kept and the comparison would fail for a snippet that expects the earlier.
        for (const Kind *k : kinds())
            if (k->pattern.match(s).hasMatch())
                caught = QLatin1String(k->name);
        // One side is a std::string, so the comparison is by content and not by pointer.
        EXPECT_EQ(caught.toStdString(), c.kind) << c.source;
    }
    // The first two rows differ in the class that is made. The third makes a plain QWidget under
    // another name than the one whose winId() is taken, which must not count: plain child widgets
    // are fine as long as no player draws into them.
    const struct {
        const char *source;
        bool plain;
    } surfaces[] = {
        {"m_video = new QWidget(this);\np.window = reinterpret_cast<void *>(m_video->winId());", true},
        {"m_video = new Widget_Video(this);\np.window = reinterpret_cast<void *>(m_video->winId());", false},
        {"m_bar = new QWidget(this);\np.window = reinterpret_cast<void *>(m_video->winId());", false},
    };
    for (const auto &c : surfaces)
        EXPECT_EQ(!plainSurfaces(QLatin1String(c.source)).isEmpty(), c.plain) << c.source;
}

} // namespace
