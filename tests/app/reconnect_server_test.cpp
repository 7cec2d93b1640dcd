// The program when its database server goes away and comes back, for real:
// through a loopback proxy that is cut and restored, and by an administrator
// ending the workstation's attachment. What the receptionist sees: the
// status, the messages, the chart emptied and read again, an open booking
// edit kept and saved after the reconnect.
#include "app/ConnectionKeeper.h"
#include "app/TForm_1HV2.h"
#include "chart/ChartModel.h"
#include "chart/ui/TForm_Grafik.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "data/fb/Dataset.h"
#include "data/fb/DatasetModel.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reservations/ui/ReservationLinesModel.h"
#include "reservations/ui/TForm_Rezerwacja.h"

#include "support/NextModal.h"
#include "support/ReservationFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/ServerFixture.h"
#include "support/TcpProxy.h"
#include "support/TempDataDir.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using hv::test::ServerDatabase;
using hv::test::TcpProxy;
using Kind = ScriptedPrompts::Kind;

namespace {

class ReconnectingMainWindow : public test::ServerFixture
{
protected:
    QString prefix() const override { return QStringLiteral("reconnect"); }
    QString fixtureRows() const override { return QString::fromUtf8(test::kReservationFixture); }

    void SetUp() override
    {
        ServerFixture::SetUp();
        if (!ready())
            return;
        ASSERT_TRUE(m_data.isValid());
        m_proxy = std::make_unique<TcpProxy>();
        ASSERT_TRUE(m_proxy->isListening());
        IniFile ini;
        ini.setPath(AppPaths::settingsFile());
        ini.writeBool("FB", "Remote", true);
        ini.writeString("FB", "Host", m_proxy->host());
        ini.writeString("FB", "Database", ServerDatabase::pathOf(m_name));
        ASSERT_TRUE(ini.save());

        m_window = std::make_unique<TForm_1HV2>();
        m_dm = std::make_unique<TDM>(m_window->session());
        m_dm->openLog(AppPaths::logFile());
        const fb::ConnectParams account = ServerDatabase::account();
        m_window->setConnectionLinesProvider([account] {
            return QStringList{"user_name=" + account.userName, "password=" + account.password, "lc_ctype=UNICODE_FSS"};
        });
        m_grafik = new TForm_Grafik(m_window.get());
        m_editor = new TForm_Rezerwacja(m_window.get());
        m_window->connectionKeeper().setIntervals(200, 200);
        m_window->resize(1280, 800);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->isConnected(); }, 20000)) << logText().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_grafik->model().rowCount() == 3; }, 5000));
        EXPECT_EQ(m_window->statusText(3), QStringLiteral("Połączony"));
    }

    void TearDown() override
    {
        m_window.reset();
        m_dm.reset();
        ServerFixture::TearDown();
    }

    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QString::fromLatin1(name)); }
    QString logText() const
    {
        QFile f(AppPaths::logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    qint64 committed(const QString &sql)
    {
        fb::Transaction tr(m_db);
        fb::Statement st(tr, sql);
        st.execute();
        const qint64 v = st.next() ? st.toInt(0) : -1;
        st.close();
        tr.commit();
        return v;
    }
    bool waitForStatus(const QString &text, int ms)
    {
        return QTest::qWaitFor([&] { return m_window->statusText(3) == text; }, ms);
    }

    test::TempDataDir m_data;
    std::unique_ptr<TcpProxy> m_proxy;
    std::unique_ptr<TForm_1HV2> m_window;
    std::unique_ptr<TDM> m_dm;
    TForm_Grafik *m_grafik = nullptr;
    TForm_Rezerwacja *m_editor = nullptr;
};

TEST_F(ReconnectingMainWindow, AServerGoneIsShownAndTheProgramReconnectsByItselfWhenItIsBack)
{
    if (!ready())
        return;
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt, QStringLiteral("Halvora2"));   // the loss
    prompts.expectWarn(std::nullopt, QStringLiteral("Halvora2"));   // "Połącz ponownie" while still away
    // A list window open over the chart, on its second row.
    QWidget listWindow;
    fb::Dataset clients(m_window->session().transaction());
    clients.setSql(QStringLiteral("select ID, NAZWISKO from KLIENCI\norder by ID"));
    clients.open();
    new fb::DatasetModel(&clients, &listWindow);
    listWindow.show();
    ASSERT_EQ(clients.rowCount(), 3);
    ASSERT_TRUE(clients.locate(2));

    m_proxy->cut();
    // Nobody works: the watch notices.
    ASSERT_TRUE(waitForStatus(QStringLiteral("Niepołączony"), 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.callsOf(Kind::Warn).empty(); }, 5000));
    const QString lost = prompts.callsOf(Kind::Warn).front().text;
    EXPECT_TRUE(lost.startsWith(QStringLiteral("Utracono połączenie z bazą danych (serwer %1).").arg(m_proxy->host())))
        << lost.toStdString();
    EXPECT_TRUE(lost.contains(QStringLiteral("Ustawienia >> Połącz ponownie"))) << lost.toStdString();
    EXPECT_EQ(m_window->statusText(4), TForm_1HV2::connectionLostStatus());
    EXPECT_TRUE(m_window->isConnectionLost());
    EXPECT_TRUE(m_window->chartHost()->isHidden());
    EXPECT_EQ(m_grafik->model().rowCount(), 0);
    EXPECT_TRUE(action("aPolaczPonownie")->isEnabled());
    EXPECT_FALSE(action("aKlienci")->isEnabled());
    EXPECT_FALSE(action("aEdytuj")->isEnabled());
    EXPECT_TRUE(logText().contains(QStringLiteral("Utracono połączenie z bazą danych"))) << logText().toStdString();

    // On the user's word while the server is still away: said so, still lost.
    action("aPolaczPonownie")->trigger();
    ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 2u);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn).back().text.startsWith(
        QStringLiteral("Nie można połączyć się z bazą danych:")));
    EXPECT_EQ(m_window->statusText(3), QStringLiteral("Niepołączony"));

    // Another workstation adds a client meanwhile.
    m_db.executeImmediate(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (4, 'Zieliński Adam')"));
    // The server back: the quiet attempts get there, the chart is read again.
    ASSERT_TRUE(m_proxy->restore());
    ASSERT_TRUE(waitForStatus(QStringLiteral("Połączony"), 15000)) << logText().toStdString();
    EXPECT_FALSE(m_window->isConnectionLost());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_grafik->model().rowCount() == 3; }, 5000));
    EXPECT_FALSE(m_window->chartHost()->isHidden());
    EXPECT_TRUE(m_window->statusText(4).startsWith(QStringLiteral("Połączenie z bazą danych przywrócone o ")));
    EXPECT_TRUE(action("aKlienci")->isEnabled());
    EXPECT_FALSE(action("aPolaczPonownie")->isEnabled());
    EXPECT_EQ(prompts.callsOf(Kind::Warn).size(), 2u);
    // The open list has read its rows again and stays on its record.
    EXPECT_EQ(clients.rowCount(), 4);
    EXPECT_EQ(clients.currentId(), 2);
}

TEST_F(ReconnectingMainWindow, AnOpenBookingEditIsKeptWhenItsOkFailsAndSavedByTheNextOk)
{
    if (!ready())
        return;
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt, QStringLiteral("Halvora2"));     // the editor: not saved
    prompts.expectInform(std::nullopt, QStringLiteral("Halvora2"));   // the editor: saved after all
    ChartSelection &s = m_window->chartRange().selection();
    s = ChartSelection();
    s.bookingId = 1;
    s.clientId = 3;
    m_window->chartSelectionChanged();
    ASSERT_TRUE(action("aEdytuj")->isEnabled());

    bool openAfterFailedOk = false;
    NextModal modal([&](QWidget *w) {
        ASSERT_EQ(w, m_editor);
        auto *lines = m_editor->linesModel();
        ASSERT_TRUE(lines->setData(lines->index(0, TForm_Rezerwacja::ColOsob), 2));
        // An administrator ends the attachment (as a restarted server does).
        ServerDatabase::dropAttachment(m_db, m_window->session().connection());
        m_editor->action(QStringLiteral("aOk"))->trigger();
        openAfterFailedOk = m_editor->isVisible();
        EXPECT_EQ(lines->index(0, TForm_Rezerwacja::ColOsob).data().toInt(), 2);
        // OK again: connects, posts the edit again and saves it.
        m_editor->action(QStringLiteral("aOk"))->trigger();
    });
    action("aEdytuj")->trigger();
    ASSERT_TRUE(modal.seen());
    EXPECT_TRUE(openAfterFailedOk);
    EXPECT_FALSE(m_editor->isVisible());

    ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
    const QString notSaved = prompts.callsOf(Kind::Warn).front().text;
    EXPECT_TRUE(notSaved.startsWith(QStringLiteral("Utracono połączenie z bazą danych.\n\n"
                                                   "Rezerwacja nie została zapisana.")))
        << notSaved.toStdString();
    EXPECT_TRUE(notSaved.contains(QStringLiteral("naciśnij OK"))) << notSaved.toStdString();
    ASSERT_EQ(prompts.callsOf(Kind::Inform).size(), 1u);
    EXPECT_TRUE(prompts.callsOf(Kind::Inform).front().text.contains(QStringLiteral("została zapisana")));
    EXPECT_EQ(committed(QStringLiteral("select OSOB from REZERWACJE where ID = 1")), 2);

    // The main window follows: connected, the chart read again, no second message.
    ASSERT_TRUE(waitForStatus(QStringLiteral("Połączony"), 5000));
    QTest::qWait(300);
    EXPECT_EQ(m_window->statusText(3), QStringLiteral("Połączony"));
    EXPECT_EQ(m_grafik->model().rowCount(), 3);
    EXPECT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
}

} // namespace
