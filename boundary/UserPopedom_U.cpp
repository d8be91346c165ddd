#include "UserPopedom_U.h"

#include "Var_U.h"
#include "core/QtText.h"
#include "data/Query.h"
#include "ui/Application.h"

const char16_t* const ModulePermissionLines[7] = {
    u"008,结账平帐",     u"008/001,结账",     u"008/002,平帐",     u"008/001/001,查询",
    u"008/001/002,结账", u"008/002/001,查询", u"008/002/002,平帐",
};

bool CheckPopedom(const UnicodeString& code) {
    bool result = false;
    try {
        TADOQuery* const permissions = DllInterface.QryPopedom;
        if (!permissions || !permissions->Active())
            return false;
        if (permissions->Locate(UnicodeString(u"BasicPopedom_NO"), toQString(code), 0)) {
            result = true;
        } else {
            Application->MessageBox(UnicodeString(u"对不起,你没有该功能的操作权限."),
                                    UnicodeString(u"操作权限"), MB_OK | MB_ICONINFORMATION);
        }
    } catch (...) {
        result = false;
    }
    return result;
}
