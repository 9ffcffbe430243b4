/*
 * Stores the page's modified flag and signals every set, even to its present value.
 */
#include "gui/doc/PropertyPage.h"

CPropertyPage::CPropertyPage(const QString& strCaption, QWidget* pParent)
    : QWidget(pParent), m_strCaption(strCaption)
{
}

void CPropertyPage::SetModified(bool bModified)
{
  m_bModified = bModified;
  emit ModifiedChanged(bModified);
}
