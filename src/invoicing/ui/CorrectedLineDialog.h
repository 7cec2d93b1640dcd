#pragma once

#include "data/Money.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace hv {

// A correction's line after the change: its name, rate and gross as typed by
// the receptionist, beside the line as it was.
class CorrectedLineDialog : public QDialog
{
public:
    struct Values
    {
        QString name1;
        QString name2;
        QString vatRate;
        Money gross;
    };

    explicit CorrectedLineDialog(QWidget *parent = nullptr);

    // Shows the line as it was and the values to start from; true with the
    // typed values in out when accepted.
    bool edit(const Values &before, const Values &start, Values &out);

    QLineEdit *name1Edit() const { return m_name1; }
    QLineEdit *name2Edit() const { return m_name2; }
    QComboBox *rateBox() const { return m_rate; }
    QLineEdit *grossEdit() const { return m_gross; }

    void accept() override;

private:
    QLabel *m_before = nullptr;
    QLineEdit *m_name1 = nullptr;
    QLineEdit *m_name2 = nullptr;
    QComboBox *m_rate = nullptr;
    QLineEdit *m_gross = nullptr;
    QLabel *m_error = nullptr;
    Values m_values;
};

} // namespace hv
