// The record store in SQLite files: records kept and found again, the
// schema's version guarded, and the spool that keeps what the store could
// not take until it is sent, once.
#include "RecordSchema.h"
#include "Recorder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ProvisionRecord record(int serialNumber, const QString& outcome, const QString& batch)
{
    ProvisionRecord record = ProvisionRecord::begin(QStringLiteral("provision"));
    record.sn = serialNumber;
    record.outcome = outcome;
    record.batch = batch;
    record.ended = ProvisionRecord::now();
    record.failedStep = outcome == QLatin1String("fail") ? QStringLiteral("check") : QString();
    record.checks.append({"level x", "x", 1.25, 0.01, 10, 1.0, 1.5, 0.05, true});
    record.eepromBefore = QVector<int>(256, 7);
    record.eepromAfter = QVector<int>(256, 7);
    record.eepromAfter[42] = 9;
    return record;
}

class RecordStoreTest : public ::testing::Test {
protected:
    StoreAddress sqlite(const QString& name) const
    {
        return StoreAddress::sqlite(m_dir.filePath(name));
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RecordStoreTest, RecordsComeBackWholeAndByTheirFilters)
{
    RecordStore store(sqlite("records.sqlite"));
    const ProvisionRecord first = record(1001, "pass", "17");
    ASSERT_TRUE(store.add(first));
    ASSERT_TRUE(store.add(record(1002, "fail", "17")));
    ASSERT_TRUE(store.add(record(1001, "pass", "18")));
    EXPECT_FALSE(store.add(first)); // an id is kept once

    const std::optional<ProvisionRecord> found = store.find(first.id.left(8));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->toJson(), first.toJson());
    EXPECT_EQ(found->changedCells(), QStringList{"42: 7 -> 9"});

    RecordStore::Filter filter;
    filter.sn = 1001;
    EXPECT_EQ(store.list(filter).size(), 2);
    filter.batch = "17";
    EXPECT_EQ(store.list(filter).size(), 1);
    filter = {};
    filter.outcome = "fail";
    EXPECT_EQ(store.list(filter).value(0).sn, 1002);
    filter = {};
    filter.since = "2999-01-01T00:00:00.000Z";
    EXPECT_TRUE(store.list(filter).isEmpty());
}

TEST_F(RecordStoreTest, ANewerSchemaIsRefusedAndAnEmptyDatabaseGetsTheTables)
{
    const StoreAddress address = sqlite("records.sqlite");
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "setup");
        database.setDatabaseName(address.path);
        ASSERT_TRUE(database.open());
        QSqlQuery(database).exec("CREATE TABLE unrelated (x INTEGER)");
        database.close();
    }
    QSqlDatabase::removeDatabase("setup");
    {
        RecordStore store(address);
    }
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "newer");
        database.setDatabaseName(address.path);
        ASSERT_TRUE(database.open());
        EXPECT_TRUE(database.tables().contains("unrelated"));
        ASSERT_TRUE(
            QSqlQuery(database).exec(QStringLiteral("UPDATE schema_version SET version = %1")
                                         .arg(RecordSchema::version() + 1)));
        database.close();
    }
    QSqlDatabase::removeDatabase("newer");
    try {
        RecordStore store(address);
        FAIL() << "a newer schema was opened";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.message().contains("newer than this tool's")) << error.what();
    }
}

TEST_F(RecordStoreTest, WhatTheStoreCannotTakeIsSpooledAndSentExactlyOnce)
{
    const StoreAddress spool = sqlite("spool.sqlite");
    const StoreAddress unreachable = StoreAddress::sqlite("/proc/no-such-folder/records.sqlite");
    const StoreAddress store = sqlite("records.sqlite");
    const ProvisionRecord first = record(1001, "pass", "17");
    const ProvisionRecord second = record(1002, "pass", "17");
    {
        Recorder recorder(unreachable, spool);
        EXPECT_TRUE(recorder.keep(first).spooled);
        EXPECT_TRUE(recorder.keep(second).spooled);
    }
    // A sync cut short after the store took the first record but before
    // the spool let it go.
    RecordStore(store).add(first);
    EXPECT_EQ(Recorder(store, spool).sync(), 1);
    EXPECT_EQ(Recorder(store, spool).sync(), 0);
    EXPECT_EQ(RecordStore(store).list().size(), 2);
    EXPECT_TRUE(RecordStore(spool).list().isEmpty());
    // A later record reaches the store directly.
    EXPECT_FALSE(Recorder(store, spool).keep(record(1003, "fail", "17")).spooled);
}

TEST(StoreAddressTest, AddressesAreReadOrRefused)
{
    const StoreAddress postgres =
        StoreAddress::parse("postgresql://line:secret@db.local:6543/records");
    EXPECT_EQ(postgres.kind, StoreAddress::Kind::Postgresql);
    EXPECT_EQ(postgres.user, "line");
    EXPECT_EQ(postgres.password, "secret");
    EXPECT_EQ(postgres.port, 6543);
    EXPECT_EQ(postgres.database, "records");
    EXPECT_FALSE(postgres.display().contains("secret"));
    EXPECT_EQ(StoreAddress::parse("postgresql://line@db.local/records").port, 5432);
    EXPECT_EQ(StoreAddress::parse("sqlite:/tmp/r.sqlite").path, "/tmp/r.sqlite");
    for (const char* bad : {"sqlite:", "mysql://a@b/c", "postgresql://db.local/records",
                            "postgresql://line@db.local/", "records.sqlite"})
        EXPECT_THROW(StoreAddress::parse(bad), StoreError) << bad;
}
