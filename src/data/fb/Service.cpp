#include "data/fb/Service.h"

#include "data/fb/FbStatus.h"

#include <iberror.h>
#include <ibase.h>

#include <algorithm>

#include <vector>

namespace hv::fb {

using namespace detail;

namespace detail {

// A successful detach releases the interface itself, so it is released here only after a failure.
// Doing both would release it twice.
void detachServiceQuietly(Firebird::IService *service) noexcept
{
    QuietStatus st;
    service->detach(st.get());
    if (st.failed())
        service->release();
}

} // namespace detail

namespace {

void insertString(Status &st, Firebird::IXpbBuilder *b, unsigned char tag, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    b->insertString(st.get(), tag, bytes.constData());
}

// Little-endian, unsigned: a data length may exceed 32767.
unsigned readNumber(const unsigned char *p, int size)
{
    // Goes from the last byte to the first, so the low byte ends lowest: the bytes 34 12 (hex)
    // give 0x12, then 0x1234.
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// One query's share of a send block: the poll timeout, then data asked for.
std::vector<unsigned char> sendBlock(const QByteArray &input, bool withInput)
{
    std::vector<unsigned char> block;
    // An item is a tag, a two-byte length and the value, low byte first: here length 4 as 04 00,
    // then one second as 01 00 00 00.
    block.push_back(isc_info_svc_timeout);
    block.push_back(4);
    block.push_back(0);
    const unsigned seconds = 1;
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<unsigned char>(seconds >> (8 * i)));
    // An empty input is still sent, as a line item of length 0: that is the answer "nothing more".
    // A length of 60000 (hex EA60) goes out as 60 EA.
    if (withInput) {
        const auto n = unsigned(input.size());
        block.push_back(isc_info_svc_line);
        block.push_back(static_cast<unsigned char>(n));
        block.push_back(static_cast<unsigned char>(n >> 8));
        block.insert(block.end(), input.cbegin(), input.cend());
    }
    block.push_back(isc_info_end);
    return block;
}

} // namespace

Service::Service(const QString &host, const ConnectParams &account)
{
    guarded([&] {
        Status st;
        XpbBuilder spb(util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0));
        // File names in the service requests are UTF-8.
        spb->insertTag(st.get(), isc_spb_utf8_filename);
        insertString(st, spb.get(), isc_spb_user_name, account.userName);
        if (!account.password.isEmpty())
            insertString(st, spb.get(), isc_spb_password, account.password);
        if (host.isEmpty()) {
            // A local database is served in-process, never by a server that
            // happens to run on this machine.
            insertString(st, spb.get(), isc_spb_config, QStringLiteral("Providers=Engine12"));
        }
        const QByteArray name = (host.isEmpty() ? QStringLiteral("service_mgr")
                                                : host + QStringLiteral(":service_mgr")).toUtf8();
        const Ref<Firebird::IProvider> provider(master()->getDispatcher());
        // Stored only when the attach succeeds. A failure throws first and leaves the handle
        // empty, so there is nothing to detach.
        m_service.reset(provider->attachServiceManager(st.get(), name.constData(),
                                                       spb->getBufferLength(st.get()), spb->getBuffer(st.get())));
    });
}

Service::~Service() = default;

void Service::startBackup(const QString &database, const QString &file, bool verbose)
{
    // Remembered for run(), which asks for raw data instead of lines when the backup comes to this
    // client.
    m_streaming = file == clientStream();
    guarded([&] {
        Status st;
        XpbBuilder spb(util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_START, nullptr, 0));
        spb->insertTag(st.get(), isc_action_svc_backup);
        insertString(st, spb.get(), isc_spb_dbname, database);
        insertString(st, spb.get(), isc_spb_bkp_file, file);
        if (verbose)
            spb->insertTag(st.get(), isc_spb_verbose);
        m_service->start(st.get(), spb->getBufferLength(st.get()), spb->getBuffer(st.get()));
    });
}

void Service::startRestore(const QString &file, const QString &database, bool replace, bool verbose)
{
    // Clears what an earlier backup on this object may have set, since a restore's output is text
    // lines.
    m_streaming = false;
    guarded([&] {
        Status st;
        XpbBuilder spb(util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_START, nullptr, 0));
        spb->insertTag(st.get(), isc_action_svc_restore);
        insertString(st, spb.get(), isc_spb_bkp_file, file);
        insertString(st, spb.get(), isc_spb_dbname, database);
        spb->insertInt(st.get(), isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
        if (verbose)
            spb->insertTag(st.get(), isc_spb_verbose);
        m_service->start(st.get(), spb->getBufferLength(st.get()), spb->getBuffer(st.get()));
    });
}

void Service::startFullShutdown(const QString &database)
{
    m_streaming = false;
    guarded([&] {
        Status st;
        XpbBuilder spb(util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_START, nullptr, 0));
        spb->insertTag(st.get(), isc_action_svc_properties);
        insertString(st, spb.get(), isc_spb_dbname, database);
        spb->insertBytes(st.get(), isc_spb_prp_shutdown_mode, "\x03", 1);   // isc_spb_prp_sm_full
        spb->insertInt(st.get(), isc_spb_prp_force_shutdown, 0);
        m_service->start(st.get(), spb->getBufferLength(st.get()), spb->getBuffer(st.get()));
    });
}

void Service::startOnline(const QString &database)
{
    m_streaming = false;
    guarded([&] {
        Status st;
        XpbBuilder spb(util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::SPB_START, nullptr, 0));
        spb->insertTag(st.get(), isc_action_svc_properties);
        insertString(st, spb.get(), isc_spb_dbname, database);
        spb->insertInt(st.get(), isc_spb_options, isc_spb_prp_db_online);
        m_service->start(st.get(), spb->getBufferLength(st.get()), spb->getBuffer(st.get()));
    });
}

void Service::run(const Handlers &handlers)
{
    // Raw data is asked for only when there is a handler to take it, which is why handlers.data is
    // called below without a check.
    const bool data = m_streaming && handlers.data;
    const unsigned char items[] = {static_cast<unsigned char>(data ? isc_info_svc_to_eof : isc_info_svc_line),
                                   isc_info_svc_stdin};
    // The length of an item is two bytes: a block never holds more than 64 KiB.
    constexpr int bufferSize = 65000;
    // Leaves room in the send block for the items around the data: 7 bytes of timeout, 3 of line
    // header and the end mark make 60011 bytes at most.
    constexpr int maxInput = 60000;
    std::vector<unsigned char> buffer(bufferSize);
    QByteArray input;
    bool sendInput = false;
    bool running = true;
    // Goes on while a reply holds output, a sign that the service is still busy, or a request for
    // input. A reply with none of these ends the loop.
    while (running) {
        const std::vector<unsigned char> send = sendBlock(input, sendInput);
        try {
            Status st;
            m_service->query(st.get(), unsigned(send.size()), send.data(), unsigned(sizeof items), items,
                             unsigned(buffer.size()), buffer.data());
        } catch (const Firebird::FbException &e) {
            const std::vector<long> codes = gdsCodes(e.getStatus());
            // Set before the throw, so that databaseInUse() can be asked once the caller has
            // caught the error.
            m_databaseInUse = std::find(codes.begin(), codes.end(), isc_gbak_db_in_use) != codes.end();
            throw toError(e.getStatus());
        }
        // The input went out with the query just made. Without the reset the same piece would be
        // sent again.
        sendInput = false;
        input.clear();
        running = false;
        unsigned asked = 0;
        const unsigned char *p = buffer.data();
        const unsigned char *end = p + buffer.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            switch (tag) {
            case isc_info_svc_line:
            case isc_info_svc_to_eof: {
                if (end - p < 2)
                    throw Error(ErrorKind::Other, QStringLiteral("Niepełna odpowiedź usługi serwera."));
                const unsigned length = readNumber(p, 2);
                p += 2;
                if (unsigned(end - p) < length)
                    throw Error(ErrorKind::Other, QStringLiteral("Niepełna odpowiedź usługi serwera."));
                const QByteArray bytes(reinterpret_cast<const char *>(p), int(length));
                p += length;
                // An empty item carries no output and leaves running as it is. Counting it as
                // output would keep the loop from ending.
                if (length == 0)
                    break;
                running = true;
                if (tag == isc_info_svc_to_eof)
                    handlers.data(bytes);
                else if (handlers.line)
                    handlers.line(QString::fromUtf8(bytes));
                break;
            }
            case isc_info_svc_stdin:
                if (end - p < 4)
                    throw Error(ErrorKind::Other, QStringLiteral("Niepełna odpowiedź usługi serwera."));
                asked = readNumber(p, 4);
                p += 4;
                break;
            // None of these means the end: the buffer was full or nothing came in time, so the
            // service is asked again.
            case isc_info_truncated:
            case isc_info_data_not_ready:
            case isc_info_svc_timeout:
                running = true;
                break;
            default:
                throw Error(ErrorKind::Other,
                            QStringLiteral("Nieznana odpowiedź usługi serwera (%1).").arg(int(tag)));
            }
        }
        // A request has to be answered even without an input handler. The input is then empty and
        // goes out as a zero-length item.
        if (asked > 0) {
            running = true;
            sendInput = true;
            if (handlers.input)
                input = handlers.input(int(std::min<unsigned>(asked, maxInput)));
            if (input.size() > maxInput)
                input.truncate(maxInput);
        }
    }
}

} // namespace hv::fb
