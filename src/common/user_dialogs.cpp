#include "common/user_dialogs.h"

// Anchors the interface's vtable in one object file.
