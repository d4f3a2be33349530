// "Connect to database server..." in the running application: the URI asked for (the last one
// offered again), a database on the PostgreSQL test server opened in place of the file, and its
// messages in "SMS View"; an address holding a password is refused before it is tried.
#include "archive/CSmsArchiveDlg.h"
#include "db/PgTestServer.h"
#include "tests/app/PhoneWindow.h"

#include <QAbstractItemModel>
#include <QStatusBar>
#include <QTableView>

namespace {

class DatabaseServerWindowTest : public PhoneWindowTest {
protected:
    void SetUp() override {
        if (!server.SkipReason().empty())
            GTEST_SKIP() << server.SkipReason();
        ASSERT_TRUE(server.Ready()) << server.Failure();
        Start(phone);
        view->SetServerUriChooser([this](const std::string& last) {
            offered.push_back(last);
            return std::optional<std::string>(answer);
        });
    }

    // The N and SMS cells of "SMS View" over the open database.
    std::vector<std::string> ArchiveShown() {
        std::vector<std::string> shown;
        bool seen = false;
        onDialog = [&shown, &seen](QWidget* modal) {
            auto* dialog = qobject_cast<CSmsArchiveDlg*>(modal);
            if (dialog == nullptr)
                return;
            const auto* list = dialog->findChild<QTableView*>(
                QStringLiteral("control%1").arg(CSmsArchiveDlg::kListId));
            const QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(); ++row)
                shown.push_back(model->index(row, 0).data().toString().toStdString() + " " +
                                model->index(row, 3).data().toString().toStdString());
            seen = true;
            dialog->reject();
        };
        QTimer::singleShot(0, [this] { frame->Action(kCmdSmsArchive)->trigger(); });
        EXPECT_TRUE(RunUntil([&seen] { return seen; }));
        onDialog = nullptr;
        return shown;
    }

    PgTestDatabase server;
    PhoneSim phone;
    std::string answer;
    std::vector<std::string> offered;
};

TEST_F(DatabaseServerWindowTest, OpensTheServersArchiveInPlaceOfTheFile) {
    ASSERT_TRUE(server.Run("INSERT INTO sms_in (mittente, datetime, messaggio) VALUES "
                           "('+39333111', '2001-03-07 14:05:09', 'Ciao dal server'), "
                           "('+39999', NULL, 'riga1' || chr(10) || 'riga2')"));
    answer = server.Uri();
    const std::size_t before = boxes.size();
    frame->Action(kCmdConnectDatabaseServer)->trigger();
    ASSERT_TRUE(RunUntil([&] { return boxes.size() > before; }));
    EXPECT_EQ(boxes.back(), "Opened database:" + answer);
    EXPECT_EQ(view->databasePath, answer);
    EXPECT_EQ(ArchiveShown(), (std::vector<std::string>{"1 Ciao dal server", "2 riga1 riga2"}));

    // The next time the last URI is offered.
    frame->Action(kCmdConnectDatabaseServer)->trigger();
    ASSERT_TRUE(RunUntil([&] { return boxes.size() > before + 1; }));
    EXPECT_EQ(offered, (std::vector<std::string>{"", answer}));
}

TEST_F(DatabaseServerWindowTest, AnAddressWithAPasswordOrNoServerKeepsNothingOfIt) {
    answer = "/tmp/not-a-uri.mdb";
    frame->Action(kCmdConnectDatabaseServer)->trigger();
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              "A database server's URI starts with postgresql://");
    EXPECT_NE(view->databasePath, answer);

    answer = "postgresql://telvane:secret@localhost/telvane";
    QueueAnswer(QMessageBox::No); // choose no file instead
    frame->Action(kCmdConnectDatabaseServer)->trigger();
    EXPECT_NE(frame->statusBar()->currentMessage().indexOf(QStringLiteral("~/.pgpass")), -1)
        << frame->statusBar()->currentMessage().toStdString();
}

} // namespace
