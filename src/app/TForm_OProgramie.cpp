/*
 * The constructor builds the whole dialog once, with the icon beside the title and version texts
 * and an OK button below, and the two getters read the labels back, so they return the text as
 * shown.
 */
#include "app/TForm_OProgramie.h"

#include "app/AppIcon.h"
#include "Version.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

TForm_OProgramie::TForm_OProgramie(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_OProgramie"));
    setWindowTitle(QStringLiteral("O Programie"));
    // Set here so that even a plain show() blocks the other windows.
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgIkona"));
    icon->setPixmap(applicationIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_title = new QLabel(QString::fromUtf8(kFileDescription), this);
    m_title->setObjectName(QStringLiteral("lblTytul"));
    QFont big = m_title->font();
    // Scaled from the label's own font, so a 10 pt default gives 16 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_title->setFont(big);

    m_version = new QLabel(QStringLiteral("Wersja aplikacji: ") + QString::fromLatin1(kFileVersion), this);
    m_version->setObjectName(QStringLiteral("lblWersja"));
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Made without a parent; the addLayout calls below pass ownership up to the dialog's layout.
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_title);
    texts->addWidget(m_version);
    // Takes the spare height, keeping both texts level with the top-aligned icon.
    texts->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(16);
    top->addLayout(texts, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addWidget(buttons);
    setMinimumWidth(340);
}

QString TForm_OProgramie::titleText() const
{
    return m_title->text();
}

// Includes the "Wersja aplikacji: " prefix, not just the number.
QString TForm_OProgramie::versionText() const
{
    return m_version->text();
}

} // namespace hv
