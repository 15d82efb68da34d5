// Where the data is, as the user sets it up: JADL_DATABASE before the
// configuration file, the data directory without either, a connection string
// libpq cannot read refused with a Polish message, and the server named in
// messages without its password.
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "support/core/TempDataDir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace jadl;

class TstDataStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whereTheDataIs_data();
    void whereTheDataIs();
    void serverNamesInMessages_data();
    void serverNamesInMessages();
};

void TstDataStore::whereTheDataIs_data()
{
    QTest::addColumn<QString>("variable"); // "-": not set
    QTest::addColumn<QString>("file"); // the configuration file's text, "-": no file
    QTest::addColumn<QString>("server"); // "": the data directory, "!": refused
    QTest::newRow("nothing set") << "-"
                                 << "-"
                                 << "";
    QTest::newRow("the file") << "-"
                              << "# chain\nworkstation = Bar\ndatabase = postgresql://jadl@srv/jadlonia\n"
                              << "postgresql://jadl@srv/jadlonia";
    QTest::newRow("the variable before the file") << "host=a dbname=b"
                                                  << "database=postgresql://x@y/z\n"
                                                  << "host=a dbname=b";
    QTest::newRow("an empty variable: the data directory") << ""
                                                           << "database=postgresql://x@y/z\n"
                                                           << "";
    QTest::newRow("a file without the line") << "-"
                                             << "workstation=Bar\n"
                                             << "";
    QTest::newRow("unreadable") << "hots=srv dbname=x"
                                << "-"
                                << "!";
}

void TstDataStore::whereTheDataIs()
{
    QFETCH(QString, variable);
    QFETCH(QString, file);
    QFETCH(QString, server);
    test::TempDataDir dir;
    if (variable == QLatin1String("-"))
        qunsetenv("JADL_DATABASE");
    else
        qputenv("JADL_DATABASE", variable.toUtf8());
    if (file != QLatin1String("-")) {
        QDir().mkpath(QFileInfo(configFilePath()).absolutePath());
        QFile f(configFilePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.toUtf8());
    }
    if (server == QLatin1String("!")) {
        try {
            configuredServer();
            QFAIL("an unreadable connection string was taken");
        } catch (const EngineError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Nieprawidłowy adres bazy danych PostgreSQL")),
                     qPrintable(e.message()));
            QCOMPARE(e.file(), QStringLiteral("JADL_DATABASE"));
        }
        return;
    }
    QCOMPARE(configuredServer().value_or(QString()), server);
    const DataLocation where = Aliases::resolve(QStringLiteral("dane_bar"));
    QCOMPARE(where.server, server);
    QCOMPARE(where.isServer(), !server.isEmpty());
    if (!where.isServer())
        QCOMPARE(where.directory, dir.dataDir());
    if (file.contains(QLatin1String("workstation")))
        QCOMPARE(workstationName(), QStringLiteral("Bar"));
}

void TstDataStore::serverNamesInMessages_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("shown");
    QTest::newRow("address") << "postgresql://jadl:tajne@10.0.0.5:5433/siec"
                             << "jadl@10.0.0.5:5433/siec";
    QTest::newRow("key words") << "host=srv port=6000 user=kasa dbname=bar password=x"
                               << "kasa@srv:6000/bar";
    QTest::newRow("defaults") << "postgresql://jadl@srv"
                              << "jadl@srv:5432/jadl";
}

void TstDataStore::serverNamesInMessages()
{
    QFETCH(QString, connection);
    QFETCH(QString, shown);
    for (const char* v : {"PGUSER", "PGHOST", "PGPORT", "PGDATABASE"})
        qunsetenv(v);
    QCOMPARE(serverDisplayName(connection), shown);
    QVERIFY(!dataStoreDescription(DataLocation{{}, connection}).contains(QStringLiteral("tajne")));
}

QTEST_GUILESS_MAIN(TstDataStore)
#include "tst_datastore.moc"
