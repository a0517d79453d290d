// A build whose text engine does not link yet: no text book opens (the
// document controller tells the user), and About shows the engine's version.
#include "app/ZKAppRenderer.h"

void ZKInstallTextRenderer() {}

QByteArray ZKTextEngineVersion() { return QByteArrayLiteral("2016-08-26(NoPrepaging)"); }
