#pragma once

#include "ui/SingleInstance.h"

#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSizeGrip;

namespace hv {

// The drop-down editor of long plain texts (notes, addresses) opened over a
// grid cell. It does not block the caller: the result comes through the
// completion callback, called whenever the window closes ("OK" accepts;
// "Anuluj", Esc or losing the focus by a click elsewhere do not).
class TForm_EdytorTXT : public QFrame, public SingleInstance<TForm_EdytorTXT>
{
    Q_OBJECT
public:
    using Completion = std::function<void(bool accepted, const QString &text)>;

    explicit TForm_EdytorTXT(QWidget *parent = nullptr);
    ~TForm_EdytorTXT() override;

    // The program's one instance: the one main() created, else one made now
    // with the active main window as parent.
    static TForm_EdytorTXT *instance();

    // Shows the editor over cellRect (in owner's coordinates), widened by 20
    // pixels and lengthened by 100 and kept inside the work area, with text
    // (trimmed of surrounding blanks and line breaks). maxLength 0: no limit.
    void open(QWidget *owner, const QRect &cellRect, const QString &text, int maxLength, Completion done);

    // The window's screen rectangle for a cell's screen rectangle.
    static QRect placement(const QRect &screenCell, const QRect &workArea);

    int maxLength() const { return m_maxLength; }
    bool isAccepted() const { return m_accepted; }
    QString text() const;
    QPlainTextEdit *editor() const { return m_edit; }
    QLabel *counter() const { return m_counter; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onContentsChange(int position, int removed, int added);
    void updateCounter();
    void accept();

    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_counter = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QSizeGrip *m_grip = nullptr;
    QPointer<QWidget> m_home;     // the parent it was created with
    Completion m_done;
    int m_maxLength = 0;
    int m_length = 0;             // length before the last change
    bool m_accepted = false;
    bool m_trimming = false;
    bool m_closing = false;
};

} // namespace hv
