// Controls of IsFileBusy (declared in file.h) for tests.
#pragma once

// false makes IsFileBusy behave as where no lease can be taken (a file of
// another user, a file system without leases): only the time of the file's
// last change tells. No effect on Windows, which has no leases. Any thread.
void SetFileLeasesUsable(bool usable);
