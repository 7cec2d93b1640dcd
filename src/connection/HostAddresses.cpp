/*
 * Turns a host name into a list of distinct dotted IPv4 addresses through the system resolver,
 * with this machine's own name as one possible input.
 */
#include "connection/HostAddresses.h"

#include <QSysInfo>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace hv {

QStringList resolveIPv4(const QString &hostName)
{
    QStringList out;
    if (hostName.isEmpty())
        return out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *results = nullptr;
    // On failure no result list is handed over, so returning without freeaddrinfo leaks nothing.
    if (getaddrinfo(hostName.toUtf8().constData(), nullptr, &hints, &results) != 0)
        return out;
    for (const addrinfo *ai = results; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET || !ai->ai_addr)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(ai->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
            const QString address = QString::fromLatin1(text);
            // The resolver may report one address several times, so repeats are dropped while its
            // order is kept.
            if (!out.contains(address))
                out << address;
        }
    }
    // The texts were copied into the list, so the resolver's nodes can go.
    freeaddrinfo(results);
    return out;
}

QStringList ownIPv4Addresses()
{
    return resolveIPv4(QSysInfo::machineHostName());
}

} // namespace hv
