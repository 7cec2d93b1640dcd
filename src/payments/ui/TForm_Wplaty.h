#pragma once

#include "ui/lists/ListDialog.h"
#include "ui/SingleInstance.h"

#include <QPoint>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class QToolButton;

namespace hv {

namespace fb { class Dataset; }
class DateRangeFilter;
class TForm_WplatyEdycja;

// "Wpłaty": the payments register, narrowed by client, booking and dates, with
// the chosen booking's summary under the list. Every change of a payment
// settles its booking in the same unit of work.
class TForm_Wplaty : public ListDialog, public SingleInstance<TForm_Wplaty>
{
    Q_OBJECT
public:
    static constexpr int kFilterDelayMs = 200;   // the date range's delay

    explicit TForm_Wplaty(QWidget *parent = nullptr);
    ~TForm_Wplaty() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally; a client or booking given (not 0) is fixed.
    void execute(qint64 clientId, qint64 bookingId, const QString &clientName, const QString &bookingNumber,
                 const QString &email);
    // The opening steps of execute without the modal loop (tests).
    void prepare(qint64 clientId, qint64 bookingId, const QString &clientName, const QString &bookingNumber,
                 const QString &email);

    void reloadList();
    void chooseMonth(int month, int year);

    fb::Dataset *dataset() const { return m_dataset.get(); }
    TForm_WplatyEdycja *editor() const { return m_editor; }
    qint64 clientId() const { return m_clientId; }
    qint64 bookingId() const { return m_bookingId; }
    QLineEdit *clientEdit() const { return m_clientEdit; }
    QLineEdit *bookingEdit() const { return m_bookingEdit; }
    DateRangeFilter *dateFilter() const { return m_dates; }
    QCheckBox *dateCheck() const;
    QDateEdit *date1Edit() const;
    QDateEdit *date2Edit() const;
    QComboBox *monthCombo() const;
    QSpinBox *yearSpin() const;
    QWidget *summaryPanel() const { return m_summary; }
    const QTimer &filterTimer() const;
    QAction *addAction() const { return aDodaj; }
    QAction *editAction() const { return aEdytuj; }
    QAction *deleteAction() const { return aUsun; }
    QAction *reloadAction() const { return aPrzeladuj; }

    void updateActions() override;

protected:
    void closeLists() override;
    void onAdd() override;
    void onEdit() override;
    void onDelete() override;
    void onReload() override;
    void choose() override {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createFilterBar();
    QWidget *createSummary();
    void setUpGrid();
    void ensureDataset();
    void loadList(qint64 locateId);
    void refreshSummary();
    void onClientButton();
    void onBookingButton();
    void clearFilter(bool client);
    bool notificationOn() const;
    void notify(qint64 bookingId) const;

    std::unique_ptr<fb::Dataset> m_dataset;
    TForm_WplatyEdycja *m_editor = nullptr;
    QLineEdit *m_bookingEdit = nullptr;
    QToolButton *m_bookingButton = nullptr;
    QLineEdit *m_clientEdit = nullptr;
    QToolButton *m_clientButton = nullptr;
    DateRangeFilter *m_dates = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_sumNumber = nullptr;
    QLabel *m_sumGross = nullptr;
    QLabel *m_sumPrepayment = nullptr;
    QLabel *m_sumPaid = nullptr;
    QLabel *m_sumRemaining = nullptr;
    QLabel *m_sumStatus = nullptr;
    QLabel *m_dragHandle = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;

    qint64 m_clientId = 0;
    qint64 m_bookingId = 0;
    QString m_email;
};

} // namespace hv
