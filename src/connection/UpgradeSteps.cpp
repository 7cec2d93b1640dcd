#include "connection/UpgradeSteps.h"

#include "data/base/AppPaths.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>

namespace hv {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw fb::Error(fb::ErrorKind::Usage, message);
}

// Unquoted names only: the system tables hold them in upper case.
const QString kName = QStringLiteral("([A-Z][A-Z0-9_$]*)");

struct Form
{
    QRegularExpression pattern;
    UpgradeChange::Object object;
    bool creates;
    int relationGroup;   // 0 when none
    int nameGroup;
};

const std::vector<Form> &metadataForms()
{
    auto re = [](const QString &text) {
        return QRegularExpression(QStringLiteral("^") + QString(text).replace(QStringLiteral("NAME"), kName)
                                  + QStringLiteral("(\\s|\\(|$)"));
    };
    using O = UpgradeChange::Object;
    static const std::vector<Form> forms = {
        {re(QStringLiteral("CREATE (?:UNIQUE )?(?:(?:ASC|ASCENDING|DESC|DESCENDING) )?INDEX NAME ON NAME")), O::Index,
         true, 0, 1},
        {re(QStringLiteral("CREATE TABLE NAME")), O::Relation, true, 0, 1},
        {re(QStringLiteral("CREATE (?:GENERATOR|SEQUENCE) NAME")), O::Generator, true, 0, 1},
        {re(QStringLiteral("CREATE TRIGGER NAME")), O::Trigger, true, 0, 1},
        {re(QStringLiteral("ALTER TABLE NAME ADD CONSTRAINT NAME")), O::Constraint, true, 1, 2},
        {re(QStringLiteral("ALTER TABLE NAME DROP CONSTRAINT NAME")), O::Constraint, false, 1, 2},
        {re(QStringLiteral("ALTER TABLE NAME ADD NAME")), O::Field, true, 1, 2},
        {re(QStringLiteral("ALTER TABLE NAME DROP NAME")), O::Field, false, 1, 2},
        {re(QStringLiteral("DROP INDEX NAME")), O::Index, false, 0, 1},
        {re(QStringLiteral("DROP TABLE NAME")), O::Relation, false, 0, 1},
        {re(QStringLiteral("DROP (?:GENERATOR|SEQUENCE) NAME")), O::Generator, false, 0, 1},
        {re(QStringLiteral("DROP TRIGGER NAME")), O::Trigger, false, 0, 1},
    };
    return forms;
}

// Metadata that leaves the same result when run again.
bool repeatable(const QString &text)
{
    static const QRegularExpression forms(
        QStringLiteral("^(?:CREATE OR ALTER (?:TRIGGER|PROCEDURE|VIEW) |RECREATE (?:TRIGGER|PROCEDURE|VIEW) "
                       "|SET STATISTICS INDEX |ALTER INDEX %1 (?:ACTIVE|INACTIVE)$"
                       "|ALTER TABLE %1 ALTER (?:COLUMN )?%1 )")
            .arg(kName));
    return forms.match(text).hasMatch();
}

bool isData(const QString &text)
{
    static const QRegularExpression forms(QStringLiteral("^(?:INSERT|UPDATE|DELETE|MERGE|EXECUTE BLOCK)\\b"));
    return forms.match(text).hasMatch();
}

// Keywords that begin an unnamed constraint: its presence cannot be looked up.
bool isConstraintKeyword(const QString &word)
{
    static const QStringList words = {QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                      QStringLiteral("CHECK"), QStringLiteral("COLUMN")};
    return words.contains(word);
}

QString objectQuery(UpgradeChange::Object object)
{
    using O = UpgradeChange::Object;
    switch (object) {
    case O::Relation:
        return QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NAME");
    case O::Field:
        return QStringLiteral("select 1 from RDB$RELATION_FIELDS "
                              "where RDB$RELATION_NAME = :RELATION and RDB$FIELD_NAME = :NAME");
    case O::Index:
        return QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = :NAME");
    case O::Constraint:
        return QStringLiteral("select 1 from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :NAME");
    case O::Generator:
        return QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = :NAME");
    case O::Trigger:
        return QStringLiteral("select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = :NAME");
    case O::None:
        break;
    }
    return {};
}

} // namespace

bool UpgradeChange::isDone(fb::Transaction &transaction) const
{
    if (kind != Kind::Metadata || always || object == Object::None)
        return false;
    fb::Statement st(transaction, objectQuery(object));
    st.setString(QStringLiteral("NAME"), name);
    if (object == Object::Field)
        st.setString(QStringLiteral("RELATION"), relation);
    st.execute();
    const bool exists = st.next();
    st.close();
    return exists == creates;
}

UpgradeChange classifyUpgradeStatement(const QString &sql)
{
    UpgradeChange change;
    change.sql = sql.trimmed();
    const QString text = change.sql.simplified().toUpper();
    if (isData(text)) {
        change.kind = UpgradeChange::Kind::Data;
        return change;
    }
    change.kind = UpgradeChange::Kind::Metadata;
    if (repeatable(text)) {
        change.always = true;
        return change;
    }
    // One change per statement, so that each can be looked up on its own.
    static const QRegularExpression severalClauses(QStringLiteral("^ALTER TABLE .*,\\s*(?:ADD|DROP|ALTER)\\s"));
    if (!severalClauses.match(text).hasMatch()) {
        for (const Form &form : metadataForms()) {
            const QRegularExpressionMatch m = form.pattern.match(text);
            if (!m.hasMatch())
                continue;
            change.object = form.object;
            change.creates = form.creates;
            change.name = m.captured(form.nameGroup);
            if (form.relationGroup > 0)
                change.relation = m.captured(form.relationGroup);
            if (form.object == UpgradeChange::Object::Field && isConstraintKeyword(change.name))
                break;
            // A workstation of the older release still attached inserts rows without the new column.
            static const QRegularExpression notNull(QStringLiteral("\\bNOT NULL\\b"));
            static const QRegularExpression withDefault(QStringLiteral("\\bDEFAULT\\b"));
            if (form.object == UpgradeChange::Object::Field && form.creates && notNull.match(text).hasMatch()
                && !withDefault.match(text).hasMatch())
                refuse(QStringLiteral("Nowa kolumna %1.%2 musi dopuszczać null albo mieć wartość domyślną.")
                           .arg(change.relation, change.name));
            return change;
        }
    }
    refuse(QStringLiteral("Instrukcja, której wykonania nie da się sprawdzić w tabelach systemowych: %1")
               .arg(change.sql.left(200)));
}

std::vector<UpgradeStep> loadUpgradeSteps(const QString &folder, int target)
{
    static const QRegularExpression fileName(QStringLiteral("^(\\d{3})-[a-z0-9-]+\\.sql$"));
    std::map<int, QString> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = fileName.match(name);
        if (!m.hasMatch())
            refuse(QStringLiteral("Nazwa pliku aktualizacji %1 nie ma postaci NNN-opis.sql.")
                       .arg(QDir::toNativeSeparators(dir.filePath(name))));
        const int version = m.captured(1).toInt();
        if (version < 2 || version > target)
            refuse(QStringLiteral("Plik aktualizacji %1 prowadzi do wersji %2, a ten program pracuje z wersją %3.")
                       .arg(QDir::toNativeSeparators(dir.filePath(name)))
                       .arg(version)
                       .arg(target));
        if (!files.emplace(version, name).second)
            refuse(QStringLiteral("Dwa pliki aktualizacji do wersji %1 w folderze %2.")
                       .arg(version)
                       .arg(QDir::toNativeSeparators(folder)));
    }

    std::vector<UpgradeStep> steps;
    for (int version = 2; version <= target; ++version) {
        const auto it = files.find(version);
        if (it == files.end())
            refuse(QStringLiteral("Brak pliku aktualizacji bazy danych do wersji %1 (%2/%3-*.sql).")
                       .arg(version)
                       .arg(QDir::toNativeSeparators(folder))
                       .arg(version, 3, 10, QLatin1Char('0')));
        const QString path = dir.filePath(it->second);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("Nie można odczytać pliku aktualizacji %1: %2")
                       .arg(QDir::toNativeSeparators(path), file.errorString()));
        UpgradeStep step;
        step.version = version;
        step.name = it->second.chopped(4);
        try {
            for (const QString &statement : fb::Connection::splitScript(QString::fromUtf8(file.readAll())))
                step.changes.push_back(classifyUpgradeStatement(statement));
        } catch (const fb::Error &e) {
            refuse(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), e.message()));
        }
        // A step whose work SQL alone cannot do gets its step.code here.
        steps.push_back(std::move(step));
    }
    return steps;
}

QString upgradeFolder()
{
    return AppPaths::programFolder() + QStringLiteral("upgrades");
}

} // namespace hv
