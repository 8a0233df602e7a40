// POSIX side of console.h.
#include <unistd.h>

#include "layerforge/cli/console.h"

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
