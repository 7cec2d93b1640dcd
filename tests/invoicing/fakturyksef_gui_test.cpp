// The invoice list's "KSeF" column, its drafts without a number, and "Eksport
// XML" of the stored file of the current invoice.
#include "invoicing/ui/TForm_Faktury.h"

#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "invoicing/ksef/Fa3Invoice.h"
#include "ui/DateRangeFilter.h"
#include "ui/grid/ListGrid.h"

#include "support/Grab.h"
#include "support/InvoiceEditorFixture.h"
#include "support/IssuedFile.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

class FakturyKsefTest : public hv::test::InvoiceEditorFixture
{
protected:
    void SetUp() override
    {
        InvoiceEditorFixture::SetUp();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
        // 5 was closed before structured invoices; 60 a new draft; 61-64 issued.
        exec(QStringLiteral("update FAKTURY set KSEF = 'P' where ID = 5"));
        const auto invoice = [&](int id, const QString &issued) {
            exec(QStringLiteral("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA,"
                                " ZAMKNIETE, ZAPLACONO, FAKTURAPROF) values (%1, 1, 'F', null, '%2', '%2', '%2',"
                                " 'przelew', 'PLN', 'N', 'N', 0)").arg(id).arg(issued));
            exec(QStringLiteral("insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO,"
                                " SVAT, BRUTTO) values (%1, %1, 'REZERWACJE', 11, 'Pobyt', '', '', 100, '8 %', 108)")
                     .arg(id));
        };
        invoice(60, QStringLiteral("2026-03-09"));
        for (int id : {61, 62, 63, 64})
            invoice(id, QStringLiteral("2026-03-09"));
        files[61] = issue(61, "FV/2026/1", QDate::currentDate(), "W");
        // Wednesday 30 April 2025: 1 May is a holiday, 3 May a Saturday and a holiday.
        files[62] = issue(62, "FV/2025/4", QDate(2025, 4, 30), "W");
        files[63] = issue(63, "FV/2026/7", QDate(2026, 3, 9), "K", QStringLiteral("7251801126-20260309-0100A0B1C2D3-4F"));
        files[64] = issue(64, "FV/2026/8", QDate(2026, 3, 9), "O");
        exec(QStringLiteral("update FAKTURY set KSEFPOWOD = 'Błędny NIP nabywcy' where ID = 64"));

        window = std::make_unique<TForm_Faktury>();
        window->prepare(0, QString());
        window->dateFilter()->setRange(QDate(2025, 1, 1), QDate(2099, 12, 31));
        window->reloadList();
    }
    void TearDown() override
    {
        window.reset();
        AppPaths::setProgramFolderOverride(QString());
        InvoiceEditorFixture::TearDown();
    }

    QByteArray issue(qint64 id, const char *number, const QDate &issued, const char *state,
                     const QString &ksefNumber = QString())
    {
        Fa3Invoice inv;
        inv.seller = {hv::test::kIssuedSellerNip, QStringLiteral("Hotel Pod Lipą"), QStringLiteral("ul. Krótka 1"), {}, {}};
        inv.buyer.name = QStringLiteral("Nowak");
        inv.number = QString::fromLatin1(number);
        inv.issued = issued;
        inv.lines = {Fa3Line{QStringLiteral("Pobyt"), {}, {}, QStringLiteral("8"), 10800}};
        return hv::test::storeIssuedFile(session.transaction(), id, inv, QString::fromLatin1(state), ksefNumber).xml;
    }

    fb::Dataset &ds() { return *window->dataset(); }
    int rowOf(qint64 id) { return ds().findRow(ds().idField(), id); }
    void goTo(qint64 id)
    {
        ASSERT_TRUE(ds().locate(id)) << id;
        window->updateActions();
    }

    ScriptedPrompts prompts;
    std::unique_ptr<TForm_Faktury> window;
    QHash<qint64, QByteArray> files;
    QTemporaryDir out;
};

TEST_F(FakturyKsefTest, TheKsefColumnSaysWhereEachDocumentStandsInItsColour)
{
    const QColor grey(128, 128, 128), orange(176, 96, 0), red(200, 0, 0), green(0, 128, 0);
    struct Row { qint64 id; QString text; QColor color; };
    const Row rows[] = {
        {60, QStringLiteral("szkic"), grey},
        {2, QStringLiteral("szkic"), grey},           // an open invoice keeps the number it had
        // without an Offline certificate here, what is not in KSeF may not be handed over
        {62, QStringLiteral("do wysłania do 02-05-2025 · nie wydawać"), red},   // the day has passed
        {63, QStringLiteral("w KSeF: 7251801126-20260309-0100A0B1C2D3-4F"), green},
        {64, QStringLiteral("odrzucona: Błędny NIP nabywcy · nie wydawać"), red},
        {5, QStringLiteral("poza KSeF"), grey},
        {1, QString(), QColor(0, 0, 0)},             // a pro-forma is no KSeF document
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        const TForm_Faktury::LinkCell c = window->ksefCell(rowOf(r.id));
        EXPECT_EQ(c.text, r.text);
        EXPECT_EQ(c.color, r.color);
    }
    // Issued today: to be sent by the next working day, not late yet.
    const TForm_Faktury::LinkCell today = window->ksefCell(rowOf(61));
    EXPECT_TRUE(today.text.startsWith(QStringLiteral("do wysłania do "))) << today.text.toStdString();
    EXPECT_TRUE(today.text.endsWith(QStringLiteral(" · nie wydawać"))) << today.text.toStdString();
    const QDate by = QDate::fromString(today.text.mid(15, 10), QStringLiteral("dd-MM-yyyy"));
    EXPECT_GT(by, QDate::currentDate());
    EXPECT_LE(by, QDate::currentDate().addDays(5));
    EXPECT_NE(by.dayOfWeek(), 6);
    EXPECT_NE(by.dayOfWeek(), 7);
    EXPECT_EQ(today.color, orange);

    // A draft's number cell; the others show theirs.
    EXPECT_EQ(window->grid()->cellText(rowOf(60), QStringLiteral("NUMER")), QStringLiteral("(szkic)"));
    EXPECT_EQ(window->grid()->cellText(rowOf(63), QStringLiteral("NUMER")), QStringLiteral("FV/2026/7"));
    EXPECT_EQ(window->grid()->cellText(rowOf(2), QStringLiteral("NUMER")), QStringLiteral("FV/2025/1"));

    // Ordered by the state, the list still reads and keeps its row.
    goTo(63);
    emit window->grid()->sortRequested(QStringLiteral("KSEF"));
    EXPECT_EQ(window->orderBy(), QStringLiteral("KSEF"));
    EXPECT_EQ(ds().currentId(), 63);
    EXPECT_EQ(window->ksefCell(ds().recNo()).color, green);
    window->resize(1500, 420);
    window->show();
    goTo(62);
    QApplication::processEvents();
    test::grabIfAsked(window.get(), QStringLiteral("faktury_ksef"));
    window->hide();
}

TEST_F(FakturyKsefTest, EksportXmlWritesTheStoredBytesUnderTheNumber)
{
    goTo(63);
    ASSERT_TRUE(window->exportXmlAction()->isEnabled());
    const QString path = out.filePath(QStringLiteral("FV_2026_7.xml"));
    prompts.expectSaveFile(path, QStringLiteral("Eksport XML"), QStringLiteral("FV_2026_7.xml"));
    // From the keyboard, while the list has the focus.
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->grid()->setFocus();
    QTest::keyClick(window->grid(), Qt::Key_E, Qt::ControlModifier);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(f.readAll(), files[63]) << "byte for byte";
    EXPECT_EQ(prompts.count(Kind::Warn), 0);

    // A document without a file is refused with the reason, no file asked for.
    struct Refused { qint64 id; const char *says; };
    for (const Refused &r : {Refused{60, "szkic"}, Refused{1, "Proforma"}, Refused{5, "poza KSeF"}}) {
        SCOPED_TRACE(r.id);
        goTo(r.id);
        ASSERT_TRUE(window->exportXmlAction()->isEnabled()) << "offered, so that the reason can be told";
        const int warned = prompts.count(Kind::Warn);
        prompts.expectWarn(std::nullopt, QStringLiteral("Eksport XML"));
        window->exportXmlAction()->trigger();
        ASSERT_EQ(prompts.count(Kind::Warn), warned + 1);
        EXPECT_TRUE(prompts.callsOf(Kind::Warn).back().text.contains(QString::fromUtf8(r.says)))
            << prompts.callsOf(Kind::Warn).back().text.toStdString();
    }
    EXPECT_EQ(prompts.count(Kind::SaveFile), 1);

    // An issued invoice KSeF has not accepted has no receipt yet: told, no file asked for.
    goTo(61);
    const int warned = prompts.count(Kind::Warn);
    prompts.expectWarn(std::nullopt, QStringLiteral("Zapisz UPO"));
    window->saveUpoAction()->trigger();
    ASSERT_EQ(prompts.count(Kind::Warn), warned + 1);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn).back().text.contains(QStringLiteral("nie ma jeszcze UPO")));
    EXPECT_EQ(prompts.count(Kind::SaveFile), 1);
    window->hide();
}

} // namespace
