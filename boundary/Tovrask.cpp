// The module's exported functions, its start-up and its unload hook.
#include "AccountManage_U.h"
#include "Dllinterface_U.h"
#include "UserPopedom_U.h"
#include "Var_U.h"
#include "core/Strings.h"
#include "ui/Application.h"
#include "ui/Panel.h"
#include "ui/Screen.h"

#define TOV_EXPORT __attribute__((visibility("default")))

namespace {

// Puts the module's own application and screen objects back at unload. The library's
// destructor function is its only caller, so every call is a process detach.
void DllDetachHook() {
    if (SavedApplication) {
        Application = SavedApplication;
        Screen = SavedScreen;
    }
}

// Tells the two ways the module ends apart. The run-time destroys the module's static
// objects after ModuleShutdown when the library is unloaded (dlclose), but before it when
// the process exits without unloading it, and then Qt's own static objects are gone too.
bool staticObjectsDestroyed = false;
struct StaticObjectsSentinel {
    ~StaticObjectsSentinel() { staticObjectsDestroyed = true; }
} sentinel;

__attribute__((constructor)) void ModuleStartup() {
    InitializeModuleVariables();
}

__attribute__((destructor)) void ModuleShutdown() {
    // A window the host left behind cannot outlive the code that draws it. At process exit
    // the code stays until the end and Qt can no longer free windows: leave them to the end.
    if (!staticObjectsDestroyed)
        TAccountManage_F::FreeAll();
    ModuleWindow = nullptr;
    DllDetachHook();
    FinalizeModuleVariables();
}

void CreateModuleWindow() {
    if (!SavedApplication) {
        SavedApplication = Application;
        SavedScreen = Screen;
    }
    Screen = DllInterface.MainScreen;
    Application->Handle = DllInterface.MainApp ? DllInterface.MainApp->Handle : nullptr;
    // The module's message boxes carry the host application's title.
    Application->Title = DllInterface.MainApp ? DllInterface.MainApp->Title : UnicodeString();
    ModuleConnection = DllInterface.MainADOC;
    // No owner: the window lives until its close handler lets it free itself.
    ModuleWindow = new TAccountManage_F(Application->MainForm);
    ModuleWindow->SetParentWindow(DllInterface.MainPanel);
    ModuleWindow->resize(ModuleWindow->width(), ModuleWindow->height() - 40);
}

} // namespace

extern "C" {

TOV_EXPORT void TOV_STDCALL CloseModule() {
    Dispatch(Application, [] {
        if (ModuleWindow)
            ModuleWindow->Close();
    });
}

TOV_EXPORT void TOV_STDCALL HideModule() {
    Dispatch(Application, [] {
        if (ModuleWindow)
            ModuleWindow->Hide();
    });
}

TOV_EXPORT void TOV_STDCALL GetPopedom(TStrings*& popedom) {
    Dispatch(Application, [&] {
        popedom->Clear();
        for (const char16_t* const line : ModulePermissionLines)
            popedom->Add(UnicodeString(line));
    });
}

TOV_EXPORT void TOV_STDCALL GetModuleName(UnicodeString& moduleName) {
    moduleName = UnicodeString(u"结账平帐");
}

TOV_EXPORT void TOV_STDCALL DllLoad(const TDllInterface& dllInterface) {
    Dispatch(Application, [&] {
        DllInterface = dllInterface;
        if (!ModuleWindow)
            CreateModuleWindow();
        ModuleWindow->Show();
    });
}

} // extern "C"
