// The chart model over a temporary database: rows, days, the reservations of
// the range mapped onto cells, and the selection.
#include "chart/ChartModel.h"
#include "chart/ChartRange.h"
#include "chart/ChartSettings.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/QtPrinters.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Two standards (Lux sorted before Standard), five rooms (103 inactive) and
// the stays of May 2025 listed in the comments; booking 55 has rooms 12 and 14.
const char *kFixture = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 2, 'Standard', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 1, 1, 'Lux', 'O');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (10, 1, 1, '101', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (11, 1, 2, '102', 3, 1, 'T', 'N');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (12, 2, 3, '201', 2, 2, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (13, 1, 4, '103', 1, 0, 'N', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (14, 2, 5, '202', 3, null, 'T', null);
insert into KLIENCI (ID, NAZWISKO, ADRES, EMAIL) values (1, 'Kowalski Jan', 'ul. Polna 1
Kraków', 'jan@example.com');
insert into KLIENCI (ID, NAZWISKO, ADRES) values (2, 'Nowak Anna', 'Gdańsk');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (50, 1, '2025-03-14', 500, 100, 100, 'P');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (51, 2, '2025-04-01', 300, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (52, 2, '2025-04-01', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (53, 1, '2025-04-02', 0, 0, 0, 'Z');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (54, 2, '2025-04-03', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (55, 1, '2025-04-04', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (56, 2, '2025-04-05', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (57, 2, '2025-04-06', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (58, 2, '2025-04-07', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (59, 2, '2025-04-08', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (60, 2, '2025-04-09', 0, 0, 0, 'R');
-- A (100) leaves room 101 on 12 May when B (101) arrives: loaded A first.
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, BRUTTO) values (100, 10, 1, 50, '2025-05-10', '2025-05-12', 2, 'Z', '8 %', 200);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, BRUTTO) values (101, 10, 2, 51, '2025-05-12', '2025-05-14', 1, 'N', '8 %', 300);
-- Departure after its arrival: a mapping error; the rows after it still map.
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (110, 14, 2, 52, '2025-05-20', '2025-05-18', 1, 'N', '8 %');
-- C (102) arrives in room 102 on 20 May and D (103) leaves it then: loaded the arrival first.
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (102, 11, 1, 53, '2025-05-20', '2025-05-22', 1, 'W', '8 %');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (103, 11, 2, 54, '2025-05-18', '2025-05-20', 1, 'N', '8 %');
-- Booking 55: room 201 from before the range, room 202 to after it.
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (104, 12, 1, 55, '2025-04-25', '2025-05-03', 1, 'N', '8 %');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (105, 14, 1, 55, '2025-05-29', '2025-06-05', 1, 'N', '8 %');
-- The inactive room 103.
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (106, 13, 2, 56, '2025-05-05', '2025-05-07', 1, 'N', '8 %');
-- Arrival equal to departure.
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (107, 14, 2, 57, '2025-05-10', '2025-05-10', 1, 'N', '8 %');
-- Wholly in June, and leaving on the first day of May.
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (108, 10, 2, 58, '2025-06-10', '2025-06-12', 1, 'N', '8 %');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (109, 11, 2, 58, '2025-04-28', '2025-05-01', 1, 'N', '8 %');
-- Overlapping stays in room 202: the later row wins the whole days.
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (111, 14, 2, 59, '2025-05-15', '2025-05-20', 1, 'N', '8 %');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (112, 14, 2, 60, '2025-05-16', '2025-05-18', 1, 'N', '8 %');
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (2, 'Majówka', 1, 5, 3, 5, 255);
)SQL";

struct Report
{
    QString tag, message;
};

class ChartModelTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    void SetUp() override
    {
        ServicesFixture::SetUp();

        range.setState(ChartRange::OneMonth, d(2025, 5, 15), d(2025, 5, 1), d(2025, 5, 31));
        model = std::make_unique<ChartModel>(range, settings);
        model->setClock([this] { return today; });
        model->setHolidayFolder(QStringLiteral(HV_SOURCE_DIR "/resources"));
        model->setErrorReporter([this](const QString &tag, const QString &message) {
            reports.push_back({tag, message});
        });
    }

    void TearDown() override
    {
        model.reset();
        ServicesFixture::TearDown();
    }

    int rowOf(const char *number) const
    {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->row(r).number == QLatin1String(number))
                return r;
        return -1;
    }
    int col(int day) const { return model->columnOfDate(d(2025, 5, day)); }
    QString text(const char *room, int day) const { return model->cell(rowOf(room), col(day)).text; }

    QStringList numbers() const
    {
        QStringList out;
        for (const ChartRow &row : model->rows())
            out.append(row.number);
        return out;
    }
    QList<qint64> selectedIds() const { return range.selection().roomIds; }

    ChartRange range;
    ChartSettings settings;
    QDate today = d(2025, 5, 10);
    std::unique_ptr<ChartModel> model;
    std::vector<Report> reports;
};

// ---------------------------------------------------------------- rows

TEST_F(ChartModelTest, RowsInTheFourOrdersWithInactiveRoomsOnlyWhenAsked)
{
    struct Case { int order; QStringList active; QStringList all; };
    const Case cases[] = {
        {0, {"201", "202", "101", "102"}, {"201", "202", "101", "102", "103"}},
        {1, {"101", "102", "201", "202"}, {"101", "102", "201", "103", "202"}},
        // Places descending: 102 and 202 have 3; then by KOLEJ.
        {2, {"102", "202", "101", "201"}, {"102", "202", "101", "201", "103"}},
        // Places + extra beds: 102 and 201 have 4, 202 three (no extra beds given), 101 two.
        {3, {"102", "201", "202", "101"}, {"102", "201", "202", "101", "103"}},
    };
    for (const Case &c : cases) {
        settings.pokazPokojeNAktyw = false;
        model->setSortOrder(c.order);
        ASSERT_TRUE(model->reload(false, 0));
        EXPECT_EQ(numbers(), c.active) << "order " << c.order;
        settings.pokazPokojeNAktyw = true;
        ASSERT_TRUE(model->reload(false, 0));
        EXPECT_EQ(numbers(), c.all) << "order " << c.order << " with inactive rooms";
    }
    EXPECT_TRUE(reports.size() == 2 * 4 && reports.front().tag == ChartModel::kMappingTag)
        << "only the bad stay of every reload is reported";

    model->setSortOrder(9);   // unknown: by standards
    EXPECT_EQ(model->sortOrder(), 0);
}

TEST_F(ChartModelTest, RowFieldsAndStandardSpans)
{
    settings.pokazPokojeNAktyw = true;
    ASSERT_TRUE(model->reload(false, 0));
    const ChartRow &r102 = model->row(rowOf("102"));
    EXPECT_EQ(r102.roomId, 11);
    EXPECT_EQ(r102.standardName, QStringLiteral("Standard"));
    EXPECT_EQ(r102.places, 3);
    EXPECT_EQ(r102.extraBeds, 1);
    EXPECT_TRUE(r102.active);
    EXPECT_FALSE(r102.cleaned);
    EXPECT_FALSE(model->row(rowOf("103")).active);
    EXPECT_EQ(model->row(rowOf("202")).extraBeds, 0);
    EXPECT_TRUE(model->row(rowOf("202")).cleaned);   // only 'N' marks a room not cleaned
    EXPECT_EQ(model->rowOfRoom(13), rowOf("103"));
    EXPECT_EQ(model->rowOfRoom(999), -1);
    // Lux, Lux, Standard x3.
    EXPECT_EQ(model->standardSpans(), (QList<ChartSpan>{{0, 2}, {2, 3}}));

    model->setSortOrder(ChartSettings::ByPlaces);   // 102 Std, 202 Lux, 101 Std, 201 Lux, 103 Std
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(model->standardSpans(), (QList<ChartSpan>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

// ---------------------------------------------------------------- days

TEST_F(ChartModelTest, DayColumnsWithSeasonsMonthsHolidaysAndPastDays)
{
    ASSERT_TRUE(model->reload(true, 0));
    ASSERT_EQ(model->dayCount(), 31);
    const ChartDay &first = model->day(0);
    EXPECT_EQ(first.date, d(2025, 5, 1));
    EXPECT_EQ(first.key, QStringLiteral("01-05-2025"));
    EXPECT_EQ(first.dayOfWeek, 4);
    EXPECT_EQ(first.dayName, QStringLiteral("Czwartek"));
    EXPECT_EQ(first.holiday, QStringLiteral("Święto Pracy"));
    EXPECT_EQ(first.monthLabel, QStringLiteral("05 2025"));
    EXPECT_EQ(first.seasonName, QStringLiteral("Majówka"));
    EXPECT_EQ(first.seasonColor, 255u);
    EXPECT_EQ(first.seasonRgb, 0xFFFF0000u);
    EXPECT_EQ(model->day(col(3)).holiday, QStringLiteral("Święto Konstytucji 3 Maja"));
    EXPECT_EQ(model->day(col(4)).dayOfWeek, 7);
    EXPECT_TRUE(model->day(col(2)).holiday.isEmpty());
    EXPECT_EQ(model->day(col(4)).seasonName, QStringLiteral("Sezon podstawowy"));
    EXPECT_EQ(model->day(col(4)).seasonColor, 15332840u);
    // Today (10 May) is not past; the day before is.
    EXPECT_TRUE(model->day(col(9)).past);
    EXPECT_FALSE(model->day(col(10)).past);
    EXPECT_EQ(model->today(), d(2025, 5, 10));
    EXPECT_EQ(model->seasonSpans(), (QList<ChartSpan>{{0, 3}, {3, 28}}));
    EXPECT_EQ(model->monthSpans(), (QList<ChartSpan>{{0, 31}}));
    EXPECT_EQ(model->chartDateColumn(), col(15));

    // Today is taken again at every reload.
    today = d(2025, 5, 20);
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_TRUE(model->day(col(19)).past);
    EXPECT_FALSE(model->day(col(20)).past);

    // A range over the month end; the chart date outside it becomes its start.
    range.setState(ChartRange::Individual, d(2025, 7, 1), d(2025, 4, 28), d(2025, 5, 3));
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(model->dayCount(), 6);
    EXPECT_EQ(model->monthSpans(), (QList<ChartSpan>{{0, 3}, {3, 3}}));
    EXPECT_EQ(model->day(0).monthLabel, QStringLiteral("04 2025"));
    EXPECT_EQ(model->seasonSpans(), (QList<ChartSpan>{{0, 3}, {3, 3}}));
    EXPECT_EQ(range.chartDate(), d(2025, 4, 28));
    EXPECT_EQ(model->chartDateColumn(), 0);
}

TEST_F(ChartModelTest, HolidayFilesAreReadAgainAtEveryReload)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write(QStringLiteral("HolidaysConst.txt"), "05.01=Pierwszy\r\n");
    write(QStringLiteral("HolidaysMove.txt"), "d=date(<year>, 5, 20)\nreturn=formatdate(d, 'mm.dd', '', '=Ruchome')\n");
    model->setHolidayFolder(folder.path());
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(model->day(col(1)).holiday, QStringLiteral("Pierwszy"));
    EXPECT_EQ(model->day(col(20)).holiday, QStringLiteral("Ruchome"));
    EXPECT_TRUE(model->day(col(2)).holiday.isEmpty());

    // The administrator edits both files; the range (and its years) stay the same.
    write(QStringLiteral("HolidaysConst.txt"), "05.01=Zmienione\r\n05.02=Dodane\r\n");
    write(QStringLiteral("HolidaysMove.txt"), "d=date(<year>, 5, 21)\nreturn=formatdate(d, 'mm.dd', '', '=Przesuniete')\n");
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(model->day(col(1)).holiday, QStringLiteral("Zmienione"));
    EXPECT_EQ(model->day(col(2)).holiday, QStringLiteral("Dodane"));
    EXPECT_TRUE(model->day(col(20)).holiday.isEmpty());
    EXPECT_EQ(model->day(col(21)).holiday, QStringLiteral("Przesuniete"));

    // Files taken away: no holidays at the next reload.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("HolidaysConst.txt"))));
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("HolidaysMove.txt"))));
    ASSERT_TRUE(model->reload(false, 0));
    for (const ChartDay &day : model->days())
        EXPECT_TRUE(day.holiday.isEmpty()) << day.key.toStdString();
}

TEST_F(ChartModelTest, SeasonsAreReadAgainOnlyWhenAsked)
{
    ASSERT_TRUE(model->reload(true, 0));
    EXPECT_EQ(model->day(col(20)).seasonName, QStringLiteral("Sezon podstawowy"));
    exec(QStringLiteral("insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) "
                        "values (3, 'Wiosna', 15, 5, 25, 5, 65280)"));
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(model->day(col(20)).seasonName, QStringLiteral("Sezon podstawowy"));
    ASSERT_TRUE(model->reload(true, 0));
    EXPECT_EQ(model->day(col(20)).seasonName, QStringLiteral("Wiosna"));
    EXPECT_EQ(model->day(col(26)).seasonName, QStringLiteral("Sezon podstawowy"));
    EXPECT_EQ(model->seasons().lines(), QStringList({QStringLiteral("0000=15332840;Sezon podstawowy"), QStringLiteral("0501=255;Majówka"), QStringLiteral("0504=15332840;Sezon podstawowy"), QStringLiteral("0515=65280;Wiosna"), QStringLiteral("0526=15332840;Sezon podstawowy")}));
}

// ---------------------------------------------------------------- reservations and cells

TEST_F(ChartModelTest, ReservationsOfTheRangeAndTheirRecords)
{
    ASSERT_TRUE(model->reload(false, 0));
    const fb::Dataset &ds = model->reservations();
    ASSERT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.fieldNames().mid(0, ChartModel::reservationColumns().size()), ChartModel::reservationColumns());
    // Everything touching May except the June stay (108), in booking then reservation order.
    QList<qint64> ids;
    for (const TRezerwa &r : model->reservationList())
        ids.append(r.id);
    EXPECT_EQ(ids, (QList<qint64>{100, 101, 110, 102, 103, 104, 105, 106, 107, 109, 111, 112}));
    EXPECT_EQ(ds.rowCount(), 12);

    const TRezerwa *a = model->findReservation(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bookingId, 50);
    EXPECT_EQ(a->clientId, 1);
    EXPECT_EQ(a->roomId, 10);
    EXPECT_EQ(a->bookingNumber, QStringLiteral("50/14.03.2025"));
    EXPECT_EQ(a->arrival, d(2025, 5, 10));
    EXPECT_EQ(a->departure, d(2025, 5, 12));
    EXPECT_EQ(a->clientName, QStringLiteral("Kowalski Jan"));
    EXPECT_EQ(a->clientAddress, QStringLiteral("ul. Polna 1\nKraków"));
    EXPECT_EQ(a->status, QStringLiteral("P"));
    EXPECT_EQ(a->checkIn, QStringLiteral("Z"));
    EXPECT_EQ(ds.value(a->datasetRow, ds.fieldIndex(QStringLiteral("DNI"))).toInt(), 2);
    EXPECT_EQ(ds.value(a->datasetRow, ds.fieldIndex(QStringLiteral("EMAIL"))).toString(),
              QStringLiteral("jan@example.com"));
    EXPECT_EQ(ds.value(a->datasetRow, ds.fieldIndex(QStringLiteral("UNIA_BRUTTO"))).value<Money>(),
              Money::fromInt(500));

    // By booking when no reservation id is given: the first of the booking.
    ASSERT_NE(model->findReservation(0, 55), nullptr);
    EXPECT_EQ(model->findReservation(0, 55)->id, 104);
    EXPECT_EQ(model->findReservation(105, 50)->id, 105);   // the reservation id decides
    EXPECT_EQ(model->findReservation(108), nullptr);
    EXPECT_EQ(model->findReservation(0, 0), nullptr);
}

TEST_F(ChartModelTest, CellsFollowTheMappingRules)
{
    ASSERT_TRUE(model->reload(false, 0));
    struct Case { const char *room; int day; const char *text; };
    const Case cases[] = {
        // A then B in room 101: arrival afternoon, night, shared cell, departure morning.
        {"101", 9, ""}, {"101", 10, "<100"}, {"101", 11, "100"}, {"101", 12, "100><101"},
        {"101", 13, "101"}, {"101", 14, "101>"}, {"101", 15, ""},
        // Arrival loaded before the departure of the same day: the same text.
        {"102", 18, "<103"}, {"102", 19, "103"}, {"102", 20, "103><102"}, {"102", 22, "102>"},
        // Leaving on the first day of the range.
        {"102", 1, "109>"},
        // Started before the range: whole days from the first column.
        {"201", 1, "104"}, {"201", 2, "104"}, {"201", 3, "104>"},
        // Ends after the range: no departure cell.
        {"202", 29, "<105"}, {"202", 30, "105"}, {"202", 31, "105"},
        // Arrival equal to departure: the arrival only.
        {"202", 10, "<107"}, {"202", 11, ""},
        // Overlap: the later row wins the whole days, both ends stay readable.
        {"202", 15, "<111"}, {"202", 16, "111<112"}, {"202", 17, "112"}, {"202", 18, "112>111"},
        {"202", 19, "111"}, {"202", 20, "111>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(c.room, c.day), QString::fromLatin1(c.text)) << c.room << " " << c.day << " May";

    // The parsed ids agree with the text.
    const ChartCell &shared = model->cell(rowOf("101"), col(12));
    EXPECT_EQ(shared.leaving, 100);
    EXPECT_EQ(shared.arriving, 101);
    EXPECT_EQ(shared.whole, 0);
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->dayCount(); ++c) {
            const ChartCell &cell = model->cell(r, c);
            const ChartCell parsed = ChartCell::parse(cell.text);
            EXPECT_TRUE(cell.leaving == parsed.leaving && cell.arriving == parsed.arriving
                        && cell.whole == parsed.whole)
                << cell.text.toStdString();
        }

    // The inactive room has no row, so its stay is nowhere.
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->dayCount(); ++c)
            EXPECT_FALSE(model->cell(r, c).text.contains(QLatin1String("106")));
    EXPECT_EQ(model->cell(-1, 0).text, QString());
    EXPECT_EQ(model->cell(0, 31).text, QString());

    // Once inactive rooms are shown, it is there.
    settings.pokazPokojeNAktyw = true;
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(text("103", 5), QStringLiteral("<106"));
    EXPECT_EQ(text("103", 6), QStringLiteral("106"));
    EXPECT_EQ(text("103", 7), QStringLiteral("106>"));
}

TEST_F(ChartModelTest, MappingErrorIsReportedAndTheOthersStillMap)
{
    ASSERT_TRUE(model->reload(false, 0));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].tag, QStringLiteral("UG.WP2.352"));
    EXPECT_TRUE(reports[0].message.contains(QLatin1String("110"))) << reports[0].message.toStdString();
    // Loaded after the bad one, still mapped.
    EXPECT_EQ(text("102", 21), QStringLiteral("102"));
    // The bad stay is listed (the list tab shows it) but has no cell.
    EXPECT_NE(model->findReservation(110), nullptr);
}

TEST_F(ChartModelTest, ReloadFailureIsReportedAndKeepsWhatWasBuilt)
{
    QStringList signalOrder;
    QObject::connect(model.get(), &ChartModel::reloaded, [&] { signalOrder << "reloaded"; });
    QObject::connect(model.get(), &ChartModel::selectionChanged, [&] { signalOrder << "selection"; });
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(signalOrder, (QStringList{"reloaded", "selection"}));
    QSignalSpy reloaded(model.get(), &ChartModel::reloaded);
    model->setTransactionProvider([]() -> fb::Transaction & {
        throw fb::Error(fb::ErrorKind::Unavailable, QStringLiteral("Brak bazy"));
    });
    reports.clear();
    EXPECT_FALSE(model->reload(false, 0));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].tag, QStringLiteral("UG.WG.257"));
    EXPECT_EQ(reports[0].message, QStringLiteral("Brak bazy"));
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->cell(0, 0).text, QString());
}

TEST_F(ChartModelTest, HitRuleByPointerHalf)
{
    ASSERT_TRUE(model->reload(false, 0));
    const int r101 = rowOf("101");
    struct Case { int day; bool right; qint64 want; };
    const Case cases[] = {
        {12, false, 100}, {12, true, 101},   // shared cell
        {11, false, 100}, {11, true, 100},   // whole day
        {10, false, 0}, {10, true, 100},     // arrival
        {14, false, 101}, {14, true, 0},     // departure
        {20, false, 0}, {20, true, 0},       // free
    };
    for (const Case &c : cases)
        EXPECT_EQ(model->reservationAt(r101, col(c.day), c.right), c.want) << c.day << (c.right ? " right" : " left");
}

TEST_F(ChartModelTest, TheCursorStandsOnTheNightsStayUnlessTheSelectedOneIsInItsCell)
{
    ASSERT_TRUE(model->reload(false, 0));
    const int r101 = rowOf("101");
    struct Case { int day; qint64 selected; qint64 want; };
    const Case cases[] = {
        {12, 0, 101}, {12, 100, 100}, {12, 101, 101},   // shared cell: the arriving one, or the selected half
        {11, 0, 100}, {11, 101, 100},                   // whole day
        {10, 0, 100},                                   // arrival
        {14, 0, 101}, {14, 100, 101},                   // departure: the one leaving
        {20, 0, 0}, {20, 100, 0},                       // free
    };
    for (const Case &c : cases) {
        model->selectReservation(c.selected);
        EXPECT_EQ(model->reservationUnderCursor(r101, col(c.day)), c.want) << c.day << " with " << c.selected;
    }

    // A plain move selects the stay under the cursor with its booking; Shift lets it go.
    model->selectReservation(0);
    model->selectByKeyboard(r101, col(11), r101, col(11), false);
    EXPECT_EQ(range.selection().reservationId, 100);
    EXPECT_NE(range.selection().bookingId, 0);
    model->selectByKeyboard(r101, col(11), r101, col(13), true);
    EXPECT_EQ(range.selection().reservationId, 0);
    EXPECT_EQ(range.selection().bookingId, 0);
    EXPECT_EQ(range.selection().firstDay, d(2025, 5, 11));
    EXPECT_EQ(range.selection().lastDay, d(2025, 5, 13));
    EXPECT_TRUE(model->isCellSelected(r101, col(12)));

    // Before Enter: the selection follows the cursor, to none on a free cell.
    model->selectReservation(100);
    EXPECT_FALSE(model->followCursor(r101, col(11)));
    EXPECT_TRUE(model->followCursor(r101, col(20)));
    EXPECT_EQ(range.selection().bookingId, 0);
    EXPECT_FALSE(model->followCursor(r101, col(20)));
}

// ---------------------------------------------------------------- selection

TEST_F(ChartModelTest, GridSelectionTakesActiveRoomsAndDays)
{
    settings.pokazPokojeNAktyw = true;
    model->setSortOrder(ChartSettings::ByRooms);   // 101, 102, 201, 103 (inactive), 202
    ASSERT_TRUE(model->reload(false, 0));
    QSignalSpy changed(model.get(), &ChartModel::selectionChanged);
    model->setGridSelection(4, col(8), 1, col(5));   // corners in either order
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(selectedIds(), (QList<qint64>{11, 12, 14}));   // 103 is skipped
    EXPECT_EQ(model->selectedRows(), (QList<int>{1, 2, 4}));
    EXPECT_EQ(range.selection().firstDay, d(2025, 5, 5));
    EXPECT_EQ(range.selection().lastDay, d(2025, 5, 8));
    EXPECT_EQ(model->firstSelectedColumn(), col(5));
    EXPECT_EQ(model->lastSelectedColumn(), col(8));
    EXPECT_TRUE(model->isRoomSelected(1));
    EXPECT_FALSE(model->isRoomSelected(3));
    EXPECT_TRUE(model->isCellSelected(2, col(6)));
    EXPECT_FALSE(model->isCellSelected(2, col(9)));
    EXPECT_FALSE(model->isCellSelected(3, col(6)));

    const NewReservationRequest req = model->newReservationRequest();
    EXPECT_EQ(req.roomIds, (QList<qint64>{11, 12, 14}));
    EXPECT_EQ(req.arrival, d(2025, 5, 5));
    EXPECT_EQ(req.departure, d(2025, 5, 8));
    EXPECT_TRUE(model->allowsNewBooking(false));

    // One day column: departure the day after, and "Dodaj" needs two columns.
    model->setGridSelection(0, col(5), 0, col(5));
    EXPECT_EQ(model->newReservationRequest().departure, d(2025, 5, 6));
    EXPECT_FALSE(model->allowsNewBooking(false));
    EXPECT_TRUE(model->allowsNewBooking(true));

    // Only the inactive room: no rooms at all.
    model->setGridSelection(3, col(5), 3, col(9));
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_FALSE(model->allowsNewBooking(false));

    // Out-of-chart coordinates are clipped.
    model->setGridSelection(2, col(30), 99, 99);
    EXPECT_EQ(range.selection().lastDay, d(2025, 5, 31));
    EXPECT_EQ(selectedIds(), (QList<qint64>{12, 14}));
}

TEST_F(ChartModelTest, CtrlTogglesRoomsAndKeepsAtLeastOne)
{
    settings.pokazPokojeNAktyw = true;
    model->setSortOrder(ChartSettings::ByRooms);   // 101, 102, 201, 103 (inactive), 202
    ASSERT_TRUE(model->reload(false, 0));
    model->setGridSelection(0, col(5), 0, col(7));
    EXPECT_EQ(selectedIds(), (QList<qint64>{10}));
    EXPECT_FALSE(model->toggleRoom(0));            // the only one stays
    EXPECT_TRUE(model->toggleRoom(4));             // appended, not in row order
    EXPECT_TRUE(model->toggleRoom(1));
    EXPECT_EQ(selectedIds(), (QList<qint64>{10, 14, 11}));
    EXPECT_FALSE(model->toggleRoom(3));            // inactive never enters
    EXPECT_TRUE(model->toggleRoom(0));
    EXPECT_EQ(selectedIds(), (QList<qint64>{14, 11}));
    EXPECT_TRUE(model->isRoomSelected(4));
    EXPECT_FALSE(model->isRoomSelected(0));

    // Dragging days with Ctrl held keeps the toggled rooms.
    model->setGridSelection(0, col(10), 0, col(12), true);
    EXPECT_EQ(selectedIds(), (QList<qint64>{14, 11}));
    EXPECT_EQ(range.selection().firstDay, d(2025, 5, 10));
    // Without Ctrl the rectangle decides again.
    model->recomputeSelection();
    EXPECT_EQ(selectedIds(), (QList<qint64>{10}));

    // A click on a room number selects that room for the selected days.
    model->selectRoom(2);
    EXPECT_EQ(selectedIds(), (QList<qint64>{12}));
    EXPECT_EQ(range.selection().firstDay, d(2025, 5, 10));
    EXPECT_EQ(range.selection().lastDay, d(2025, 5, 12));
}

TEST_F(ChartModelTest, SelectedBookingSelectsItsRooms)
{
    ASSERT_TRUE(model->reload(false, 0));   // by standards: 201, 202, 101, 102
    model->setGridSelection(rowOf("101"), col(5), rowOf("102"), col(6));
    EXPECT_EQ(selectedIds(), (QList<qint64>{10, 11}));

    // A click on the departure half of room 201's cell on 3 May: reservation 104 of booking 55.
    const qint64 hit = model->reservationAt(rowOf("201"), col(3), false);
    ASSERT_EQ(hit, 104);
    EXPECT_TRUE(model->selectReservation(hit));
    EXPECT_EQ(range.selection().reservationId, 104);
    EXPECT_EQ(range.selection().bookingId, 55);
    EXPECT_EQ(range.selection().clientId, 1);
    EXPECT_EQ(selectedIds(), (QList<qint64>{12, 14}));   // the booking's rooms, in row order
    EXPECT_FALSE(model->isCellSelected(rowOf("201"), col(5)));   // no day highlight with a booking
    EXPECT_FALSE(model->allowsNewBooking(false));
    EXPECT_FALSE(model->selectReservation(104));         // no change

    // A click on a free cell: no reservation, no booking; the rectangle is back.
    EXPECT_TRUE(model->selectReservation(0));
    EXPECT_EQ(range.selection().bookingId, 0);
    EXPECT_EQ(selectedIds(), (QList<qint64>{10, 11}));

    // The list tab moving to a row.
    model->selectBooking(50, 100);
    EXPECT_EQ(range.selection().clientId, 1);
    EXPECT_EQ(selectedIds(), (QList<qint64>{10}));

    // A click on a room number of another room lets the booking go: that
    // room is selected (what the rooms menu then marks), not the booking's.
    model->selectRoom(rowOf("202"));
    EXPECT_EQ(range.selection().bookingId, 0);
    EXPECT_EQ(range.selection().reservationId, 0);
    EXPECT_EQ(range.selection().clientId, 0);
    EXPECT_EQ(selectedIds(), (QList<qint64>{14}));
    EXPECT_TRUE(model->isCellSelected(rowOf("202"), col(5)));
}

TEST_F(ChartModelTest, BookingKeptAcrossReloadsClearedOutsideAndChosenByTheReload)
{
    ASSERT_TRUE(model->reload(false, 0));
    ASSERT_TRUE(model->selectReservation(105));
    EXPECT_EQ(range.selection().bookingId, 55);

    // Kept: same booking and reservation, its rooms again.
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(range.selection().bookingId, 55);
    EXPECT_EQ(range.selection().reservationId, 105);
    EXPECT_EQ(selectedIds(), (QList<qint64>{12, 14}));

    // The range moves to where booking 55 has nothing: cleared.
    range.setState(ChartRange::Individual, d(2025, 6, 10), d(2025, 6, 6), d(2025, 6, 30));
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(range.selection().bookingId, 0);
    EXPECT_EQ(range.selection().reservationId, 0);
    EXPECT_EQ(range.selection().clientId, 0);

    // Back in May; the list tab's row is remembered across a plain reload.
    range.setState(ChartRange::OneMonth, d(2025, 5, 15), d(2025, 5, 1), d(2025, 5, 31));
    ASSERT_TRUE(model->reload(false, 0));
    ASSERT_TRUE(model->reservations().locate(103));
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(model->reservations().currentId(), 103);

    // A booking asked for by the reload wins over the list tab's row.
    ASSERT_TRUE(model->reload(false, 51));
    EXPECT_EQ(range.selection().bookingId, 51);
    EXPECT_EQ(range.selection().reservationId, 101);
    EXPECT_EQ(range.selection().clientId, 2);
    EXPECT_EQ(model->reservations().currentId(), 101);
    EXPECT_EQ(selectedIds(), (QList<qint64>{10}));

    // A booking asked for but not in the range selects nothing.
    ASSERT_TRUE(model->reload(false, 999));
    EXPECT_EQ(range.selection().bookingId, 0);
    EXPECT_EQ(range.selection().reservationId, 0);
}

TEST_F(ChartModelTest, AReloadOverTheSameRangeKeepsTheSelectedRoomsAndDays)
{
    ASSERT_TRUE(model->reload(false, 0));   // by standards: 201, 202, 101, 102
    model->setGridSelection(rowOf("202"), col(5), rowOf("101"), col(8));
    ASSERT_EQ(selectedIds(), (QList<qint64>{14, 10}));
    ASSERT_TRUE(model->toggleRoom(rowOf("102")));   // added with Ctrl, outside the rectangle

    QSignalSpy about(model.get(), &ChartModel::aboutToReload);
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(about.count(), 1);
    EXPECT_TRUE(model->selectionKept());
    EXPECT_EQ(selectedIds(), (QList<qint64>{14, 10, 11}));
    EXPECT_EQ(range.selection().firstDay, d(2025, 5, 5));
    EXPECT_EQ(range.selection().lastDay, d(2025, 5, 8));
    EXPECT_EQ(model->firstSelectedColumn(), col(5));
    EXPECT_EQ(model->lastSelectedColumn(), col(8));
    EXPECT_TRUE(model->allowsNewBooking(false));

    // Another row order: the same rooms, wherever their rows went, and no room between them.
    model->setSortOrder(ChartSettings::ByRooms);   // 101, 102, 201, 202
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_TRUE(model->selectionKept());
    EXPECT_EQ(selectedIds(), (QList<qint64>{14, 10, 11}));
    EXPECT_FALSE(model->isRoomSelected(rowOf("201")));
    EXPECT_TRUE(model->isCellSelected(rowOf("202"), col(6)));

    // A room deactivated elsewhere drops out; its row is gone and the rows
    // below it moved up, but no other room takes its place.
    exec(QStringLiteral("update POKOJE set AKTYWNY = 'N' where ID = 10"));
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(numbers(), (QStringList{"102", "201", "202"}));
    EXPECT_TRUE(model->selectionKept());
    EXPECT_EQ(selectedIds(), (QList<qint64>{14, 11}));
    EXPECT_FALSE(model->isRoomSelected(rowOf("201")));
    EXPECT_EQ(range.selection().firstDay, d(2025, 5, 5));
    EXPECT_EQ(range.selection().lastDay, d(2025, 5, 8));

    // Shown again as an inactive row, it still stays out.
    settings.pokazPokojeNAktyw = true;
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(selectedIds(), (QList<qint64>{14, 11}));
    EXPECT_FALSE(model->isRoomSelected(rowOf("101")));

    // Nothing left of the rooms: the selection starts again at the chart date.
    exec(QStringLiteral("update POKOJE set AKTYWNY = 'N' where ID in (11, 14)"));
    settings.pokazPokojeNAktyw = false;
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_FALSE(model->selectionKept());
    EXPECT_EQ(range.selection().firstDay, range.chartDate());
    EXPECT_EQ(range.selection().lastDay, range.chartDate());
    EXPECT_FALSE(model->allowsNewBooking(false));
}

TEST_F(ChartModelTest, ARangeThatMovedStartsTheSelectionAtTheChartDate)
{
    ASSERT_TRUE(model->reload(false, 0));
    model->setGridSelection(rowOf("101"), col(5), rowOf("102"), col(8));
    ASSERT_TRUE(model->allowsNewBooking(false));

    // Both ends, or one of them, moved: the old columns would be other days.
    struct Case { QDate start, end; };
    const Case cases[] = {
        {d(2025, 5, 2), d(2025, 6, 1)},
        {d(2025, 5, 2), d(2025, 5, 31)},
        {d(2025, 5, 1), d(2025, 5, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " " + c.end.toString(Qt::ISODate).toStdString());
        range.setState(ChartRange::Individual, d(2025, 5, 15), c.start, c.end);
        ASSERT_TRUE(model->reload(false, 0));
        EXPECT_FALSE(model->selectionKept());
        EXPECT_EQ(model->firstSelectedColumn(), model->chartDateColumn());
        EXPECT_EQ(model->lastSelectedColumn(), model->chartDateColumn());
        EXPECT_EQ(range.selection().firstDay, d(2025, 5, 15));
        // The row of the first room that was selected.
        EXPECT_EQ(selectedIds(), (QList<qint64>{10}));
        EXPECT_FALSE(model->allowsNewBooking(false));
        model->setGridSelection(rowOf("101"), col(5), rowOf("102"), col(8));
    }

    // After the connection closed nothing is kept either.
    model->clear();
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_FALSE(model->selectionKept());
    EXPECT_EQ(model->firstSelectedColumn(), model->lastSelectedColumn());
}

TEST_F(ChartModelTest, ReloadAfterAnotherConnectionAndClear)
{
    ASSERT_TRUE(model->reload(false, 0));
    // The session connects anew (database chosen again): the next reload works on it.
    session.connect(db->path(), hv::test::TempDatabase::connectParams());
    exec(QStringLiteral("delete from REZERWACJE where ID = 112"));
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(text("202", 17), QStringLiteral("111"));

    QSignalSpy reloaded(model.get(), &ChartModel::reloaded);
    model->clear();
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_FALSE(model->reservations().isOpen());
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->dayCount(), 0);
    EXPECT_TRUE(model->reservationList().empty());
    session.disconnect();
    session.connect(db->path(), hv::test::TempDatabase::connectParams());
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(text("101", 12), QStringLiteral("100><101"));
}

} // namespace
