#include "data/fb/Connection.h"

#include "data/fb/FbStatus.h"
#include "data/fb/Transaction.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <ibase.h>

namespace hv::fb {

using namespace detail;

namespace {

void insertString(Status &st, Firebird::IXpbBuilder *b, unsigned char tag, const QString &value)
{
    // The bytes are passed as a zero-terminated string, so they must stay alive for the call and a
    // value is cut at an embedded zero character.
    const QByteArray bytes = value.toUtf8();
    b->insertString(st.get(), tag, bytes.constData());
}

QString firstWords(const QString &sql, int count)
{
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    // Any run of white space counts as one separator, so "set\n  generator G to 5" with count 2
    // gives "SET GENERATOR" and compares equal however the script was laid out.
    const QStringList words = sql.trimmed().split(ws, Qt::SkipEmptyParts);
    return words.mid(0, count).join(QLatin1Char(' ')).toUpper();
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    // close() returns early when nothing is attached, so the loop after it reaches the registered
    // transactions in that case too. endByConnection() must not change m_transactions while either
    // loop runs, as that would invalidate the iteration.
    close();
    for (Transaction *t : m_transactions)
        t->endByConnection(true);
    m_transactions.clear();
}

Firebird::IMaster *Connection::master()
{
    return detail::master();
}

bool Connection::isRemoteName(const QString &databaseName)
{
    const QString name = databaseName.trimmed();
    if (name.startsWith(QLatin1String("inet://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("inet4://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("inet6://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("\\\\")))
        return true;
    // "srv:/db/x.fdb" has its colon at 3 and is remote; "/db/x.fdb" has none and is local. A colon
    // at 0 leaves no host name, so that is local as well.
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    // "C:/x" or "C:\x" is a drive letter, not a host.
    if (colon == 1 && name.at(0).isLetter())
        return false;
    return true;
}

bool Connection::isOpen() const
{
    return bool(m_attachment);
}

void Connection::open(const QString &databaseName, const ConnectParams &params)
{
    attach(databaseName, params, false, CreateOptions{});
}

void Connection::create(const QString &databaseName, const ConnectParams &params)
{
    create(databaseName, params, CreateOptions{});
}

void Connection::create(const QString &databaseName, const ConnectParams &params, const CreateOptions &options)
{
    // Checked for local names only: a remote path lies on the server's disk, where QFileInfo
    // cannot look.
    if (!isRemoteName(databaseName) && QFileInfo::exists(databaseName))
        throw Error(ErrorKind::Usage,
                    QStringLiteral("Plik bazy danych już istnieje: %1").arg(databaseName));
    attach(databaseName, params, true, options);
}

void Connection::attach(const QString &databaseName, const ConnectParams &params, bool create,
                        const CreateOptions &options)
{
    close();
    const bool remote = isRemoteName(databaseName);
    guarded([&] {
        Status st;
        XpbBuilder dpb(util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
        // Strings in this DPB (the file name included) are UTF-8.
        dpb->insertTag(st.get(), isc_dpb_utf8_filename);
        insertString(st, dpb.get(), isc_dpb_user_name, params.userName);
        if (!params.password.isEmpty())
            insertString(st, dpb.get(), isc_dpb_password, params.password);
        insertString(st, dpb.get(), isc_dpb_lc_ctype, params.lcCtype);
        if (remote && params.connectTimeoutSeconds > 0)
            dpb->insertInt(st.get(), isc_dpb_connect_timeout, params.connectTimeoutSeconds);
        if (!remote) {
            // A local file is always opened in-process, never through a server
            // that happens to run on this machine.
            insertString(st, dpb.get(), isc_dpb_config, QStringLiteral("Providers=Engine12"));
        }
        if (create) {
            insertString(st, dpb.get(), isc_dpb_set_db_charset, QStringLiteral("UTF8"));
            dpb->insertInt(st.get(), isc_dpb_sql_dialect, 3);
            dpb->insertInt(st.get(), isc_dpb_page_size, options.pageSize);
            dpb->insertInt(st.get(), isc_dpb_force_write, options.forcedWrites ? 1 : 0);
        }
        const QByteArray name = databaseName.toUtf8();
        const Ref<Firebird::IProvider> provider(master()->getDispatcher());
        if (create)
            m_attachment.reset(provider->createDatabase(st.get(), name.constData(),
                                                        dpb->getBufferLength(st.get()), dpb->getBuffer(st.get())));
        else
            m_attachment.reset(provider->attachDatabase(st.get(), name.constData(),
                                                        dpb->getBufferLength(st.get()), dpb->getBuffer(st.get())));
    });
    m_databaseName = databaseName;
    m_lost = false;
    ++m_epoch;
}

void Connection::ping()
{
    if (!m_attachment || m_lost)
        throw noConnectionError();
    guardedOn(*this, [&] {
        Status st;
        m_attachment->ping(st.get());
    });
}

void Connection::noteFailure(const Error &error)
{
    if (!error.isConnectionLost() || !m_attachment || m_lost)
        return;
    m_lost = true;
    // The client closes its end of a server connection at once: whatever is
    // still asked of it (rollbacks, releases, the detach) fails here instead
    // of waiting on a server that may never answer.
    if (isRemoteName(m_databaseName)) {
        QuietStatus st;
        m_attachment->cancelOperation(st.get(), fb_cancel_abort);
    }
    if (m_lossHandler)
        m_lossHandler(error);
}

void Connection::close()
{
    if (!m_attachment)
        return;
    for (Transaction *t : m_transactions)
        t->endByConnection(false);
    // A lost one was closed on this side when it was found lost: the detach fails at once.
    m_attachment.reset();   // detaches; a failed detach only lets go of the handle
    m_lost = false;
    ++m_epoch;
}

void Connection::dropDatabase()
{
    if (!m_attachment)
        throw noConnectionError();
    for (Transaction *t : m_transactions)
        t->endByConnection(false);
    guarded([&] {
        Status st;
        m_attachment->dropDatabase(st.get());
    });
    // On success the engine has released the interface with the database.
    m_attachment.ended();
    ++m_epoch;
}

void Connection::executeImmediate(const QString &sql)
{
    if (!m_attachment)
        throw noConnectionError();
    Transaction tr(*this);
    const QByteArray text = sql.toUtf8();
    guardedOn(*this, [&] {
        Status st;
        m_attachment->execute(st.get(), tr.handle(), unsigned(text.size()), text.constData(), 3,
                              nullptr, nullptr, nullptr, nullptr);
    });
    tr.commit();
}

QStringList Connection::splitScript(const QString &script)
{
    QStringList result;
    QString terminator = QStringLiteral(";");
    QString current;
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);

    auto finish = [&] {
        const QString stmt = current.trimmed();
        current.clear();
        if (stmt.isEmpty())
            return;
        // With ';' in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and makes '^' the
        // terminator; "SET TERM ; ^" later brings ';' back. Such a line never enters the result.
        const QRegularExpressionMatch m = setTerm.match(stmt);
        if (m.hasMatch())
            terminator = m.captured(1);
        else
            result.append(stmt);
    };

    const int n = int(script.size());
    int i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        // Quotes and comments are tested before the terminator, so a ';' inside them does not
        // split the statement.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text runs to the matching quote; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Copies both quotes along with the text. In 'it''s' the doubled quote is stepped over
            // and the last one ends the run. Without a closing quote j stops at n and the rest of
            // the script is taken.
            current += script.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
        } else if (QStringView(script).mid(i).startsWith(terminator, Qt::CaseInsensitive)) {
            i += int(terminator.size());
            finish();
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement counts even without a terminator after it.
    finish();
    return result;
}

void Connection::executeScript(const QString &script)
{
    if (!m_attachment)
        throw noConnectionError();
    const QStringList statements = splitScript(script);
    Transaction tr(*this);
    int number = 0;
    for (const QString &stmt : statements) {
        ++number;
        const QString two = firstWords(stmt, 2);
        const QString one = two.section(QLatin1Char(' '), 0, 0);
        if (one == QLatin1String("SET") && two != QLatin1String("SET GENERATOR")
            && two != QLatin1String("SET STATISTICS"))
            continue;   // isql's own commands
        if (one == QLatin1String("COMMIT")) {
            tr.commitRetaining();
            continue;
        }
        if (one == QLatin1String("ROLLBACK")) {
            tr.rollbackRetaining();
            continue;
        }
        if (two == QLatin1String("CREATE DATABASE") || one == QLatin1String("CONNECT"))
            throw Error(ErrorKind::Usage,
                        QStringLiteral("Skrypt nie może tworzyć ani otwierać bazy danych (instrukcja %1).")
                            .arg(number));
        const QByteArray text = stmt.toUtf8();
        guardedOn(
            *this,
            [&] {
                Status st;
                m_attachment->execute(st.get(), tr.handle(), unsigned(text.size()), text.constData(), 3,
                                      nullptr, nullptr, nullptr, nullptr);
            },
            QStringLiteral("Instrukcja %1 skryptu: %2").arg(number).arg(stmt.left(200)));
        static const QStringList dml = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                        QStringLiteral("DELETE"), QStringLiteral("MERGE"),
                                        QStringLiteral("SELECT"), QStringLiteral("EXECUTE"),
                                        QStringLiteral("WITH")};
        // Later statements may use what a DDL statement defined: commit it now.
        if (!dml.contains(one))
            tr.commitRetaining();
    }
    tr.commit();
}

} // namespace hv::fb
