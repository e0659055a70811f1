// Over the whole source tree: where the client has a control class of its
// own (the file dialog, the base and password line edits, the date-time edit,
// the device tree view, the video surface a player draws into), product code
// uses it. A plain Qt control of such a kind appears only where the form asks
// for exactly that, each place listed below with its reason; and the
// controls that the forms name by one of the client's classes are checked to
// be made with that class.
#include "ProductSources.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using kvsources::productSources;
using kvsources::readSource;

using kvsources::Allowed;

// Every plain control of these kinds in product code, with why it stays.
const Allowed kAllowed[] = {
    // ---- file dialogs ----
    {"Switch/topology/kvExportImage.cpp", "QFileDialog",
     "the topology export asks for the PDF name with Qt's own save-file dialog, parented to the dialog content"},
    {"ai/attendancerules/kvAttendanceExports.cpp", "QFileDialog",
     "the attendance spreadsheet exports ask with a parentless plain dialog with empty caption, folder and filter"},
    {"ai/search/KvSnapshotPlaybackPopups.cpp", "QFileDialog",
     "the snapshot record export asks for its folder with Qt's existing-folder dialog"},
    {"ai/recognition/DataBase.cpp", "QFileDialog",
     "a database backup without a folder asks with the system's save-file dialog, without parent, caption or start "
     "folder (an upload asks with the client's dialog)"},
    {"ai/analysis/kvAnalysisEnv.cpp", "QFileDialog",
     "the statistics export asks for its file name with Qt's save-file dialog, parented to the page"},
    {"ai/faces/kvFacesEnv.cpp", "QFileDialog",
     "the face pages' folder choices ask with a folder-only chooser without parent or caption"},
    {"ai/attendancepage/KvAttendance_details.cpp", "QFileDialog",
     "the face attendance export asks with a parentless plain save dialog"},
    {"Equipmentmanagement/upgrade/widget_device_configfile.cpp", "QFileDialog",
     "the device configuration file dialog asks with a plain dialog without parent, caption, folder or filter"},
    {"devices/widget_device_table_lists.cpp", "QFileDialog",
     "the device list export asks with a plain save dialog parented to the tab"},

    // ---- line edits ----
    {"model/QBarcode.cpp", "QLineEdit", "the QR code dialog shows its text in a read-only QLineEdit"},
    {"model/CheckCurrentPassword.cpp", "QLineEdit",
     "the current-password check is a QLineEdit with password echo and at most 16 characters"},
    {"ai/attendancerules/Attendance_LeaveSetupWidget.cpp", "QLineEdit",
     "the leave type page's group search is a plain line edit, built hidden"},
    {"ai/attendancerules/KvHolidaySetupDelegate.cpp", "QLineEdit", "the holiday table's editor is a plain line edit"},
    {"ai/search/KvFaceID.cpp", "QLineEdit",
     "the face search page's page fields and read-only hit details are line edits; only its tree filter and "
     "similarity field are the base line edit"},
    {"ai/plates/kvLPwidget.cpp", "QLineEdit",
     "the plate page's page number is a line edit; its detail fields are the base line edit"},
    {"ai/plates/kvModifyLPInfoWidget.cpp", "QLineEdit", "the plate edit dialog's fields are line edits"},
    {"ai/recognition/kvRecognition_faces.cpp", "QLineEdit",
     "the recognition page's face page field is a line edit 100 wide"},
    {"ai/recognition/KvFaceLpdDataBaseWidget.cpp", "QLineEdit",
     "the database transfer page's path is a read-only line edit"},
    {"ai/faces/kvImportDeviceImageInfo.cpp", "QLineEdit", "the face record editor's inputs are all plain QLineEdits"},
    {"ai/faces/KvFaceDetailinfoObj.cpp", "QLineEdit", "every field of the person detail panel is a read-only QLineEdit"},
    {"ai/alarmconfig/kvalarmFDdelegate.cpp", "QLineEdit", "the face alarm table edits a group's name in a line edit"},
    {"ai/attendancepage/KvAttendanceDetail.cpp", "QLineEdit",
     "the attendance detail window's information and duty fields are read-only line edits"},
    {"Equipmentmanagement/upgrade/widget_device_configfile.cpp", "QLineEdit",
     "the configuration file dialog's path is a read-only line edit"},
    {"emap/KvEmapDialogs.cpp", "QLineEdit", "the map dialogs' name and location are line edits in their forms"},
    {"web/remote/kvRemoteParameterSettingNetWork.cpp", "QLineEdit",
     "the remote users page's three fields are QLineEdits; its network fields are the base line edit"},
    {"web/remote/kvRemoteParameterSettingInfo.cpp", "QLineEdit",
     "the remote information page shows read-only line edits"},
    {"web/remote/kvRemoteParameterSettingMaintain.cpp", "QLineEdit",
     "the remote maintenance page's file path is a hidden line edit"},
    {"app/KvTab.cpp", "QLineEdit", "the title-bar tab's title edit, in two editions, is a QLineEdit"},
    {"alarm/page/AlarmConfigPage_linkage.cpp", "QLineEdit",
     "the alarm type list's search field is a QLineEdit with a clear button"},
    {"alarm/speaker/kvAlarmSpkAudioConfig.cpp", "QLineEdit", "the alarm audio rows' audio text is a QLineEdit"},
    {"localconfig/Widget_Config_General.cpp", "QLineEdit",
     "the general page's cloud folder field is built hidden and never shown or read"},
    {"localconfig/Widget_Config_File.cpp", "QLineEdit",
     "the disk space threshold is a line edit 40 by 25 with the text 500"},
    {"playback/widget_localplayback_downloadrecord_file.cpp", "QLineEdit",
     "the local export dialog shows the target folder in a line edit"},
    {"playback/Widget_Playback_DownloadRecord_Cut.cpp", "QLineEdit",
     "the time cut download dialog shows the target folder in a line edit"},
    {"playback/kvCutBackupRecordWidget.cpp", "QLineEdit",
     "the clip cut dialog shows the target folder in a line edit"},
    {"playback/Widget_Playback_DownloadRecord_File.cpp", "QLineEdit",
     "the file download dialog shows the target folder in a line edit"},
    {"preview/customlayout/kvcustomcutwidget.cpp", "QLineEdit",
     "a new custom layout's name is a line edit; the editor's read-only name is the base line edit"},
    {"devices/IPAddress.cpp", "QLineEdit", "the IP address field's four parts are QLineEdit children"},
    {"devices/widget_Device_Initialize.cpp", "QLineEdit",
     "the initialisation page's user, address, mask and gateway are plain line edits; its passwords are the client's "
     "password field"},
    {"devices/KvDeviceLoginPage.cpp", "QLineEdit",
     "the device login's port and user are plain line edits; its password is the client's password field"},
    {"devices/serial/Widget_KontrolnKommand_form.cpp", "QLineEdit", "the command rows' names are line edits of the rows"},
    {"devices/serial/kommandDefinition.cpp", "QLineEdit",
     "the command text is a QLineEdit; the description field beside it is built hidden"},
    {"widgets/KvTagWidget.cpp", "QLineEdit", "the tag editor's name is a line edit"},
    {"widgets/KvTreeView.cpp", "QLineEdit", "the device tree's search box holds one QLineEdit"},
    {"widgets/presetCruiseDelegate.cpp", "QLineEdit", "preset names and dwell times are edited in QLineEdits"},

    // ---- date and time edits ----
    {"ai/alarmconfig/kvAlarmWidget.cpp", "date or time edit", "the face attendance alarm rows hold time edits"},
    {"ai/analysis/kvDataAnalysisHeatMap.cpp", "date or time edit",
     "the heat map's start and end times are QTimeEdits; its date is the client's date-time edit"},
    {"ai/attendancepage/KvAttendance.cpp", "date or time edit", "the on-duty and off-duty times are QTimeEdits"},
    {"ai/attendancepage/KvAttendanceDetail.cpp", "date or time edit",
     "the detail window's date is a date edit with its own calendar pop-up"},
    {"ai/attendancerules/Attendance_BasicSetupWidget.cpp", "date or time edit",
     "every time editor of the basic rules page is a QTimeEdit"},
    {"ai/attendancerules/kvAIAttendanceFillCheck.cpp", "date or time edit",
     "the fill-in check's start and end are QTimeEdits"},
    {"ai/plates/TimeList.cpp", "date or time edit", "the voice prompt time row's start and end are time edits"},
    {"ai/scene/kvSceneCCountWidget.cpp", "date or time edit",
     "the cross-count rule's start and end are time edits without spin buttons"},
    {"ai/setup/kvSetupCCountWidget.cpp", "date or time edit", "the cross-counting page's time edits are QTimeEdits"},
    {"alarm/schedule/KvModifySchedule.cpp", "date or time edit",
     "the weekly schedule editor's start and end are QTimeEdits"},
    {"alarm/schedule/kvSchTimeSettingWidget.cpp", "date or time edit",
     "the schedule time dialog's start and end are time editors"},
    {"playback/Widget_Playback_DownloadRecord_Cut.cpp", "date or time edit",
     "the time cut dialog's start and end are QTimeEdits"},
    {"playback/Widget_Playback_Option.cpp", "date or time edit",
     "the search option panels' begin and end times are QTimeEdits"},
    {"playback/kvCutBackupRecordWidget.cpp", "date or time edit",
     "the clip cut dialog's start and end are date-time editors with a display format and a change signal of "
     "their own"},
    {"playback/kvModifyDownloadTime.cpp", "date or time edit", "the download time editor is a QTimeEdit"},
    {"web/remote/kvRemoteParameterSettingGeneral.cpp", "date or time edit",
     "the remote general page's device time is a time edit; its date is the client's date-time edit"},
    {"widgets/KvDateTimeEdit.cpp", "date or time edit", "the client's date-time edits pick their time in a QTimeEdit"},

    // ---- tree views ----
    {"ai/search/KvFaceID.cpp", "QTreeView", "the face search page's device tree is a QTreeView"},
    {"ai/plates/License_Plate_Dection.cpp", "QTreeView", "the plate capture page's device tree is a QTreeView"},
    {"widgets/kvCustomTreeWidget.cpp", "QTreeView",
     "a tree kind other than the live view's shows a plain view only when no view class is installed; the e-map "
     "pages build their column with the e-map tree view"},

    // ---- video surfaces ----
    {"ai/scene/kvScenePreview.cpp", "video surface",
     "the scene preview's video area is a plain child widget that also holds the set-up button"},
    {"preview/FisheyeWidget.cpp", "video surface", "the fisheye live window's session draws into a plain widget"},
};

const QString kDateTime = QStringLiteral("(?:QDateTimeEdit|QTimeEdit|QDateEdit)");

// A plain control: constructed, held by value, or made by a form helper.
// A subclass is a class of the tree's own and is not caught.
QRegularExpression plainPattern(const QString &cls)
{
    return QRegularExpression(QStringLiteral(R"(new\s+%1\b|<%1>\s*\(|^\s*%1\s+\w+\s*[;({=])").arg(cls),
                              QRegularExpression::MultilineOption);
}

struct Kind {
    const char *name;
    QRegularExpression pattern;
    const char *use;
};

const Kind &fileDialogs()
{
    static const Kind k{"QFileDialog",
                        QRegularExpression(plainPattern(QStringLiteral("QFileDialog")).pattern()
                                               + QStringLiteral(R"(|QFileDialog::get\w+\s*\()"),
                                           QRegularExpression::MultilineOption),
                        "KvFileDialog or KvMacFileDialog"};
    return k;
}

const QList<const Kind *> &kinds()
{
    static const Kind lineEdits{"QLineEdit", plainPattern(QStringLiteral("QLineEdit")), "kvBaseLineEdit or kvLineEdit"};
    static const Kind dateTimes{"date or time edit", plainPattern(kDateTime), "KvDateTimeEdit"};
    static const Kind trees{"QTreeView", plainPattern(QStringLiteral("QTreeView")), "KvTreeView"};
    static const QList<const Kind *> all{&fileDialogs(), &lineEdits, &dateTimes, &trees};
    return all;
}

// A player draws into the native window of a widget whose window id goes
// into its parameters; that widget must not be a plain one.
const QRegularExpression kSurfaceId(QStringLiteral(R"((\w+)->winId\(\))"));

QList<QRegularExpressionMatch> plainSurfaces(const QString &text)
{
    QList<QRegularExpressionMatch> hits;
    QSet<QString> seen;
    QRegularExpressionMatchIterator ids = kSurfaceId.globalMatch(text);
    while (ids.hasNext()) {
        const QString id = ids.next().captured(1);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const QRegularExpression made(QStringLiteral(R"(\b%1\s*=\s*new\s+QWidget\b)").arg(QRegularExpression::escape(id)));
        const QRegularExpressionMatch m = made.match(text);
        if (m.hasMatch())
            hits << m;
    }
    return hits;
}

TEST(ControlClassesTree, plain_controls_with_a_client_class_only_where_the_list_gives_a_reason)
{
    const QStringList files = productSources();
    ASSERT_GT(files.size(), 500) << "the tree was not found under " << kvsources::treeRoot().toStdString();
    std::map<std::string, std::string> allowed;
    for (const Allowed &a : kAllowed) {
        EXPECT_GT(std::string(a.reason).size(), 20u) << a.file << " " << a.kind << ": give the form's reason";
        EXPECT_TRUE(allowed.emplace(std::string(a.file) + ' ' + a.kind, a.reason).second)
            << "listed twice: " << a.file << " " << a.kind;
    }
    QSet<QString> used;
    QStringList unlisted;
    auto check = [&](const QString &rel, const QString &text, const char *kind, const char *use,
                     const QList<QRegularExpressionMatch> &hits) {
        if (hits.isEmpty())
            return;
        const QString key = rel + QLatin1Char(' ') + QLatin1String(kind);
        if (allowed.count(key.toStdString())) {
            used.insert(key);
            return;
        }
        unlisted << kvsources::where(rel, text, hits.first()) + QStringLiteral("  (use %1)").arg(QLatin1String(use));
    };
    for (const QString &rel : files) {
        const QString text = readSource(rel);
        for (const Kind *k : kinds()) {
            QList<QRegularExpressionMatch> hits;
            QRegularExpressionMatchIterator m = k->pattern.globalMatch(text);
            while (m.hasNext())
                hits << m.next();
            check(rel, text, k->name, k->use, hits);
        }
        check(rel, text, "video surface", "Widget_Video", plainSurfaces(text));
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "use the client's class, or list the place with its reason:\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();
    for (const Allowed &a : kAllowed) {
        const QString key = QLatin1String(a.file) + QLatin1Char(' ') + QLatin1String(a.kind);
        EXPECT_TRUE(used.contains(key)) << "stale entry: " << key.toStdString();
    }
}

// Controls that the forms name by one of the client's classes: the file
// makes the named member, or the control of that object name, with it.
struct Named {
    const char *file;
    const char *name;
    const char *cls;
};

const Named kNamed[] = {
    {"devices/KvDeviceLoginPage.cpp", "m_EdtDevicePwd", "kvLineEdit"},
    {"config_pages/Widget_UserLogin.cpp", "m_EdtAccountPwd", "kvLineEdit"},
    {"devices/widget_Device_Initialize.cpp", "m_pLinePassword", "kvLineEdit"},
    {"devices/widget_Device_Initialize.cpp", "m_pLineConfirm", "kvLineEdit"},
    {"devices/widget_Device_Initialize.cpp", "m_pLineActivationPwd", "kvLineEdit"},
    {"Switch/kvRemoteSwitchSettingUser.cpp", "m_pLinePassword", "kvLineEdit"},
    {"Switch/kvRemoteSwitchSettingUser.cpp", "m_pLineConfirm", "kvBaseLineEdit"},
    {"localconfig/Widget_config_database.cpp", "m_pLinePassword", "kvLineEdit"},
    {"app/KvShellWidgets.cpp", "m_password", "kvBaseLineEdit"},
    {"model/Widget_Group_Add.cpp", "m_plinedit", "kvBaseLineEdit"},
    {"emap/KvEmapFilterAlarmDialog.cpp", "m_FilterEdit", "kvBaseLineEdit"},
    {"emap/KvEmapTreeSearch.cpp", "field", "kvBaseLineEdit"},
    {"ai/search/KvFaceID.cpp", "m_FilterEdit", "kvBaseLineEdit"},
    {"ai/search/KvFaceID.cpp", "m_pEditSimilarity", "kvBaseLineEdit"},
    {"ai/search/KvFaceID.cpp", "m_pDateStart", "KvDateTimeEdit"},
    {"ai/plates/License_Plate_Dection.cpp", "m_pStartTimeEdit", "KvDateTimeEdit"},
    {"devices/Widget_Device_Online.cpp", "OnlineTableView", "KvTableView"},
    {"devices/widget_channel_add.cpp", "SourceTree", "KvTreeView"},
    {"devices/CustomGroupWidget.cpp", "SourceTree", "KvTreeView"},
    {"accounts/Widget_Account_Add.cpp", "m_pTreeGroup", "KvTreeView"},
    {"alarm/page/Dialog_Alarm_SelDev.cpp", "m_pSelectableTree", "KvTreeView"},
    {"alarm/page/Dialog_Alarm_SelDev.cpp", "m_pSelectedTree", "KvTreeView"},
    {"localrecord/localrecordscheduleWidget.cpp", "m_plocalrecordTreeView", "KvTreeView"},
    {"logs/page/KvLogPage.cpp", "m_pTreeGrp", "KvTreeView"},
    {"ai/pictures/SelDevFacePicDialog.cpp", "faceTree", "KvTreeView"},
    {"ai/analysis/kvDataAnalysisFace.cpp", "m_pFaceTree", "KvTreeView"},
    {"ai/analysis/kvDataAnalysisHumanVehicle.cpp", "m_pVehicleTree", "KvTreeView"},
    {"ai/analysis/kvDataAnalysisCross.cpp", "m_pGrpTree", "KvTreeView"},
    {"ai/analysis/kvDataAnalysisHeatMap.cpp", "m_pGrpTree", "KvTreeView"},
    {"ai/attendancepage/KvAttendance.cpp", "treeView", "KvTreeView"},
    {"playback/Widget_LocalPlayback_Video.cpp", "m_pVideo", "Widget_Video"},
    {"playback/Widget_Menu_OpenVideo.cpp", "m_video", "Widget_Video"},
    {"playback/Widget_Playback_Video.cpp", "m_video", "Widget_Video"},
    {"playback/KvFacePlaybackWidget.cpp", "m_pWidgetVideo", "Widget_Video"},
    {"preview/simpPlayback.cpp", "m_pVideo", "Widget_Video"},
    {"alarm/events/KvAlarmPlayBackWidget.cpp", "m_video", "Widget_Video"},
};

// The member assigned a new control of the class (directly or through a
// form helper), or a new control of the class that gets the object name
// within the next few statements.
bool makesWithClass(const QString &text, const QString &name, const QString &cls)
{
    const QString n = QRegularExpression::escape(name);
    const QString c = QRegularExpression::escape(cls);
    const QRegularExpression member(
        QStringLiteral(R"(\b%1\s*=\s*(?:[\w:]+\()?(?:new\s+%2\b|[\w:]+<%2>\s*\())").arg(n, c));
    const QRegularExpression formField(QStringLiteral(R"(<%2>\s*\([^;]*"%1")").arg(n, c));
    const QRegularExpression byObjectName(QStringLiteral(R"(new\s+%2\s*\([^;]*;(?:[^;]*;){0,6}[^;]*"%1")").arg(n, c));
    return member.match(text).hasMatch() || formField.match(text).hasMatch() || byObjectName.match(text).hasMatch();
}

TEST(ControlClassesTree, controls_the_forms_name_by_a_client_class_are_made_with_it)
{
    for (const Named &n : kNamed) {
        const QString text = readSource(QLatin1String(n.file));
        ASSERT_FALSE(text.isEmpty()) << n.file;
        EXPECT_TRUE(makesWithClass(text, QLatin1String(n.name), QLatin1String(n.cls)))
            << n.file << ": " << n.name << " is not made as a " << n.cls;
    }
}

// The checks themselves: each form of a plain control is caught, the
// client's classes and mere mentions are not.
TEST(ControlClassesTree, the_patterns_catch_each_form_of_a_plain_control)
{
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
        QString caught;
        for (const Kind *k : kinds())
            if (k->pattern.match(s).hasMatch())
                caught = QLatin1String(k->name);
        EXPECT_EQ(caught.toStdString(), c.kind) << c.source;
    }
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
    EXPECT_TRUE(makesWithClass(QStringLiteral("m_pLinePassword = kvform::field<kvLineEdit>(grid, 1, \"m_pLinePassword\", this);"),
                               QStringLiteral("m_pLinePassword"), QStringLiteral("kvLineEdit")));
    EXPECT_TRUE(makesWithClass(QStringLiteral("m_pTable = new KvTableView(this);\nm_pTable->setObjectName(QStringLiteral(\"OnlineTableView\"));"),
                               QStringLiteral("OnlineTableView"), QStringLiteral("KvTableView")));
    EXPECT_FALSE(makesWithClass(QStringLiteral("m_EdtDevicePwd = new QLineEdit(page);"), QStringLiteral("m_EdtDevicePwd"),
                                QStringLiteral("kvLineEdit")));
}

} // namespace
