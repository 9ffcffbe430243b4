/*
 * Edits an output's name and kind while keeping the caller's output apart from those made here.
 * m_pCurrent is owned by the dialog exactly when it differs from m_pOpening, and each delete tests
 * for that.
 */
#include "gui/output/OutputPropDlg.h"

#include "core/output/Output.h"
#include "core/output/OutputFactory.h"
#include "gui/app/GuiStrings.h"

COutputPropDlg::COutputPropDlg(COutput* pOutput, QWidget* pParent)
    : CTypedPropDlg(GuiString(IDS_OUTPUT_PROPERTIES), GuiString(IDS_OUTPUT_TYPE),
                    pOutput ? pOutput->m_strName : QString(), pParent),
      m_pOpening(pOutput), m_pCurrent(pOutput), m_nType(pOutput ? pOutput->GetType() : -1),
      m_strOpeningName(pOutput ? pOutput->m_strName : QString())
{
  SetWhatsThis(IDS_WHATSTHIS_OUTPUT_NAME, IDS_WHATSTHIS_OUTPUT_TYPE, IDS_WHATSTHIS_OUTPUT_SETUP);
  for (int nType : {OUTPUT_TYPE_FILE, OUTPUT_TYPE_SERIAL, OUTPUT_TYPE_PRINTER, OUTPUT_TYPE_DISPLAY})
    AddType(GetOutputTypeName(nType), nType);
  SelectType(m_nType);
}

COutputPropDlg::~COutputPropDlg()
{
  DropCurrent();
}

// Making both pointers equal ends the dialog's ownership, so the destructor leaves the output
// alone. An output made here and not taken is deleted with the dialog.
COutput* COutputPropDlg::TakeEdited()
{
  COutput* pOutput = m_pCurrent;
  m_pOpening = m_pCurrent;
  return pOutput;
}

// Can be called twice, as on Cancel and then in the destructor: the pointers are equal after the
// first call.
void COutputPropDlg::DropCurrent()
{
  if (m_pCurrent != m_pOpening)
    delete m_pCurrent;
  m_pCurrent = m_pOpening;
}

// Going from file to serial and back to file makes a second new output; it does not return to the
// opening one.
void COutputPropDlg::OnTypeListLeft()
{
  const int nSelected = SelectedType();
  if (nSelected < 0 || (m_pCurrent && nSelected == m_nType))
    return;
  m_nType = nSelected;
  COutput* pNew = CreateOutput(nSelected).release();
  // The settings of the old kind are not carried over, only the name.
  if (m_pCurrent)
    pNew->m_strName = m_pCurrent->m_strName;
  if (m_pCurrent != m_pOpening)
    delete m_pCurrent;
  m_pCurrent = pNew;
}

bool COutputPropDlg::EnsureOutput()
{
  if (!m_pCurrent && SelectedType() >= 0) {
    m_nType = SelectedType();
    m_pCurrent = CreateOutput(m_nType).release();
  }
  return m_pCurrent != nullptr;
}

void COutputPropDlg::OnSetup()
{
  if (!EnsureOutput())
    return;
  m_pCurrent->m_strName = GetNameText();
  m_pCurrent->Configure();
}

bool COutputPropDlg::OnOk()
{
  if (!EnsureOutput())
    return false;
  m_pCurrent->m_strName = GetNameText();
  m_nType = SelectedType();
  return true;
}

// OnSetup may have written the typed name into the opening output, so the old name is put back.
void COutputPropDlg::OnCancel()
{
  DropCurrent();
  if (m_pOpening)
    m_pOpening->m_strName = m_strOpeningName;
}
