#pragma once

#include "masterdata/ui/ListDialog.h"

#include <QPoint>
#include <QTimer>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace hv {

namespace fb { class Dataset; }
class TForm_WplatyEdycja;

// "Wpłaty": the payments register, narrowed by client, booking and dates, with
// the chosen booking's summary under the list. Every change of a payment
// settles its booking in the same unit of work.
class TForm_Wplaty : public ListDialog
{
    Q_OBJECT
public:
    static constexpr int kFilterDelayMs = 200;

    explicit TForm_Wplaty(QWidget *parent = nullptr);
    ~TForm_Wplaty() override;

    // The program's one instance (created at start-up).
    static TForm_Wplaty *instance();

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
    QCheckBox *dateCheck() const { return m_dateCheck; }
    QDateEdit *date1Edit() const { return m_date1; }
    QDateEdit *date2Edit() const { return m_date2; }
    QComboBox *monthCombo() const { return m_monthCombo; }
    QSpinBox *yearSpin() const { return m_yearSpin; }
    QWidget *summaryPanel() const { return m_summary; }
    const QTimer &filterTimer() const { return m_filterTimer; }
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
    void setDateFilterOn(bool on);
    void onDateChanged();
    void onDateCheckToggled(bool checked);
    void restartFilterTimer();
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
    QCheckBox *m_dateCheck = nullptr;
    QDateEdit *m_date1 = nullptr;
    QDateEdit *m_date2 = nullptr;
    QToolButton *m_monthButton = nullptr;
    QWidget *m_monthPanel = nullptr;
    QComboBox *m_monthCombo = nullptr;
    QSpinBox *m_yearSpin = nullptr;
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

    QTimer m_filterTimer;
    qint64 m_clientId = 0;
    qint64 m_bookingId = 0;
    QString m_email;
    bool m_updatingFilters = false;
};

} // namespace hv
