#pragma once
// The cross-counting scenario configuration as the recorder sends and takes
// it: the Range reply read into range item maps, the Get reply into value
// item maps and the advertising settings, and the Set body built back from
// the tables with the checks made before anything is written.
#include "kvSceneModels.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace kvsceneconfig {

// Section ("channel", "group") -> item map.
using SectionMap = QMap<QString, kvSceneMap>;
using GroupTypes = QMap<int, QString>;

inline const QString kChannel = QStringLiteral("channel");
inline const QString kGroup = QStringLiteral("group");

constexpr int kSeqTimeMin = 3;
constexpr int kSeqTimeMax = 65535;

struct Advertising {
    bool adSwitch = false;
    bool displayMode = false; // true: pictures stretched
    int seqTime = 0;
};

// A Range reply; false (nothing read) for an empty reply object.
bool readRange(const QJsonObject &reply, SectionMap *range);

struct Values {
    SectionMap items;
    Advertising ad;
    GroupTypes groupTypes;
};
// A Get reply; false (nothing read) for an empty reply object.
bool readValues(const QJsonObject &reply, Values *out);

// The 0-based group row of a key "Group<n>": n - 1; a key without a number
// gives -1.
int groupRow(const QString &key);

// The result of building a Set body: on refusal `refusedText` is the UI text
// id to show and nothing else is meaningful.
struct SetBody {
    int refusedText = 0;
    QJsonObject body;
    GroupTypes groupTypes;
};
SetBody buildSetBody(const Advertising &ad, const kvSceneMap &channels, const kvSceneMap &groups);

constexpr int kTextBadSeqTime = 2579;
constexpr int kTextBadGroupWindow = 473;

} // namespace kvsceneconfig
