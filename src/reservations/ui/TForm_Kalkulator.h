#pragma once

#include "data/Money.h"
#include "reservations/StayPricing.h"
#include "ui/SingleInstance.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace hv {

namespace fb { class Transaction; }

// The price calculator ("Kalkulator Rezerwacji"): prices one reservation line
// and, when asked, shows the breakdown season by season with the "RAZEM:" row
// and offers "Aktualizuj cenę" when the computed total differs from the
// line's stored price.
//
// The reservation editor calls it for every line:
//   bool confirmed = false;
//   Money total = TForm_Kalkulator::instance()->Compute(roomId, data1, data2, osob,
//       miejsc, dostawek, show, wylicz, &confirmed, &editorTransaction);
// Without the window (show = false) the total is the line's new WYLICZ.
// With the window the caller stores the total only when confirmed is true
// (the user pressed "Aktualizuj cenę"); closing the window confirms nothing.
// A database failure throws fb::Error: the caller reports it under its own tag.
class TForm_Kalkulator : public QDialog, public SingleInstance<TForm_Kalkulator>
{
    Q_OBJECT

public:
    using TRekord = PriceRecord;

    explicit TForm_Kalkulator(QWidget *parent = nullptr);
    ~TForm_Kalkulator() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Prices the line from the seasons of the room's standard. transaction:
    // where the prices are read (null: the shared transaction of the session).
    Money Compute(qint64 roomId, const QDate &arrival, const QDate &departure, int persons, int places,
                  int extraBeds, bool show, Money currentPrice, bool *confirmed = nullptr,
                  fb::Transaction *transaction = nullptr);

    // Fills the window from a computed breakdown (what Compute does before the
    // modal loop) and empties it again (what it does after); tests drive the
    // window between the two.
    void fill(const StayPrice &price, Money currentPrice);
    void clearTable();

    QTableWidget *table() const { return m_table; }
    QWidget *updatePanel() const { return m_panel; }
    QLabel *currentPriceLabel() const { return m_currentPrice; }
    QPushButton *updateButton() const { return m_update; }
    // Result code of "Aktualizuj cenę".
    static constexpr int UpdatePrice = QDialog::Accepted;

private:
    QTableWidget *m_table = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_currentPrice = nullptr;
    QPushButton *m_update = nullptr;
};

} // namespace hv
