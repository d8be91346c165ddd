#include "Var_U.h"

#include "ui/Application.h"
#include "ui/Screen.h"

#include <new>

namespace {
alignas(TDllInterface) unsigned char dllInterfaceStorage[sizeof(TDllInterface)];
}

TDllInterface& DllInterface = *::new (dllInterfaceStorage) TDllInterface;
TADOConnection* ModuleConnection = nullptr;
TAccountManage_F* ModuleWindow = nullptr;
TSettleAccount_F* SettleFrame = nullptr;
TApplication* SavedApplication = nullptr;
TScreen* SavedScreen = nullptr;
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

void InitializeModuleVariables() {
    if (!Application)
        Application = new TApplication; // freed by FinalizeModuleVariables
    if (!Screen)
        Screen = new TScreen; // freed by FinalizeModuleVariables
}

void FinalizeModuleVariables() {
    DllInterface = TDllInterface{};
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
    SavedApplication = nullptr;
    SavedScreen = nullptr;
    ModuleConnection = nullptr;
}
