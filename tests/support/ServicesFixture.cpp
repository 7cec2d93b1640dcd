/*
 * Builds the environment of a test in dependency order: data folder, database, session, then the
 * data services with their log. exec() and seen() share the session's transaction, while
 * committed() opens a separate connection, so comparing the two shows what is still uncommitted.
 */
#include "support/ServicesFixture.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QFile>

namespace hv::test {

namespace {

QStringList rowsOf(fb::Statement &st)
{
    st.execute();
    QStringList rows;
    while (st.next()) {
        QStringList cells;
        // Trimming drops the blanks that pad CHAR columns. A row of 1, NULL and an empty string
        // becomes "1|null|".
        for (int i = 0; i < st.columnCount(); ++i)
            cells << (st.isNull(i) ? QStringLiteral("null") : st.toString(i).trimmed());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

void ServicesFixture::SetUp()
{
    ASSERT_TRUE(dataDir.isValid());
    TempDatabase::Options options;
    options.extraScript = fixture();
    db = std::make_unique<TempDatabase>(options);
    // The session attaches on its own, as the program does.
    db->close();
    session.connect(db->path(), TempDatabase::connectParams());
    Session::setInstance(&session);
    tdm = std::make_unique<TDM>(session);
    tdm->openLog(logPath());
}

void ServicesFixture::TearDown()
{
    // The services were built on the session, so they go first. The installed instance is cleared
    // only if it is still this fixture's session.
    tdm.reset();
    if (Session::instance() == &session)
        Session::setInstance(nullptr);
}

QString ServicesFixture::logText() const
{
    QFile f(logPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void ServicesFixture::exec(const QString &sql)
{
    fb::Statement st(session.transaction(), sql);
    st.execute();
    // Retaining keeps the transaction usable for the next exec() or seen().
    session.transaction().commitRetaining();
}

QStringList ServicesFixture::seen(const QString &sql)
{
    fb::Statement st(session.transaction(), sql);
    return rowsOf(st);
}

QStringList ServicesFixture::committed(const QString &sql)
{
    // Declared in this order so that statement, transaction and connection are destroyed in
    // reverse.
    fb::Connection other;
    openOther(other);
    fb::Transaction tr(other);
    fb::Statement st(tr, sql);
    return rowsOf(st);
}

void ServicesFixture::openOther(fb::Connection &other) const
{
    other.open(db->path(), TempDatabase::connectParams());
}

} // namespace hv::test
