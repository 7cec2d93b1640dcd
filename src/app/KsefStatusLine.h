#pragma once

#include <QLabel>
#include <QTimer>

#include <memory>

namespace hv {

class Session;
namespace invoicing::ksef { class KsefSender; struct KsefSendSummary; }

// The main window's line on invoices waiting for KSeF ("3 faktury czekają na
// wysłanie do KSeF; termin: jutro", red once a deadline has passed), and the
// owner of this workstation's background sender while a database is open.
class KsefStatusLine : public QLabel
{
    Q_OBJECT
public:
    KsefStatusLine(Session &session, QWidget *parent = nullptr);
    ~KsefStatusLine() override;

    // After connecting or a change of the parameters: the sender starts again
    // with what they say now (or stays off when this workstation may not send).
    void reconfigure();
    // The database is closed: the sender stops, the line clears.
    void stop();
    // Reads the queue again.
    void refresh();

    // Why this workstation does not send (empty when it does).
    const QString &notSendingReason() const { return m_notSending; }

private:
    void runFinished(const invoicing::ksef::KsefSendSummary &summary);

    Session &m_session;
    std::unique_ptr<invoicing::ksef::KsefSender> m_sender;
    QTimer m_tick;
    QString m_notSending;
};

} // namespace hv
