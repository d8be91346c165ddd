// Upgrading a database built by older scripts: the fixture folder keeps the scripts of
// schema version 1 (before versions were recorded); a database built from them is brought up
// to date by the scripts of database/ without losing a row. A newer database is refused.
#include "TicketDbFixture.h"
#include "database/DatabaseBuilder.h"
#include "database/SchemaUpgrade.h"

#include <QDir>
#include <QFile>

using namespace ticketdbtest;

namespace {

// The path is built from the TOV_SOURCE_DIR environment variable. If that variable is unset, the
// path starts at /tests.
std::string olderScripts() {
    return qEnvironmentVariable("TOV_SOURCE_DIR").toStdString() + "/tests/database/fixtures/schema-1";
}

// The user tables of a database, by name.
QStringList tables(tsql::Session& db) {
    // Names are sorted case-insensitively, so two databases compare equal whatever order the
    // catalogue lists them in.
    QStringList names = column(
        query(db, "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'"), 0);
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Every table with its row count: "name=rows".
QStringList rowCounts(tsql::Session& db) {
    QStringList counts;
    for (const QString& table : tables(db))
        counts << table + "=" + scalar(db, "SELECT COUNT(*) FROM dbo." + table.toStdString());
    return counts;
}

// Every column of every table with its type: "table.column type".
QStringList columns(tsql::Session& db) {
    const tsql::ResultSet result =
        query(db, "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS");
    QStringList lines;
    for (const auto& row : result.rows)
        lines << text(row[0]) + "." + text(row[1]) + " " + text(row[2]);
    // Sorting makes the lists of two databases comparable line by line, whatever order the
    // catalogue returns.
    lines.sort(Qt::CaseInsensitive);
    return lines;
}

// WriteOnly truncates an existing file. A failed open or a short write both throw, so a test never
// runs against a half-written script.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void appendFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::Append) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A copy of database/ (with its upgrade steps) in dir, to which a test adds a step.
QString copyOfScripts(const QTemporaryDir& dir) {
    // Top-level .sql files and those in upgrade/ are copied into dir/scripts, so tests can append
    // to them without touching the real scripts.
    QString target = dir.filePath("scripts");
    QDir().mkpath(target + "/upgrade");
    const QDir source(QString::fromStdString(scriptDir()));
    for (const QString& name : source.entryList({"*.sql"}, QDir::Files))
        QFile::copy(source.filePath(name), target + "/" + name);
    for (const QString& name : QDir(source.filePath("upgrade")).entryList({"*.sql"}, QDir::Files))
        QFile::copy(source.filePath("upgrade/" + name), target + "/upgrade/" + name);
    return target;
}

// Adds upgrade step `version` to the scripts in folder and makes a fresh build record it.
void addStep(const QString& folder, int version, const QByteArray& statements) {
    const QByteArray number = QByteArray::number(version);
    writeFile(QString("%1/upgrade/%2-test-step.sql").arg(folder).arg(version, 3, 10, QChar('0')),
              "IF (SELECT schema_version FROM dbo.tbl_schemaversion) <> " + QByteArray::number(version - 1) +
                  "\n    RAISERROR('Upgrade step " + number +
                  " expects the version before it.', 16, 1)\nGO\n" + statements +
                  "\nGO\nUPDATE dbo.tbl_schemaversion SET schema_version = " + number + "\nGO\n");
    appendFile(folder + "/05-version.sql",
               "UPDATE dbo.tbl_schemaversion SET schema_version = " + number + "\nGO\n");
}

} // namespace

class SchemaUpgradeTest : public QObject {
    Q_OBJECT

private slots:
    void freshDatabaseRecordsTheLastStep();
    void olderDatabaseIsBroughtUpToDate();
    void upgradeAltersTablesAndRecreatesViews();
    void failingStepLeavesTheDatabaseAsItWas();
    void newerDatabaseIsRefused();
    void upToDateDatabaseIsLeftAlone();
};

// A fresh build must record the newest version of its scripts. At least 2 means there is at least
// one step beyond schema 1.
void SchemaUpgradeTest::freshDatabaseRecordsTheLastStep() {
    QTemporaryDir dir;
    std::unique_ptr<tsql::Session> db;
    int recorded = 0;
    int scripts = 0;
    TDB_CHECK(db = freshDatabase(dir, false); recorded = ticketdb::databaseSchemaVersion(*db);
              scripts = ticketdb::scriptSchemaVersion(scriptDir()));
    QVERIFY(scripts >= 2);
    QCOMPARE(recorded, scripts);
}

void SchemaUpgradeTest::olderDatabaseIsBroughtUpToDate() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::unique_ptr<tsql::Session> older;
    std::unique_ptr<tsql::Session> fresh;
    QStringList rowsBefore;
    TDB_CHECK(older = ticketdb::createTicketingDatabase(dir.filePath("older.db").toStdString(),
                                                        olderScripts(), true);
              fresh = freshDatabase(dir, true, "fresh.db"); rowsBefore = rowCounts(*older));
    int version = 0;
    TDB_CHECK(QCOMPARE(ticketdb::databaseSchemaVersion(*older), 1);
              version = ticketdb::upgradeTicketingDatabase(*older, scriptDir()));
    // The returned value is the version the database had before the upgrade, here 1. The same
    // holds in upToDateDatabaseIsLeftAlone.
    QCOMPARE(version, 1);
    // After the upgrade the older file has exactly the columns and types of a fresh build, and no
    // transaction is left open.
    TDB_CHECK(QCOMPARE(ticketdb::databaseSchemaVersion(*older), ticketdb::scriptSchemaVersion(scriptDir()));
              QCOMPARE(columns(*older), columns(*fresh)); QCOMPARE(older->transactionCount(), 0));
    // Every row of every table is still there.
    QStringList rowsAfter;
    TDB_CHECK(rowsAfter = rowCounts(*older));
    // Each "name=rows" entry from before must reappear unchanged. New tables may be added, but no
    // table may lose or gain rows.
    for (const QString& table : rowsBefore)
        QVERIFY2(rowsAfter.contains(table), qPrintable(table));
    // The password column takes a whole Argon2id hash in its encoded form (the older one held 64).
    const std::string hash =
        "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$CTFhFdXPJO1aFaMaO6Mm5c8y7cJHAph8ArZWb2GRPPc";
    // The hash is longer than 64 characters, so reading it back whole shows that the column was
    // widened.
    TDB_CHECK(
        QCOMPARE(scalar(*older, "UPDATE dbo.tbl_sysuser SET sysuser_password = '" + hash +
                                    "' WHERE sysuser_id = 1\n"
                                    "SELECT sysuser_password FROM dbo.tbl_sysuser WHERE sysuser_id = 1"),
                 QString::fromStdString(hash)));
    // The statistics functions answer as on a fresh database.
    const std::string search =
        "SELECT * FROM dbo.stat_tovrsak('', '', '2000-01-01 00:00:00', '2100-01-01 23:59:59')";
    // Only the column names are compared. Empty filters and a wide date range make the call valid
    // on both files.
    TDB_CHECK(QCOMPARE(columnNames(query(*older, search)), columnNames(query(*fresh, search))));
}

void SchemaUpgradeTest::upgradeAltersTablesAndRecreatesViews() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scripts = copyOfScripts(dir);
    // The step number follows the last one in the copied scripts, so the upgrade runs it after all
    // the real steps.
    const int next = ticketdb::scriptSchemaVersion(scripts.toStdString()) + 1;
    // One more column in the sales and in a view that reads it: a database still on the old
    // view would fail every search with Msg 207.
    TDB_CHECK(
        addStep(scripts, next,
                "ALTER TABLE dbo.tbl_saleinfo ADD saleinfo_Note nvarchar(40) NOT NULL DEFAULT ('-')");
        appendFile(scripts + "/02-views.sql",
                   "IF OBJECT_ID('dbo.v_salenote') IS NOT NULL DROP VIEW dbo.v_salenote\nGO\n"
                   "CREATE VIEW dbo.v_salenote AS SELECT SaleInfo_TicketNO, saleinfo_Note FROM "
                   "dbo.tbl_saleinfo\nGO\n");
        appendFile(
            scripts + "/01-schema.sql",
            "ALTER TABLE dbo.tbl_saleinfo ADD saleinfo_Note nvarchar(40) NOT NULL DEFAULT ('-')\nGO\n"));
    // The older file is built from the schema-1 scripts, which have no v_salenote, so the final
    // query only works if the upgrade reruns 02-views.sql after the new step. The fresh file is
    // built from the edited copy and gets the column from 01-schema.sql.
    std::unique_ptr<tsql::Session> older;
    std::unique_ptr<tsql::Session> fresh;
    QString sales;
    TDB_CHECK(older = ticketdb::createTicketingDatabase(dir.filePath("older.db").toStdString(),
                                                        olderScripts(), true);
              fresh = ticketdb::createTicketingDatabase(dir.filePath("fresh.db").toStdString(),
                                                        scripts.toStdString(), true);
              sales = scalar(*older, "SELECT COUNT(*) FROM dbo.tbl_saleinfo");
              ticketdb::upgradeTicketingDatabase(*older, scripts.toStdString()));
    // With at least one sale, the view count cannot pass by being 0 = 0.
    QVERIFY(sales.toInt() > 0);
    // Existing sales take the default '-' from the ALTER, so every sale appears in the view with
    // that note.
    TDB_CHECK(
        QCOMPARE(ticketdb::databaseSchemaVersion(*older), next); QCOMPARE(columns(*older), columns(*fresh));
        QCOMPARE(scalar(*older, "SELECT COUNT(*) FROM dbo.v_salenote WHERE saleinfo_Note = '-'"), sales));
}

// The step first deletes every sale and then fails on a missing table. The upgrade must undo the
// delete as well as its own work.
void SchemaUpgradeTest::failingStepLeavesTheDatabaseAsItWas() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scripts = copyOfScripts(dir);
    const int next = ticketdb::scriptSchemaVersion(scripts.toStdString()) + 1;
    TDB_CHECK(addStep(scripts, next, "DELETE FROM dbo.tbl_saleinfo\nGO\nINSERT INTO dbo.nosuch VALUES (1)"));
    std::unique_ptr<tsql::Session> older;
    QStringList rowsBefore;
    TDB_CHECK(older = ticketdb::createTicketingDatabase(dir.filePath("older.db").toStdString(),
                                                        olderScripts(), true);
              rowsBefore = rowCounts(*older));
    try {
        ticketdb::upgradeTicketingDatabase(*older, scripts.toStdString());
        QFAIL("the failing step was not reported");
    } catch (const ticketdb::ScriptError& e) {
        // The error names the file alone, not its folder, and uses the same three-digit padding as
        // addStep.
        QCOMPARE(QString::fromStdString(e.script), QString("%1-test-step.sql").arg(next, 3, 10, QChar('0')));
        QCOMPARE(e.line, 6);
        QCOMPARE(e.number, 208);
    }
    // Version 1, unchanged row counts and no open transaction together show that nothing of the
    // failed upgrade remains.
    TDB_CHECK(QCOMPARE(older->transactionCount(), 0); QCOMPARE(ticketdb::databaseSchemaVersion(*older), 1);
              QCOMPARE(rowCounts(*older), rowsBefore));
}

void SchemaUpgradeTest::newerDatabaseIsRefused() {
    QTemporaryDir dir;
    std::unique_ptr<tsql::Session> db;
    int version = 0;
    TDB_CHECK(
        db = freshDatabase(dir, true); version = ticketdb::scriptSchemaVersion(scriptDir());
        db->execute("UPDATE dbo.tbl_schemaversion SET schema_version = " + std::to_string(version + 1)));
    try {
        ticketdb::upgradeTicketingDatabase(*db, scriptDir());
        QFAIL("a newer database was not refused");
    } catch (const ticketdb::NewerDatabaseError& e) {
        QCOMPARE(e.databaseVersion, version + 1);
        QCOMPARE(e.scriptVersion, version);
        QCOMPARE(QString(e.what()),
                 QString("the database has schema version %1, newer than version %2 of this "
                         "program's database scripts; open it with a newer program")
                     .arg(version + 1)
                     .arg(version));
    }
    // The refusal must not lower or rewrite the recorded version.
    TDB_CHECK(QCOMPARE(ticketdb::databaseSchemaVersion(*db), version + 1));
}

void SchemaUpgradeTest::upToDateDatabaseIsLeftAlone() {
    QTemporaryDir dir;
    std::unique_ptr<tsql::Session> db;
    // Dropping v_newid makes any rerun of the view scripts visible: if the upgrade ran anything,
    // the view would come back.
    TDB_CHECK(db = freshDatabase(dir, true);
              // A view changed by hand stays as it is: nothing runs on an up-to-date database.
              db->execute("DROP VIEW dbo.v_newid");
              const int version = ticketdb::scriptSchemaVersion(scriptDir());
              QCOMPARE(ticketdb::upgradeTicketingDatabase(*db, scriptDir()), version);
              QCOMPARE(scalar(*db, "SELECT CASE WHEN OBJECT_ID('dbo.v_newid') IS NULL THEN 0 ELSE 1 END"),
                       QString("0")));
}

QTEST_GUILESS_MAIN(SchemaUpgradeTest)
#include "tst_SchemaUpgrade.moc"
