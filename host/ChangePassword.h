// The logged-in user changes their own password.
#pragma once

#include <QtGlobal>

class QWidget;
class TADOConnection;

// Asks for the current password (when one is set) and the new one twice, then stores the new
// one's hash with its row of the audit trail, at the terminal terminalId. Returns whether it was
// stored; false when the user cancelled. Throws an Exception when it could not be stored.
bool ChangeOwnPassword(TADOConnection& connection, qint64 userId, int terminalId, QWidget* parent);
