/*
 * Lets a user edit the database, lot and nominal quantities of one CRecords object. The
 * constructor fills the fields from that object, and edits stay in the fields until OK. accept()
 * then tries all three texts on a throwaway CRecords and, only if none is refused, gives them to
 * the real one and tells its host of a change. The dialog keeps a plain pointer to the object,
 * which must outlive it.
 */
#include "leaders/records/RecordsDlg.h"

#include "core/measure/MeasLeaderHost.h"
#include "leaders/records/Records.h"
#include "leaders/records/RecordsStrings.h"
#include "records/RecordDatabase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

CRecordsDlg::CRecordsDlg(CRecords* pRecords, QWidget* pParent)
    : QDialog(pParent), m_pRecords(pRecords), m_pDatabase(new QLineEdit(pRecords->m_strDatabase, this)),
      m_pLot(new QLineEdit(pRecords->m_strLot, this)), m_pNominal(new QLineEdit(pRecords->m_strNominal, this))
{
  setWindowTitle(RECS_DIALOG_CAPTION);
  auto* pName = new QLineEdit(pRecords->m_strName, this);
  pName->setEnabled(false);
  pName->setWhatsThis(RECS_WHATSTHIS_NAME);
  m_pDatabase->setWhatsThis(RECS_WHATSTHIS_DATABASE);
  m_pLot->setWhatsThis(RECS_WHATSTHIS_LOT);
  m_pNominal->setWhatsThis(RECS_WHATSTHIS_NOMINAL);
  m_pDatabase->setObjectName(QStringLiteral("editDatabase"));
  m_pLot->setObjectName(QStringLiteral("editLot"));
  m_pNominal->setObjectName(QStringLiteral("editNominal"));
  const QString strDefault =
      CRecordDatabase::DefaultPath(pRecords->m_pHost ? pRecords->m_pHost->GetSetupName() : QString());
  m_pDatabase->setPlaceholderText(RECS_PLACEHOLDER_DATABASE.arg(strDefault));
  m_pDatabase->setToolTip(RECS_HELP_DATABASE);
  // The default path varies in length, so the field is made wide enough for the whole placeholder
  // plus 24 pixels; the placeholder must be set before it is measured here.
  m_pDatabase->setMinimumWidth(fontMetrics().horizontalAdvance(m_pDatabase->placeholderText()) + 24);
  m_pNominal->setPlaceholderText(RECS_PLACEHOLDER_NOMINAL);
  m_pNominal->setToolTip(RECS_HELP_NOMINAL);

  auto* pForm = new QFormLayout;
  pForm->addRow(RECS_LABEL_NAME, pName);
  pForm->addRow(RECS_LABEL_DATABASE, m_pDatabase);
  pForm->addRow(RECS_LABEL_LOT, m_pLot);
  pForm->addRow(RECS_LABEL_NOMINAL, m_pNominal);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so OK reaches CRecordsDlg::accept() although the base class is named here.
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addLayout(pForm);
  pLayout->addWidget(pButtons);
}

void CRecordsDlg::accept()
{
  const QStringList keys = {RECS_KEY_DATABASE, RECS_KEY_LOT, RECS_KEY_NOMINAL};
  const QStringList values = {m_pDatabase->text(), m_pLot->text(), m_pNominal->text()};
  const QStringList before = {m_pRecords->m_strDatabase, m_pRecords->m_strLot, m_pRecords->m_strNominal};
  QString strError;
  // Checked on a copy first, so that a refused field leaves every setting as it was.
  CRecords check(nullptr);
  for (qsizetype i = 0; i < keys.size(); ++i) {
    if (!check.SetSetting(keys[i], values[i], strError)) {
      QMessageBox::warning(this, RECS_INVALID_CAPTION, strError);
      return;
    }
  }
  // The results are not looked at, since the copy has just accepted the same texts.
  for (qsizetype i = 0; i < keys.size(); ++i)
    m_pRecords->SetSetting(keys[i], values[i], strError);
  // Read back from the object rather than from the fields, so that OK with nothing changed does
  // not mark the set-up as modified.
  const QStringList after = {m_pRecords->m_strDatabase, m_pRecords->m_strLot, m_pRecords->m_strNominal};
  if (after != before && m_pRecords->m_pHost)
    m_pRecords->m_pHost->SetModified();
  QDialog::accept();
}
