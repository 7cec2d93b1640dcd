#include "support/KsefSchema.h"

#include "support/ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace hv::test {

QString ksefSchemaDir()
{
    const QString dir = qEnvironmentVariable("HV_KSEF_SCHEMA_DIR");
    return QDir::cleanPath(dir.isEmpty() ? QStringLiteral(HV_SOURCE_DIR "/../shared/ksef") : dir);
}

bool underCi()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

QString toolMissing(const QString &program, const QString &package)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return {};
    return QStringLiteral("%1 is not installed (Debian package %2; ./test installs it)").arg(program, package);
}

QString ksefSchemaMissing()
{
    const QString dir = ksefSchemaDir();
    if (!QFileInfo::exists(dir + QStringLiteral("/validate"))
        || !QFileInfo::exists(dir + QStringLiteral("/docs/faktury/schemy/FA/schemat_FA(3)_v1-0E.xsd")))
        return QStringLiteral("no FA(3) schema in %1 (set HV_KSEF_SCHEMA_DIR): the Ministry of Finance publishes it "
                              "with its KSeF documentation, https://github.com/CIRFMF/ksef-docs "
                              "(faktury/schemy/FA), and under its namespace http://crd.gov.pl/wzor/2025/06/25/13775/")
            .arg(dir);
    return toolMissing(QStringLiteral("xmllint"), QStringLiteral("libxml2-utils"));
}

SchemaCheck validateFa3(const QByteArray &xml)
{
    SchemaCheck check;
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("faktura.xml"));
    QFile f(path);
    if (!tmp.isValid() || !f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) {
        check.output = QStringLiteral("cannot write %1").arg(path);
        return check;
    }
    f.close();
    const ToolRun run = runTool(QStringLiteral("/bin/sh"), {ksefSchemaDir() + QStringLiteral("/validate"), path});
    check.output = QString::fromUtf8(run.out + run.err);
    check.valid = run.ok();
    return check;
}

QMap<QString, QStringList> fa3Fields(const QByteArray &xml)
{
    QMap<QString, QStringList> fields;
    QXmlStreamReader r(xml);
    QStringList path;
    QString text;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path.append(r.name().toString());
            const QString here = path.join(u'/');
            for (const QXmlStreamAttribute &a : r.attributes())
                fields[here + u'@' + a.name().toString()].append(a.value().toString());
            text.clear();
        } else if (r.isCharacters()) {
            text += r.text();
        } else if (r.isEndElement()) {
            if (!text.trimmed().isEmpty())
                fields[path.join(u'/')].append(text);
            text.clear();
            path.removeLast();
        }
    }
    if (r.hasError())
        fields[QStringLiteral("#error")].append(r.errorString());
    return fields;
}

} // namespace hv::test
