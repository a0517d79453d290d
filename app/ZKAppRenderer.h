#pragma once

#include <QByteArray>

// The text renderer as the application shell reaches it: its installation
// at start-up and the engine's version for the About window.
void ZKInstallTextRenderer();
QByteArray ZKTextEngineVersion();
