// Module-wide variables: the host's record, the connection, the window and frames, and the
// module's own application and screen objects.
#pragma once

#include "Dllinterface_U.h"

class TAccountManage_F;
class TSettleAccount_F;

// The module's copy of the host's record, refreshed by every DllLoad. Its storage is never
// destroyed by the run-time: a process that exits without unloading the module runs the
// static destructors before the module's unload, which releases the strings itself.
extern TDllInterface& DllInterface;
// The host's open connection, taken when the window is created; every query of the module uses it.
extern TADOConnection* ModuleConnection;
// The one module window, or null.
extern TAccountManage_F* ModuleWindow;
// The settlement frame created last; cleared when that frame is freed.
extern TSettleAccount_F* SettleFrame;
// The module's own application and screen objects, recorded by the first DllLoad that
// creates a window and put back at unload.
extern TApplication* SavedApplication;
extern TScreen* SavedScreen;

// The application and screen objects the module uses now: its own until DllLoad switches
// the screen object to the host's.
extern TApplication* Application;
extern TScreen* Screen;

// Creates the module's own application and screen objects (library start-up).
void InitializeModuleVariables();
// Releases the record's strings and frees the application and screen objects the variables
// hold at that moment (library unload, after DllDetachHook).
void FinalizeModuleVariables();
