#include "documents/ui/TForm_EdytorTXT.h"

#include "ui/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace hv {

namespace {

// Leading and trailing blanks and line breaks only; tabs inside stay.
QString trimmedText(const QString &text)
{
    // Tabs don't count as blank, so " \n\tab \r\n" becomes "\tab". A text of blanks alone stops
    // the first loop at its end and gives an empty string.
    auto blank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    int from = 0;
    int to = int(text.size());
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

} // namespace

TForm_EdytorTXT::TForm_EdytorTXT(QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_home(parent)
{
    setObjectName(QStringLiteral("Form_EdytorTXT"));
    // A popup closes itself when the user clicks anywhere else and stays
    // over the program's windows without taking the active title bar away.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
    setPalette(pal);
    setMinimumSize(150, 60);
    resize(300, 150);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("Memo"));
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setTabChangesFocus(false);
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 0, 0, 0);
    bar->setSpacing(4);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("Licznik"));
    bar->addWidget(m_counter);
    bar->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setToolTip(QStringLiteral("Ctrl+Enter"));
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("BtnAnuluj"));
    m_cancel->setToolTip(QStringLiteral("Esc"));
    m_cancel->setAutoDefault(false);
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(22);
    }
    bar->addWidget(m_ok);
    bar->addWidget(m_cancel);
    m_grip = new QSizeGrip(this);
    bar->addWidget(m_grip, 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addLayout(bar);

    connect(m_ok, &QPushButton::clicked, this, &TForm_EdytorTXT::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_edit->document(), &QTextDocument::contentsChange, this, &TForm_EdytorTXT::onContentsChange);

    claimInstance();
}

TForm_EdytorTXT::~TForm_EdytorTXT()
{
    releaseInstance();
}

TForm_EdytorTXT *TForm_EdytorTXT::instance()
{
    if (!SingleInstance::instance())
        new TForm_EdytorTXT(MainFrame::find());
    return SingleInstance::instance();
}

QRect TForm_EdytorTXT::placement(const QRect &screenCell, const QRect &workArea)
{
    // Each edge that sticks out is pulled in on its own, so the rectangle shrinks rather than
    // shifts. With the work area ending at x = 1919, a cell spanning 1850 to 1909 is widened to
    // 1929, then cut back to 1919.
    QRect r = screenCell.adjusted(0, 0, 20, 100);
    if (r.left() < workArea.left())
        r.setLeft(workArea.left());
    if (r.top() < workArea.top())
        r.setTop(workArea.top());
    if (r.right() > workArea.right())
        r.setRight(workArea.right());
    if (r.bottom() > workArea.bottom())
        r.setBottom(workArea.bottom());
    return r;
}

void TForm_EdytorTXT::open(QWidget *owner, const QRect &cellRect, const QString &text, int maxLength, Completion done)
{
    if (isVisible()) {
        // A second open while one is showing ends the first, not accepted.
        close();
    }
    // Belonging to the owner's window keeps the editor usable over a modal dialog.
    QWidget *window = owner ? owner->window() : m_home.data();
    // Passing windowFlags() keeps the popup flag, which a plain setParent() would clear, turning
    // the editor into an embedded child.
    if (window && parentWidget() != window)
        setParent(window, windowFlags());
    // Without an owner, cellRect is taken as screen coordinates already.
    QRect screenCell = cellRect;
    QRect area;
    if (owner) {
        screenCell.moveTopLeft(owner->mapToGlobal(cellRect.topLeft()));
        if (QScreen *s = owner->screen())
            area = s->availableGeometry();
    }
    if (area.isNull() && QApplication::primaryScreen())
        area = QApplication::primaryScreen()->availableGeometry();
    setGeometry(area.isNull() ? screenCell.adjusted(0, 0, 20, 100) : placement(screenCell, area));

    // A negative limit counts as 0, no limit.
    m_maxLength = qMax(0, maxLength);
    m_done = std::move(done);
    m_accepted = false;
    m_closing = false;
    // The flag keeps onContentsChange() from cutting a loaded text that is already over the limit.
    m_trimming = true;
    m_edit->setPlainText(trimmedText(text));
    m_trimming = false;
    m_length = int(m_edit->toPlainText().size());
    show();
}

void TForm_EdytorTXT::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_edit->moveCursor(QTextCursor::End);
    m_edit->setFocus(Qt::PopupFocusReason);
    m_accepted = false;
    // Loading the text in open() bypassed onContentsChange(), so the counter is brought up to date
    // here.
    updateCounter();
}

QString TForm_EdytorTXT::text() const
{
    return m_edit->toPlainText();
}

void TForm_EdytorTXT::onContentsChange(int position, int removed, int added)
{
    if (m_trimming)
        return;
    const int length = int(m_edit->toPlainText().size());
    // Typing or pasting never makes the text longer than allowed; a text
    // that already was longer may only shrink.
    if (m_maxLength > 0 && added > 0) {
        // With a limit of 10, a text loaded with 15 characters has 15 allowed; once it is cut to
        // 12, only 12 are.
        const int allowed = qMax(m_maxLength, m_length);
        const int excess = length - allowed;
        if (excess > 0) {
            QTextCursor c(m_edit->document());
            const int end = position + added;
            // The excess comes off the end of the inserted part, leaving the text around it alone.
            // With a limit of 10 and 8 characters present, pasting 5 at position 3 gives 13, so
            // positions 5 to 8 are removed.
            c.setPosition(end - qMin(excess, added));
            c.setPosition(end, QTextCursor::KeepAnchor);
            // Removing text emits contentsChange again; the flag makes that nested call return at
            // once.
            m_trimming = true;
            c.removeSelectedText();
            m_trimming = false;
        }
    }
    Q_UNUSED(removed);
    m_length = int(m_edit->toPlainText().size());
    updateCounter();
}

void TForm_EdytorTXT::updateCounter()
{
    const int length = int(m_edit->toPlainText().size());
    m_counter->setText(QStringLiteral("%1/%2").arg(length).arg(m_maxLength));
    // Without a limit the counter reads like "12/0" and stays black.
    const bool over = m_maxLength > 0 && length > m_maxLength;
    QPalette pal = m_counter->palette();
    pal.setColor(QPalette::WindowText, over ? QColor(Qt::red) : QColor(Qt::black));
    m_counter->setPalette(pal);
}

void TForm_EdytorTXT::accept()
{
    // Must be set before close(), because closeEvent() reads it to report the result.
    m_accepted = true;
    close();
}

void TForm_EdytorTXT::closeEvent(QCloseEvent *event)
{
    QFrame::closeEvent(event);
    if (m_closing)
        return;
    // Stays set until the next open(), so a repeated close event doesn't report again.
    m_closing = true;
    const bool accepted = m_accepted;
    const QString finalText = text();
    // The callback is taken out of the member before it runs, so the window no longer holds it
    // during the call.
    Completion done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(accepted, finalText);
}

bool TForm_EdytorTXT::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Key_Enter is the numeric keypad's key. Without Ctrl, both fall through to the field and
        // break the line.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & Qt::ControlModifier)) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace hv
