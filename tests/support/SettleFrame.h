// The module loaded as the host loads it and shown in the host's panel on a test database;
// its settlement frame, shown first, with the controls the suites use.
#pragma once

#include "host/ModuleLibrary.h"
#include "support/TestHost.h"

#include "data/Query.h"
#include "ui/Grid.h"
#include "ui/Image.h"
#include "ui/Label.h"

#include <QDate>
#include <QStringList>

#include <stdexcept>
#include <string>

class TicketingTestDatabase;
struct TDllInterface;

class SettleFrame {
public:
    SettleFrame(ModuleLibrary& module, TestHost& host, TicketingTestDatabase& db);
    // The module shown with the given record (another terminal's connection and panel).
    SettleFrame(ModuleLibrary& module, const TDllInterface& record);
    // Closes the module window and lets the event loop free it.
    ~SettleFrame();

    TADOQuery& Grid() const { return *find<TADOQuery>("qry_settle"); }
    TcxGridDBTableView& View() const { return *find<TcxGridDBTableView>("cxgrdbtblvwGrid1DBTableView1"); }
    QString Income() const { return find<TLabel>("lbl_money")->Caption(); }
    QString Cash() const { return find<TLabel>("lbl_Cash")->Caption(); }
    TImage& SettleButton() const { return *find<TImage>("img_Settle"); }

    // A control of the frame by name.
    template <typename T> T& Control(const char* name) const { return *find<T>(name); }

    // The user picks the range and clicks the search button, or the settle button.
    void Search(const QDate& start, const QDate& end) const;
    void Settle() const;
    // The ticket numbers the grid lists, in its order.
    QStringList Tickets() const;

private:
    template <typename T> T* find(const char* name) const {
        T* const found = frame_->findChild<T*>(QString::fromUtf8(name));
        if (!found)
            throw std::runtime_error(std::string("the settlement frame has no ") + name);
        return found;
    }
    static void click(QWidget& control);

    ModuleLibrary& module_;
    QWidget* frame_ = nullptr;
};
