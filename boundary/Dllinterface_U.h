// The interface record the host passes to DllLoad, and the module's exported functions.
//
// The record crosses the library boundary, so its layout is fixed: natural alignment with
// the 64-bit members on 8-byte boundaries, 112 bytes for 32-bit pointers. This header is
// plain C++ so that the layout can be checked for a 32-bit target as well.
#pragma once

#include "core/DateTime.h"
#include "core/UnicodeString.h"

#include <cstddef>
#include <cstdint>

class TApplication;
class TScreen;
class TADOConnection;
class TADOQuery;
class TRzPanel;
class TStrings;

#if defined(__i386__)
#define TOV_STDCALL __attribute__((stdcall))
#else
#define TOV_STDCALL
#endif

using Cardinal = std::uint32_t;
using ShortInt = std::int8_t;

struct TDllInterface {
    alignas(8) std::int64_t UserID = 0;
    UnicodeString UserNo;
    UnicodeString UserName;
    std::int32_t ScenicID = 0;
    UnicodeString ScenicName;
    UnicodeString ScenicNO;
    std::int32_t ScenicSpotsID = 0;
    UnicodeString ScenicSpotsName;
    UnicodeString ScenicSpotsNO;
    std::int32_t TerminalID = 0;
    UnicodeString TerminalNo;
    UnicodeString TerminalName;
    UnicodeString TerminalType;
    alignas(8) TDateTime WorkStartTime;
    alignas(8) TDate WorkEndTime;
    AnsiString ComputerName;
    AnsiString ComputerID;
    ShortInt NetStatue = 0;
    ShortInt SysType = 0;
    TApplication* MainApp = nullptr;
    TScreen* MainScreen = nullptr;
    Cardinal DllHandle = 0;
    TADOConnection* MainADOC = nullptr;
    TADOQuery* QryPopedom = nullptr;
    TRzPanel* MainPanel = nullptr;
};

static_assert(std::is_standard_layout_v<TDllInterface>, "the interface record is standard layout");
static_assert(alignof(TDllInterface) == 8);

#if UINTPTR_MAX == 0xFFFFFFFFu
// 32-bit pointers: the documented layout.
static_assert(sizeof(TDllInterface) == 112);
static_assert(offsetof(TDllInterface, UserNo) == 8);
static_assert(offsetof(TDllInterface, UserName) == 12);
static_assert(offsetof(TDllInterface, ScenicID) == 16);
static_assert(offsetof(TDllInterface, ScenicName) == 20);
static_assert(offsetof(TDllInterface, ScenicNO) == 24);
static_assert(offsetof(TDllInterface, ScenicSpotsID) == 28);
static_assert(offsetof(TDllInterface, ScenicSpotsName) == 32);
static_assert(offsetof(TDllInterface, ScenicSpotsNO) == 36);
static_assert(offsetof(TDllInterface, TerminalID) == 40);
static_assert(offsetof(TDllInterface, TerminalNo) == 44);
static_assert(offsetof(TDllInterface, TerminalName) == 48);
static_assert(offsetof(TDllInterface, TerminalType) == 52);
static_assert(offsetof(TDllInterface, WorkStartTime) == 56);
static_assert(offsetof(TDllInterface, WorkEndTime) == 64);
static_assert(offsetof(TDllInterface, ComputerName) == 72);
static_assert(offsetof(TDllInterface, ComputerID) == 76);
static_assert(offsetof(TDllInterface, NetStatue) == 80);
static_assert(offsetof(TDllInterface, SysType) == 81);
static_assert(offsetof(TDllInterface, MainApp) == 84);
static_assert(offsetof(TDllInterface, MainScreen) == 88);
static_assert(offsetof(TDllInterface, DllHandle) == 92);
static_assert(offsetof(TDllInterface, MainADOC) == 96);
static_assert(offsetof(TDllInterface, QryPopedom) == 100);
static_assert(offsetof(TDllInterface, MainPanel) == 104);
#else
// 64-bit pointers: the same order, every pointer-wide member on an 8-byte boundary.
static_assert(sizeof(TDllInterface) == 192);
static_assert(offsetof(TDllInterface, UserNo) == 8);
static_assert(offsetof(TDllInterface, UserName) == 16);
static_assert(offsetof(TDllInterface, ScenicID) == 24);
static_assert(offsetof(TDllInterface, ScenicName) == 32);
static_assert(offsetof(TDllInterface, ScenicNO) == 40);
static_assert(offsetof(TDllInterface, ScenicSpotsID) == 48);
static_assert(offsetof(TDllInterface, ScenicSpotsName) == 56);
static_assert(offsetof(TDllInterface, ScenicSpotsNO) == 64);
static_assert(offsetof(TDllInterface, TerminalID) == 72);
static_assert(offsetof(TDllInterface, TerminalNo) == 80);
static_assert(offsetof(TDllInterface, TerminalName) == 88);
static_assert(offsetof(TDllInterface, TerminalType) == 96);
static_assert(offsetof(TDllInterface, WorkStartTime) == 104);
static_assert(offsetof(TDllInterface, WorkEndTime) == 112);
static_assert(offsetof(TDllInterface, ComputerName) == 120);
static_assert(offsetof(TDllInterface, ComputerID) == 128);
static_assert(offsetof(TDllInterface, NetStatue) == 136);
static_assert(offsetof(TDllInterface, SysType) == 137);
static_assert(offsetof(TDllInterface, MainApp) == 144);
static_assert(offsetof(TDllInterface, MainScreen) == 152);
static_assert(offsetof(TDllInterface, DllHandle) == 160);
static_assert(offsetof(TDllInterface, MainADOC) == 168);
static_assert(offsetof(TDllInterface, QryPopedom) == 176);
static_assert(offsetof(TDllInterface, MainPanel) == 184);
#endif

// Window messages the module posts to the host's main form; wParam is DllHandle, lParam 1.
constexpr unsigned WM_MODULE_HIDDEN = 11022;
constexpr unsigned WM_MODULE_DESTROYED = 11023;

// The exported functions, as the host declares them for dlsym.
extern "C" {
using CloseModuleProc = void TOV_STDCALL();
using HideModuleProc = void TOV_STDCALL();
using GetPopedomProc = void TOV_STDCALL(TStrings*& popedom);
using GetModuleNameProc = void TOV_STDCALL(UnicodeString& moduleName);
using DllLoadProc = void TOV_STDCALL(const TDllInterface& dllInterface);
}
