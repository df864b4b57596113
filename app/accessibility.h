// What screen readers are told of the program's windows and controls.
#pragma once

// Installs the interfaces through which screen readers see the form, the
// entries, the memos and the error box (once, as the application starts).
void InstallAccessibility();
