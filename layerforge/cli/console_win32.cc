// Windows side of console.h.
#include <io.h>

#include <cstdio>

#include "layerforge/cli/console.h"

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
