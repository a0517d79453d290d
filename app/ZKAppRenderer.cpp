/*
 * Forwards the shell's two text-engine calls to static functions of the renderer classes.
 */
#include "app/ZKAppRenderer.h"

#include "renderer/facade/XDRenderer.h"
#include "renderer/facade/XmdfBookRenderer.h"

void ZKInstallTextRenderer() { XmdfBookRenderer::installRendererMaker(); }

QByteArray ZKTextEngineVersion() { return XDRenderer::getXMDFLibVersion(); }
