#include "app/TForm_Instrukcja.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

TForm_Instrukcja::TForm_Instrukcja(LinkOpener openOutside, QWidget *parent)
    : QDialog(parent), m_openOutside(std::move(openOutside))
{
    setObjectName(QStringLiteral("Form_Instrukcja"));
    setWindowTitle(QStringLiteral("Instrukcja"));
    setModal(false);
    setSizeGripEnabled(true);
    resize(900, 720);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("Wstecz"));
    m_back->setText(QStringLiteral("← Wstecz"));
    m_back->setToolTip(QStringLiteral("Wstecz (Alt+Strzałka w lewo)"));
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_back->setEnabled(false);

    auto *findLabel = new QLabel(QStringLiteral("&Szukaj:"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("Szukaj"));
    m_find->setPlaceholderText(QStringLiteral("Szukany tekst (Enter - dalej, Shift+Enter - wstecz)"));
    m_find->setClearButtonEnabled(true);
    findLabel->setBuddy(m_find);
    m_findResult = new QLabel(this);
    m_findResult->setObjectName(QStringLiteral("WynikSzukania"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addSpacing(12);
    bar->addWidget(findLabel);
    bar->addWidget(m_find, 1);
    bar->addWidget(m_findResult);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("Tresc"));
    // Links are followed here: inside the guide it moves, outside goes to the desktop.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Zamknij"));
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);
    layout->addWidget(buttons);

    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &TForm_Instrukcja::followLink);
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        findNext(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    connect(m_find, &QLineEdit::textChanged, m_findResult, &QLabel::clear);
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    auto *nextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(nextKey, &QShortcut::activated, this, [this] { findNext(); });
}

bool TForm_Instrukcja::showGuide(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), QTextDocument::HtmlResource);
    m_browser->clearHistory();
    show();
    raise();
    activateWindow();
    m_browser->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TForm_Instrukcja::findNext(bool backwards)
{
    const QString text = m_find->text();
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = m_browser->find(text, flags);
    if (!found) {
        // Once round from the other end.
        QTextCursor from(m_browser->document());
        from.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
        m_browser->setTextCursor(from);
        found = m_browser->find(text, flags);
    }
    m_findResult->setText(found ? QString() : QStringLiteral("Nie znaleziono"));
    return found;
}

void TForm_Instrukcja::followLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (m_openOutside)
            m_openOutside(url);
        return;
    }
    // A place in the guide or another page beside it.
    if (url.scheme().isEmpty() || url.isLocalFile())
        m_browser->setSource(url);
}

} // namespace hv
