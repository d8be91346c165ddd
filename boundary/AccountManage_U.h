// The module window: a borderless form embedded in the host's panel that holds the
// settlement and balancing tabs and reports hiding and destruction to the host.
#pragma once

#include "core/UnicodeString.h"
#include "ui/Form.h"

class TAccountManage_F : public TForm {
    Q_OBJECT
public:
    explicit TAccountManage_F(QWidget* owner);
    ~TAccountManage_F() override;

    // Windows of this class that exist now, including closed ones awaiting their release.
    static int LiveCount();
    // Frees every window of this class at once (library unload).
    static void FreeAll();

    void FormShow();
    void FormHide();
    void FormClose(TCloseAction& action);
    void FormDestroy();

    const UnicodeString& FrameType() const { return Frametype; }

private:
    UnicodeString Frametype;
};
