/*
 * Draws the next value of a generator with a one-row select. The name cannot be bound as a
 * parameter, so it is matched against a pattern before it enters the text.
 */
#include "data/fb/Generator.h"

#include "data/fb/FbError.h"
#include "data/fb/Statement.h"

#include <QRegularExpression>

namespace hv::fb {

qint64 nextGeneratorValue(Transaction &transaction, const QString &generator)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (!plain.match(generator).hasMatch())
        throw Error(ErrorKind::Usage, QStringLiteral("Niedozwolona nazwa generatora: '%1'.").arg(generator));
    Statement st(transaction, QStringLiteral("select gen_id(\"%1\", 1) from RDB$DATABASE").arg(generator));
    st.execute();
    if (!st.next())
        throw Error(ErrorKind::Other, QStringLiteral("Generator %1 nie zwrócił wartości.").arg(generator));
    // Read before the close, which drops the current row that toInt needs.
    const qint64 value = st.toInt(0);
    st.close();
    return value;
}

} // namespace hv::fb
