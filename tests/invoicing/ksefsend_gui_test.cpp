// "Wyślij do KSeF" of the invoice list with the background sender: a run at
// the sender's start and one on demand with its progress and result, through
// the program's KSeF client to the stand-in (with the workstation's token
// kept sealed, never in the log, the settings or a message); a rejection and
// a workstation that may not send, with a small KSeF of memory; an invoice
// KSeF did not take when it was issued going offline.
#include "invoicing/ui/KsefSendControl.h"
#include "invoicing/ui/TForm_AwariaKSeF.h"
#include "invoicing/ui/TForm_Faktury.h"

#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/ksef/KsefCredentials.h"
#include "invoicing/ksef/KsefSender.h"
#include "invoicing/ksef/KsefSenderSetup.h"
#include "ui/DateRangeFilter.h"
#include "ui/grid/ListGrid.h"

#include "support/FakeKsefPort.h"
#include "support/Grab.h"
#include "support/InvoiceEditorFixture.h"
#include "support/KsefSchema.h"
#include "support/KsefStandIn.h"
#include "support/KsefTestInvoice.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QDateEdit>
#include <QPushButton>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

const QString kNip = QStringLiteral("7251801126");
const QString kToken = QStringLiteral("20270105-EC-5A5A5A5A5A-B4B4B4B4B4-77|nip-7251801126|c0ffee5ecret");

class KsefSendTest : public hv::test::InvoiceEditorFixture
{
protected:
    void SetUp() override
    {
        InvoiceEditorFixture::SetUp();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
        window = std::make_unique<TForm_Faktury>();
    }
    void TearDown() override
    {
        window.reset();
        if (sender)
            sender->stop();
        KsefSender::setInstance(nullptr);
        sender.reset();
        AppPaths::setProgramFolderOverride(QString());
        InvoiceEditorFixture::TearDown();
    }

    // Issued VAT invoices waiting for KSeF, their files valid FA(3).
    void issue(int from, int to)
    {
        for (int id = from; id <= to; ++id) {
            const QString number = QStringLiteral("FV/2027/%1").arg(id);
            const QByteArray xml = test::ksefTestInvoice(number, kNip);
            fb::Statement st(session.transaction(), QStringLiteral(
                "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, WALUTA, ZAMKNIETE, ZAPLACONO,"
                " KSEF, KSEFPLIK, KSEFSKROT, KSEFCZAS)"
                " values (:ID, 1, 'F', :N, current_date, current_date, current_date, 'PLN', 'T', 'N', 'W', :P, :H,"
                " current_timestamp)"));
            st.setInt(QStringLiteral("ID"), id);
            st.setString(QStringLiteral("N"), number);
            st.setBlob(QStringLiteral("P"), xml);
            st.setString(QStringLiteral("H"), QString::fromLatin1(
                QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toBase64()));
            st.execute();
        }
        session.transaction().commitRetaining();
    }

    KsefSender::Config fakeConfig(test::FakeKsef &ksef)
    {
        KsefSender::Config c;
        c.databaseName = db->path();
        c.account = test::TempDatabase::connectParams();
        c.workstation = QStringLiteral("recepcja/1");
        c.limits = {0, 0, 0};
        c.intervalSeconds = 3600;
        c.portFactory = [&ksef] { return std::make_unique<test::FakeKsefPort>(ksef); };
        return c;
    }

    // Starts the sender and waits out its first run (at start).
    KsefSendSummary startSender(KsefSender::Config config)
    {
        sender = std::make_unique<KsefSender>();
        KsefSender::setInstance(sender.get());
        QSignalSpy finished(sender.get(), &KsefSender::runFinished);
        sender->start(std::move(config));
        EXPECT_TRUE(finished.wait(60000)) << "the run at start";
        return finished.isEmpty() ? KsefSendSummary{} : finished.first().first().value<KsefSendSummary>();
    }

    void openAll()
    {
        window->prepare(0, QString());
        window->dateFilter()->setRange(QDate(2025, 1, 1), QDate(2099, 12, 31));
        window->reloadList();
    }

    // No Offline certificate on this workstation: what is not in KSeF may not be handed over.
    static inline const QString kNotHere = QStringLiteral(" · nie wydawać");
    QString ksefCell(qint64 id)
    {
        fb::Dataset &ds = *window->dataset();
        return window->ksefCell(ds.findRow(ds.idField(), id)).text;
    }

    // Waits (the window's events going on) until a message was shown.
    void waitForMessage(Kind kind)
    {
        for (int i = 0; i < 1200 && prompts.count(kind) == 0; ++i)
            QTest::qWait(50);
    }

    ScriptedPrompts prompts;
    std::unique_ptr<TForm_Faktury> window;
    std::unique_ptr<KsefSender> sender;
};

TEST_F(KsefSendTest, TheQueueGoesAtStartAndOnDemandThroughTheClientAndNoSecretIsLeftAnywhere)
{
    HV_REQUIRE_KSEF_STANDIN();
    test::KsefStandIn standIn;
    ASSERT_TRUE(standIn.isRunning()) << standIn.error().toStdString();
    ASSERT_TRUE(standIn.addToken(kToken, kNip));
    // What the administrator set: the seller's NIP, the address the tests
    // point at (with its authority), this workstation's token.
    tdm->SetParam(QStringLiteral("DaneObiektu"), QStringLiteral("ObjNIP"), QStringLiteral("725-180-11-26"));
    tdm->SetParam(QStringLiteral("KSeF"), QStringLiteral("AdresApi"), standIn.url());
    tdm->SetParam(QStringLiteral("KSeF"), QStringLiteral("PlikCA"), standIn.caCertificatePath());
    KsefCredential token;
    token.kind = KsefCredential::Kind::Token;
    token.token = kToken;
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Authentication, token));
    issue(20, 22);

    QString why;
    std::optional<KsefSender::Config> config = senderConfig(*tdm, db->path(), test::TempDatabase::connectParams(), &why);
    ASSERT_TRUE(config) << why.toStdString();
    config->intervalSeconds = 3600;
    const KsefSendSummary atStart = startSender(*config);
    EXPECT_EQ(atStart.accepted, 3) << atStart.text().toStdString();

    issue(23, 24);
    openAll();
    EXPECT_EQ(ksefCell(20).left(8), QStringLiteral("w KSeF: "));
    EXPECT_TRUE(ksefCell(23).startsWith(QStringLiteral("do wysłania do "))) << ksefCell(23).toStdString();

    prompts.expectInform(QStringLiteral("Przyjęto w KSeF: 2."), QStringLiteral("Wyślij do KSeF"));
    window->show();
    QAction *send = window->ksefSend()->action();
    ASSERT_TRUE(send->isEnabled());
    send->trigger();
    // On at once, while the window stays usable (the run may end at the next events).
    EXPECT_TRUE(window->ksefSend()->isShowingProgress());
    QCoreApplication::processEvents();
    hv::test::grabIfAsked(window.get(), QStringLiteral("ksefsend-progress"));
    waitForMessage(Kind::Inform);
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_FALSE(window->ksefSend()->progressBar()->isVisible());
    // The list read again: the numbers KSeF holds.
    QHash<QString, QString> held;
    for (const QJsonValue &v : standIn.invoices())
        held.insert(v[QStringLiteral("invoiceNumber")].toString(), v[QStringLiteral("ksefNumber")].toString());
    for (int id = 20; id <= 24; ++id)
        EXPECT_EQ(ksefCell(id), QStringLiteral("w KSeF: ") + held.value(QStringLiteral("FV/2027/%1").arg(id)));
    hv::test::grabIfAsked(window.get(), QStringLiteral("ksefsend-done"));

    // "Zapisz UPO" writes the receipt KSeF sent, byte for byte; it names the invoice.
    QByteArray stored;
    {
        fb::Statement st(session.transaction(), QStringLiteral("select KSEFUPO from FAKTURY where ID = 20"));
        st.execute();
        ASSERT_TRUE(st.next());
        stored = st.toBlob(0);
    }
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.contains("FV/2027/20")) << stored.left(400).toStdString();
    EXPECT_TRUE(stored.contains(held.value(QStringLiteral("FV/2027/20")).toUtf8()));
    QTemporaryDir upoDir;
    const QString upoPath = upoDir.filePath(QStringLiteral("upo.xml"));
    ASSERT_TRUE(window->dataset()->locate(20));
    prompts.expectSaveFile(upoPath);
    window->saveUpoAction()->trigger();
    QFile upo(upoPath);
    ASSERT_TRUE(upo.open(QIODevice::ReadOnly));
    EXPECT_EQ(upo.readAll(), stored);
    EXPECT_EQ(prompts.pending(), 0);

    // The token only sealed in its own file: not in the log, the settings
    // or any message; nor its secret part on its own.
    const QString secret = QStringLiteral("c0ffee5ecret");
    EXPECT_FALSE(logText().contains(secret));
    QDirIterator files(dataDir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path == KsefCredentials::filePath())
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(secret.toUtf8())) << path.toStdString();
    }
    QFile sealed(KsefCredentials::filePath());
    ASSERT_TRUE(sealed.open(QIODevice::ReadOnly));
    EXPECT_FALSE(sealed.readAll().contains(secret.toUtf8())) << "sealed, not in clear";
    for (const ScriptedPrompts::Call &c : prompts.calls())
        EXPECT_FALSE(c.text.contains(secret));
    EXPECT_FALSE(committed(QStringLiteral("select count(*) from PARAMETRY where WARTOSC containing '%1'").arg(secret))
                     .value(0).toInt());
}

TEST_F(KsefSendTest, ARejectionIsToldWithItsReasonAndShownInTheList)
{
    test::FakeKsef ksef;
    startSender(fakeConfig(ksef));
    issue(20, 21);
    ksef.rejectCodes = {450};
    openAll();
    window->show();
    prompts.expectWarn(std::nullopt, QStringLiteral("Wyślij do KSeF"));
    window->ksefSend()->action()->trigger();
    waitForMessage(Kind::Warn);
    ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
    const QString told = prompts.callsOf(Kind::Warn)[0].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Przyjęto w KSeF: 1. Odrzucono: 1."))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("FV/2027/20: Błąd weryfikacji semantyki dokumentu faktury (450)")))
        << told.toStdString();
    EXPECT_EQ(ksefCell(20), QStringLiteral("odrzucona: Błąd weryfikacji semantyki dokumentu faktury (450)") + kNotHere);
    EXPECT_TRUE(ksefCell(21).startsWith(QStringLiteral("w KSeF: ")));
}

TEST_F(KsefSendTest, AWorkstationWithoutItsCredentialSendsNothingAndSaysWhy)
{
    issue(20, 20);
    std::optional<KsefSender::Config> config = senderConfig(*tdm, db->path(), test::TempDatabase::connectParams());
    EXPECT_FALSE(config) << "no Uwierzytelnianie credential: no sender";
    openAll();
    prompts.expectWarn(std::nullopt, QStringLiteral("Wyślij do KSeF"));
    window->ksefSend()->action()->trigger();
    ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn)[0].text.startsWith(QStringLiteral(
        "To stanowisko nie wysyła faktur do KSeF. To stanowisko nie ma certyfikatu ani tokenu KSeF do uwierzytelniania.")))
        << prompts.callsOf(Kind::Warn)[0].text.toStdString();
    EXPECT_EQ(committed(QStringLiteral("select KSEF, KSEFZAJETA from FAKTURY where ID = 20")),
              QStringList{QStringLiteral("W|null")});
}

TEST_F(KsefSendTest, AnInvoiceKSeFDidNotTakeWhenIssuedGoesOfflineAndWaits)
{
    test::FakeKsef ksef;
    KsefSender::Config config = fakeConfig(ksef);
    config.offlineCertificate = true;
    startSender(config);
    issue(20, 21);
    ksef.openFails = true;
    QSignalSpy finished(sender.get(), &KsefSender::runFinished);
    sender->sendNow(20);   // as issuing asks
    ASSERT_TRUE(finished.wait(30000));
    const KsefSendSummary s = finished.first().first().value<KsefSendSummary>();
    EXPECT_EQ(s.failure, QStringLiteral("Brak połączenia z KSeF."));
    EXPECT_TRUE(s.text().contains(QStringLiteral("Wysyłka przerwana: Brak połączenia z KSeF.")));
    EXPECT_EQ(committed(QStringLiteral("select ID, KSEF, coalesce(KSEFOFFLINE, '-') from FAKTURY where ID >= 20 order by ID")),
              (QStringList{QStringLiteral("20|W|T"), QStringLiteral("21|W|-")}))
        << "only the invoice just issued";

    // Once KSeF is back it goes, in offline mode.
    ksef.openFails = false;
    fb::Statement st(session.transaction(), QStringLiteral("update FAKTURY set KSEFNASTEPNA = null"));
    st.execute();
    session.transaction().commitRetaining();
    finished.clear();
    sender->sendNow();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.first().first().value<KsefSendSummary>().accepted, 2);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from FAKTURY where KSEF = 'K'")), QStringList{QStringLiteral("2")});
}

TEST_F(KsefSendTest, TheAdministratorRecordsAFailureOfKSeFAndRemovesIt)
{
    issue(30, 30);
    exec(QStringLiteral("update FAKTURY set DATAW = '2027-01-05' where ID = 30"));
    openAll();
    EXPECT_EQ(ksefCell(30), QStringLiteral("do wysłania do 07-01-2027") + kNotHere);
    const QDate from(2027, 1, 7), until(2027, 1, 9);
    const auto throughForm = [&](const std::function<void(TForm_AwariaKSeF *)> &inside) {
        test::NextModal form([&](QWidget *w) {
            auto *f = qobject_cast<TForm_AwariaKSeF *>(w);
            ASSERT_NE(f, nullptr);
            inside(f);
            if (f->isVisible())
                f->reject();
        });
        window->ksefSend()->outageAction()->trigger();
        EXPECT_TRUE(form.seen());
    };
    // The end before the start is refused and nothing is kept.
    prompts.expectWarn(QStringLiteral("Początek awarii nie może być po jej końcu."), QStringLiteral("Awaria KSeF"));
    throughForm([&](TForm_AwariaKSeF *f) {
        EXPECT_FALSE(f->removeButton()->isEnabled()) << "nothing recorded yet";
        f->fromEdit()->setDate(until);
        f->untilEdit()->setDate(from);
        f->saveButton()->click();
        EXPECT_TRUE(f->isVisible());
    });
    EXPECT_FALSE(readKsefOutage(session.transaction()).isSet());

    throughForm([&](TForm_AwariaKSeF *f) {
        f->fromEdit()->setDate(from);
        f->untilEdit()->setDate(until);
        hv::test::grabIfAsked(f, QStringLiteral("awaria-ksef"));
        f->saveButton()->click();
    });
    EXPECT_EQ(readKsefOutage(session.transaction()), (KsefOutage{from, until}));
    // The list's day to send by follows: an invoice of 5 January (Wednesday 6th
    // a holiday) goes by the seventh working day after the 9th.
    EXPECT_EQ(ksefCell(30), QStringLiteral("do wysłania do 19-01-2027") + kNotHere);
    EXPECT_EQ(committed(QStringLiteral("select WARTOSC from PARAMETRY where GRUPA = 'KSeF' and NAZWA = 'AwariaDo'")),
              QStringList{QStringLiteral("2027-01-09")});
    EXPECT_TRUE(logText().contains(QStringLiteral("2027-01-07 – 2027-01-09")));

    throughForm([&](TForm_AwariaKSeF *f) {
        EXPECT_EQ(f->fromEdit()->date(), from) << "the record shown";
        EXPECT_EQ(f->untilEdit()->date(), until);
        ASSERT_TRUE(f->removeButton()->isEnabled());
        f->removeButton()->click();
    });
    EXPECT_FALSE(readKsefOutage(session.transaction()).isSet());
    EXPECT_EQ(ksefCell(30), QStringLiteral("do wysłania do 07-01-2027") + kNotHere);
}

TEST_F(KsefSendTest, AfterAFailureTheSenderTriesAgainByItselfWithGrowingPauses)
{
    EXPECT_EQ(KsefSender::failurePauseSeconds(1), 60);
    EXPECT_EQ(KsefSender::failurePauseSeconds(2), 120);
    EXPECT_EQ(KsefSender::failurePauseSeconds(3), 240);
    EXPECT_EQ(KsefSender::failurePauseSeconds(10), 1800);

    test::FakeKsef ksef;
    ksef.openFails = true;
    issue(20, 21);
    KsefSender::Config config = fakeConfig(ksef);
    config.failurePauseUnitSeconds = 1;
    sender = std::make_unique<KsefSender>();
    QSignalSpy finished(sender.get(), &KsefSender::runFinished);
    sender->start(config);
    // The run at start and the next one fail; nobody asks, yet a third comes.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(finished.size() > i || finished.wait(30000)) << "run " << i;
        EXPECT_EQ(finished.at(i).first().value<KsefSendSummary>().failure, QStringLiteral("Brak połączenia z KSeF."));
    }
    EXPECT_EQ(committed(QStringLiteral("select count(*) from FAKTURY where KSEF = 'W' and KSEFZAJETA is null")),
              QStringList{QStringLiteral("2")}) << "nothing held while KSeF is away";
    ksef.openFails = false;
    exec(QStringLiteral("update FAKTURY set KSEFNASTEPNA = null"));
    // The next run by itself (one already under way may still meet the failure).
    const auto accepted = [&] { return finished.last().first().value<KsefSendSummary>().accepted; };
    for (int i = 0; i < 3 && accepted() == 0; ++i)
        finished.wait(30000);
    EXPECT_EQ(accepted(), 2);
}

} // namespace
