// The reservation edit when its connection is lost for real (the server gone
// through a loopback proxy, or the attachment ended by an administrator):
// its transaction and all it had posted are gone, the typed booking is not;
// after the reconnect it is posted again and saved as typed.
#include "data/Money.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reservations/ReservationEdit.h"

#include "support/ReservationFixture.h"
#include "support/ServerFixture.h"
#include "support/TcpProxy.h"

#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::ServerDatabase;
using hv::test::TcpProxy;

namespace {

const QDate kToday(2027, 4, 20);
const QDate kMay20(2027, 5, 20);
const QDate kMay23(2027, 5, 23);

enum class Loss { ProxyCut, AttachmentDropped };

std::string lossName(const ::testing::TestParamInfo<Loss> &info)
{
    return info.param == Loss::ProxyCut ? "ServerGoneThenBack" : "AttachmentEndedByAdministrator";
}

class ReservationRepost : public test::ServerFixture, public ::testing::WithParamInterface<Loss>
{
protected:
    QString prefix() const override { return QStringLiteral("repost"); }
    QString fixtureRows() const override { return QString::fromUtf8(test::kReservationFixture); }

    void SetUp() override
    {
        ServerFixture::SetUp();
        if (!ready())
            return;
        m_proxy = std::make_unique<TcpProxy>();
        ASSERT_TRUE(m_proxy->isListening());
        m_session.connect(m_proxy->host() + QLatin1Char(':') + ServerDatabase::pathOf(m_name),
                          ServerDatabase::account());
        m_edit = std::make_unique<ReservationEdit>(m_session.connection());
    }

    void TearDown() override
    {
        m_edit.reset();
        m_session.disconnect();
        ServerFixture::TearDown();
    }

    // Loses the connection, then waits until the server has let go of the
    // old attachment (and with it the rows its transaction held).
    void lose()
    {
        if (GetParam() == Loss::ProxyCut)
            m_proxy->cut();
        else
            ServerDatabase::dropAttachment(m_db, m_session.connection());
        for (int i = 0; i < 200 && committed("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                                             "and MON$ATTACHMENT_ID <> current_connection") > 0;
             ++i)
            QThread::msleep(25);
    }

    void serverBack()
    {
        if (GetParam() == Loss::ProxyCut)
            ASSERT_TRUE(m_proxy->restore());
        m_session.reconnect(5);
    }

    // What another workstation sees.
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

    ReservationEdit::SaveOutcome save()
    {
        m_edit->refreshTotals();
        return m_edit->save(m_edit->shownTotals().brutto, m_edit->shownTotals().prepayment);
    }

    std::unique_ptr<TcpProxy> m_proxy;
    Session m_session;
    std::unique_ptr<ReservationEdit> m_edit;
};

TEST_P(ReservationRepost, ANewBookingTypedBeforeTheLossIsSavedAfterTheReconnect)
{
    if (!ready())
        return;
    const qint64 id = m_edit->createBooking(1, kToday);
    m_edit->addLine(1, kMay20, kMay23);
    m_edit->addLine(3, kMay20, kMay23);
    m_edit->setPersons(0, 3);
    m_edit->setNotes(QStringLiteral("Późny przyjazd"));
    const qint64 line0 = m_edit->line(0).id;
    const qint64 line1 = m_edit->line(1).id;

    lose();
    // The change typed while lost fails and leaves the line as it was.
    EXPECT_THROW(m_edit->setPersons(1, 1), fb::Error);
    EXPECT_EQ(m_edit->line(1).persons, 2);
    EXPECT_TRUE(m_edit->needsRepost());
    EXPECT_TRUE(m_session.isLost());
    // Nothing can be posted again before the connection is back.
    EXPECT_THROW(m_edit->repost(), fb::Error);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from UNIA where ID = %1").arg(id)), 0);

    serverBack();
    EXPECT_TRUE(m_edit->needsRepost());
    ASSERT_EQ(m_edit->repost(), ReservationEdit::RepostResult::Reposted);
    EXPECT_FALSE(m_edit->needsRepost());
    // Nothing is committed by posting again; the edit goes on as before.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from UNIA where ID = %1").arg(id)), 0);
    m_edit->setPersons(1, 1);
    ASSERT_EQ(save().result, ReservationEdit::SaveResult::Saved);

    EXPECT_EQ(committed(QStringLiteral("select count(*) from UNIA where ID = %1 and OPIS = 'Późny przyjazd' "
                                       "and BRUTTO > 0 and KLIENT_ID = 1")
                            .arg(id)),
              1);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = %1").arg(id)), 2);
    EXPECT_EQ(committed(QStringLiteral("select OSOB from REZERWACJE where ID = %1 and POKOJ_ID = 1").arg(line0)), 3);
    EXPECT_EQ(committed(QStringLiteral("select OSOB from REZERWACJE where ID = %1 and POKOJ_ID = 3").arg(line1)), 1);
}

TEST_P(ReservationRepost, AnExistingBookingKeepsItsChangedAddedAndDeletedLines)
{
    if (!ready())
        return;
    ASSERT_TRUE(m_edit->openBooking(1));
    m_edit->addLine(1, kMay20, kMay23);
    m_edit->addLine(3, kMay20, kMay23);
    m_edit->deleteLine(0);   // the stored line of room 102
    m_edit->setDiscount(0, Money::fromInt(5));
    m_edit->changeClient(2);

    lose();
    serverBack();
    ASSERT_EQ(m_edit->repost(), ReservationEdit::RepostResult::Reposted);
    ASSERT_EQ(save().result, ReservationEdit::SaveResult::Saved);

    EXPECT_EQ(committed(QStringLiteral("select count(*) from REZERWACJE where ID = 1")), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 1 and KLIENT_ID = 2")), 2);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 1 and POKOJ_ID in (1, 3)")), 2);
    EXPECT_EQ(committed(QStringLiteral("select KLIENT_ID from UNIA where ID = 1")), 2);
    // The client's change set every line's discount; the client has 60 %, cut to the maximum 50 %.
    EXPECT_EQ(committed(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 1 and RABAT = 50")), 2);
}

TEST_P(ReservationRepost, ABookingDeletedElsewhereMeanwhileIsNotPostedAgain)
{
    if (!ready())
        return;
    ASSERT_TRUE(m_edit->openBooking(1));
    m_edit->setPersons(0, 2);
    lose();
    // Another workstation deletes the booking while this one is away.
    m_db.executeImmediate(QStringLiteral("delete from UNIA where ID = 1"));
    serverBack();
    EXPECT_EQ(m_edit->repost(), ReservationEdit::RepostResult::BookingGone);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 1")), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from UNIA where ID = 1")), 0);
}

INSTANTIATE_TEST_SUITE_P(Both, ReservationRepost, ::testing::Values(Loss::ProxyCut, Loss::AttachmentDropped),
                         lossName);

} // namespace
