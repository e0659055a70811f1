// Over the whole source tree: a drop-down choice is the client's combo box,
// which leaves the mouse wheel to the page. A plain Qt combo box (or the
// base combo box, which still takes the wheel) appears only where the form
// asks for exactly that, each call site listed below with its reason, so a
// new plain box in a settings page, or beside a listed one, cannot slip in.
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

// A call site where a plain or base combo box stays, and why: the member the
// call makes, the function that makes it, or the class that derives from
// QComboBox. `calls` boxes of the kind are made there.
struct AllowedBox {
    const char *file;
    const char *kind;
    const char *site;
    const char *reason;
    int calls = 1;
};

// Every plain or base combo box of product code, with why it stays.
const AllowedBox kAllowed[] = {
    {"widgets/kvBaseComboBox.h", "QComboBox", "kvBaseComboBox", "the base of the client's combo boxes"},
    {"ai/scene/kvSelectDeviceLabel.h", "QComboBox", "kvSelectDeviceLabel",
     "the scene pages' device chooser is its own combo box class"},
    {"ai/recognition/KvFaceLpdDataBaseWidget.cpp", "QComboBox", "KvFaceLpdDataBaseWidget::KvFaceLpdDataBaseWidget",
     "the database transfer page's import/export way is a plain combo box in its form; it changes the page only"},
    {"ai/attendancepage/SelAttendancePicDialog.cpp", "QComboBox", "SelAttendancePicDialog::m_pComDay",
     "the face picture selection dialog's day choice is a plain combo box in its form; it only moves the search window"},
    {"emap/KvEmapDialogs.cpp", "QComboBox", "parentChooser",
     "the parent map chooser is a plain combo box with a tree drop-down"},
    {"localconfig/Widget_Config_File.cpp", "QComboBox", "Widget_Config_File::buildForm",
     "the capture type row is a plain combo box and always hidden"},
    {"playback/KvPicExportDlg.cpp", "QComboBox", "KvPicExportDlg::m_format",
     "the picture export format is chosen locally; nothing reaches a device"},
    {"preview/previewPTZ.cpp", "QComboBox", "previewPTZ::m_comboBoxAFModeAPI",
     "the device AF mode box is a plain combo box in the PTZ panel's form (the three fixed mode boxes are not)"},
    {"Switch/kvRemoteVlanModels.cpp", "kvBaseComboBox", "kvRemoteVlanPortDelegate::createEditor",
     "the PVID cell editor is the base combo box in its form; it lives while the cell is edited and its choice "
     "is sent only when the VLAN page is applied"},
};

// A plain box: constructed, held by value, or made by a form helper.
const QRegularExpression kPlain(QStringLiteral(R"(new\s+QComboBox\b|<QComboBox>\s*\(|^\s*QComboBox\s+\w+\s*[;({=]|)"
                                               R"(public\s+QComboBox\b)"),
                                QRegularExpression::MultilineOption);
const QRegularExpression kBase(QStringLiteral(R"(new\s+kvBaseComboBox\b|<kvBaseComboBox>\s*\()"));
// A class of the tree that derives from QComboBox: the class is the site.
const QRegularExpression kDerivedClass(QStringLiteral(R"(\b(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)[^{;]*$)"));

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
    std::map<std::string, const AllowedBox *> allowed;
    for (const AllowedBox &a : kAllowed) {
        EXPECT_GT(std::string(a.reason).size(), 20u) << a.file << " " << a.site << ": give the form's reason";
        const std::string key = std::string(a.file) + " | " + a.kind + " | " + a.site;
        EXPECT_TRUE(allowed.emplace(key, &a).second) << "listed twice: " << key;
    }
    // Every box by its call site: the member it makes, or the function that
    // makes it; a class that derives from QComboBox is its own site.
    std::map<std::string, QStringList> found;
    for (const QString &rel : files) {
        const kvtest::ProductSource s = kvtest::strippedSource(rel, readSource(rel));
        const struct {
            const QRegularExpression &pattern;
            const char *kind;
            bool everywhere;
        } checks[] = {{kPlain, "QComboBox", true}, {kBase, "kvBaseComboBox", false}};
        for (const auto &c : checks) {
            if (!c.everywhere && !deviceSettingFile(rel))
                continue;
            QRegularExpressionMatchIterator m = c.pattern.globalMatch(s.code);
            while (m.hasNext()) {
                const QRegularExpressionMatch hit = m.next();
                const QRegularExpressionMatch derived =
                    kDerivedClass.match(kvtest::codeBefore(s, hit.capturedEnd(), 200));
                const QString site = hit.captured().startsWith(QLatin1String("public")) && derived.hasMatch()
                                         ? derived.captured(1)
                                         : kvtest::callSiteAt(s, hit.capturedStart());
                found[rel.toStdString() + " | " + c.kind + " | " + site.toStdString()]
                    << QStringLiteral("%1:%2: %3  [site %4]")
                           .arg(rel)
                           .arg(kvtest::lineAt(s, hit.capturedStart()))
                           .arg(hit.captured().trimmed(), site);
            }
        }
    }
    QStringList unlisted;
    for (const auto &f : found) {
        const auto a = allowed.find(f.first);
        if (a == allowed.end())
            unlisted << f.second;
        else if (f.second.size() != a->second->calls)
            for (const QString &w : f.second)
                unlisted << w + QStringLiteral(" makes %1 boxes; the list allows %2")
                                    .arg(f.second.size())
                                    .arg(a->second->calls);
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "use KvXPComboBox (the wheel scrolls the page), or list the call site with its "
                                       "reason:\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();
    // A listed site that no longer makes such a box is taken off the list.
    for (const AllowedBox &a : kAllowed) {
        const std::string key = std::string(a.file) + " | " + a.kind + " | " + a.site;
        EXPECT_TRUE(found.count(key)) << "stale entry: " << key;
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
