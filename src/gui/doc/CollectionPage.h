#pragma once

#include "gui/app/DesktopPrompt.h"
#include "gui/app/GuiStrings.h"
#include "gui/doc/ListPage.h"

#include <QMessageBox>
#include <QTreeWidget>
#include <memory>

// A list page over a collection of named objects (outputs, measurements) that the page edits
// directly: rows in reverse collection order, Add and Properties through the kind's properties
// dialog, Remove without a question. Names are unique: Add and Properties refuse a name another
// object has and show the dialog again as the user left it. An object a row holds is destroyed
// only when its row goes.
template <class TMap, class TObject, class TDialog> class CCollectionPage : public CListPage
{
protected:
  CCollectionPage(const QString& strCaption, TMap* pMap, int nNameExistsId, QWidget* pParent)
      : CListPage(strCaption, false, pParent), m_pMap(pMap), m_nNameExistsId(nNameExistsId)
  {
  }

  // The text of the kind column of pObject.
  virtual QString TypeText(const TObject* pObject) const = 0;
  // Further columns after name and kind.
  virtual QStringList ExtraColumns(const TObject*) const { return {}; }
  virtual std::unique_ptr<TDialog> MakeDialog(TObject* pObject) = 0;

  void Fill()
  {
    const QTreeWidgetItem* pSelected = SelectedItem();
    const QString strRemembered = pSelected ? pSelected->text(0) : QString();
    GetList()->clear();
    for (qsizetype nPosition = m_pMap->GetStartPosition(); nPosition >= 0;) {
      const TObject* pObject = m_pMap->GetNext(nPosition);
      GetList()->insertTopLevelItem(
          0, new QTreeWidgetItem(QStringList{pObject->m_strName, TypeText(pObject)} + ExtraColumns(pObject)));
    }
    if (!strRemembered.isEmpty())
      SelectByText(strRemembered);
    UpdateButtons();
  }

  void OnAdd() override
  {
    std::unique_ptr<TDialog> pDialog = MakeDialog(nullptr);
    while (pDialog->exec() == QDialog::Accepted) {
      if (m_pMap->Find(pDialog->GetEdited()->m_strName)) {
        RefuseName();
        continue;
      }
      TObject* pObject = pDialog->TakeEdited();
      m_pMap->Add(pObject);
      Changed(pObject->m_strName);
      break;
    }
    UpdateButtons();
  }

  void OnRemove() override
  {
    const QTreeWidgetItem* pSelected = SelectedItem();
    if (!pSelected)
      return;
    const QString strName = pSelected->text(0);
    TObject* pObject = m_pMap->Find(strName);
    m_pMap->Remove(strName);
    delete pObject;
    Changed(QString());
    UpdateButtons();
  }

  void OnProperties() override
  {
    const QTreeWidgetItem* pSelected = SelectedItem();
    TObject* pOld = pSelected ? m_pMap->Find(pSelected->text(0)) : nullptr;
    if (!pOld)
      return;
    const QString strOldName = pOld->m_strName;
    std::unique_ptr<TDialog> pDialog = MakeDialog(pOld);
    while (pDialog->exec() == QDialog::Accepted) {
      TObject* pObject = pDialog->GetEdited();
      if (pObject != pOld || pObject->m_strName != strOldName) {
        const TObject* pHolder = m_pMap->Find(pObject->m_strName);
        if (pHolder && pHolder != pOld) {
          RefuseName();
          continue;
        }
        m_pMap->Remove(strOldName);
        pDialog->TakeEdited();
        if (pObject != pOld)
          delete pOld;
        m_pMap->Add(pObject);
      }
      Changed(pObject->m_strName);
      break;
    }
    UpdateButtons();
  }

private:
  void Changed(const QString& strSelect)
  {
    Fill();
    m_pMap->SetModified(true);
    CommitChange();
    SelectByText(strSelect);
  }

  void RefuseName()
  {
    CDesktopPrompt::Show(this, QMessageBox::Critical, GuiString(IDS_APP_TITLE), GuiString(m_nNameExistsId));
  }

  TMap* m_pMap;
  int m_nNameExistsId;
};
