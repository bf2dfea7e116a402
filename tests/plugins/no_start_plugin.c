/* A library that is no plug-in: it exports a stop but no start. */
#include <nelvara/plugin.h>

NELVARA_PLUGIN_EXPORT void NelvaraPluginStop(void) {}
