#pragma once

#include "invoicing/ksef/KsefDeadline.h"

#include <QDialog>

class QDateEdit;
class QPushButton;

namespace hv {

// "Awaria KSeF": the administrator records a failure of KSeF the ministry
// announced, from its first to its last day; invoices waiting meanwhile may
// go until the seventh working day after it. "Usuń" forgets the record.
class TForm_AwariaKSeF : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_AwariaKSeF(QWidget *parent = nullptr);

    // Shows the recorded failure (or today's dates) and keeps what is chosen:
    // true when the record changed.
    bool execute();

    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *untilEdit() const { return m_until; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *removeButton() const { return m_remove; }

private:
    bool store(const invoicing::ksef::KsefOutage &outage);

    QDateEdit *m_from = nullptr;
    QDateEdit *m_until = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_remove = nullptr;
    bool m_removed = false;
};

} // namespace hv
