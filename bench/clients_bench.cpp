// The clients list with 100 000 clients: opening it, and reloading it with a
// name filter, each against the raw fetch of the same rows through the
// Firebird layer (the same statement executed and every column of the rows
// the window read, its first block, read) in the same run.

#include "BenchSupport.h"

#include "data/DataServices.h"
#include "data/Money.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/ui/TForm_Klienci.h"

#include <QLineEdit>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;

constexpr int kClients = 100000;
// v3: made from the schema of version 4 (the buyer's kind and country among the clients' columns).
const QString kDatabase = QStringLiteral("clients-100k-v3.fdb");
const QString kNameFilter = QStringLiteral("kowal");

const QString kSelectAll = QStringLiteral(
    "select ID, NAZWISKO, ADRES, KRAJ, KONTAKT, EMAIL, RODZAJ, NIP, PESEL, NRDOWODU, RABAT, OPIS, JST, GV\n"
    "from KLIENCI\n"
    "order by NAZWISKO");
const QString kSelectByName = QStringLiteral(
    "select ID, NAZWISKO, ADRES, KRAJ, KONTAKT, EMAIL, RODZAJ, NIP, PESEL, NRDOWODU, RABAT, OPIS, JST, GV\n"
    "from KLIENCI\n"
    "where lower(NAZWISKO) containing lower(:F_NAZWISKO)\n"
    "order by NAZWISKO");

// --- the database ---------------------------------------------------------------

void fillClients(fb::Connection &connection)
{
    static const char *const surnames[] = {
        "Nowak", "Kowalski", "Wiśniewski", "Wójcik", "Kowalczyk", "Kamiński", "Lewandowski", "Zieliński",
        "Szymański", "Woźniak", "Dąbrowski", "Kozłowski", "Jankowski", "Mazur", "Kwiatkowski", "Krawczyk",
        "Piotrowski", "Grabowski", "Nowakowski", "Pawłowski", "Michalski", "Nowicki", "Adamczyk", "Dudek",
        "Zając", "Wieczorek", "Jabłoński", "Król", "Majewski", "Olszewski", "Jaworski", "Wróbel",
        "Malinowski", "Pawlak", "Witkowski", "Walczak", "Stępień", "Górski", "Rutkowski", "Michalak",
    };
    static const char *const firstNames[] = {
        "Anna", "Piotr", "Maria", "Krzysztof", "Katarzyna", "Andrzej", "Małgorzata", "Tomasz", "Agnieszka",
        "Paweł", "Barbara", "Jan", "Ewa", "Michał", "Krystyna", "Marcin", "Elżbieta", "Marek", "Zofia", "Łukasz",
    };
    static const char *const streets[] = {"Polna", "Leśna", "Słoneczna", "Krótka", "Szkolna", "Ogrodowa",
                                          "Lipowa", "Łąkowa", "Kwiatowa", "Długa", "Kościelna", "Parkowa"};
    static const char *const towns[] = {"Warszawa", "Kraków", "Łódź", "Wrocław", "Poznań", "Gdańsk",
                                        "Szczecin", "Bydgoszcz", "Lublin", "Białystok", "Katowice", "Gdynia"};

    quint32 seed = 20240601u;
    const auto next = [&seed](quint32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const auto u = [](const char *s) { return QString::fromUtf8(s); };

    fb::Transaction tr(connection);
    fb::Statement insert(tr, QStringLiteral(
        "insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, NIP, PESEL, NRDOWODU, RABAT, OPIS, RODZAJ, KRAJ)\n"
        "values (:ID, :NAZWISKO, :ADRES, :KONTAKT, :EMAIL, :NIP, :PESEL, :NRDOWODU, :RABAT, :OPIS, :RODZAJ, :KRAJ)"));
    for (int id = 1; id <= kClients; ++id) {
        QString surname = u(surnames[next(std::size(surnames))]);
        const QString first = u(firstNames[next(std::size(firstNames))]);
        if (first.endsWith(QLatin1Char('a')) && surname.endsWith(QLatin1String("ski"))) {
            surname.chop(1);
            surname += QLatin1Char('a');
        }
        insert.setInt(QStringLiteral("ID"), id);
        insert.setString(QStringLiteral("NAZWISKO"), surname + QLatin1Char(' ') + first);
        insert.setString(QStringLiteral("ADRES"),
                         QStringLiteral("ul. %1 %2\n%3-%4 %5")
                             .arg(u(streets[next(std::size(streets))]))
                             .arg(next(120) + 1)
                             .arg(next(90) + 10)
                             .arg(next(900) + 100)
                             .arg(u(towns[next(std::size(towns))])));
        insert.setString(QStringLiteral("KONTAKT"),
                         QStringLiteral("%1 %2 %3").arg(next(400) + 500).arg(next(900) + 100).arg(next(900) + 100));
        if (next(10) < 7)
            insert.setString(QStringLiteral("EMAIL"), QStringLiteral("klient%1@example.pl").arg(id));
        else
            insert.setNull(QStringLiteral("EMAIL"));
        const bool company = next(5) == 0;
        if (company)
            insert.setString(QStringLiteral("NIP"), QString::number(1000000000LL + next(900000000)));
        else
            insert.setNull(QStringLiteral("NIP"));
        insert.setString(QStringLiteral("RODZAJ"), company ? QStringLiteral("F") : QStringLiteral("O"));
        insert.setString(QStringLiteral("KRAJ"), QStringLiteral("PL"));
        insert.setString(QStringLiteral("PESEL"),
                         next(2) ? QStringLiteral("%1%2").arg(next(90000) + 10000).arg(next(900000) + 100000)
                                 : QString());
        insert.setString(QStringLiteral("NRDOWODU"),
                         next(5) < 2 ? QStringLiteral("AB%1").arg(next(9000000) + 1000000) : QString());
        insert.setMoney(QStringLiteral("RABAT"), Money::fromInt(qint64(next(3)) * 5));
        insert.setString(QStringLiteral("OPIS"), next(10) == 0 ? QStringLiteral("Stały gość") : QString());
        insert.execute();
    }
    tr.commit();
    connection.executeImmediate(QStringLiteral("alter sequence GEN_KLIENCI_ID restart with %1").arg(kClients));
}

[[maybe_unused]] const bool registered = bench::registerDatabase({kDatabase, fillClients});

// --- the environment: one connection, the data services and the window ---------

class Env
{
public:
    static Env &get()
    {
        // Built on the first call, from inside a benchmark, when the application object and the
        // database file exist. It is held by pointer and deleted by an exit handler, because a
        // static object would be destroyed only after main has returned and the application is
        // gone. get() must not be called after the exit handlers have run.
        static Env *env = [] {
            auto *e = new Env;
            bench::atExit([e] { delete e; });
            return e;
        }();
        return *env;
    }

    // Executes the statement and reads every column of up to limit rows; seconds.
    double rawFetch(const QString &sql, const QString &nameFilter, int *rows = nullptr,
                    int limit = std::numeric_limits<int>::max())
    {
        fb::Statement &st = statement(sql);
        const auto start = Clock::now();
        if (!nameFilter.isEmpty())
            st.setString(QStringLiteral("F_NAZWISKO"), nameFilter);
        st.execute();
        const int columns = st.columnCount();
        int count = 0;
        while (count < limit && st.next()) {
            for (int i = 0; i < columns; ++i) {
                QVariant v = st.value(i);
                benchmark::DoNotOptimize(v);
            }
            ++count;
        }
        if (count == limit)
            st.close();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (rows)
            *rows = count;
        return seconds;
    }

    // Opens the clients window in list mode; seconds until the list is loaded and drawn.
    double windowOpen(int *rows = nullptr)
    {
        double seconds = 0;
        const auto start = Clock::now();
        // execute below returns only once the window is closed, so the measuring is queued
        // beforehand and runs from the window's event loop. The lambda writes to locals of this
        // function by reference, which works because they live until execute returns.
        QTimer::singleShot(0, window.get(), [&] {
            // repaint draws at once, where update would only queue the drawing and leave it out of
            // the time.
            window->repaint();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (rows)
                *rows = window->dataset()->rowCount();
            // Ends execute. The time and the row count are taken before this, so closing is not
            // measured.
            window->reject();
        });
        window->execute(TForm_Klienci::ListMode, 0);
        return seconds;
    }

    // With the window open on the whole list, types the name filter and
    // presses Enter; seconds until the filtered list is loaded and drawn.
    double windowFilter(int *rows = nullptr, QString *sql = nullptr)
    {
        double seconds = 0;
        QTimer::singleShot(0, window.get(), [&] {
            window->repaint();
            QLineEdit *name = window->nameFilter();
            // The clock starts here and not before execute, so opening and drawing the whole list
            // is left out.
            const auto start = Clock::now();
            name->setText(kNameFilter);
            // Emitting the signal stands in for the key press and runs directly connected slots
            // before the next line.
            emit name->returnPressed();
            window->repaint();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (rows)
                *rows = window->dataset()->rowCount();
            // Read while the filter is still applied, so that the caller can compare it with the
            // statement of the raw fetch.
            if (sql)
                *sql = window->listSql().join(QLatin1Char('\n'));
            window->reject();
        });
        window->execute(TForm_Klienci::ListMode, 0);
        return seconds;
    }

private:
    Env()
    {
        fb::ConnectParams params;
        params.userName = QStringLiteral("SYSDBA");
        session.connect(bench::databasePath(kDatabase), params);
        // The instance and the data services are in place before the window, whose constructor is
        // given neither.
        Session::setInstance(&session);
        dm = std::make_unique<TDM>(session);
        window = std::make_unique<TForm_Klienci>();
        window->resize(1000, 600);
    }
    ~Env()
    {
        // Teardown goes against the order of use: the statements were made on the session's
        // transaction and go first, then the window, then the data services. The instance pointer
        // is cleared while the session still exists; as the first member, session is destroyed
        // last, after this body.
        statements.clear();
        window.reset();
        dm.reset();
        Session::setInstance(nullptr);
    }

    fb::Statement &statement(const QString &sql)
    {
        // One statement per SQL text, kept for the life of the environment, so repeated fetches
        // reuse it. The lookup creates an empty slot for a new text, which the next lines fill.
        auto &slot = statements[sql];
        if (!slot)
            slot = std::make_unique<fb::Statement>(session.transaction(), sql);
        return *slot;
    }

    Session session;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TForm_Klienci> window;
    std::map<QString, std::unique_ptr<fb::Statement>> statements;
};

// Raw fetch and window alternate, so a busy machine slows both alike; the
// figure is the ratio of their medians.
void BM_ClientsOpen(benchmark::State &state)
{
    Env &env = Env::get();
    int rawRows = 0, windowRows = 0;
    env.windowOpen(&windowRows);
    env.rawFetch(kSelectAll, QString(), &rawRows, windowRows);   // warm the page cache and the prepared statements
    if (windowRows != std::min(kClients, fb::Dataset::kGridBlock) || rawRows != windowRows) {
        state.SkipWithError("the window does not read its first block of clients");
        return;
    }

    std::vector<double> raw, window;
    for (auto _ : state) {
        raw.push_back(env.rawFetch(kSelectAll, QString(), nullptr, windowRows));
        window.push_back(env.windowOpen());
        state.SetIterationTime(window.back());
    }
    const double r = bench::median(raw), w = bench::median(window);
    state.counters["raw_ms"] = r * 1000;
    state.counters["window_ms"] = w * 1000;
    state.counters["rows"] = windowRows;
    bench::recordRatio(QStringLiteral("clients_open"), w / r);
}

void BM_ClientsFilter(benchmark::State &state)
{
    Env &env = Env::get();
    int rawRows = 0, windowRows = 0;
    QString sql;
    env.windowFilter(&windowRows, &sql);
    env.rawFetch(kSelectByName, kNameFilter, &rawRows, windowRows);
    if (sql != kSelectByName || rawRows != windowRows || rawRows == 0) {
        state.SkipWithError("the window runs another statement or lists other clients than the raw fetch");
        return;
    }

    std::vector<double> raw, window;
    for (auto _ : state) {
        raw.push_back(env.rawFetch(kSelectByName, kNameFilter, nullptr, windowRows));
        window.push_back(env.windowFilter());
        state.SetIterationTime(window.back());
    }
    const double r = bench::median(raw), w = bench::median(window);
    state.counters["raw_ms"] = r * 1000;
    state.counters["window_ms"] = w * 1000;
    state.counters["rows"] = rawRows;
    bench::recordRatio(QStringLiteral("clients_filter"), w / r);
}

// HV_BENCH_ITERATIONS overrides the count (e.g. 1 under valgrind).
int iterations()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HV_BENCH_ITERATIONS", &ok);
    // An unset variable, text that is not a number, zero and negative values all give 9. The count
    // is odd, so the median is a measured sample, the fifth of the sorted nine.
    return ok && n > 0 ? n : 9;
}

// Registration happens during static initialisation, so iterations() reads the environment before
// main runs.
BENCHMARK(BM_ClientsOpen)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientsFilter)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);

} // namespace
