// The main window's line on invoices waiting for KSeF: how many, the nearest
// deadline (red once it has passed), a recorded KSeF failure moving it, and
// a workstation that may not send saying why.
#include "app/KsefStatusLine.h"

#include "data/PolishFormat.h"
#include "data/base/AppPaths.h"
#include "data/fb/Statement.h"
#include "invoicing/KsefState.h"
#include "invoicing/ksef/KsefDeadline.h"
#include "invoicing/ksef/KsefSender.h"

#include "support/Grab.h"
#include "support/ServicesFixture.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;

namespace {

class KsefStatusLineTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (1, 'Nowak');\n");
    }
    void SetUp() override
    {
        ServicesFixture::SetUp();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
    }
    void TearDown() override
    {
        AppPaths::setProgramFolderOverride(QString());
        ServicesFixture::TearDown();
    }
    void issued(int id, const QDate &day, const char *state = "W")
    {
        fb::Statement st(session.transaction(), QStringLiteral(
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, ZAMKNIETE, KSEF, KSEFPLIK)"
            " values (:ID, 1, 'F', :N, :D, 'T', :S, 'x')"));
        st.setInt(QStringLiteral("ID"), id);
        st.setString(QStringLiteral("N"), QStringLiteral("FV/%1").arg(id));
        st.setDate(QStringLiteral("D"), day);
        st.setString(QStringLiteral("S"), QString::fromLatin1(state));
        st.execute();
        session.transaction().commitRetaining();
    }
};

TEST_F(KsefStatusLineTest, CountsTheWaitingInvoicesWithTheirNearestDeadline)
{
    QMainWindow main;
    auto *line = new KsefStatusLine(session, main.statusBar());
    main.statusBar()->addPermanentWidget(line);
    main.resize(900, 120);
    main.show();

    line->reconfigure();
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_FALSE(line->isVisible()) << "nothing waits";
    EXPECT_FALSE(line->notSendingReason().isEmpty()) << "no credential on this workstation";
    EXPECT_EQ(KsefSender::instance(), nullptr) << "so it claims nothing";

    const QDate today = QDate::currentDate();
    const invoicing::WorkingDays days(AppPaths::programFolder());
    issued(1, today);
    issued(2, today);
    issued(3, today);
    issued(4, today, "K");
    line->refresh();
    const QDate deadline = sendingDeadline(today, days);
    const QString when = deadline == today.addDays(1) ? QStringLiteral("jutro")
                                                      : deadline.toString(QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(line->text(), QStringLiteral("3 faktury czekają na wysłanie do KSeF; termin: ") + when);
    EXPECT_TRUE(line->isVisible());
    EXPECT_FALSE(line->styleSheet().contains(QStringLiteral("color")));
    EXPECT_TRUE(line->toolTip().startsWith(line->notSendingReason()));

    // One issued ten days ago is late: the line turns red.
    const QDate old = today.addDays(-10);
    issued(5, old);
    line->refresh();
    const QDate passed = sendingDeadline(old, days);
    EXPECT_EQ(line->text(), QStringLiteral("4 faktury czekają na wysłanie do KSeF; termin minął ")
                                + passed.toString(QStringLiteral("dd-MM-yyyy")));
    EXPECT_TRUE(line->styleSheet().contains(QStringLiteral("color: #c00000")));
    QCoreApplication::processEvents();
    hv::test::grabIfAsked(&main, QStringLiteral("ksef-status-line-late"));

    // KSeF was down from before that deadline until yesterday: seven working days more.
    writeKsefOutage(session.transaction(), KsefOutage{old, today.addDays(-1)});
    EXPECT_EQ(readKsefOutage(session.transaction()), (KsefOutage{old, today.addDays(-1)}));
    line->refresh();
    EXPECT_FALSE(line->styleSheet().contains(QStringLiteral("color")));
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("4 faktury czekają na wysłanie do KSeF; termin: ")))
        << line->text().toStdString();

    writeKsefOutage(session.transaction(), KsefOutage{});
    EXPECT_FALSE(readKsefOutage(session.transaction()).isSet());

    line->stop();
    EXPECT_FALSE(line->isVisible());
}

} // namespace
