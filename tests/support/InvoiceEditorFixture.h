#pragma once

// A database with invoices in every state the invoice editor meets, and the
// invoice list's dataset the editor works on.
#include "data/fb/Dataset.h"
#include "invoicing/InvoiceDocuments.h"

#include "support/ServicesFixture.h"

#include <memory>

namespace hv::test {

// Client 1 "Nowak Sp. z o.o." with three free stays (11: room 101 net 100 /
// gross 123 at 23 %, 12: room 102 net 200 / gross 216 at 8 %, 13: room 101
// net 50 / gross 54 at 8 %). Client 2 has none free.
// Invoices: 1 an open pro-forma without lines; 2 an open VAT invoice with two
// lines (stays 21 at 23 %, 22 at 8 %); 3 a closed pro-forma with two lines
// (stays 31, 32) whose VAT invoice 4 (open, still without lines) was made;
// 5 a closed VAT invoice with stay 21's twin line, paid.
inline const char *kInvoiceEditorFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO, ADRES, NIP) values (1, 'Nowak Sp. z o.o.', 'ul. Długa 5, 30-001 Kraków', '5260001122');
insert into KLIENCI (ID, NAZWISKO) values (2, 'Wiśniewska');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, NAZWA, CENAZA) values (1, 1, 'Standard', 'P');
insert into POKOJE (ID, STANDARD_ID, NUMER, AKTYWNY) values (1, 1, '101', 'T');
insert into POKOJE (ID, STANDARD_ID, NUMER, AKTYWNY) values (2, 1, '102', 'T');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (10, 1, '2025-05-01', 0, 0, 0, 'R');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (11, 1, 1, 10, '2025-05-10', '2025-05-13', 'N', 100, '23 %', 123, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (12, 2, 1, 10, '2025-05-10', '2025-05-12', 'N', 200, '8 %', 216, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (13, 1, 1, 10, '2025-06-01', '2025-06-02', 'N', 50, '8 %', 54, 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (21, 1, 1, 10, '2025-04-01', '2025-04-02', 'N', 100, '23 %', 123, 2, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (22, 2, 1, 10, '2025-04-01', '2025-04-03', 'N', 200, '8 %', 216, 2, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (31, 1, 1, 10, '2025-03-01', '2025-03-04', 'N', 1000, '8 %', 1080, 0, 3);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (32, 2, 1, 10, '2025-03-01', '2025-03-04', 'N', 1001000, '8 %', 1081080, 0, 3);
insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, FAKTURAPROF)
  values (1, 1, 'P', 'Pro/2025/1', '2025-05-14', '2025-05-13', '2025-05-28', 'gotówka', 'PLN', 'N', 'N', 0);
insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, FAKTURAPROF)
  values (2, 1, 'F', 'FV/2025/1', '2025-04-05', '2025-04-03', '2025-04-19', 'przelew', 'PLN', 'N', 'N', 0);
insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, FAKTURAPROF)
  values (3, 1, 'P', 'Pro/2025/2', '2025-03-01', '2025-03-01', '2025-03-15', 'przelew', 'PLN', 'T', 'N', 4);
insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, FAKTURAPROF)
  values (4, 1, 'F', 'FV/2025/2', '2025-04-10', '2025-03-01', '2025-04-24', 'przelew', 'PLN', 'N', 'N', 0);
insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, FAKTURAPROF)
  values (5, 1, 'F', 'FV/2025/3', '2025-04-05', '2025-04-03', '2025-04-19', 'przelew', 'PLN', 'T', 'T', 0);
insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO)
  values (1, 2, 'REZERWACJE', 21, 'Pobyt, pokój 101', '01-04-2025 ÷ 02-04-2025', '55.10', 100, '23 %', 123);
insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO)
  values (2, 2, 'REZERWACJE', 22, 'Pobyt, pokój 102', '01-04-2025 ÷ 03-04-2025', '55.10', 200, '8 %', 216);
insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO)
  values (3, 3, 'REZERWACJE', 31, 'Pobyt, pokój 101', 'marzec', '55.10', 1000, '8 %', 1080);
insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO)
  values (4, 3, 'REZERWACJE', 32, 'Pobyt, pokój 102', 'marzec', '55.10', 1001000, '8 %', 1081080);
insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO)
  values (5, 5, 'REZERWACJE', 21, 'Pobyt, pokój 101', '01-04-2025 ÷ 02-04-2025', '55.10', 100, '23 %', 123);
insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO)
  values (6, 5, 'REZERWACJE', 22, 'Pobyt, pokój 102', '01-04-2025 ÷ 03-04-2025', '55.10', 200, '8 %', 216);
set generator GEN_FAKTURY_ID to 100;
set generator GEN_FAKTURYDETAL_ID to 100;
)SQL";

class InvoiceEditorFixture : public ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kInvoiceEditorFixture); }

    // The invoice list's dataset on the invoice, in edit mode when it is open
    // (as the list hands it to the editor).
    fb::Dataset &invoices(qint64 id, bool editOpen = true)
    {
        m_invoices = std::make_unique<fb::Dataset>(session.transaction());
        m_invoices->setSql(invoicing::invoiceListSql(invoicing::InvoiceFilter{}));
        m_invoices->setUpdateTable(QStringLiteral("FAKTURY"));
        m_invoices->open();
        EXPECT_TRUE(m_invoices->locate(id)) << id;
        if (editOpen && m_invoices->value(QStringLiteral("ZAMKNIETE")).toString() == u"N")
            m_invoices->edit();
        return *m_invoices;
    }
    // One committed value of an invoice ("ZAMKNIETE", "SPOSOB", ...).
    QString invoiceValue(qint64 id, const char *column)
    {
        return committed(QStringLiteral("select %1 from FAKTURY where ID = %2").arg(QLatin1String(column)).arg(id))
            .value(0);
    }
    // "FAKTURA|PROFORMA" of a stay as committed.
    QString stayMarks(qint64 id)
    {
        return committed(QStringLiteral("select FAKTURA, PROFORMA from REZERWACJE where ID = %1").arg(id)).value(0);
    }
    QStringList lineSources(qint64 invoiceId)
    {
        return committed(QStringLiteral("select REKORD, NAZWA1, cast(NETTO as numeric(18,2)), SVAT,"
                                        " cast(BRUTTO as numeric(18,2)) from FAKTURYDETAL"
                                        " where FAKTURA_ID = %1 order by ID").arg(invoiceId));
    }

    // The property's data and a note, as the printout shows them.
    void insertPropertyData()
    {
        for (const char *row : {
                 "('DaneObiektu', 'ObjNazwa', 'Hotel Pod Lipą¦Sp. z o.o.')",
                 "('DaneObiektu', 'ObjAdres', 'ul. Krótka 1¦31-100 Kraków')",
                 "('DaneObiektu', 'ObjNIP', '6760001111')",
                 "('DaneObiektu', 'ObjBank', 'Bank Spółdzielczy')",
                 "('DaneObiektu', 'ObjKonto', '12 3456 7890')",
                 "('Faktura', 'Dopisek', 'Dziękujemy & zapraszamy <ponownie>')"})
            exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ") + QString::fromUtf8(row));
    }

    // As a database of structured invoices holds these rows: invoice 5 was
    // closed before them ("poza KSeF"); the buyer's NIP and the property's
    // data (a NIP whose checksum holds, name and address) let a draft be issued.
    void prepareIssuing()
    {
        exec(QStringLiteral("update FAKTURY set KSEF = 'P' where ID = 5"));
        exec(QStringLiteral("update KLIENCI set NIP = '5260001128' where ID = 1"));
        exec(QStringLiteral("update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) "
                            "values ('DaneObiektu', 'ObjNIP', '7251801126') matching (GRUPA, NAZWA)"));
        for (const char *row : {"'ObjNazwa', 'Hotel Pod Lipą'", "'ObjAdres', 'ul. Krótka 1¦31-100 Kraków'"}) {
            exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) select 'DaneObiektu', %1 "
                                "from RDB$DATABASE where not exists (select 1 from PARAMETRY where GRUPA = "
                                "'DaneObiektu' and NAZWA = %2)")
                     .arg(QString::fromUtf8(row), QString::fromUtf8(row).section(u',', 0, 0)));
        }
    }

    std::unique_ptr<fb::Dataset> m_invoices;
};

} // namespace hv::test
