// The wiring the settlement and balancing frames share: their layout, the filter bar's name
// queries and check-list menus with the items N_N1 … N_N4, the filling of the filter bar when a
// frame is built, and the binding of the handlers both frames carry. Each frame keeps the
// handlers its layout names and forwards them here; the hover pictures are in HoverButtons.h.
#pragma once

#include "FilterBar.h"
#include "boundary/ModuleEvents.h"
#include "ui/Form.h"
#include "ui/Grid.h"
#include "ui/Image.h"
#include "ui/PopupMenu.h"

#include <QString>

#include <memory>

class TADOQuery;
class TDateTimePicker;
class TbsSkinCheckComboBox;

// Builds the layout into frame: the frame's controls are its children from now on.
template <typename Layout> std::unique_ptr<Layout> BuildLayout(TFrame* frame) {
    auto layout = std::make_unique<Layout>();
    layout->setupUi(frame);
    return layout;
}

// The filter bar's controls in a frame's layout.
struct TFilterBarControls {
    TImage& SearchBox;
    TbsSkinCheckComboBox& Sellers;
    TbsSkinCheckComboBox& PaymentTypes;
    TDateTimePicker& StartDate;
    TDateTimePicker& EndDate;
    TImage& SearchButton;
};

// The filter bar's controls, named alike in both frames' layouts.
template <typename Layout> TFilterBarControls FilterBarControlsOf(const Layout& ui) {
    return {*ui.img_SearchBox, *ui.cbb_sysusername, *ui.cbb_paymenttypename,
            *ui.dtp_startdate, *ui.dtp_enddate,     *ui.img_settlesearch};
}

class TFrameWiring {
public:
    // Creates, owned by frame: the name queries qry_sysuser and qry_payment, and the check
    // lists' menus pm_sysuser (N_N1 checks every seller, N_N2 none) and pm_payment (N_N3, N_N4
    // the same for the payment types). Nothing is sent to the database yet.
    TFrameWiring(QWidget& frame, const TFilterBarControls& controls);

    // Both dates to today, the filter bar's outline "searchbox", then the seller list and the
    // payment-type list filled from the database, in that order.
    void FillFilterBar();

    // Open the filter bar's name queries.
    void getsysusername();
    void getpaymenttypename();

    // Check or uncheck every seller (N_N1, N_N2) or payment type (N_N3, N_N4).
    void N_N1Click();
    void N_N2Click();
    void N_N3Click();
    void N_N4Click();

    // Joins the menu items, the search button's click and the grid's cell drawing to the
    // frame's handlers of those names, through the module's dispatcher.
    template <typename Frame> void BindSharedHandlers(Frame* frame, TcxGridDBTableView& view) const;

    TADOQuery* const qry_sysuser;
    TADOQuery* const qry_payment;
    TPopupMenu* const pm_sysuser;
    TPopupMenu* const pm_payment;
    TMenuItem* const N_N1;
    TMenuItem* const N_N2;
    TMenuItem* const N_N3;
    TMenuItem* const N_N4;
    // What the search reads from the filter bar.
    const TFilterBar FilterBar;

private:
    const TFilterBarControls controls_;
};

template <typename Frame>
void TFrameWiring::BindSharedHandlers(Frame* frame, TcxGridDBTableView& view) const {
    N_N1->OnClick = Bind(frame, &Frame::N_N1Click);
    N_N2->OnClick = Bind(frame, &Frame::N_N2Click);
    N_N3->OnClick = Bind(frame, &Frame::N_N3Click);
    N_N4->OnClick = Bind(frame, &Frame::N_N4Click);
    controls_.SearchButton.OnClick = Bind(frame, &Frame::img_settlesearchClick);
    view.OnCustomDrawCell = Bind(frame, &Frame::cxgrdbtblvwGrid1DBTableView1CustomDrawCell);
}
