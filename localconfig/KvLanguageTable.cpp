/*
 * Maps single-bit language values to name ids and file codes through one table, where an entry's
 * place is its bit index. The list filler and the position lookup both walk the mask from bit 0
 * up, so a position is also an index into the filled list.
 */
#include "KvLanguageTable.h"

#include "CXmlLanguage.h"

#include <QComboBox>

namespace kvlocalconfig {

namespace {

constexpr int kLanguageBits = 32;

struct Language {
    int textId;
    const char *code;
};
// By bit index; bits 10 and 22 have a name but no language file of their own.
const Language kLanguages[] = {
    {327, "ENU"}, {323, "CHS"}, {348, "RUS"}, {330, "DEU"}, {350, "UKA"}, {334, "ITA"}, {331, "ELL"}, {336, "PLK"},
    {329, "FRA"}, {338, "ESN"}, {336, "ENU"}, {351, "KOR"}, {347, "TUR"}, {337, "PTB"}, {337, "PTG"}, {346, "HOL"},
    {324, "CHT"}, {335, "JPN"}, {342, "BRG"}, {333, "HUN"}, {343, "ARA"}, {353, "POS"}, {2578, "ENU"},
};
constexpr int kLanguageCount = int(sizeof(kLanguages) / sizeof(kLanguages[0]));

} // namespace

int languageNameId(int bitIndex)
{
    return bitIndex >= 0 && bitIndex < kLanguageCount ? kLanguages[bitIndex].textId : 0;
}

QString languageCode(uint bit)
{
    // Only a value with exactly one table bit matches: 4 gives "RUS", while 0 or 3 falls through
    // to "ENU".
    for (int i = 0; i < kLanguageCount; ++i)
        if (bit == (1u << i))
            return QLatin1String(kLanguages[i].code);
    return QStringLiteral("ENU");
}

void fillLanguageList(QComboBox *list, uint mask, uint current)
{
    list->clear();
    int selected = 0;
    for (int j = 0; j < kLanguageBits; ++j) {
        const uint bit = 1u << j;
        if (!(mask & bit))
            continue;
        // The count before the item is added is its index: mask 11 with current 8 selects 2.
        if (bit == current)
            selected = list->count();
        list->addItem(LoadStringFromID(languageNameId(j)), bit);
    }
    list->setCurrentIndex(list->count() ? selected : -1);
}

int languagePosition(uint mask, uint bit)
{
    if (!(mask & bit))
        return 0;
    int position = 0;
    for (int j = 0; j < kLanguageBits; ++j) {
        const uint b = 1u << j;
        // Counts offered bits below this one: mask 11, bit 8 gives 2.
        if (b == bit)
            break;
        if (mask & b)
            ++position;
    }
    return position;
}

} // namespace kvlocalconfig
