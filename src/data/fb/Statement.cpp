#include "data/fb/Statement.h"

#include "data/fb/Connection.h"
#include "data/fb/FbHandles.h"
#include "data/fb/FbStatus.h"
#include "data/fb/Transaction.h"

#include <QDateTime>
#include <QHash>
#include <QTime>
#include <cstring>
#include <limits>
#include <ibase.h>

namespace hv::fb {

using namespace detail;

namespace {

// ISC_DATE counts days from 17 Nov 1858 (the modified Julian day).
constexpr qint64 kIscDateEpochJulian = 2400001;

// How the raw bytes of a cell are to be decoded. describeOutput() picks it once per column from
// the SQL type, so the readers switch on it and need not look at the type again.
enum class Conv : unsigned char {
    Short, Long, Int64, Float, Double, Date, Time, Timestamp, Text, Varying, Blob, Boolean, Null, Unknown
};

// One output column as the engine describes it. The two offsets locate its data and its null flag
// in outBuf, and are valid only for the metadata they were read from.
struct Column
{
    QString name;
    QString origin;
    QString relation;
    unsigned sqlType = 0;
    int subType = 0;
    unsigned length = 0;
    // The engine's sign: -4 means four decimals. FieldInfo carries the same number as a positive
    // 4.
    int scale = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    Conv conv = Conv::Unknown;
    FieldInfo info;
};

// Unset and Null are both sent as NULL, so a parameter that was not given a value does not stop
// the statement.
enum class ValueKind : unsigned char { Unset, Null, Int, Money, Date, String, Bytes };

struct InValue
{
    ValueKind kind = ValueKind::Unset;
    qint64 number = 0;   // Int, Money (units), Date (ISC_DATE)
    QByteArray bytes;    // String (UTF-8) or Bytes
};

// The form in which one parameter is sent. The comparison tells buildInput() whether the existing
// message still fits the values, so a property that changes the message has to be a member here.
struct InSlot
{
    unsigned type;
    unsigned length;
    int scale;
    int subType;
    unsigned charSet;
    bool operator==(const InSlot &) const = default;
};

// Turns a column's byte length into characters: 40 bytes in UTF8 are a varchar(10). Only the low
// byte is the character set, the bits above it hold the collation.
int bytesPerChar(unsigned charSet)
{
    switch (charSet & 0xFF) {
    case 3: return 3;                    // UNICODE_FSS
    case 4: return 4;                    // UTF8
    case 5: case 6: case 44: case 56: case 57: case 64: return 2;
    case 67: return 4;                   // GB18030
    default: return 1;
    }
}

// Indexed by the exponent, 0 to 18. 10^18 is the largest power of ten that a qint64 holds.
const qint64 kPow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL,
                         100000000LL, 1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL,
                         10000000000000LL, 100000000000000LL, 1000000000000000LL,
                         10000000000000000LL, 100000000000000000LL, 1000000000000000000LL};

// Exact numeric of any scale to 1/10000 units; finer scales round half to even.
qint64 toUnits(qint64 raw, int scale)
{
    // Scale -2 gives shift 2: a raw 12345 (123.45) becomes 1234500 units. Scale -6 gives shift -2,
    // and the value is divided by 100 below.
    const int shift = 4 + scale;   // scale is negative for decimals
    if (shift >= 0)
        return raw * kPow10[shift];
    const int drop = -shift;
    if (drop > 18)
        return 0;
    const qint64 div = kPow10[drop];
    qint64 q = raw / div;
    const qint64 r = raw % div;
    const qint64 twice = (r < 0 ? -r : r) * 2;
    // An exact half goes to the even neighbour: at scale -6 a raw 1234550 gives 12345 with
    // remainder 50, and becomes 12346, while 1234450 stays 12344. Division cuts towards zero, so
    // the correction takes the sign of raw.
    if (twice > div || (twice == div && (q % 2) != 0))
        q += raw < 0 ? -1 : 1;
    return q;
}

QString exactToText(qint64 raw, int scale)
{
    if (scale >= 0)
        return QString::number(raw * kPow10[scale]);
    const int decimals = -scale;
    const bool negative = raw < 0;
    // Negated as an unsigned number, because the lowest qint64 has no positive counterpart.
    const quint64 magnitude = negative ? quint64(0) - quint64(raw) : quint64(raw);
    QString digits = QString::number(magnitude);
    // Padded so that a digit is left before the point: raw 5 at scale -2 becomes "005" and then
    // "0.05".
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
    digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

// Makes the key under which a parameter name is stored and looked up, so :Name and :NAME are one
// parameter.
QString upper(const QString &s)
{
    return s.toUpper();
}

// Decides whether a colon begins a parameter. A digit does not qualify, so a colon before a number
// stays in the text.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

// Everything behind the public class: the parsed text and its values, the engine's handles, and
// the buffers for one input message and one row. It holds the transaction by reference, so the
// transaction has to outlive the statement.
struct Statement::Impl
{
    explicit Impl(Transaction &t) : tr(t) {}

    Transaction &tr;
    QString sql;
    QByteArray rewritten;
    QStringList names;                 // as written, first-seen order
    QHash<QString, int> nameIndex;     // upper-case name -> index into names/values
    // A name used twice has one value and two positions: ":A, :B, :a" gives the names A and B and
    // the positions 0, 1, 0.
    std::vector<int> positionName;     // '?' position -> name index
    std::vector<InValue> values;

    // Declared before the cursor and the metadata, so it is freed after them.
    StatementHandle stmt;
    // The connection's epoch when stmt was prepared. A different one now means that the handle
    // belongs to an attachment that is gone.
    quint64 epoch = 0;
    unsigned stmtType = 0;
    Ref<Firebird::IMessageMetadata> inMeta;
    Ref<Firebird::IMessageMetadata> outMeta;

    Ref<Firebird::IMessageMetadata> inMsgMeta;   // the input as the values are sent
    std::vector<InSlot> inSlots;
    std::vector<unsigned> inOffsets, inNullOffsets;
    std::vector<unsigned char> inBuf;

    std::vector<Column> columns;
    // Holds one row, and each fetch writes over the previous one. The readers copy out of it, so
    // values already returned stay valid.
    std::vector<unsigned char> outBuf;
    CursorHandle cursor;
    bool hasRow = false;
    // Set when execute() itself delivered a row, without a cursor. The first next() then reports
    // that row instead of fetching.
    bool pendingSingleton = false;
    // For a select, the rows fetched so far; for other statements, the engine's count of affected
    // records.
    qint64 affected = 0;

    ~Impl() { releaseAll(true); }

    void parse(const QString &text);
    void releaseAll(bool freeStatement);
    void closeCursor();
    void ensurePrepared();
    void doPrepare();
    static std::vector<Column> describeOutput(Firebird::IMessageMetadata *outMeta);
    void buildInput(Status &st);
    std::vector<InSlot> wantedSlots(Status &st) const;
    void buildInputMessage(Status &st, const std::vector<InSlot> &wanted);
    void writeInputValues(Status &st);
    InValue &valueFor(const QString &name);
    const Column &column(int i) const;
    const unsigned char *cell(int i) const;   // nullptr when null
    QByteArray readBlob(const ISC_QUAD &id) const;
    ISC_QUAD writeBlob(Status &st, const QByteArray &data);
};

// Copies the text in one pass and puts '?' where a name stood. Quoted text and comments are copied
// whole, so a colon or question mark inside them is not taken for a parameter.
void Statement::Impl::parse(const QString &text)
{
    names.clear();
    nameIndex.clear();
    positionName.clear();
    values.clear();

    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    // A doubled quote is a quote inside the text, as in 'it''s', and does not end
                    // it.
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j has run to the end, and mid() cuts the length to what is
            // there. The engine then reports the broken text.
            out += QStringView(text).mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            int j = text.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            int j = text.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(text.at(i + 1))) {
            int j = i + 1;
            while (j < n && isIdentChar(text.at(j)))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            const QString key = upper(name);
            // Looked up by the upper-case key, but the list keeps the spelling met first, which
            // parameterNames() returns.
            auto it = nameIndex.constFind(key);
            int index;
            if (it == nameIndex.constEnd()) {
                index = int(names.size());
                names.append(name);
                nameIndex.insert(key, index);
            } else {
                index = it.value();
            }
            positionName.push_back(index);
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            // A bare mark would take a position that has no name, and no setter could reach it.
            throw Error(ErrorKind::Usage,
                        QStringLiteral("Parametry zapytania muszą mieć nazwy (:Nazwa), a nie '?':\n%1").arg(text));
        } else {
            out += c;
            ++i;
        }
    }
    // Done after the scan, when the number of names is known. The values start as Unset, so those
    // of an earlier text are not carried over.
    values.resize(names.size());
    rewritten = out.toUtf8();
}

void Statement::Impl::closeCursor()
{
    // Both flags have to go with the cursor. Otherwise cell() would still give out the row left in
    // outBuf, or next() would report it.
    hasRow = false;
    pendingSingleton = false;
    cursor.reset();   // closes; when the transaction already ended, only lets go of it
}

// Lets go of what depends on the statement first, and of the statement last. With freeStatement
// the engine is asked to free it; without, the interface is merely released, for an attachment
// that no longer exists. Text, names and values stay, so the statement can be prepared again.
void Statement::Impl::releaseAll(bool freeStatement)
{
    closeCursor();
    inMsgMeta.reset();
    inSlots.clear();
    inMeta.reset();
    outMeta.reset();
    columns.clear();
    if (freeStatement)
        stmt.reset();
    else
        stmt.drop();
}

// Lets execute() work after a reconnect: only the handles are made again, from the text already
// parsed, so values set before the reconnect are still sent.
void Statement::Impl::ensurePrepared()
{
    if (rewritten.isEmpty())
        throw Error(ErrorKind::Usage, QStringLiteral("Zapytanie nie zostało podane."));
    Connection &conn = tr.connection();
    if (stmt && epoch == conn.epoch())
        return;
    // Handles of an earlier attachment are only released, never used.
    releaseAll(false);
    doPrepare();
}

void Statement::Impl::doPrepare()
{
    Connection &conn = tr.connection();
    if (!conn.isOpen() || conn.isLost())
        throw noConnectionError();
    Firebird::ITransaction *tra = tr.handle();
    // Kept only when all of it succeeds; a failure frees what was made so far.
    guardedOn(
        conn,
        [&] {
            Status st;
            StatementHandle prepared(conn.attachment()->prepare(st.get(), tra, unsigned(rewritten.size()),
                                                                rewritten.constData(), 3,
                                                                Firebird::IStatement::PREPARE_PREFETCH_METADATA));
            const unsigned type = prepared->getType(st.get());
            Ref<Firebird::IMessageMetadata> in(prepared->getInputMetadata(st.get()));
            Ref<Firebird::IMessageMetadata> out(prepared->getOutputMetadata(st.get()));
            if (in->getCount(st.get()) != positionName.size())
                throw Error(ErrorKind::Usage, QStringLiteral("Niezgodna liczba parametrów zapytania."));
            std::vector<Column> described = describeOutput(out.get());
            outBuf.assign(out->getMessageLength(st.get()), 0);

            stmt = std::move(prepared);
            epoch = conn.epoch();
            stmtType = type;
            inMeta = std::move(in);
            outMeta = std::move(out);
            columns = std::move(described);
        },
        QStringLiteral("Błąd przygotowania zapytania:\n%1").arg(sql));
}

// Uses a throwing status without a guard of its own. It is called inside the guarded part of
// doPrepare(), which adds the statement's text to the error.
std::vector<Column> Statement::Impl::describeOutput(Firebird::IMessageMetadata *outMeta)
{
    Status st;
    const unsigned count = outMeta->getCount(st.get());
    std::vector<Column> columns(count);
    for (unsigned i = 0; i < count; ++i) {
        Column &c = columns[i];
        c.name = QString::fromUtf8(outMeta->getAlias(st.get(), i));
        // A column without an alias goes by its field name. The field name is also kept apart as
        // the origin, so the underlying column can be found when an alias hides it.
        if (c.name.isEmpty())
            c.name = QString::fromUtf8(outMeta->getField(st.get(), i));
        c.origin = QString::fromUtf8(outMeta->getField(st.get(), i));
        c.relation = QString::fromUtf8(outMeta->getRelation(st.get(), i));
        // The lowest bit says that the column may be null. It has to be cleared, or the type would
        // match none of the cases below.
        c.sqlType = outMeta->getType(st.get(), i) & ~1u;
        c.subType = outMeta->getSubType(st.get(), i);
        c.length = outMeta->getLength(st.get(), i);
        c.scale = outMeta->getScale(st.get(), i);
        c.charSet = outMeta->getCharSet(st.get(), i);
        c.offset = outMeta->getOffset(st.get(), i);
        c.nullOffset = outMeta->getNullOffset(st.get(), i);

        FieldInfo &f = c.info;
        f.name = c.name;
        f.required = !outMeta->isNullable(st.get(), i);
        f.scale = c.scale < 0 ? -c.scale : 0;
        // The scale splits the integer types further: a 64-bit column of scale -4 is Money, one of
        // scale -2 is Numeric, one without decimals BigInt. Cases that set no type leave the field
        // as Other.
        switch (c.sqlType) {
        case SQL_SHORT:
            c.conv = Conv::Short;
            f.type = c.scale == 0 ? FieldType::SmallInt : (c.scale == -4 ? FieldType::Money : FieldType::Numeric);
            break;
        case SQL_LONG:
            c.conv = Conv::Long;
            f.type = c.scale == 0 ? FieldType::Integer : (c.scale == -4 ? FieldType::Money : FieldType::Numeric);
            break;
        case SQL_INT64:
            c.conv = Conv::Int64;
            f.type = c.scale == 0 ? FieldType::BigInt : (c.scale == -4 ? FieldType::Money : FieldType::Numeric);
            break;
        case SQL_FLOAT: c.conv = Conv::Float; break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: c.conv = Conv::Double; break;
        case SQL_TYPE_DATE: c.conv = Conv::Date; f.type = FieldType::Date; break;
        case SQL_TYPE_TIME: c.conv = Conv::Time; break;
        case SQL_TIMESTAMP: c.conv = Conv::Timestamp; break;
        case SQL_TEXT:
            c.conv = Conv::Text;
            f.type = FieldType::String;
            f.size = int(c.length) / bytesPerChar(c.charSet);
            break;
        case SQL_VARYING:
            c.conv = Conv::Varying;
            f.type = FieldType::String;
            f.size = int(c.length) / bytesPerChar(c.charSet);
            break;
        case SQL_BLOB:
            c.conv = Conv::Blob;
            f.type = FieldType::Blob;
            f.blobSubType = c.subType;
            break;
        case SQL_BOOLEAN: c.conv = Conv::Boolean; break;
        case SQL_NULL: c.conv = Conv::Null; break;
        default: c.conv = Conv::Unknown; break;
        }
    }
    return columns;
}

// The setters go through here, so a misspelt name fails at once and not at execute(). The
// reference holds until the next parse() replaces the values.
InValue &Statement::Impl::valueFor(const QString &name)
{
    auto it = nameIndex.constFind(upper(name));
    if (it == nameIndex.constEnd())
        throw Error(ErrorKind::Usage, QStringLiteral("Nieznany parametr zapytania :%1").arg(name));
    return values[size_t(it.value())];
}

// Stores the data as a new blob in the statement's transaction and returns its id, which is what
// the message carries in place of the data. Empty data gives a blob without segments, not NULL.
ISC_QUAD Statement::Impl::writeBlob(Status &st, const QByteArray &data)
{
    ISC_QUAD id{};
    // Cancelled when a failure leaves before the close.
    BlobHandle blob(tr.connection().attachment()->createBlob(st.get(), tr.handle(), &id, 0, nullptr));
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // A segment's length is limited, so the data goes in pieces: 70000 bytes are sent as
        // 32768, 32768 and 4464.
        const unsigned chunk = unsigned(std::min<qsizetype>(left, 32768));
        blob->putSegment(st.get(), chunk, p);
        p += chunk;
        left -= chunk;
    }
    blob->close(st.get());
    blob.ended();   // the close released it
    return id;
}

QByteArray Statement::Impl::readBlob(const ISC_QUAD &id) const
{
    QByteArray result;
    guardedOn(tr.connection(), [&] {
        Status st;
        ISC_QUAD blobId = id;
        BlobHandle blob(tr.connection().attachment()->openBlob(st.get(), tr.handle(), &blobId, 0, nullptr));
        char buffer[32768];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(st.get(), sizeof buffer, buffer, &got);
            if (r == Firebird::IStatus::RESULT_NO_DATA)
                break;
            result.append(buffer, got);
        }
        blob->close(st.get());
        blob.ended();   // the close released it
    });
    return result;
}

namespace {

// How one value is sent: as the engine described the parameter (null, blob),
// or in a type of its own that the engine converts (numbers, dates, text).
InSlot slotFor(const InValue &v, const InSlot &described)
{
    const bool describedText = described.type == SQL_TEXT || described.type == SQL_VARYING;
    switch (v.kind) {
    case ValueKind::Unset:
    case ValueKind::Null:
        return described;
    case ValueKind::Int:
        // Sent as 64 bits whatever the parameter's own type is. The engine converts it and reports
        // a value that does not fit.
        return {SQL_INT64, 8, 0, 0, 0};
    case ValueKind::Money:
        // Scale -4 makes the units a decimal number: 123.45 is sent as 1234500.
        return {SQL_INT64, 8, -4, 0, 0};
    case ValueKind::Date:
        return {SQL_TYPE_DATE, 4, 0, 0, 0};
    case ValueKind::String:
    case ValueKind::Bytes:
        if (described.type == SQL_BLOB)
            return described;
        {
            // Room for the whole value: an over-long text is refused by the
            // engine with its own truncation error, not cut here.
            const unsigned need = unsigned(std::max<qsizetype>(v.bytes.size(), 1));
            // A text parameter keeps its own character set. Elsewhere bytes are marked as OCTETS
            // (1), so that they are not converted as text, and strings as having no set (0).
            const unsigned charSet = describedText ? described.charSet : (v.kind == ValueKind::Bytes ? 1u : 0u);
            // The described length is the lower limit, so values of different lengths give the
            // same slot and the message need not be rebuilt. With 80 bytes described, a 5-byte and
            // a 60-byte text both ask for 80.
            return {SQL_VARYING, std::max(need, describedText ? described.length : 0u), 0, 0, charSet};
        }
    }
    return described;
}

} // namespace

// Works by position and not by name, because one value may be needed in two forms: as a blob where
// the parameter is a blob, and as text elsewhere.
std::vector<InSlot> Statement::Impl::wantedSlots(Status &st) const
{
    const unsigned count = unsigned(positionName.size());
    std::vector<InSlot> wanted(count);
    for (unsigned p = 0; p < count; ++p) {
        const InSlot described{inMeta->getType(st.get(), p) & ~1u, inMeta->getLength(st.get(), p),
                               inMeta->getScale(st.get(), p), inMeta->getSubType(st.get(), p),
                               inMeta->getCharSet(st.get(), p)};
        wanted[p] = slotFor(values[size_t(positionName[p])], described);
    }
    return wanted;
}

void Statement::Impl::buildInputMessage(Status &st, const std::vector<InSlot> &wanted)
{
    const unsigned count = unsigned(wanted.size());
    const Ref<Firebird::IMetadataBuilder> builder(inMeta->getBuilder(st.get()));
    for (unsigned p = 0; p < count; ++p) {
        const InSlot &s = wanted[p];
        builder->setType(st.get(), p, s.type);
        builder->setSubType(st.get(), p, s.subType);
        builder->setLength(st.get(), p, s.length);
        builder->setScale(st.get(), p, s.scale);
        builder->setCharSet(st.get(), p, s.charSet);
    }
    // The offsets depend on the types and lengths just set, so they are read from the finished
    // metadata and not from the engine's first description.
    inMsgMeta.reset(builder->getMetadata(st.get()));
    // Remembered as the layout that inMsgMeta and inBuf now have; buildInput() compares the next
    // values against it.
    inSlots = wanted;
    inOffsets.resize(count);
    inNullOffsets.resize(count);
    for (unsigned p = 0; p < count; ++p) {
        inOffsets[p] = inMsgMeta->getOffset(st.get(), p);
        inNullOffsets[p] = inMsgMeta->getNullOffset(st.get(), p);
    }
    inBuf.assign(inMsgMeta->getMessageLength(st.get()), 0);
}

void Statement::Impl::writeInputValues(Status &st)
{
    unsigned char *buf = inBuf.data();
    for (unsigned p = 0; p < unsigned(positionName.size()); ++p) {
        const InValue &v = values[size_t(positionName[p])];
        // The flag is a two-byte number beside the data: -1 for NULL, 0 for a value. It is written
        // on each execution, as the buffer is reused and may hold the flags of the last one.
        auto *nullFlag = reinterpret_cast<ISC_SHORT *>(buf + inNullOffsets[p]);
        unsigned char *data = buf + inOffsets[p];
        *nullFlag = 0;
        switch (v.kind) {
        case ValueKind::Unset:
        case ValueKind::Null:
            *nullFlag = -1;
            break;
        case ValueKind::Int:
        case ValueKind::Money: {
            // Int and Money are the same eight bytes here. The slot's scale, 0 or -4, tells the
            // engine how to read them.
            const ISC_INT64 n = v.number;
            std::memcpy(data, &n, sizeof n);
            break;
        }
        case ValueKind::Date: {
            const ISC_DATE d = ISC_DATE(v.number);
            std::memcpy(data, &d, sizeof d);
            break;
        }
        case ValueKind::String:
        case ValueKind::Bytes:
            if (inSlots[p].type == SQL_BLOB) {
                // The blob is created on each execution and for each position, so a name used
                // twice makes two blobs. Its id goes into the message.
                const ISC_QUAD id = writeBlob(st, v.bytes);
                std::memcpy(data, &id, sizeof id);
            } else {
                // A varying text is a two-byte length in bytes followed by the text itself.
                // slotFor() has made the slot long enough for it.
                const ISC_USHORT len = ISC_USHORT(v.bytes.size());
                std::memcpy(data, &len, sizeof len);
                std::memcpy(data + sizeof len, v.bytes.constData(), size_t(v.bytes.size()));
            }
            break;
        }
    }
}

void Statement::Impl::buildInput(Status &st)
{
    // Without parameters no message is made, and execute() falls back on the engine's own empty
    // description.
    if (positionName.empty())
        return;
    // The input message is made again only when a value's type changed.
    const std::vector<InSlot> wanted = wantedSlots(st);
    if (!inMsgMeta || wanted != inSlots)
        buildInputMessage(st, wanted);
    writeInputValues(st);
}

const Column &Statement::Impl::column(int i) const
{
    if (i < 0 || size_t(i) >= columns.size())
        throw Error(ErrorKind::Usage, QStringLiteral("Brak kolumny nr %1 w wyniku zapytania.").arg(i));
    return columns[size_t(i)];
}

// Checks the column number and that there is a row before it gives out a pointer. The readers call
// it first, which is why they may index columns directly afterwards.
const unsigned char *Statement::Impl::cell(int i) const
{
    const Column &c = column(i);
    if (!hasRow)
        throw Error(ErrorKind::Usage, QStringLiteral("Brak bieżącego wiersza wyniku zapytania."));
    const unsigned char *buf = outBuf.data();
    if (*reinterpret_cast<const ISC_SHORT *>(buf + c.nullOffset))
        return nullptr;
    return buf + c.offset;
}

// ---------------------------------------------------------------------------

Statement::Statement(Transaction &transaction)
    : d(std::make_unique<Impl>(transaction))
{
}

Statement::Statement(Transaction &transaction, const QString &sql)
    : Statement(transaction)
{
    prepare(sql);
}

Statement::~Statement() = default;

void Statement::prepare(const QString &sql)
{
    // The old statement is freed before the text is replaced, because its cursor and metadata
    // describe the old text.
    d->releaseAll(true);
    d->sql = sql;
    // parse() throws on a bare '?' before it stores its result. Cleared here, the text of the
    // earlier statement cannot be run in its place, and execute() reports that there is none.
    d->rewritten.clear();
    d->parse(sql);
    d->doPrepare();
}

const QString &Statement::sql() const
{
    return d->sql;
}

QStringList Statement::parameterNames() const
{
    return d->names;
}

bool Statement::hasParameter(const QString &name) const
{
    return d->nameIndex.contains(upper(name));
}

Transaction &Statement::transaction() const
{
    return d->tr;
}

void Statement::setNull(const QString &name)
{
    InValue &v = d->valueFor(name);
    v.kind = ValueKind::Null;
    v.bytes.clear();
}

void Statement::setInt(const QString &name, qint64 value)
{
    InValue &v = d->valueFor(name);
    v.kind = ValueKind::Int;
    v.number = value;
    v.bytes.clear();
}

void Statement::setMoney(const QString &name, Money value)
{
    InValue &v = d->valueFor(name);
    v.kind = ValueKind::Money;
    v.number = value.units();
    v.bytes.clear();
}

void Statement::setDate(const QString &name, const QDate &value)
{
    InValue &v = d->valueFor(name);
    v.bytes.clear();
    // An invalid date is sent as NULL and is not an error.
    if (!value.isValid()) {
        v.kind = ValueKind::Null;
        return;
    }
    v.kind = ValueKind::Date;
    // 17 Nov 1858 is Julian day 2400001 and gives 0; 1 Jan 2000 is 2451545 and gives 51544.
    v.number = value.toJulianDay() - kIscDateEpochJulian;
}

// A null QString is sent as empty text here. Only setValue() turns it into NULL.
void Statement::setString(const QString &name, const QString &value)
{
    InValue &v = d->valueFor(name);
    v.kind = ValueKind::String;
    v.bytes = value.toUtf8();
}

void Statement::setBlob(const QString &name, const QByteArray &value)
{
    InValue &v = d->valueFor(name);
    v.kind = ValueKind::Bytes;
    v.bytes = value;
}

void Statement::setValue(const QString &name, const QVariant &value)
{
    // Strings and byte arrays are let past this test, because their own cases below tell a null
    // value from an empty one.
    if (value.isNull() && value.metaType().id() != QMetaType::QString
        && value.metaType().id() != QMetaType::QByteArray) {
        setNull(name);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        setInt(name, value.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // A larger number would turn negative as a qint64, so it is refused with the error at the
        // end.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            break;
        setInt(name, value.toLongLong());
        return;
    case QMetaType::QDate:
        setDate(name, value.toDate());
        return;
    case QMetaType::QString:
        // A null QString is a missing value, an empty one is empty text.
        if (value.toString().isNull())
            setNull(name);
        else
            setString(name, value.toString());
        return;
    case QMetaType::QByteArray:
        if (value.toByteArray().isNull())
            setNull(name);
        else
            setBlob(name, value.toByteArray());
        return;
    default:
        // Money's type id is given at run time and cannot be a case label, so it is compared here.
        if (value.metaType() == QMetaType::fromType<Money>()) {
            setMoney(name, value.value<Money>());
            return;
        }
        break;
    }
    throw Error(ErrorKind::Usage, QStringLiteral("Nieobsługiwany typ wartości parametru :%1 (%2).")
                                      .arg(name, QString::fromLatin1(value.metaType().name())));
}

void Statement::execute()
{
    d->closeCursor();
    if (d->tr.connectionLost())
        throw noConnectionError();
    d->ensurePrepared();
    guardedOn(d->tr.connection(), [&] {
        Status st;
        Firebird::ITransaction *tra = d->tr.handle();
        d->buildInput(st);
        Firebird::IMessageMetadata *inMeta = d->inMsgMeta ? d->inMsgMeta.get() : d->inMeta.get();
        void *inBuf = d->inBuf.empty() ? nullptr : d->inBuf.data();
        if (isSelect()) {
            d->cursor.reset(d->stmt->openCursor(st.get(), tra, inMeta, inBuf, d->outMeta.get(), 0));
            d->affected = 0;
        } else {
            const bool hasOutput = !d->columns.empty();
            d->stmt->execute(st.get(), tra, inMeta, inBuf, hasOutput ? d->outMeta.get() : nullptr,
                             hasOutput ? d->outBuf.data() : nullptr);
            d->affected = qint64(d->stmt->getAffectedRecords(st.get()));
            d->hasRow = hasOutput;
            d->pendingSingleton = hasOutput;
        }
    });
}

bool Statement::next()
{
    if (d->pendingSingleton) {
        d->pendingSingleton = false;
        return true;
    }
    if (!d->cursor) {
        d->hasRow = false;
        return false;
    }
    if (d->tr.connectionLost()) {
        d->closeCursor();
        throw noConnectionError();
    }
    int r = 0;
    guardedOn(d->tr.connection(), [&] {
        Status st;
        r = d->cursor->fetchNext(st.get(), d->outBuf.data());
    });
    if (r == Firebird::IStatus::RESULT_OK) {
        d->hasRow = true;
        ++d->affected;
        return true;
    }
    d->closeCursor();
    return false;
}

// Ends the result only. The prepared statement and the values stay, and execute() can run it
// again.
void Statement::close()
{
    d->closeCursor();
}

// False until a statement is prepared, so execute() asks it only after ensurePrepared().
bool Statement::isSelect() const
{
    return d->stmt && (d->stmtType == isc_info_sql_stmt_select || d->stmtType == isc_info_sql_stmt_select_for_upd);
}

qint64 Statement::rowsAffected() const
{
    return d->affected;
}

int Statement::columnCount() const
{
    return int(d->columns.size());
}

QString Statement::columnName(int i) const
{
    return d->column(i).name;
}

// Ignores case and returns the first match, so of two columns with the same name the later one can
// be reached only by its number. An unknown name gives -1, whereas requireColumn() throws.
int Statement::columnIndex(const QString &name) const
{
    for (size_t i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Statement::requireColumn(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw Error(ErrorKind::Usage, QStringLiteral("Brak kolumny %1 w wyniku zapytania.").arg(name));
    return i;
}

FieldInfo Statement::columnInfo(int i) const
{
    return d->column(i).info;
}

QString Statement::columnRelation(int i) const
{
    return d->column(i).relation;
}

QString Statement::columnOrigin(int i) const
{
    return d->column(i).origin;
}

bool Statement::isNull(int i) const
{
    return d->cell(i) == nullptr;
}

// NULL reads as 0, so a caller that must tell the two apart asks isNull() first. A boolean reads
// as 1 or 0; floating-point and text columns are refused.
qint64 Statement::toInt(int i) const
{
    const unsigned char *p = d->cell(i);
    if (!p)
        return 0;
    const Column &c = d->columns[size_t(i)];
    qint64 raw;
    switch (c.conv) {
    case Conv::Short: { ISC_SHORT v; std::memcpy(&v, p, sizeof v); raw = v; break; }
    case Conv::Long: { ISC_LONG v; std::memcpy(&v, p, sizeof v); raw = v; break; }
    case Conv::Int64: { ISC_INT64 v; std::memcpy(&v, p, sizeof v); raw = v; break; }
    case Conv::Boolean: return *p ? 1 : 0;
    default:
        throw Error(ErrorKind::Usage, QStringLiteral("Kolumna %1 nie jest liczbą całkowitą.").arg(c.name));
    }
    if (c.scale < 0)
        return toUnits(raw, c.scale) / Money::kScale;   // whole part, cut towards zero
    return raw;
}

// Takes exact numbers of any scale through toUnits(), so more than four decimals are rounded.
// Floating-point columns are refused, as they have no exact value to convert.
Money Statement::toMoney(int i) const
{
    const unsigned char *p = d->cell(i);
    if (!p)
        return Money();
    const Column &c = d->columns[size_t(i)];
    qint64 raw;
    switch (c.conv) {
    case Conv::Short: { ISC_SHORT v; std::memcpy(&v, p, sizeof v); raw = v; break; }
    case Conv::Long: { ISC_LONG v; std::memcpy(&v, p, sizeof v); raw = v; break; }
    case Conv::Int64: { ISC_INT64 v; std::memcpy(&v, p, sizeof v); raw = v; break; }
    default:
        throw Error(ErrorKind::Usage, QStringLiteral("Kolumna %1 nie jest liczbą dokładną.").arg(c.name));
    }
    return Money::fromUnits(toUnits(raw, c.scale));
}

QDate Statement::toDate(int i) const
{
    const unsigned char *p = d->cell(i);
    if (!p)
        return QDate();
    const Column &c = d->columns[size_t(i)];
    if (c.conv == Conv::Date) {
        ISC_DATE v;
        std::memcpy(&v, p, sizeof v);
        return QDate::fromJulianDay(qint64(v) + kIscDateEpochJulian);
    }
    // The time of day is dropped and the date part has the same day count as a plain date.
    if (c.conv == Conv::Timestamp) {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, sizeof v);
        return QDate::fromJulianDay(qint64(v.timestamp_date) + kIscDateEpochJulian);
    }
    throw Error(ErrorKind::Usage, QStringLiteral("Kolumna %1 nie jest datą.").arg(c.name));
}

QString Statement::toString(int i) const
{
    const unsigned char *p = d->cell(i);
    if (!p)
        return QString();
    const Column &c = d->columns[size_t(i)];
    switch (c.conv) {
    case Conv::Text: {
        // char(n) comes padded with blanks up to its byte length.
        int len = int(c.length);
        const char *s = reinterpret_cast<const char *>(p);
        while (len > 0 && s[len - 1] == ' ')
            --len;
        return QString::fromUtf8(s, len);
    }
    // The stored length marks the end, so trailing blanks are kept here, unlike in a char(n)
    // column.
    case Conv::Varying: {
        ISC_USHORT len;
        std::memcpy(&len, p, sizeof len);
        return QString::fromUtf8(reinterpret_cast<const char *>(p + sizeof len), len);
    }
    case Conv::Short:
    case Conv::Long:
    case Conv::Int64: {
        qint64 raw;
        if (c.conv == Conv::Short) { ISC_SHORT v; std::memcpy(&v, p, sizeof v); raw = v; }
        else if (c.conv == Conv::Long) { ISC_LONG v; std::memcpy(&v, p, sizeof v); raw = v; }
        else { ISC_INT64 v; std::memcpy(&v, p, sizeof v); raw = v; }
        return exactToText(raw, c.scale);
    }
    case Conv::Date:
        return toDate(i).toString(Qt::ISODate);
    case Conv::Blob:
        return QString::fromUtf8(toBlob(i));
    default:
        // The types left over are not sent back to toString() by value(), so the two do not call
        // each other without end.
        return value(i).toString();
    }
}

QByteArray Statement::toBlob(int i) const
{
    const unsigned char *p = d->cell(i);
    if (!p)
        return QByteArray();
    const Column &c = d->columns[size_t(i)];
    switch (c.conv) {
    case Conv::Blob: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        // The cell holds only the blob's id. The content is read from the engine now, so the
        // attachment and the transaction still have to be there.
        return d->readBlob(id);
    }
    case Conv::Text:
    case Conv::Varying:
        return toString(i).toUtf8();
    default:
        throw Error(ErrorKind::Usage, QStringLiteral("Kolumna %1 nie jest blobem ani tekstem.").arg(c.name));
    }
}

QVariant Statement::value(int i) const
{
    const unsigned char *p = d->cell(i);
    if (!p)
        return QVariant();
    const Column &c = d->columns[size_t(i)];
    switch (c.conv) {
    case Conv::Short:
    case Conv::Long:
    case Conv::Int64:
        // Any number with decimals becomes Money, also one that columnInfo() calls Numeric: a raw
        // 150 at scale -2 is 15000 units, which is 1.5.
        if (c.scale < 0)
            return QVariant::fromValue(toMoney(i));
        // Only 64-bit columns need the wide type. The values of the two smaller ones fit an int.
        if (c.conv == Conv::Int64)
            return QVariant(qlonglong(toInt(i)));
        return QVariant(int(toInt(i)));
    case Conv::Date:
        return QVariant(toDate(i));
    case Conv::Text:
    case Conv::Varying:
        if ((c.charSet & 0xFF) == 1)   // OCTETS
            return QVariant(toBlob(i));
        return QVariant(toString(i));
    case Conv::Blob:
        // Subtype 1 is text and comes as a QString. Other blobs stay bytes, since decoding them as
        // UTF-8 could change them.
        if (c.subType == 1)
            return QVariant(QString::fromUtf8(toBlob(i)));
        return QVariant(toBlob(i));
    case Conv::Float: { float v; std::memcpy(&v, p, sizeof v); return QVariant(double(v)); }
    case Conv::Double: { double v; std::memcpy(&v, p, sizeof v); return QVariant(v); }
    case Conv::Boolean: return QVariant(*p != 0);
    case Conv::Time: {
        ISC_TIME v;
        std::memcpy(&v, p, sizeof v);
        // ISC_TIME counts tenths of a millisecond: noon is 432000000, and the division by 10 gives
        // the 43200000 ms that QTime takes.
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(v / 10)));
    }
    case Conv::Timestamp: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(QDateTime(QDate::fromJulianDay(qint64(v.timestamp_date) + kIscDateEpochJulian),
                                  QTime::fromMSecsSinceStartOfDay(int(v.timestamp_time / 10))));
    }
    case Conv::Null:
    case Conv::Unknown:
        break;
    }
    // A type that is not decoded gives the same empty QVariant as NULL; isNull() tells the two
    // apart.
    return QVariant();
}

} // namespace hv::fb
