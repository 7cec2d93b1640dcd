#include "connection/UnfinishedRestore.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDir>
#include <QFileInfo>

namespace hv {

bool isShutDown(fb::Connection &connection)
{
    fb::Transaction tr(connection);
    fb::Statement st(tr, QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"));
    st.execute();
    const bool down = st.next() && st.toInt(0) != 0;
    st.close();
    tr.commit();
    return down;
}

bool isShutdownRefusal(const QString &failure)
{
    // "connection shutdown" is an attachment the server ended, not a database shut down.
    return failure.contains(QLatin1String("shutdown"), Qt::CaseInsensitive)
           && !failure.contains(QLatin1String("connection shutdown"), Qt::CaseInsensitive);
}

QString recordedSafetyCopy(const RestoreRecord &record, const QString &databaseName)
{
    if (record.database != databaseName || record.safetyCopy.isEmpty())
        return {};
    return record.safetyCopy;
}

QString unfinishedRestoreText(const RestoreRecord &record, const QString &databaseName)
{
    QString text = QStringLiteral("Baza danych %1 jest zamknięta (shutdown): odtwarzanie bazy danych z kopii "
                                  "nie zostało dokończone.\n"
                                  "Program nie będzie z nią pracował, bo może zawierać tylko część danych.\n\n")
                       .arg(databaseName);
    const QString copy = recordedSafetyCopy(record, databaseName);
    if (copy.isEmpty()) {
        text += QStringLiteral("Na tym stanowisku nie zapisano kopii zabezpieczającej tej bazy danych.\n\n"
                               "Czy otworzyć okno \"Kopia Bazy Danych\", aby odtworzyć bazę danych z wybranej kopii?");
    } else {
        const bool there = QFileInfo(copy).isFile();
        text += QStringLiteral("Kopia zabezpieczająca wykonana przed odtwarzaniem:\n   %1%2\n\n")
                    .arg(QDir::toNativeSeparators(copy),
                         there ? QString() : QStringLiteral("\n   (tego pliku już nie ma na tym komputerze)"));
        text += there ? QStringLiteral("Czy odtworzyć bazę danych z tej kopii?")
                      : QStringLiteral("Czy otworzyć okno \"Kopia Bazy Danych\", aby odtworzyć bazę danych z wybranej kopii?");
    }
    text += QStringLiteral("\n\n(Jeśli odtwarzanie uruchomione z innego stanowiska jeszcze trwa, odpowiedz \"Nie\" "
                           "i połącz się ponownie za chwilę.)");
    return text;
}

} // namespace hv
