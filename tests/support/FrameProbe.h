// The module loaded as the host loads it, shown in the host's panel on a test database, with
// one of its two frames chosen and the frame's controls found by name.
#pragma once

#include "host/ModuleLibrary.h"
#include "support/TestHost.h"

#include "data/Query.h"
#include "ui/DateTimePicker.h"
#include "ui/Grid.h"
#include "ui/Image.h"
#include "ui/PopupMenu.h"

#include "ui/CheckComboBox.h"

#include <QDate>
#include <QWidget>

#include <stdexcept>
#include <string>

class TicketingTestDatabase;

class FrameProbe {
public:
    // DllLoad with the database's connection and permission query, then a click on the
    // balancing tab unless the settlement frame is wanted.
    FrameProbe(ModuleLibrary& module, TestHost& host, TicketingTestDatabase& db, bool settlement);
    // Closes the module window and lets the event loop free it.
    ~FrameProbe();

    // A click on the tab of the other frame (or the same one); the window builds it anew.
    void ChooseTab(bool settlement);

    QWidget& Frame() const { return *frame_; }
    TADOQuery& Grid() const { return *Find<TADOQuery>(settlement_ ? "qry_settle" : "qry_process"); }
    TcxGridDBTableView& View() const { return *Find<TcxGridDBTableView>("cxgrdbtblvwGrid1DBTableView1"); }
    TbsSkinCheckComboBox& Sellers() const { return *Find<TbsSkinCheckComboBox>("cbb_sysusername"); }
    TbsSkinCheckComboBox& PaymentTypes() const { return *Find<TbsSkinCheckComboBox>("cbb_paymenttypename"); }
    TDateTimePicker& StartDate() const { return *Find<TDateTimePicker>("dtp_startdate"); }
    TDateTimePicker& EndDate() const { return *Find<TDateTimePicker>("dtp_enddate"); }
    TImage& SearchButton() const { return *Find<TImage>("img_settlesearch"); }

    void Check(TbsSkinCheckComboBox& list, const QList<int>& indexes) const;
    void SetRange(const QDate& start, const QDate& end) const;
    // A click on the search button, as the user makes it.
    void ClickSearch() const;

    template <typename T> T* Find(const char* name) const {
        T* const found = frame_->findChild<T*>(QString::fromUtf8(name));
        if (!found)
            throw std::runtime_error(std::string("the frame has no ") + name);
        return found;
    }

private:
    ModuleLibrary& module_;
    QWidget* window_ = nullptr;
    bool settlement_ = true;
    QWidget* frame_ = nullptr;
};
