// The module loaded as the host loads it, shown in the host's panel on a test database with
// the balancing tab chosen; the frame's controls found by name and driven with
// real mouse events.
#pragma once

#include "host/ModuleLibrary.h"
#include "support/TestHost.h"

#include "data/Query.h"
#include "ui/Grid.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <stdexcept>
#include <string>

class TicketingTestDatabase;
struct TDllInterface;

class BalancingFrame {
public:
    // DllLoad with the database's connection and permission query, then a click on the
    // balancing tab.
    BalancingFrame(ModuleLibrary& module, TestHost& host, TicketingTestDatabase& db);
    // The same with the given record (another terminal's connection and panel).
    BalancingFrame(ModuleLibrary& module, const TDllInterface& record);
    // Closes the module window and lets the event loop free it.
    ~BalancingFrame();
    BalancingFrame(const BalancingFrame&) = delete;
    BalancingFrame& operator=(const BalancingFrame&) = delete;

    QWidget& Frame() const { return *frame_; }
    TADOQuery& List() const { return *Find<TADOQuery>("qry_process"); }
    TcxGrid& Grid() const { return *Find<TcxGrid>("cxgrd1"); }
    TcxGridDBTableView& View() const { return *Find<TcxGridDBTableView>("cxgrdbtblvwGrid1DBTableView1"); }
    TcxGridDBColumn& MarkColumn() const { return *Find<TcxGridDBColumn>("cxgrdbclmn_SeletedNO"); }
    QString Total() const { return Find<TLabel>("lbl_money")->Caption(); }

    // Both dates set to day, then a click on the search button.
    void Search(const QDate& day) const;
    // A click in the middle of a picture button (img_allselect, img_SubSelect, img_Process,
    // img_restore, img_settlesearch).
    void ClickButton(const char* name) const;

    // The list's row (0-based) of a ticket; throws when it is not listed.
    int RowOf(const QString& ticket) const;
    // The ticket numbers in list order.
    QStringList Tickets() const;
    // A row's mark as the list holds it: "True", "False" or "" for none.
    QString MarkOf(const QString& ticket) const;
    // The pointer placed at x (in the frame's coordinates) on the ticket's row, and a left click
    // there on whatever widget lies under it.
    void ClickAt(int x, const QString& ticket) const;
    // A click in the middle of the ticket's check box.
    void ClickMark(const QString& ticket) const;
    // A click on the ticket's cell of another column.
    void ClickCell(const QString& ticket, const char* column) const;

    template <typename T> T* Find(const char* name) const {
        T* const found = frame_->findChild<T*>(QString::fromUtf8(name));
        if (!found)
            throw std::runtime_error(std::string("the frame has no ") + name);
        return found;
    }

private:
    // A left click at a point of the frame, after the pointer has moved there.
    void clickFramePoint(const QPoint& point) const;

    ModuleLibrary& module_;
    QWidget* frame_ = nullptr;
};
