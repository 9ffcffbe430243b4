#pragma once

#include <QDialog>

class CRecords;
class QLineEdit;

// The leader's settings: the database, the current lot and the nominal quantities. OK takes them
// only when the leader accepts all three; a refused one is named and the dialog stays open.
class CRecordsDlg : public QDialog
{
  Q_OBJECT

public:
  explicit CRecordsDlg(CRecords* pRecords, QWidget* pParent = nullptr);

  void accept() override;

private:
  CRecords* m_pRecords;
  QLineEdit* m_pDatabase;
  QLineEdit* m_pLot;
  QLineEdit* m_pNominal;
};
