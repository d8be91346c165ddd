// Takes the README's pictures of the hand-over on the demo database, through the loaded module
// as the host shows it: the count dialog filled in (count-dialog.png) and, after settling, the
// slip saved as PDF (handover-slip.pdf, made into a picture by scripts/screenshots).
//
//   handover_pictures OUTPUT_FOLDER   (TOV_SOURCE_DIR names the source tree)
#include "ModalDialog.h"
#include "support/RecordingPresenter.h"
#include "support/SettleFrame.h"
#include "support/TicketingTestDatabase.h"

#include "ui/Animation.h"

#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdio>

namespace {

void click(QWidget& control) {
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(control.width() / 2, control.height() / 2));
}

// Counts the drawer of the demo's listed cash by denomination and adds a note.
void fillCount(QDialog& dialog) {
    const QList<QPair<const char*, int>> pieces = {
        {"sed_Piece100", 7}, {"sed_Piece50", 1}, {"sed_Piece5", 1}, {"sed_Piece1", 4}, {"sed_Piece0_5", 1}};
    for (const auto& [name, count] : pieces) {
        QSpinBox* const box = dialog.findChild<QSpinBox*>(QString::fromLatin1(name));
        box->selectAll();
        QTest::keyClicks(box, QString::number(count));
    }
    QInputMethodEvent note;
    note.setCommitString(QStringLiteral("交班时点钞，已与接班人核对。"));
    QApplication::sendEvent(dialog.findChild<QPlainTextEdit*>(QStringLiteral("mmo_Note")), &note);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: handover_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    SetAnimationWaiting(false);
    TestHost host;
    host.MainForm->resize(1280, 600);
    ModuleLibrary module;
    PresenterScope presenter; // answers OK to the settle question
    TicketingTestDatabase db;
    TDllInterface record = host.Record(&db.Connection(), &db.Permissions());
    record.UserName = UnicodeString(u"周建国");
    record.ScenicName = UnicodeString(u"云栖峡");
    record.TerminalNo = UnicodeString(u"1");
    record.TerminalName = UnicodeString(u"东门1号窗口");
    SettleFrame frame(module, record);
    frame.Search(QDate::currentDate(), QDate::currentDate());

    bool counted = false;
    OnNextModal<QDialog>([&](QDialog& dialog) {
        fillCount(dialog);
        counted = dialog.grab().save(output.filePath(QStringLiteral("count-dialog.png")), "PNG");
        click(*dialog.findChild<QPushButton*>(QStringLiteral("btn_OK")));
    });
    click(frame.Control<QPushButton>("btn_CountCash"));
    frame.Settle();

    const QString slip = output.filePath(QStringLiteral("handover-slip.pdf"));
    OnNextModal<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(slip);
        static_cast<QDialog&>(dialog).accept(); // the file dialog's own accept
    });
    click(frame.Control<QPushButton>("btn_SaveSlipPdf"));
    for (const QString& text : (*presenter).Texts())
        std::fprintf(stderr, "handover_pictures: %s\n", qPrintable(text));
    return counted && QFile::exists(slip) ? 0 : 1;
}
