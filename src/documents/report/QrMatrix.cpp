#include "documents/report/QrMatrix.h"

#include <qrencode.h>

namespace hv::report {

QrMatrix encodeQr(const QString &text)
{
    const QByteArray data = text.toUtf8();
    if (data.isEmpty())
        return {};
    QRcode *code = QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return {};
    QrMatrix m;
    m.size = code->width;
    m.modules.resize(qsizetype(m.size) * m.size);
    for (qsizetype i = 0; i < m.modules.size(); ++i)
        m.modules[i] = char(code->data[i] & 1);
    QRcode_free(code);
    return m;
}

} // namespace hv::report
