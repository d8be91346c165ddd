#include "WritePass.h"

#include "core/Exception.h"
#include "core/QtText.h"

#include <QGuiApplication>
#include <QProgressDialog>

namespace {

// Lock request time out (SQL Server 1222, also the embedded engine's busy timeout) and
// deadlock victim (1205).
bool isLockWait(const EDatabaseError& error) {
    return error.NativeError() == 1222 || error.NativeError() == 1205;
}

// How often the dialog is brought up to date, in milliseconds.
constexpr qint64 updateEvery = 250;

} // namespace

TWritePass::TWritePass(QWidget* owner, const QString& text, int steps, int showFrom) : steps_(steps) {
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    if (steps >= showFrom) {
        dialog_ = std::make_unique<QProgressDialog>(text, QString(), 0, steps, owner);
        dialog_->setWindowModality(Qt::WindowModal); // the list must not change under the pass
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setValue(0);
    }
    sinceUpdate_.start();
}

TWritePass::~TWritePass() {
    dialog_.reset();
    QGuiApplication::restoreOverrideCursor();
}

void TWritePass::Step(int done) {
    if (!dialog_ || (done < steps_ && sinceUpdate_.elapsed() < updateEvery))
        return;
    dialog_->setValue(done); // a window-modal dialog lets the window paint here
    sinceUpdate_.restart();
}

QString TicketNumbers(const QStringList& tickets) {
    constexpr qsizetype shown = 30;
    if (tickets.size() <= shown)
        return tickets.join(u'、');
    return tickets.first(shown).join(u'、') + QStringLiteral(" 等共 %1 张").arg(tickets.size());
}

QString WriteFailureText(const std::exception& error) {
    const auto* const database = dynamic_cast<const EDatabaseError*>(&error);
    const auto* const framework = dynamic_cast<const Exception*>(&error);
    QString text = framework ? toQString(framework->Message()) : QString::fromUtf8(error.what());
    if (database && isLockWait(*database))
        return QStringLiteral("另一台终端正在写入数据库，请稍后再试。\n数据库的消息：") + text;
    return text;
}
