#include "invoicing/ksef/KsefSenderSetup.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/TaxIds.h"
#include "invoicing/ksef/KsefCredentials.h"
#include "invoicing/ksef/KsefSettings.h"

namespace hv::invoicing::ksef {

std::optional<KsefSender::Config> senderConfig(TDM &dm, const QString &databaseName, const fb::ConnectParams &account,
                                               QString *why)
{
    const auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        return std::nullopt;
    };
    const KsefCredentials::Read read = KsefCredentials::read(credentialUse::Authentication);
    if (read.status != KsefCredentials::Status::Ok || !read.credential) {
        const QString told = KsefCredentials::statusText(read.status);
        return refuse(QStringLiteral("To stanowisko nie ma certyfikatu ani tokenu KSeF do uwierzytelniania%1.")
                          .arg(told.isEmpty() ? QString() : QStringLiteral(" (") + told + u')'));
    }
    namespace D = schema::param::DaneObiektu;
    const QString nip = nipDigits(dm.GetParam(D::ObjNIP.group, D::ObjNIP.name, D::ObjNIP.defaultText()));
    if (nip.size() != 10)
        return refuse(QStringLiteral("W danych obiektu brak NIP sprzedawcy."));

    const KsefSettings settings = readKsefSettings(dm);
    KsefSender::Config c;
    c.databaseName = databaseName;
    c.account = account;
    c.workstation = KsefSender::workstationName();
    c.endpoint = ksefEndpoint(settings);
    const KsefCredential &k = *read.credential;
    c.credential = k.kind == KsefCredential::Kind::Token
                       ? api::KsefAuthCredential::ksefToken(k.token)
                       : api::KsefAuthCredential::certificate(k.certificateDer, k.privateKey);
    c.sellerNip = nip;
    c.limits = sendLimits(settings.environment == KsefEnvironment::Test);
    c.offlineCertificate = KsefCredentials::read(credentialUse::Offline).status == KsefCredentials::Status::Ok;
    return c;
}

} // namespace hv::invoicing::ksef
