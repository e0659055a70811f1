#pragma once
// The interface languages by bit: the text id of each language's name and
// the three-letter code the client loads its language file by.
#include <QString>

class QComboBox;

namespace kvlocalconfig {

// Text id of the name of language bit index i (0 for an unknown index).
int languageNameId(int bitIndex);
// The code of a language bit value; "ENU" for any value without its own.
QString languageCode(uint bit);
// Fills the list with the languages of the mask, in rising bit order (item
// data = bit value), and selects the current one or else the first.
void fillLanguageList(QComboBox *list, uint mask, uint current);
// Position among the mask's languages of the bit, or 0 when not offered.
int languagePosition(uint mask, uint bit);

} // namespace kvlocalconfig
