// Qt Core headers shared by the non-GUI Qt targets, compiled once per target.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#endif
