#pragma once
// The English language file built into the program: the texts start-up
// shows about a language file that is missing or damaged come from here when
// that file does not hold them, since the file beside the program may be
// the damaged one itself.
#include <QString>

// The built-in file's path (a Qt resource), readable like the file beside
// the program.
QString kvBuiltinEnglishFile();
