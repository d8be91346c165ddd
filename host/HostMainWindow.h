// The ticket office's main window: the loaded modules down the left, each with a button
// that shows it and tells its state, and the panel the modules embed their window in.
#pragma once

#include "ModuleLibrary.h"
#include "audit/AuditTrail.h"
#include "ui/Form.h"

#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <vector>

class TApplication;
class TScreen;
class TADOConnection;
class TADOQuery;
class TRzPanel;
class LockScreen;

struct HostSession {
    TApplication* application = nullptr;
    TScreen* screen = nullptr;
    TADOConnection* connection = nullptr;
    TADOQuery* permissions = nullptr;
    qint64 userId = 0;
    QString userName;
    QString userLogin;
    int terminalId = 1;
    bool demoDatabase = false;              // operators without a password may unlock
    std::chrono::milliseconds lockAfter{0}; // time without input before the lock; 0: never
    QString scenicName{};                   // handed to the modules with the terminal's number and name
    QString terminalName{};
};

class HostMainWindow : public TForm {
    Q_OBJECT
public:
    explicit HostMainWindow(const HostSession& session);
    ~HostMainWindow() override;

    // Loads a module and lists it; throws std::runtime_error when it cannot be loaded.
    void LoadModule(const QString& path);
    // Shows the module listed at index (DllLoad with a fresh record).
    void OpenModule(int index);
    TRzPanel* Panel() const { return panel_; }
    LockScreen* Lock() const { return lock_; }
    int ModuleCount() const { return static_cast<int>(modules_.size()); }
    QString ModuleState(int index) const;
    // Closes every module window and unloads the modules.
    void ShutDownModules();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class State { Loaded, Shown, Hidden, Closed };
    struct Module {
        std::unique_ptr<ModuleLibrary> library;
        QString name;
        Cardinal handle = 0;
        State state = State::Loaded;
        QPushButton* button = nullptr;
    };

    TDllInterface Record(const Module& module) const;
    // Whether password unlocks: the operator's current one (read again from the database).
    bool IsOperatorsPassword(const QString& password) const;
    void ShowState(Module& module, State state);
    // Writes the operator's lock, unlock or logout to the audit trail.
    void Audit(TAuditAction action, TAuditOutcome outcome, const QString& detail = {}) const;
    Module* ModuleByHandle(std::uintptr_t handle);

    HostSession session_;
    std::vector<Module> modules_;
    QWidget* moduleList_ = nullptr;
    TRzPanel* panel_ = nullptr;
    QLabel* status_ = nullptr;
    LockScreen* lock_ = nullptr;
    bool loggedOut_ = false; // the logout is written once
};
