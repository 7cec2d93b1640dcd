#pragma once

#include <QString>

namespace hv::fb {

class Transaction;

// gen_id(generator, 1) in the given transaction. The name goes into the
// statement text, so only a plain upper-case identifier is taken; anything
// else throws fb::Error (ErrorKind::Usage) before the database is asked.
qint64 nextGeneratorValue(Transaction &transaction, const QString &generator);

} // namespace hv::fb
