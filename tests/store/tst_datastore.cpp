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
    void verifiedTlsElsewhere_data();
    void verifiedTlsElsewhere();
    void serverNamesInMessages_data();
    void serverNamesInMessages();
};

void TstDataStore::verifiedTlsElsewhere_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("verified");
    QTest::newRow("socket") << "dbname=jadlonia" << false;
    QTest::newRow("socket folder") << "host=/run/postgresql dbname=jadlonia" << false;
    QTest::newRow("localhost") << "host=localhost dbname=jadlonia" << false;
    QTest::newRow("loopback") << "postgresql://jadl@127.0.0.1/jadlonia" << false;
    QTest::newRow("loopback v6") << "host=::1 dbname=jadlonia" << false;
    QTest::newRow("a server elsewhere") << "host=serwer.siec.pl dbname=jadlonia" << true;
    QTest::newRow("an address elsewhere") << "postgresql://jadl@10.0.0.5/jadlonia" << true;
    QTest::newRow("one of several elsewhere") << "host=localhost,db2.siec.pl dbname=jadlonia" << true;
    QTest::newRow("the string chooses") << "host=serwer.siec.pl sslmode=require dbname=jadlonia" << false;
    QTest::newRow("the address chooses") << "postgresql://jadl@10.0.0.5/jadlonia?sslmode=disable" << false;
}

void TstDataStore::verifiedTlsElsewhere()
{
    QFETCH(QString, connection);
    QFETCH(bool, verified);
    qunsetenv("PGSSLMODE");
    qunsetenv("PGHOST");
    QCOMPARE(needsVerifiedTls(connection), verified);
}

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
    // Refused without a word of the string: it may hold a password.
    QTest::newRow("unreadable") << "hots=srv password=Tajne1 dbname=x"
                                << "-"
                                << "!";
    QTest::newRow("unreadable, the password beside the fault") << "host=srv password=Tajne1 port"
                                                               << "-"
                                                               << "!";
    QTest::newRow("unreadable address") << "postgresql://jadl:Tajne1@[srv/x?Tajne1"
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
            QVERIFY2(e.text().startsWith(QStringLiteral("Nieprawidłowy opis połączenia z bazą danych PostgreSQL")),
                     qPrintable(e.message()));
            QVERIFY2(!e.message().contains(QStringLiteral("Tajne1")), qPrintable(e.message()));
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
