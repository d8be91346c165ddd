// The module window: a borderless form embedded in the host's panel with a banner, a
// minimise and a close control, and the two tabs 结账 and 平账, each showing its frame in
// the container panel. It reports hiding and destruction to the host.
#pragma once

#include "core/UnicodeString.h"
#include "ui/Form.h"

#include <memory>

namespace Ui {
class AccountManage_F;
}

class TAccountManage_F : public TForm {
    Q_OBJECT
public:
    explicit TAccountManage_F(QWidget* owner);
    ~TAccountManage_F() override;

    // Frees every window of this class at once (library unload).
    static void FreeAll();

    void FormShow();
    void FormHide();
    void FormClose(TCloseAction& action);
    void FormDestroy();
    void img_minClick(QObject* sender);
    void img_minMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void img_minMouseLeave(QObject* sender);
    void img_closeClick(QObject* sender);
    void img_closeMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void img_closeMouseLeave(QObject* sender);
    void img_SettleAccountClick(QObject* sender);
    void img_ProcessAccountClick(QObject* sender);

    // One row of the window's table of its two tabs.
    struct TTab;

private:
    void SetFrameVisible(bool visible);
    // Chooses tab: unless its frame is the one shown, highlights it alone, frees the frame shown
    // and builds, places and shows the tab's frame, which is disabled when the user lacks the
    // tab's permission.
    void ChooseTab(const TTab& tab);
    // Frees the frame now shown, giving it the focus first when the window shows and it is enabled.
    void FreeCurrentFrame();
    // Places a newly built frame in the container under its name and shows it.
    void PlaceFrame(QWidget* frame, const char16_t* name);

    const std::unique_ptr<Ui::AccountManage_F> ui;
    UnicodeString Frametype;
};
