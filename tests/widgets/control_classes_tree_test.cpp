// Over the whole source tree: a drop-down choice is the client's combo box,
// which leaves the mouse wheel to the page. A plain Qt combo box (or the
// base combo box, which still takes the wheel) appears only where the form
// asks for exactly that, each place listed below with its reason, so a new
// plain box in a settings page cannot slip in unnoticed.
#include "ProductSources.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The folders of the device setting dialogs, where even the base combo box
// is out: a box there sends its choice to the device.
const QStringList kDeviceSettingPaths{QStringLiteral("preview/PreviewVideoSetting"), QStringLiteral("preview/PTZ"),
                                      QStringLiteral("preview/previewPTZ"),          QStringLiteral("web/remote/"),
                                      QStringLiteral("Switch/")};

using kvsources::Allowed;

// Every plain or base combo box of product code, with why it stays.
const Allowed kAllowed[] = {
    {"widgets/kvBaseComboBox.h", "QComboBox", "the base of the client's combo boxes"},
    {"ai/scene/kvSelectDeviceLabel.h", "QComboBox", "the scene pages' device chooser is its own combo box class"},
    {"ai/recognition/KvFaceLpdDataBaseWidget.cpp", "QComboBox",
     "the database transfer page's import/export way is a plain combo box in its form; it changes the page only"},
    {"ai/attendancepage/SelAttendancePicDialog.cpp", "QComboBox",
     "the face picture selection dialog's day choice is a plain combo box in its form; it only moves the search window"},
    {"emap/KvEmapHotRegionDialog.cpp", "QComboBox", "the hot region colour list is a plain table cell combo box"},
    {"emap/KvEmapDialogs.cpp", "QComboBox", "the parent map chooser is a plain combo box with a tree drop-down"},
    {"localconfig/Widget_Config_File.cpp", "QComboBox", "the capture type row is a plain combo box and always hidden"},
    {"playback/KvPicExportDlg.cpp", "QComboBox", "the picture export format is chosen locally; nothing reaches a device"},
    {"preview/previewPTZ.cpp", "QComboBox",
     "the device AF mode box is a plain combo box in the PTZ panel's form (the three fixed mode boxes are not)"},
    {"Switch/kvRemoteVlanModels.cpp", "kvBaseComboBox",
     "the PVID cell editor is the base combo box in its form; it lives while the cell is edited and its choice "
     "is sent only when the VLAN page is applied"},
};

// A plain box: constructed, held by value, or made by a form helper.
const QRegularExpression kPlain(QStringLiteral(R"(new\s+QComboBox\b|<QComboBox>\s*\(|^\s*QComboBox\s+\w+\s*[;({=]|)"
                                               R"(public\s+QComboBox\b)"),
                                QRegularExpression::MultilineOption);
const QRegularExpression kBase(QStringLiteral(R"(new\s+kvBaseComboBox\b|<kvBaseComboBox>\s*\()"));

using kvsources::productSources;
using kvsources::readSource;
using kvsources::treeRoot;

bool deviceSettingFile(const QString &rel)
{
    for (const QString &p : kDeviceSettingPaths)
        if (rel.startsWith(p))
            return true;
    return false;
}

TEST(ControlClassesTree, plain_combo_boxes_only_where_the_list_gives_a_reason)
{
    const QStringList files = productSources();
    ASSERT_GT(files.size(), 500) << "the tree was not found under " << treeRoot().toStdString();
    std::map<std::string, std::string> allowed;
    for (const Allowed &a : kAllowed)
        allowed[std::string(a.file) + ' ' + a.kind] = a.reason;
    QSet<QString> used;
    QStringList unlisted;
    for (const QString &rel : files) {
        const QString text = readSource(rel);
        const struct {
            const QRegularExpression &pattern;
            const char *kind;
            bool everywhere;
        } checks[] = {{kPlain, "QComboBox", true}, {kBase, "kvBaseComboBox", false}};
        for (const auto &c : checks) {
            if (!c.everywhere && !deviceSettingFile(rel))
                continue;
            QRegularExpressionMatchIterator m = c.pattern.globalMatch(text);
            if (!m.hasNext())
                continue;
            const QString key = rel + QLatin1Char(' ') + QLatin1String(c.kind);
            if (allowed.count(key.toStdString())) {
                used.insert(key);
                continue;
            }
            unlisted << kvsources::where(rel, text, m.next());
        }
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "use KvXPComboBox (the wheel scrolls the page), or list the place with its "
                                       "reason:\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();
    // A listed place that no longer holds such a box is taken off the list.
    for (const Allowed &a : kAllowed) {
        const QString key = QLatin1String(a.file) + QLatin1Char(' ') + QLatin1String(a.kind);
        EXPECT_TRUE(used.contains(key)) << "stale entry: " << key.toStdString();
    }
}

// The check itself: each form of a plain box is caught, the client's is not.
TEST(ControlClassesTree, the_patterns_catch_each_form_of_a_plain_box)
{
    const struct {
        const char *source;
        bool plain;
        bool base;
    } cases[] = {
        {"m_box = new QComboBox(this);", true, false},
        {"auto *b = formField<QComboBox>(owner, \"m_boxParMap\");", true, false},
        {"    QComboBox m_local;", true, false},
        {"class X : public QComboBox {", true, false},
        {"auto *box = new kvBaseComboBox(parent);", false, true},
        {"m_box = new KvXPComboBox(this);", false, false},
        {"QComboBox *box() const { return m_box; }", false, false},
        {"connect(b, QOverload<int>::of(&QComboBox::currentIndexChanged), this, f);", false, false},
        {"auto *box = qobject_cast<QComboBox *>(editor);", false, false},
    };
    for (const auto &c : cases) {
        const QString s = QLatin1String(c.source);
        EXPECT_EQ(kPlain.match(s).hasMatch(), c.plain) << c.source;
        EXPECT_EQ(kBase.match(s).hasMatch(), c.base) << c.source;
    }
}

} // namespace
