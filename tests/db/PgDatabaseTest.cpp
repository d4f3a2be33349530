// What opening and making a database means on a PostgreSQL server; the record sets' behaviour
// on both engines is in CDaoRecordsetTest.
#include "PgTestServer.h"
#include "db/CDaoDatabase.h"
#include "db/CDaoSMS_In.h"
#include "db/CdbSMS_DCS.h"
#include "db/DatabaseCopy.h"
#include "db/DbTestFiles.h"
#include "db/PgDatabaseOpen.h"
#include "db/PgHandles.h"
#include "db/PgSchema.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A "server" on a local port that takes every connection and never says a word.
class SilentServer {
public:
    SilentServer() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* any = reinterpret_cast<sockaddr*>(&address); // NOLINT: the sockets API
        if (listener < 0 || bind(listener, any, length) != 0 || listen(listener, 8) != 0 ||
            getsockname(listener, any, &length) != 0)
            return;
        port = ntohs(address.sin_port);
        taker = std::thread([this] {
            while (!stopping) {
                pollfd ready{listener, POLLIN, 0};
                if (poll(&ready, 1, 100) == 1)
                    held.push_back(accept(listener, nullptr, nullptr));
            }
        });
    }
    ~SilentServer() {
        stopping = true;
        if (taker.joinable())
            taker.join();
        for (const int connection : held)
            close(connection);
        if (listener >= 0)
            close(listener);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string Uri(const std::string& query = "") const {
        return "postgresql://127.0.0.1:" + std::to_string(port) + "/telvane" + query;
    }
    bool Listening() const { return port != 0; }

private:
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping = false;
    std::vector<int> held;
    std::thread taker;
};

double SecondsToRefuse(const std::string& uri, std::string& error) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectToServer(uri, error), nullptr) << uri;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// libpq would wait for such a server without end: the window or the service would hang. The
// wait is bounded by default; a connect_timeout of the URI's, or PGCONNECT_TIMEOUT, still rules.
TEST(ServerDatabase, AServerThatNeverAnswersIsGivenUpOnInTime) {
    SilentServer silent;
    ASSERT_TRUE(silent.Listening());
    unsetenv("PGCONNECT_TIMEOUT");
    std::string error;
    const double defaulted = SecondsToRefuse(silent.Uri(), error);
    EXPECT_NE(error.find("timeout expired"), std::string::npos) << error;
    EXPECT_GE(defaulted, 9.0);
    EXPECT_LT(SecondsToRefuse(silent.Uri("?connect_timeout=2"), error), defaulted - 4.0);
    setenv("PGCONNECT_TIMEOUT", "2", 1);
    EXPECT_LT(SecondsToRefuse(silent.Uri(), error), defaulted - 4.0);
    unsetenv("PGCONNECT_TIMEOUT");
}

TEST(ServerDatabase, OnlyADatabaseWithTheFiveTablesOpens) {
    PgTestDatabase empty(false);
    SKIP_WITHOUT_SERVER(empty);
    CDaoDatabase database;
    EXPECT_FALSE(database.Open(empty.Uri(), true, false));
    EXPECT_EQ(database.OpenFailure(), DbOpenFailure::NotTelvane);

    ASSERT_TRUE(empty.Run("CREATE TABLE PHONEBOOK (Pos text); CREATE TABLE sms_in (ID int);"
                          "CREATE TABLE Sms_Out (ID int); CREATE TABLE dbDCS (DCS text)"));
    EXPECT_FALSE(database.Open(empty.Uri(), true, false)) << "four of the five";
    EXPECT_EQ(database.OpenFailure(), DbOpenFailure::NotTelvane);
    ASSERT_TRUE(empty.Run("CREATE TABLE DBPID (PID text)"));
    EXPECT_TRUE(database.Open(empty.Uri(), true, false)) << database.OpenErrorText();

    // A database the server does not have, and a server that is not there.
    const std::string missing = empty.Uri() + "_missing";
    EXPECT_FALSE(database.Open(missing, false, false));
    EXPECT_EQ(database.OpenFailure(), DbOpenFailure::CannotOpen);
    EXPECT_NE(database.OpenErrorText().find("does not exist"), std::string::npos)
        << database.OpenErrorText();
    EXPECT_FALSE(database.Open("postgresql:///telvane?host=/nonexistent-folder", false, false));
    EXPECT_EQ(database.OpenFailure(), DbOpenFailure::CannotOpen);
    EXPECT_FALSE(database.IsOpen());
}

TEST(ServerDatabase, AUriHoldingAPasswordIsRefusedBeforeItIsTried) {
    for (const char* uri : {"postgresql://telvane:secret@dbhost/telvane",
                            "postgres://telvane@dbhost/telvane?sslmode=require&password=secret",
                            "postgresql:///telvane?password=x"}) {
        CDaoDatabase database;
        EXPECT_FALSE(database.Open(uri, false, false)) << uri;
        EXPECT_NE(database.OpenErrorText().find("~/.pgpass"), std::string::npos) << uri;
        std::string error;
        EXPECT_FALSE(InitServerDatabase(uri, error));
        EXPECT_NE(error.find("~/.pgpass"), std::string::npos) << uri;
    }
    for (const char* uri : {"postgresql://telvane@dbhost/telvane",
                            "postgresql://[::1]:5432/telvane", "postgresql:///db?user=a:b"})
        EXPECT_EQ(UriRefusal(uri), "") << uri;
}

TEST(ServerDatabase, InitMakesTheTablesAndOptionRowsOnceAndRefusesOtherDatabases) {
    PgTestDatabase made;
    SKIP_WITHOUT_SERVER(made);
    EXPECT_EQ(made.Count("SELECT count(*) FROM dbDCS"), 27);
    EXPECT_EQ(made.Count("SELECT count(*) FROM dbPID"), 21);
    // The columns in the shipped order, with their types.
    EXPECT_EQ(
        made.Count("SELECT count(*) FROM information_schema.columns WHERE "
                   "table_name = 'sms_in' AND ((column_name = 'datetime' AND ordinal_position "
                   "= 7 AND data_type LIKE 'timestamp%') OR (column_name = 'dcs' AND "
                   "ordinal_position = 6 AND data_type = 'smallint'))"),
        2);
    for (const char* table : {"sms_delivery", "sms_outbox", "sms_receivedkey"})
        EXPECT_EQ(made.Count(std::string("SELECT count(*) FROM information_schema.tables WHERE "
                                         "table_name = '") +
                             table + "'"),
                  1)
            << table;

    std::string error;
    EXPECT_FALSE(InitServerDatabase(made.Uri(), error)) << "made twice";
    EXPECT_NE(error.find("already holds tables"), std::string::npos) << error;
    EXPECT_EQ(made.Count("SELECT count(*) FROM dbDCS"), 27) << "the second init changed nothing";

    PgTestDatabase other(false);
    ASSERT_TRUE(other.Run("CREATE TABLE invoices (n int)"));
    EXPECT_FALSE(InitServerDatabase(other.Uri(), error));
    EXPECT_EQ(other.Count("SELECT count(*) FROM information_schema.tables WHERE "
                          "table_schema = 'public'"),
              1);
}

TEST(ServerDatabase, ExclusiveOpenShutsOutEveryOtherOpenAndTheOtherWayRound) {
    PgTestDatabase made;
    SKIP_WITHOUT_SERVER(made);
    CDaoDatabase exclusive;
    ASSERT_TRUE(exclusive.Open(made.Uri(), true, false)) << exclusive.OpenErrorText();
    CDaoDatabase other;
    EXPECT_FALSE(other.Open(made.Uri(), false, false));
    EXPECT_EQ(other.OpenFailure(), DbOpenFailure::Locked);
    EXPECT_FALSE(other.Open(made.Uri(), true, true));
    EXPECT_EQ(other.OpenFailure(), DbOpenFailure::Locked);
    exclusive.Close();

    CDaoDatabase shared;
    CDaoDatabase secondShared;
    ASSERT_TRUE(shared.Open(made.Uri(), false, false));
    EXPECT_TRUE(secondShared.Open(made.Uri(), false, false)) << "shared opens share";
    EXPECT_FALSE(exclusive.Open(made.Uri(), true, false)) << "while another connection is open";
    EXPECT_EQ(exclusive.OpenFailure(), DbOpenFailure::Locked);
    shared.Close();
    secondShared.Close();
    EXPECT_TRUE(exclusive.Open(made.Uri(), true, false)) << exclusive.OpenErrorText();
}

TEST(ServerDatabase, ReadOnlyOpensReadAndStoreNothing) {
    PgTestDatabase made;
    SKIP_WITHOUT_SERVER(made);
    CDaoDatabase database;
    ASSERT_TRUE(database.Open(made.Uri(), false, true)) << database.OpenErrorText();
    CdbSMS_DCS dcs(&database);
    ASSERT_TRUE(dcs.Open());
    EXPECT_EQ(dcs.DCS.substr(0, 2), "00");
    CDaoSMS_In in(&database);
    ASSERT_TRUE(in.Open());
    in.AddNew();
    in.Messaggio = "not stored";
    EXPECT_FALSE(in.Update());
    EXPECT_NE(in.ErrorText().find("read-only"), std::string::npos) << in.ErrorText();
    EXPECT_FALSE(in.Close());
    EXPECT_EQ(made.Count("SELECT count(*) FROM sms_in"), 0);
}

TEST(ServerDatabase, ARoleThatMayNotWriteIsRefusedAsAReadOnlyFile) {
    PgTestDatabase made;
    SKIP_WITHOUT_SERVER(made);
    const std::string role = "telvane_reader_" + std::to_string(getpid());
    ASSERT_TRUE(made.Run("DROP ROLE IF EXISTS " + role + "; CREATE ROLE " + role +
                         " LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + role));
    const std::string uri = made.Uri() + "?user=" + role;
    CDaoDatabase database;
    EXPECT_FALSE(database.Open(uri, false, false));
    EXPECT_EQ(database.OpenFailure(), DbOpenFailure::ReadOnly);
    EXPECT_TRUE(database.Open(uri, false, true)) << database.OpenErrorText();
    database.Close();
    made.Run("REASSIGN OWNED BY " + role + " TO CURRENT_USER; DROP OWNED BY " + role +
             "; DROP ROLE " + role);
}

TEST(ServerDatabase, ACopyToAFileIsRefusedAndWritesNothing) {
    PgTestDatabase made;
    SKIP_WITHOUT_SERVER(made);
    CDaoDatabase database;
    ASSERT_TRUE(database.Open(made.Uri(), true, false));
    TempDir dir;
    const FileWriteResult copied =
        SaveDatabaseCopy(database, dir.File("copy.mdb"), Overwrite::Allow);
    EXPECT_FALSE(copied.ok);
    EXPECT_NE(copied.error.find("pg_dump"), std::string::npos) << copied.error;
    EXPECT_FALSE(std::filesystem::exists(dir.File("copy.mdb")));
}

// A server that goes away before the group commits: Close says nothing was stored.
TEST(ServerDatabase, AConnectionLostBeforeTheCommitStoresNothingAndSaysSo) {
    PgTestDatabase made;
    SKIP_WITHOUT_SERVER(made);
    CDaoDatabase database;
    ASSERT_TRUE(database.Open(made.Uri(), true, false));
    CDaoSMS_In in(&database);
    ASSERT_TRUE(in.Open());
    in.AddNew();
    in.Messaggio = "lost";
    ASSERT_TRUE(in.Update());
    ASSERT_TRUE(made.Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                         "datname = current_database() AND pid <> pg_backend_pid()"));
    EXPECT_FALSE(in.Close());
    EXPECT_FALSE(in.ErrorText().empty());
    EXPECT_EQ(made.Count("SELECT count(*) FROM sms_in"), 0);
}

} // namespace
