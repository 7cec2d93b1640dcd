#pragma once

#include "data/base/AppPaths.h"
#include "documents/ui/TForm_Drukuj.h"
#include "invoicing/ui/TForm_FakturyEdycja.h"
#include "support/InvoiceEditorFixture.h"
#include "support/ScriptedPrompts.h"

#include <QStringList>

namespace hv::test {

// The invoice editor's rows with the property's data, printing from the
// program's own templates; files the print window would open are only noted.
class InvoicePrintFixture : public InvoiceEditorFixture
{
protected:
    void SetUp() override
    {
        InvoiceEditorFixture::SetUp();
        insertPropertyData();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
        printWindow().setFileOpener([this](const QString &path) { opened << path; });
    }
    void TearDown() override
    {
        AppPaths::setProgramFolderOverride(QString());
        InvoiceEditorFixture::TearDown();
    }

    TForm_Drukuj &printWindow() { return TForm_Drukuj::instance(&form); }

    ScriptedPrompts prompts;
    TForm_FakturyEdycja form;
    QStringList opened;   // files the print window was to open
};

} // namespace hv::test
