// Permission checks against the host's permission query.
#pragma once

#include "core/UnicodeString.h"

// True when the current user holds code (whole-value match on column BasicPopedom_NO of the
// host's permission query). A code not held shows the refusal message; a query that is not
// open, or any error during the check, gives false without a message.
bool CheckPopedom(const UnicodeString& code);

// The permission lines the module declares to the host, in order: "code,caption".
extern const char16_t* const ModulePermissionLines[7];
